// scene/reading/field_values.cpp - field values: numbers, lists, names, nodes and connections.
#include "scene/reading/scene_reader.h"

#include <string_view>

#include "scene/drawing/indexed_drawing.h"

namespace {

// Integer fields hold 32 bits; like the reference library (strtol, then
// narrowing), values up to 2^32 - 1 wrap, so 0xffffffff is -1.
bool NarrowToInt32(int64_t value, int32_t& out) {
  // The range joins the signed and the unsigned one: 2147483648 is accepted and becomes
  // -2147483648, while 4294967296 and -2147483649 are refused and leave `out` untouched.
  if (value < INT32_MIN || value > int64_t(UINT32_MAX)) return false;
  out = int32_t(uint32_t(uint64_t(value)));
  return true;
}

}  // namespace

// Puts the message at `place`, which the caller supplies, as the value no longer knows where it
// was read.
bool SceneReader::CheckEnumNames(const FieldSpec& spec, const FieldValue& value, Place place) {
  std::string_view unknown = ReadContext::UnknownEnumName(spec, value);
  if (unknown.empty()) return true;
  return Fail(place, "unknown value " + Quoted(unknown) + " for " + Quoted(spec.name));
}

// Gives each integer to `take` in file order, so one parser serves both kept and streamed lists. A
// lone number counts as a list of one, "[]" succeeds without a call, and commas are optional: "[1
// 2, 3,]" gives 1, 2, 3. On a failure the values already given to `take` are not taken back.
template <class Take>
bool SceneReader::ReadIntegers(std::string_view fieldName, Take take) {
  int32_t value;
  if (tokens_.PeekToken() != '[') {
    if (!ReadIntegerNumber(value, fieldName)) return false;
    take(value);
    return true;
  }
  tokens_.Take();
  for (;;) {
    if (tokens_.PeekToken() == ']') {
      tokens_.Take();
      return true;
    }
    if (!ReadIntegerNumber(value, fieldName)) return false;
    take(value);
    if (tokens_.PeekToken() == ',') tokens_.Take();
  }
}

bool SceneReader::StreamCoordIndex(SceneNode& node, const TraversalState& state, std::string_view fieldName) {
  return DrawCoordIndex(drawer_, warnings_, node, state, [&](auto& decoder) {
    bool ok = ReadIntegers(fieldName, [this, &decoder](int32_t index) {
      // The place goes in as a function, so NumberPlace runs only if the decoder asks for it, not
      // once for each of what may be millions of indices.
      decoder.Add(index, [this] { return tokens_.NumberPlace(); });
    });
    // The decoder is ended only after a list that parsed to its end; Here() is then just behind
    // it.
    if (ok) decoder.End(tokens_.Here());
    return ok;
  });
}

// With a null `out` the text is still parsed in full, which moves the tokens past the value and
// reports its errors. A list may be written as one value without brackets.
bool SceneReader::ReadValue(const FieldSpec& spec, FieldValue* out, int depth) {
  if (!spec.multiple) return ReadOneValue(spec, out, nullptr, depth);
  if (spec.type == FieldType::kInteger) {
    std::vector<int32_t>* integers = out ? &out->integers : nullptr;
    return ReadIntegers(spec.name, [integers](int32_t value) {
      if (!integers) return;
      // Kept index lists run to millions: growing by 4 touches and copies
      // less memory than doubling, which the page faults make dear.
      if (integers->size() == integers->capacity()) integers->reserve(integers->capacity() * 4 + 256);
      integers->push_back(value);
    });
  }
  // A used list of 2-, 3- or 4-vectors is a coordinate list (texture
  // coordinates, points, normals, colours); a matrix list stays floats.
  std::shared_ptr<PointList> points;
  if (out && spec.type == FieldType::kFloats && (spec.components >= 2 && spec.components <= 4)) {
    points = drawer_.NewPointList();
  }
  bool ok = true;
  if (tokens_.PeekToken() != '[') {
    ok = ReadOneValue(spec, out, points.get(), depth);
  } else {
    tokens_.Take();
    for (;;) {
      int next = tokens_.PeekToken();
      if (next == ']') {
        tokens_.Take();
        break;
      }
      if (!ReadOneValue(spec, out, points.get(), depth)) {
        // Leaves the loop rather than the method, so that the points read before the error are
        // still handed to `out` below.
        ok = false;
        break;
      }
      if (tokens_.PeekToken() == ',') tokens_.Take();
    }
  }
  if (points) out->points = std::move(points);
  return ok;
}

