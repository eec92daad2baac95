#include "tests/coin/triangle_compare.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

// Cuts `text` into lines without their LF or CR LF, calling `take(number,
// line)` with 1-based numbers until it returns a message.
template <typename Take>
std::optional<std::string> ForEachLine(std::string_view text, Take take) {
  size_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (std::optional<std::string> why = take(number, line)) {
      return "line " + std::to_string(number) + ": " + *why;
    }
  }
  return std::nullopt;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated field of `rest`, or an empty view at its end.
std::string_view NextField(std::string_view& rest) {
  size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  const std::string_view field = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return field;
}

// A whole field as a float: from_chars reads "inf", "nan" and "-nan" too,
// which a division by w = 0 gives on both sides.
bool ReadFloat(std::string_view field, float& value) {
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size();
}

bool ReadLong(std::string_view field, long& value) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

bool Near(float a, float b, float largest, const Tolerance& tolerance) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  const double scale = std::max({std::fabs(double{a}), std::fabs(double{b}), double{largest}});
  return std::fabs(double{a} - double{b}) <= tolerance.absolute + tolerance.relative * scale;
}

float LargestCoordinate(const Triangle& t, int corner) {
  float largest = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const float value = std::fabs(t.xyz[static_cast<size_t>(corner * 3 + axis)]);
    if (std::isfinite(value)) largest = std::max(largest, value);
  }
  return largest;
}

bool SameCorner(const Triangle& a, int cornerA, const Triangle& b, int cornerB, const Tolerance& tolerance) {
  const float largest = std::max(LargestCoordinate(a, cornerA), LargestCoordinate(b, cornerB));
  for (int axis = 0; axis < 3; ++axis) {
    if (!Near(a.xyz[static_cast<size_t>(cornerA * 3 + axis)], b.xyz[static_cast<size_t>(cornerB * 3 + axis)],
              largest, tolerance)) {
      return false;
    }
  }
  return true;
}

// Whether b's corners, read from `shift` on in `step` direction, are a's.
bool SameCorners(const Triangle& a, const Triangle& b, int shift, int step, const Tolerance& tolerance) {
  for (int corner = 0; corner < 3; ++corner) {
    if (!SameCorner(a, corner, b, ((shift + step * corner) % 3 + 3) % 3, tolerance)) return false;
  }
  return true;
}

bool SameTriangle(const Triangle& a, const Triangle& b, const Tolerance& tolerance) {
  return SameCorners(a, b, 0, 1, tolerance) || SameCorners(a, b, 1, 1, tolerance) ||
         SameCorners(a, b, 2, 1, tolerance);
}

bool ReversedTriangle(const Triangle& a, const Triangle& b, const Tolerance& tolerance) {
  return SameCorners(a, b, 0, -1, tolerance) || SameCorners(a, b, 1, -1, tolerance) ||
         SameCorners(a, b, 2, -1, tolerance);
}

// Where the reference's triangle went in the converted list, if anywhere.
std::string WhereItWent(const Triangle& wanted, const std::vector<Triangle>& converted, size_t at,
                        const Tolerance& tolerance) {
  if (at < converted.size() && ReversedTriangle(wanted, converted[at], tolerance)) {
    return "; the same corners with the opposite winding";
  }
  for (size_t other = 0; other < converted.size(); ++other) {
    if (other != at && SameTriangle(wanted, converted[other], tolerance)) {
      return "; the reference's triangle is the converter's triangle " + std::to_string(other + 1);
    }
  }
  return "; the converter has no such triangle";
}

}  // namespace

std::string TriangleText(const Triangle& triangle) {
  std::string text;
  char number[32];
  for (size_t i = 0; i < triangle.xyz.size(); ++i) {
    std::snprintf(number, sizeof number, "%.9g", static_cast<double>(triangle.xyz[i]));
    text += i == 0 ? "(" : i % 3 == 0 ? ") (" : " ";
    text += number;
  }
  return text + ")";
}

