/*
 * Reads the reference's printed numbers and an OBJ text into lists of triangles, segments and
 * points, and compares two such sets item by item within a tolerance. Both readers walk the text
 * through ForEachLine, cut fields off each line and stop at the first bad line with a message that
 * names it; items read before that line stay in the output. ComparePrimitives checks triangles,
 * then segments, then points, and returns at the first difference. Triangles may start at another
 * corner but must keep their winding, while segments and points must match in the order their
 * numbers are given.
 */
#include "tests/coin/triangle_compare.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <system_error>

namespace {

// Messages are built by appending: GCC 12 at -O3 takes `"'" + std::string(x)`
// for an overlapping copy and warns (-Wrestrict).
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

// Cuts `text` into lines without their LF or CR LF, calling `take(number,
// line)` with 1-based numbers until it returns a message.
template <typename Take>
std::optional<std::string> ForEachLine(std::string_view text, Take take) {
  size_t number = 0;
  while (!text.empty()) {
    // On a last line without LF, end is npos: substr takes all that is left and the text becomes
    // empty. An LF at the very end adds no extra line, while empty lines before it are still
    // counted and passed on.
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (std::optional<std::string> why = take(number, line)) {
      return Joined({"line ", std::to_string(number), ": ", *why});
    }
  }
  return std::nullopt;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated field of `rest`, or an empty view at its end.
std::string_view NextField(std::string_view& rest) {
  // Moves `rest` past the field, so repeated calls walk the line: "  1 2" gives "1" and leaves "
  // 2". A field comes back empty only at the end, which is what the callers' loops stop on.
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
  // Stopping short of the end means trailing characters, as in "1.5x"; an empty field or a number
  // out of range gives an error. All of these are refused.
  return error == std::errc() && end == field.data() + field.size();
}

bool ReadLong(std::string_view field, long& value) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

bool Near(float a, float b, float largest, const Tolerance& tolerance) {
  // NaN never equals itself, so two of them are matched by hand, whatever their signs; infinities
  // must agree in sign. Both cases must be settled before the subtraction below, which would give
  // NaN for equal infinities.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  // `largest` widens the allowance to the size of the whole corner: in (1000 0.001 0) the small y
  // is allowed an error relative to 1000, not to 0.001. The arithmetic is in double so that float
  // rounding does not add to the difference.
  const double scale = std::max({std::fabs(double{a}), std::fabs(double{b}), double{largest}});
  return std::fabs(double{a} - double{b}) <= tolerance.absolute + tolerance.relative * scale;
}

float LargestCoordinate(const Triangle& t, int corner) {
  float largest = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const float value = std::fabs(t.xyz[static_cast<size_t>(corner * 3 + axis)]);
    // An infinite value would make the allowance infinite and let any finite coordinates pass.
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
    // The remainder of a negative number is negative or zero in C++, so 3 is added before the
    // second remainder. Shift 0 and step -1 give 0, -1, -2, which become b's corners 0, 2, 1.
    if (!SameCorner(a, corner, b, ((shift + step * corner) % 3 + 3) % 3, tolerance)) return false;
  }
  return true;
}

bool SameTriangle(const Triangle& a, const Triangle& b, const Tolerance& tolerance) {
  // The three rotations of the corners, which leave the winding alone: 0 1 2, 1 2 0 and 2 0 1.
  return SameCorners(a, b, 0, 1, tolerance) || SameCorners(a, b, 1, 1, tolerance) ||
         SameCorners(a, b, 2, 1, tolerance);
}

bool ReversedTriangle(const Triangle& a, const Triangle& b, const Tolerance& tolerance) {
  // The three orders that turn the winding round: 0 2 1, 1 0 2 and 2 1 0.
  return SameCorners(a, b, 0, -1, tolerance) || SameCorners(a, b, 1, -1, tolerance) ||
         SameCorners(a, b, 2, -1, tolerance);
}

// Where the reference's triangle went in the converted list, if anywhere.
std::string WhereItWent(const Triangle& wanted, const std::vector<Triangle>& converted, size_t at,
                        const Tolerance& tolerance) {
  // A flipped winding is looked for before a moved triangle. The search after it goes through the
  // whole list, but CompareTriangles calls this only once, for its first difference.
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

namespace {

// "(x y z) (x y z)": points of three numbers each.
std::string PointsText(const float* xyz, size_t count) {
  std::string text;
  char number[32];
  for (size_t i = 0; i < count; ++i) {
    // Nine significant digits tell any two different finite floats apart, so a reported difference
    // can be seen in the text.
    std::snprintf(number, sizeof number, "%.9g", static_cast<double>(xyz[i]));
    text += i == 0 ? "(" : i % 3 == 0 ? ") (" : " ";
    text += number;
  }
  return text + ")";
}

// Whether the `count` numbers of a and b, taken three by three as points,
// agree point for point.
template <size_t N>
bool SamePoints(const std::array<float, N>& a, const std::array<float, N>& b, const Tolerance& tolerance) {
  for (size_t corner = 0; corner < N / 3; ++corner) {
    // The allowance is set point by point, so a far point does not loosen the check of a near one
    // in the same item.
    float largest = 0;
    for (size_t axis = 0; axis < 3; ++axis) {
      for (const float value : {std::fabs(a[corner * 3 + axis]), std::fabs(b[corner * 3 + axis])}) {
        if (std::isfinite(value)) largest = std::max(largest, value);
      }
    }
    for (size_t axis = 0; axis < 3; ++axis) {
      if (!Near(a[corner * 3 + axis], b[corner * 3 + axis], largest, tolerance)) return false;
    }
  }
  return true;
}

// Segments or points, one for one and in order.
template <class Item>
Comparison CompareInOrder(const std::vector<Item>& reference, const std::vector<Item>& converted, const char* what,
                          const Tolerance& tolerance) {
  Comparison result;
  const size_t common = std::min(reference.size(), converted.size());
  // `compared` ends as the count of leading items that agree, which is also the index of the first
  // one that does not.
  while (result.compared < common && SamePoints(reference[result.compared].xyz, converted[result.compared].xyz, tolerance)) {
    ++result.compared;
  }
  const size_t at = result.compared;
  auto text = [](const Item& item) { return PointsText(item.xyz.data(), item.xyz.size()); };
  if (at < common) {
    result.why = std::string(what) + " " + std::to_string(at + 1) + " differs: reference " + text(reference[at]) +
                 ", converter " + text(converted[at]);
  } else if (reference.size() != converted.size()) {
    const bool referenceLonger = reference.size() > converted.size();
    result.why = "the reference has " + std::to_string(reference.size()) + " " + what + "s, the converter " +
                 std::to_string(converted.size()) + "; the first extra one (" + std::to_string(at + 1) + ", the " +
                 (referenceLonger ? "reference's" : "converter's") + ") is " +
                 text(referenceLonger ? reference[at] : converted[at]);
  } else {
    result.equal = true;
  }
  return result;
}

}  // namespace

std::string TriangleText(const Triangle& triangle) { return PointsText(triangle.xyz.data(), triangle.xyz.size()); }
std::string SegmentText(const Segment& segment) { return PointsText(segment.xyz.data(), segment.xyz.size()); }
std::string PointText(const WorldPoint& point) { return PointsText(point.xyz.data(), point.xyz.size()); }

std::optional<std::string> ReadReferencePrimitives(std::string_view text, Primitives& out) {
  return ForEachLine(text, [&](size_t, std::string_view line) -> std::optional<std::string> {
    std::array<float, 9> numbers{};
    std::string_view rest = line;
    const std::string_view first = NextField(rest);
    if (first.empty()) return std::nullopt;
    const bool segment = first == "l";
    const bool point = first == "p";
    // Without a letter in front, the first field is already a number, so reading starts again from
    // the head of the line.
    if (!segment && !point) rest = line;
    const size_t wanted = segment ? 6 : point ? 3 : 9;
    size_t count = 0;
    for (std::string_view field = NextField(rest); !field.empty(); field = NextField(rest)) {
      // Checked before the number is stored: a tenth number on a triangle line would otherwise be
      // written past the end of the array.
      if (count == wanted) return "expected " + std::to_string(wanted) + " numbers, found more";
      if (!ReadFloat(field, numbers[count])) return Joined({"'", field, "' is not a number"});
      ++count;
    }
    if (count != wanted) return "expected " + std::to_string(wanted) + " numbers, found " + std::to_string(count);
    if (segment) {
      Segment& s = out.segments.emplace_back();
      std::copy_n(numbers.begin(), 6, s.xyz.begin());
    } else if (point) {
      WorldPoint& p = out.points.emplace_back();
      std::copy_n(numbers.begin(), 3, p.xyz.begin());
    } else {
      out.triangles.push_back(Triangle{numbers});
    }
    return std::nullopt;
  });
}

std::optional<std::string> ReadReferenceTriangles(std::string_view text, std::vector<Triangle>& out) {
  Primitives primitives;
  std::optional<std::string> why = ReadReferencePrimitives(text, primitives);
  // Triangles read before a bad line are appended even when a message is returned; segments and
  // points are read and dropped.
  out.insert(out.end(), primitives.triangles.begin(), primitives.triangles.end());
  return why;
}

namespace {

// An OBJ text's faces as triangles and, when `lines` is set, its `l` and
// `p` lines as segments and points.
std::optional<std::string> ReadObj(std::string_view text, Primitives& out, bool lines) {
  std::vector<float> vertices;  // x y z of each vertex so far
  std::vector<size_t> corners;  // vertex numbers (0-based) of the face or line being read
  return ForEachLine(text, [&](size_t, std::string_view line) -> std::optional<std::string> {
    const std::string_view keyword = NextField(line);
    if (keyword == "v") {
      // Only three fields are read, so anything after them, such as a w, is ignored; a missing one
      // comes back empty and is refused.
      for (int axis = 0; axis < 3; ++axis) {
        float value;
        const std::string_view field = NextField(line);
        if (!ReadFloat(field, value)) return Joined({"'", field, "' is not a vertex coordinate"});
        vertices.push_back(value);
      }
      return std::nullopt;
    }
    // Other keywords, blank lines and comments are passed over, as are l and p lines when `lines`
    // is unset.
    if (keyword != "f" && !(lines && (keyword == "l" || keyword == "p"))) return std::nullopt;
    corners.clear();
    // Counted anew for each face or line, so it can name only vertices that stand above it.
    const long count = static_cast<long>(vertices.size() / 3);
    for (std::string_view field = NextField(line); !field.empty(); field = NextField(line)) {
      long number;
      // Only the vertex number before the first slash counts: 7/1/2 is read as 7.
      if (!ReadLong(field.substr(0, field.find('/')), number)) {
        return Joined({"'", field, keyword == "f" ? "' is not a face corner" : "' is not a corner"});
      }
      // OBJ counts from 1, and negative numbers count back from the latest vertex. With 4 vertices
      // read, both 4 and -1 give index 3, while -5 gives -1 and is refused.
      const long index = number < 0 ? count + number : number - 1;
      if (number == 0 || index < 0 || index >= count) {
        return "corner " + std::string(field) + " names no vertex (" + std::to_string(count) + " so far)";
      }
      corners.push_back(static_cast<size_t>(index));
    }
    // Points at the x of a corner's vertex; the iterator stays valid because `vertices` does not
    // grow while this line is handled.
    auto at = [&](size_t corner) { return vertices.begin() + static_cast<long>(corners[corner] * 3); };
    if (keyword == "p") {
      if (corners.empty()) return std::string("a point line without a vertex");
      for (size_t k = 0; k < corners.size(); ++k) std::copy_n(at(k), 3, out.points.emplace_back().xyz.begin());
      return std::nullopt;
    }
    if (keyword == "l") {
      if (corners.size() < 2) return "a line of " + std::to_string(corners.size()) + " corners";
      for (size_t k = 0; k + 1 < corners.size(); ++k) {
        Segment& segment = out.segments.emplace_back();
        std::copy_n(at(k), 3, segment.xyz.begin());
        std::copy_n(at(k + 1), 3, segment.xyz.begin() + 3);
      }
      return std::nullopt;
    }
    if (corners.size() < 3) return "a face of " + std::to_string(corners.size()) + " corners";
    for (size_t k = 1; k + 1 < corners.size(); ++k) {
      Triangle triangle;
      // A fan around the first corner keeps the face's winding: corners 0 1 2 3 give 0 1 2 and 0 2
      // 3.
      const size_t fan[3] = {0, k, k + 1};
      for (size_t c = 0; c < 3; ++c) std::copy_n(at(fan[c]), 3, triangle.xyz.begin() + static_cast<long>(c * 3));
      out.triangles.push_back(triangle);
    }
    return std::nullopt;
  });
}

}  // namespace

std::optional<std::string> ReadObjTriangles(std::string_view text, std::vector<Triangle>& out) {
  Primitives primitives;
  std::optional<std::string> why = ReadObj(text, primitives, false);
  out.insert(out.end(), primitives.triangles.begin(), primitives.triangles.end());
  return why;
}

std::optional<std::string> ReadObjPrimitives(std::string_view text, Primitives& out) { return ReadObj(text, out, true); }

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

Comparison ComparePrimitives(const Primitives& reference, const Primitives& converted, const Tolerance& tolerance) {
  Comparison triangles = CompareTriangles(reference.triangles, converted.triangles, tolerance);
  if (!triangles.equal) return triangles;
  Comparison segments = CompareInOrder(reference.segments, converted.segments, "segment", tolerance);
  if (!segments.equal) return segments;
  // `compared` in the result belongs to the kind that was compared last: when everything is equal
  // it counts points, not triangles.
  return CompareInOrder(reference.points, converted.points, "point", tolerance);
}