// `points`, when given, takes the vector instead of `out->floats`; ReadValue passes it only for
// coordinate lists, and a single vector comes with null.
bool SceneReader::ReadOneValue(const FieldSpec& spec, FieldValue* out, PointList* points, int depth) {
  std::string_view name = spec.name;
  switch (spec.type) {
    case FieldType::kBool: {
      int next = tokens_.PeekToken();
      int32_t value = 0;
      if (next == '0' || next == '1') {
        if (!ReadIntegerNumber(value, name)) return false;
      } else {
        std::string_view word = tokens_.ReadIdentifier();
        if (word != "TRUE" && word != "FALSE") {
          // Puts the wrong word back, so the input again stands at the text the message is about.
          // An empty word took nothing and needs no step back.
          if (!word.empty()) tokens_.Unread(word.size());
          return FailExpected("TRUE or FALSE", name);
        }
        value = word == "TRUE";
      }
      if (out) out->integers.push_back(value);
      return true;
    }
    case FieldType::kInteger:
    case FieldType::kIntegers:
      for (int i = 0; i < spec.components; ++i) {
        int32_t value;
        if (!ReadIntegerNumber(value, name)) return false;
        if (out) out->integers.push_back(value);
      }
      return true;
    case FieldType::kFloat:
    case FieldType::kFloats: {
      if (points) return ReadPoint(spec, *points);
      // Room for the 16 numbers of a 4 by 4 matrix, so `spec.components` must not exceed that. The
      // numbers are appended only once all were read, which keeps half a vector out of the list.
      float values[16] = {};
      for (int i = 0; i < spec.components; ++i) {
        if (!ReadFloatNumber(values[i], name)) return false;
      }
      if (out) {
        out->floats.insert(out->floats.end(), values, values + spec.components);
      }
      return true;
    }
    case FieldType::kEnum: {
      std::string word;
      if (!ReadWord(word, "a value name", name)) return false;
      if (out) out->word = std::move(word);
      return true;
    }
    // Accepts a bare name or a bracketed set. "(SIDES | BOTTOM)" is stored as "SIDES|BOTTOM", and
    // "()" as an empty word.
    case FieldType::kBitMask: {
      std::string word;
      if (tokens_.PeekToken() != '(') {
        if (!ReadWord(word, "a value name", name)) return false;
      } else {
        tokens_.Take();
        for (;;) {
          int next = tokens_.PeekToken();
          if (next == ')') {
            tokens_.Take();
            break;
          }
          if (next == '|') {
            tokens_.Take();
            word += '|';
            continue;
          }
          std::string part;
          if (!ReadWord(part, "a value name or ')'", name)) return false;
          word += part;
        }
      }
      if (out) out->word = std::move(word);
      return true;
    }
    case FieldType::kString: {
      if (tokens_.PeekToken() == TokenReader::kEnd) return FailExpected("a string", name);
      Place place = tokens_.Here();
      const uint64_t start = tokens_.Offset();
      std::string text;
      // With no `out` the string is passed over without being built.
      if (!tokens_.ReadString(out ? &text : nullptr)) return Fail(place, "a string without its closing quote");
      // A byte that begins neither a quoted string nor a word reads as
      // nothing: a list of strings would never end.
      if (tokens_.Offset() == start) return FailExpected("a string", name);
      if (out) {
        if (spec.multiple) out->strings.push_back(std::move(text));
        else out->word = std::move(text);
      }
      return true;
    }
    case FieldType::kNode: {
      if (tokens_.PeekToken() == TokenReader::kEnd) return FailExpected("a node", name);
      std::string_view word = tokens_.ReadIdentifier();
      // Not an Inventor word, but some writers put it; it means no node.
      if (word == "NULL") return true;
      // ReadNode expects to read the node's first word, DEF, USE or a type, itself.
      tokens_.Unread(word.size());
      return ReadNode(nullptr, out != nullptr, depth + 1, out ? &out->node : nullptr);
    }
    case FieldType::kImage: {
      const Place at = tokens_.Here();
      int32_t size[3];
      for (int32_t& value : size) {
        if (!ReadIntegerNumber(value, name)) return false;
      }
      if (std::string problem = ImageSizeProblem(size[0], size[1], size[2]); !problem.empty()) {
        return Fail(at, problem + " in " + Quoted(name));
      }
      // Widened first, as two 32-bit sizes can have a product that does not fit in 32 bits.
      const int64_t pixels = int64_t(size[0]) * int64_t(size[1]);
      std::shared_ptr<TextureImage> image;
      if (out) image = std::make_shared<TextureImage>(TextureImage{uint32_t(size[0]), uint32_t(size[1]), uint32_t(size[2]), {}});
      // A pixel is one integer, its components from the high byte down
      // (0xRRGGBB); the list grows as the numbers arrive.
      for (int64_t i = 0; i < pixels; ++i) {
        int32_t pixel;
        // Read before the test for an image, so an unused image is passed over number by number
        // too.
        if (!ReadIntegerNumber(pixel, name)) return false;
        if (!image) continue;
        // With 3 components 0xFF8000 is shifted by 16, 8 and 0 and gives 0xFF, 0x80, 0x00. The
        // cast to unsigned matters for 4 components, where a high byte from 0x80 up makes `pixel`
        // negative.
        for (int32_t c = size[2] - 1; c >= 0; --c) image->pixels.push_back(uint8_t(uint32_t(pixel) >> (8 * c)));
      }
      if (out) out->image = std::move(image);
      return true;
    }
    case FieldType::kPath:
      return Fail(tokens_.Here(), "path fields such as " + Quoted(name) + " cannot be read");
  }
  return true;
}