std::optional<std::string> ReadReferenceTriangles(std::string_view text, std::vector<Triangle>& out) {
  return ForEachLine(text, [&](size_t, std::string_view line) -> std::optional<std::string> {
    Triangle triangle;
    size_t count = 0;
    for (std::string_view field = NextField(line); !field.empty(); field = NextField(line)) {
      if (count == triangle.xyz.size()) return "expected 9 numbers, found more";
      if (!ReadFloat(field, triangle.xyz[count])) return "'" + std::string(field) + "' is not a number";
      ++count;
    }
    if (count == 0) return std::nullopt;
    if (count != triangle.xyz.size()) return "expected 9 numbers, found " + std::to_string(count);
    out.push_back(triangle);
    return std::nullopt;
  });
}

std::optional<std::string> ReadObjTriangles(std::string_view text, std::vector<Triangle>& out) {
  std::vector<float> vertices;  // x y z of each vertex so far
  std::vector<size_t> corners;  // vertex numbers (0-based) of the face being read
  return ForEachLine(text, [&](size_t, std::string_view line) -> std::optional<std::string> {
    const std::string_view keyword = NextField(line);
    if (keyword == "v") {
      for (int axis = 0; axis < 3; ++axis) {
        float value;
        const std::string_view field = NextField(line);
        if (!ReadFloat(field, value)) return "'" + std::string(field) + "' is not a vertex coordinate";
        vertices.push_back(value);
      }
      return std::nullopt;
    }
    if (keyword != "f") return std::nullopt;
    corners.clear();
    const long count = static_cast<long>(vertices.size() / 3);
    for (std::string_view field = NextField(line); !field.empty(); field = NextField(line)) {
      long number;
      if (!ReadLong(field.substr(0, field.find('/')), number)) {
        return "'" + std::string(field) + "' is not a face corner";
      }
      const long index = number < 0 ? count + number : number - 1;
      if (number == 0 || index < 0 || index >= count) {
        return "corner " + std::string(field) + " names no vertex (" + std::to_string(count) + " so far)";
      }
      corners.push_back(static_cast<size_t>(index));
    }
    if (corners.size() < 3) return "a face of " + std::to_string(corners.size()) + " corners";
    for (size_t k = 1; k + 1 < corners.size(); ++k) {
      Triangle triangle;
      const size_t fan[3] = {corners[0], corners[k], corners[k + 1]};
      for (size_t c = 0; c < 3; ++c) {
        std::copy_n(vertices.begin() + static_cast<long>(fan[c] * 3), 3, triangle.xyz.begin() + static_cast<long>(c * 3));
      }
      out.push_back(triangle);
    }
    return std::nullopt;
  });
}

Comparison CompareTriangles(const std::vector<Triangle>& reference, const std::vector<Triangle>& converted,
                            const Tolerance& tolerance) {
  Comparison result;
  const size_t common = std::min(reference.size(), converted.size());
  while (result.compared < common &&
         SameTriangle(reference[result.compared], converted[result.compared], tolerance)) {
    ++result.compared;
  }
  const size_t at = result.compared;
  if (at < common) {
    result.why = "triangle " + std::to_string(at + 1) + " differs: reference " + TriangleText(reference[at]) +
                 ", converter " + TriangleText(converted[at]) + WhereItWent(reference[at], converted, at, tolerance);
  } else if (reference.size() != converted.size()) {
    const bool referenceLonger = reference.size() > converted.size();
    result.why = "the reference has " + std::to_string(reference.size()) + " triangles, the converter " +
                 std::to_string(converted.size()) + "; the first extra one (" + std::to_string(at + 1) +
                 ", the " + (referenceLonger ? "reference's" : "converter's") + ") is " +
                 TriangleText(referenceLonger ? reference[at] : converted[at]);
  } else {
    result.equal = true;
  }
  return result;
}