// Adds one point only after all its numbers were read. `weights` grows only for 4 components, in
// step with `points`: 2 4 6 2 is kept as (1, 2, 3) with weight 2.
bool SceneReader::ReadPoint(const FieldSpec& spec, PointList& points) {
  float x, y, z = 0, w = 1;
  if (!ReadFloatNumber(x, spec.name) || !ReadFloatNumber(y, spec.name)) return false;
  // Texture coordinates have two components: kept as (s, t, 0).
  if (spec.components >= 3 && !ReadFloatNumber(z, spec.name)) return false;
  if (spec.components == 4) {
    // Coordinate4 points are homogeneous: the shapes see them divided by w.
    if (!ReadFloatNumber(w, spec.name)) return false;
    points.points.push_back(Vec3{x / w, y / w, z / w});
    points.weights.push_back(w);
  } else {
    points.points.push_back(Vec3{x, y, z});
  }
  return true;
}

bool SceneReader::ReadWord(std::string& word, std::string_view what, std::string_view fieldName) {
  int next = tokens_.PeekToken();
  if (next == TokenReader::kEnd) return FailExpected(what, fieldName);
  if (next == '-' || next == '+' || (next >= '0' && next <= '9')) {
    // Some writers give an enum's number instead of its name.
    int32_t value;
    if (!ReadIntegerNumber(value, fieldName)) return false;
    // Written anew from the value, so "+3" and "3" give the same word.
    word = std::to_string(value);
    return true;
  }
  std::string_view text = tokens_.ReadIdentifier();
  if (text.empty()) return FailExpected(what, fieldName);
  // Copied into the caller's string, since `text` is only a view of the reader's characters.
  word = text;
  return true;
}

bool SceneReader::ReadConnection(FieldValue* out, std::string_view fieldName, int depth) {
  // The source is a USEd node, or a node or engine written in place (kept
  // until its value is taken).
  std::shared_ptr<SceneNode> source;
  // Kept and not drawn: the node is here for its value. It is read even if `out` is null, because
  // the text after it can only be found by parsing it.
  if (!ReadNode(nullptr, true, depth + 1, &source)) return false;
  if (!Expect('.', "after the source connected to " + Quoted(fieldName))) return false;
  tokens_.PeekToken();
  std::string_view sourceField = tokens_.ReadIdentifier();
  if (sourceField.empty()) return FailExpected("a field name after '.'", fieldName);
  context_.Connect(out, fieldName, source.get(), sourceField);
  return true;
}

// Three outcomes: a number, a number too large, which becomes 0 with a warning and lets the read
// go on, and no number at all, which stops it.
bool SceneReader::ReadAnyFloatNumber(float& value, std::string_view fieldName) {
  if (tokens_.PeekToken() == TokenReader::kEnd) return FailExpected("a number", fieldName);
  ScannedFloat number = tokens_.ReadFloat();
  if (number.status == NumberStatus::kOk) [[likely]] {
    value = number.value;
    return true;
  }
  if (number.status == NumberStatus::kNonFinite) {
    warnings_.Add("non-finite", tokens_.NumberPlace(), "a number too large for 32 bits is read as 0");
    value = 0;
    return true;
  }
  return FailExpected("a number", fieldName);
}

// Unlike a float, an integer that is too large is an error rather than a 0, as it may be an index
// into a list.
bool SceneReader::ReadAnyIntegerNumber(int32_t& value, std::string_view fieldName) {
  if (tokens_.PeekToken() == TokenReader::kEnd) return FailExpected("an integer", fieldName);
  ScannedInteger number = tokens_.ReadInteger();
  if (number.status == NumberStatus::kNotANumber) return FailExpected("an integer", fieldName);
  // Only a warning, and the value so far is used: 0178 stops before the 8 and gives octal 17,
  // which is 15. The range check below still applies to it.
  if (number.status == NumberStatus::kOctalStopped) {
    warnings_.Add("octal-digit", tokens_.NumberPlace(),
                  "a number starting with 0 is octal; it ends before its first 8 or 9");
  }
  // The status is tested first, so `number.value` is looked at only when the scan did not
  // overflow.
  if (number.status == NumberStatus::kOutOfRange || !NarrowToInt32(number.value, value)) {
    return Fail(tokens_.NumberPlace(), "the integer in " + Quoted(fieldName) + " does not fit in 32 bits");
  }
  return true;
}
