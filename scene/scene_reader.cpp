// scene/scene_reader.cpp - nodes, fields and values, drawn while read.
#include "scene/scene_reader.h"

#include <string_view>

#include "scene/shape_names.h"

namespace {

struct HeaderEntry {
  std::string_view text;
  bool binary;
};

// The headers the reference library accepts; a longer first line that
// starts with one of them is accepted too.
constexpr HeaderEntry kHeaders[] = {
    {"#Inventor V2.1 ascii", false},  {"#Inventor V2.0 ascii", false},  {"#Inventor V1.0 ascii", false},
    {"#Inventor V2.4 ascii", false},  {"#Inventor V2.5 ascii", false},  {"#VRML V1.0 ascii", false},
    {"#Inventor V2.1 binary", true},  {"#Inventor V2.0 binary", true},  {"#Inventor V1.0 binary", true},
    {"#Inventor V2.4 binary", true},  {"#Inventor V2.5 binary", true},
};

// The names the conversion understands for the enum and bit mask fields it
// uses; any other name is an error, as in the reference library.
struct EnumNames {
  std::string_view field;
  std::string_view names;  // separated by spaces
};
constexpr EnumNames kEnumNames[] = {
    {"faceType", "UNKNOWN_FACE_TYPE CONVEX"},
    {"axis", "X Y Z"},
    {"whatToReset", "TRANSFORM BBOX"},
    {"units", "METERS CENTIMETERS MILLIMETERS MICROMETERS MICRONS NANOMETERS ANGSTROMS KILOMETERS FEET "
              "INCHES POINTS YARDS MILES NAUTICAL_MILES"},
};

// The first name in `word` ("A|B" for bit masks) that `field` does not
// allow, or empty when all are allowed.
std::string_view UnknownEnumName(std::string_view field, std::string_view word) {
  for (const EnumNames& entry : kEnumNames) {
    if (entry.field != field) continue;
    while (!word.empty()) {
      size_t bar = word.find('|');
      std::string_view name = word.substr(0, bar);
      word = bar == std::string_view::npos ? std::string_view() : word.substr(bar + 1);
      bool known = false;
      for (std::string_view names = entry.names; !names.empty() && !known;) {
        size_t space = names.find(' ');
        known = names.substr(0, space) == name;
        names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
      }
      if (!known) return name.empty() ? "|" : name;
    }
  }
  return {};
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted.append(text);
  quoted += '\'';
  return quoted;
}

// Integer fields hold 32 bits; like the reference library (strtol, then
// narrowing), values up to 2^32 - 1 wrap, so 0xffffffff is -1.
bool NarrowToInt32(int64_t value, int32_t& out) {
  if (value < INT32_MIN || value > int64_t(UINT32_MAX)) return false;
  out = int32_t(uint32_t(uint64_t(value)));
  return true;
}

}  // namespace

SceneReader::SceneReader(ByteSource& input, const ReadOptions& options, GeometrySink& sink, Warnings& warnings,
                         size_t blockBytes)
    : tokens_(input, blockBytes), warnings_(warnings), drawer_(sink, warnings, options) {}

bool SceneReader::Fail(Place place, std::string message) {
  if (!error_) error_ = ReadError{place, std::move(message)};
  return false;
}

bool SceneReader::FailExpected(std::string_view what, std::string_view fieldName) {
  Place place = tokens_.Here();
  std::string found = tokens_.DescribeNext();
  place = tokens_.Here();
  std::string where = fieldName.empty() ? "" : " in " + Quoted(fieldName);
  return Fail(place, "expected " + std::string(what) + where + ", found " + found);
}

bool SceneReader::Expect(char c, std::string_view context) {
  if (tokens_.PeekToken() == static_cast<unsigned char>(c)) {
    tokens_.Take();
    return true;
  }
  return FailExpected(Quoted(std::string_view(&c, 1)), context);
}

std::optional<ReadError> SceneReader::Read() {
  if (ReadHeader()) {
    TraversalState state = drawer_.InitialState();
    for (;;) {
      int next = tokens_.PeekToken();
      if (next == TokenReader::kEnd) break;
      if (next == '}') {
        // The reference library keeps what it read before such a brace.
        warnings_.Add("after-scene", tokens_.Here(), "an extra '}' ends the scene; the rest of the file is not read");
        break;
      }
      if (!ReadNode(&state, false, 0, nullptr)) break;
    }
  }
  // A failed read looks like an early end to the grammar: say the real cause.
  if (tokens_.failure()) return tokens_.failure();
  if (error_) return error_;
  return drawer_.error();
}

bool SceneReader::ReadHeader() {
  std::string line;
  bool ended = tokens_.ReadHeaderLine(line);
  if (line.empty() && !ended) return Fail(Place{}, "the file is empty");
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  for (const HeaderEntry& header : kHeaders) {
    if (!line.starts_with(header.text)) continue;
    if (header.binary) return Fail(Place{1, 1}, "binary Inventor files are not supported yet");
    if (!ended) return Fail(Place{1, line.size() + 1}, "the file ends within its header line");
    return true;
  }
  if (line.starts_with("#VRML V2.0")) return Fail(Place{1, 1}, "VRML 2.0 files are not supported");
  if (line.size() > 60) line = line.substr(0, 60) + "...";
  return Fail(Place{1, 1}, "not an Inventor file: the first line is " + Quoted(line));
}

void SceneReader::WarnNotConverted(const NodeKind& kind, Place place) {
  std::string kindName(kind.name);
  if (kind.role == NodeRole::kUnknown) {
    warnings_.Add("unknown:" + kindName, place, "unknown node type " + Quoted(kindName) + " skipped");
  } else {
    warnings_.Add("node:" + kindName, place, kindName + " node not converted");
  }
}

bool SceneReader::ReadNode(TraversalState* state, bool keep, int depth, std::shared_ptr<SceneNode>* result) {
  if (depth > kMaxNestingDepth) {
    return Fail(tokens_.Here(), "nodes nested more than " + std::to_string(kMaxNestingDepth) + " deep");
  }
  if (tokens_.PeekToken() == TokenReader::kEnd) return FailExpected("a node", "");
  Place place = tokens_.Here();
  std::string_view word = tokens_.ReadIdentifier();
  if (word.empty()) return FailExpected("a node", "");

  if (word == "USE") {
    tokens_.PeekToken();
    Place namePlace = tokens_.Here();
    // A USE name ends at a '.', which starts a field name in connections.
    std::string name(tokens_.ReadName(true));
    if (name.empty()) return FailExpected("a name after USE", "");
    auto found = definitions_.find(name);
    if (found == definitions_.end()) return Fail(namePlace, "USE of " + Quoted(name) + ", which is not defined");
    std::shared_ptr<SceneNode> node = found->second;
    if (!node->complete) {
      return Fail(namePlace, "USE of " + Quoted(name) + " inside its own definition: the scene would contain itself");
    }
    if (result) *result = node;
    if (state && !keep && !drawer_.Draw(*node, *state, depth)) return false;
    return true;
  }

  std::string defName;
  bool defined = word == "DEF";
  if (defined) {
    tokens_.PeekToken();
    defName = tokens_.ReadName(false);
    if (defName.empty()) return FailExpected("a name after DEF", "");
    tokens_.PeekToken();
    place = tokens_.Here();
    word = tokens_.ReadIdentifier();
    if (word.empty()) return FailExpected("a node type after DEF " + defName, "");
  }

  const NodeKind* kind = FindNodeKind(word);
  std::string typeName(word);
  if (!Expect('{', typeName)) return false;
  if (!kind && !ReadFieldDeclarations(typeName, kind)) return false;
  if (!kind) {
    // No declaration: the body is stepped over brace by brace; names
    // DEF'd in it stay unknown.
    warnings_.Add("unknown:" + typeName, place, "unknown node type " + Quoted(typeName) + " skipped");
    if (!SkipBracedBody()) return false;
    if (defined) definitions_.erase(defName);
    // A kept group still counts it as a child, so a Switch picks as it would here.
    if (result) *result = SkippedNode(place);
    return true;
  }
  if (kind->role == NodeRole::kNotConverted || kind->role == NodeRole::kUnknown) WarnNotConverted(*kind, place);

  bool kept = keep || defined;
  if (!kept) {
    SceneNode node;
    node.kind = kind;
    node.place = place;
    return ReadBody(node, state, false, depth);
  }
  auto node = std::make_shared<SceneNode>();
  node->kind = kind;
  node->place = place;
  if (defined) {
    if (!IsWriterSharingName(defName)) node->name = defName;
    definitions_[defName] = node;  // bound before the body, as the reference library does
  }
  if (!ReadBody(*node, nullptr, true, depth)) return false;
  node->complete = true;
  if (result) *result = node;
  if (state && !keep && !drawer_.Draw(*node, *state, depth)) return false;
  return true;
}

std::shared_ptr<SceneNode> SceneReader::SkippedNode(Place place) {
  static const NodeKind kSkipped{"skipped", NodeRole::kIgnored, false, {}};
  auto node = std::make_shared<SceneNode>();
  node->kind = &kSkipped;
  node->place = place;
  node->complete = true;
  return node;
}

bool SceneReader::SkipBracedBody() {
  int open = 1;
  while (open > 0) {
    int next = tokens_.PeekToken();
    if (next == TokenReader::kEnd) return FailExpected("'}'", "");
    if (next == '"') {
      Place place = tokens_.Here();
      if (!tokens_.ReadString(nullptr)) return Fail(place, "a string without its closing quote");
      continue;
    }
    if (next == '{') ++open;
    if (next == '}') --open;
    tokens_.Take();
  }
  return true;
}

bool SceneReader::ReadFieldDeclarations(std::string_view typeName, const NodeKind*& kind) {
  if (tokens_.PeekToken() == TokenReader::kEnd) return true;
  std::string_view keyword = tokens_.ReadIdentifier();
  if (keyword.empty()) return true;
  if (keyword != "fields") {
    // Not a declaration: the brace skipper has no use for this word.
    return true;
  }
  if (!Expect('[', "fields")) return false;
  NodeKind declared{{}, NodeRole::kUnknown, true, {}};
  declaredNames_.emplace_back(typeName);
  declared.name = declaredNames_.back();
  for (;;) {
    int next = tokens_.PeekToken();
    if (next == ']') {
      tokens_.Take();
      break;
    }
    if (next == ',') {
      tokens_.Take();
      continue;
    }
    std::string_view fieldType = tokens_.ReadIdentifier();
    FieldSpec spec;
    if (fieldType.empty() || !ParseFieldType(fieldType, spec)) return FailExpected("a field type", "fields");
    tokens_.PeekToken();
    std::string_view fieldName = tokens_.ReadIdentifier();
    if (fieldName.empty()) return FailExpected("a field name", "fields");
    declaredNames_.emplace_back(fieldName);
    spec.name = declaredNames_.back();
    declared.fields.push_back(spec);
  }
  declaredKinds_.push_back(std::move(declared));
  kind = &declaredKinds_.back();
  return true;
}

bool SceneReader::ReadBody(SceneNode& node, TraversalState* state, bool keep, int depth) {
  const NodeKind& kind = *node.kind;
  bool streamed = false;            // a coordIndex already went to the sink
  std::optional<GroupScope> scope;  // made at the first child, once the fields are known
  size_t childIndex = 0;
  for (;;) {
    int next = tokens_.PeekToken();
    if (next == '}') {
      tokens_.Take();
      break;
    }
    if (next == TokenReader::kEnd) return FailExpected("'}' to end " + std::string(kind.name), "");
    if (!scope) {
      Place place = tokens_.Here();
      std::string_view word = tokens_.ReadIdentifier();
      if (word.empty()) return FailExpected(kind.group ? "a field name or a child node" : "a field name", "");
      if (int field = kind.FindField(word); field >= 0) {
        if (!ReadField(node, field, place, state, keep, depth, streamed)) return false;
        continue;
      }
      if (!kind.group) return Fail(place, "unknown field " + Quoted(word) + " in " + std::string(kind.name));
      // The first word that names no field starts the children.
      tokens_.Unread(word.size());
      scope.emplace(node, keep ? nullptr : state);
    }
    if (keep) {
      std::shared_ptr<SceneNode> child;
      if (!ReadNode(nullptr, true, depth + 1, &child)) return false;
      node.children.push_back(std::move(child));
    } else if (!ReadNode(scope->StateForChild(childIndex), false, depth + 1, nullptr)) {
      return false;
    }
    ++childIndex;
  }
  if (keep || !state || kind.group) return true;
  if (IsShapeRole(kind.role)) {
    if (!streamed) drawer_.DrawShape(node, *state);
  } else {
    drawer_.Apply(node, *state);
  }
  return true;
}

bool SceneReader::ReadField(SceneNode& node, int index, Place place, TraversalState* state, bool keep, int depth,
                            bool& streamed) {
  const FieldSpec& spec = node.kind->fields[size_t(index)];
  bool streams = state && !keep && IsShapeRole(node.kind->role) && spec.name == "coordIndex";
  FieldValue* out = spec.used && (keep || state) && !streams ? &node.SetField(index) : nullptr;
  int next = tokens_.PeekToken();
  Place valuePlace = tokens_.Here();
  if (next != '~' && next != '=') {
    if (streams) {
      // Faces already given cannot be taken back.
      if (streamed) return Fail(place, "'coordIndex' is given twice in " + std::string(node.kind->name));
      streamed = true;
      if (!StreamCoordIndex(node, *state, spec.name)) return false;
    } else if (!ReadValue(spec, out, depth)) {
      return false;
    }
    if (out && (spec.type == FieldType::kEnum || spec.type == FieldType::kBitMask)) {
      if (std::string_view unknown = UnknownEnumName(spec.name, out->word); !unknown.empty()) {
        return Fail(valuePlace, "unknown value " + Quoted(unknown) + " for " + Quoted(spec.name));
      }
    }
  }
  if (tokens_.PeekToken() == '~') {
    tokens_.Take();
    if (out) out->ignored = true;
  }
  if (tokens_.PeekToken() == '=') {
    tokens_.Take();
    if (!ReadConnection(out, spec.name, depth)) return false;
  }
  if (streamed && spec.name == "vertexProperty" && out && out->node &&
      out->node->kind->role == NodeRole::kVertexProperty) {
    const FieldValue* vertex = out->node->Field("vertex");
    if (vertex && vertex->points && !vertex->points->points.empty()) {
      return Fail(place, "'vertexProperty' brings vertices after 'coordIndex' in " + std::string(node.kind->name) +
                             ", whose faces were already drawn with the coordinates in force; "
                             "write 'vertexProperty' before 'coordIndex'");
    }
  }
  return true;
}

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
  std::unique_ptr<FaceEmitter> emitter = drawer_.StartShape(node, state);
  IndexedFaceDecoder decoder(*emitter, warnings_, node.kind->role == NodeRole::kIndexedTriangleStripSet);
  bool ok = ReadIntegers(fieldName, [this, &decoder](int32_t index) {
    decoder.Add(index, [this] { return tokens_.NumberPlace(); });
  });
  if (ok) decoder.End(tokens_.Here());
  emitter->Finish();
  return ok;
}

bool SceneReader::ReadValue(const FieldSpec& spec, FieldValue* out, int depth) {
  if (!spec.multiple) return ReadOneValue(spec, out, nullptr, depth);
  if (spec.type == FieldType::kInteger) {
    std::vector<int32_t>* integers = out ? &out->integers : nullptr;
    return ReadIntegers(spec.name, [integers](int32_t value) {
      if (integers) integers->push_back(value);
    });
  }
  // A used list of vectors is a coordinate list.
  std::shared_ptr<PointList> points;
  if (out && spec.type == FieldType::kFloats) points = drawer_.NewPointList();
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
        ok = false;
        break;
      }
      if (tokens_.PeekToken() == ',') tokens_.Take();
    }
  }
  if (points) out->points = std::move(points);
  return ok;
}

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
      std::string text;
      if (!tokens_.ReadString(out ? &text : nullptr)) return Fail(place, "a string without its closing quote");
      if (out) out->word = std::move(text);
      return true;
    }
    case FieldType::kNode: {
      if (tokens_.PeekToken() == TokenReader::kEnd) return FailExpected("a node", name);
      std::string_view word = tokens_.ReadIdentifier();
      // Not an Inventor word, but some writers put it; it means no node.
      if (word == "NULL") return true;
      tokens_.Unread(word.size());
      return ReadNode(nullptr, out != nullptr, depth + 1, out ? &out->node : nullptr);
    }
    case FieldType::kImage: {
      int32_t size[3];
      for (int32_t& value : size) {
        if (!ReadIntegerNumber(value, name)) return false;
      }
      int64_t pixels = int64_t(size[0]) * int64_t(size[1]);
      for (int64_t i = 0; i < pixels; ++i) {
        int32_t pixel;
        if (!ReadIntegerNumber(pixel, name)) return false;
      }
      return true;
    }
    case FieldType::kPath:
      return Fail(tokens_.Here(), "path fields such as " + Quoted(name) + " cannot be read");
  }
  return true;
}

bool SceneReader::ReadPoint(const FieldSpec& spec, PointList& points) {
  float x, y, z, w = 1;
  if (!ReadFloatNumber(x, spec.name) || !ReadFloatNumber(y, spec.name) || !ReadFloatNumber(z, spec.name)) return false;
  if (spec.components == 4) {
    // Coordinate4 points are homogeneous: the shapes see them divided by w.
    if (!ReadFloatNumber(w, spec.name)) return false;
    points.points.push_back(Vec3{x / w, y / w, z / w});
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
    word = std::to_string(value);
    return true;
  }
  std::string_view text = tokens_.ReadIdentifier();
  if (text.empty()) return FailExpected(what, fieldName);
  word = text;
  return true;
}

bool SceneReader::ReadConnection(FieldValue* out, std::string_view fieldName, int depth) {
  // The source is a USEd node, or a node or engine written in place.
  std::shared_ptr<SceneNode> source;
  if (!ReadNode(nullptr, false, depth + 1, &source)) return false;
  if (!Expect('.', fieldName)) return false;
  tokens_.PeekToken();
  std::string_view sourceField = tokens_.ReadIdentifier();
  if (sourceField.empty()) return FailExpected("a field name after '.'", fieldName);
  // A static scene's connected field holds what its source holds.
  if (out && source && source->kind->FindField(sourceField) >= 0) {
    if (const FieldValue* value = source->Field(sourceField)) {
      bool ignored = out->ignored;
      *out = *value;
      out->ignored = ignored;
    }
  }
  return true;
}

bool SceneReader::ReadFloatNumber(float& value, std::string_view fieldName) {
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

bool SceneReader::ReadIntegerNumber(int32_t& value, std::string_view fieldName) {
  if (tokens_.PeekToken() == TokenReader::kEnd) return FailExpected("an integer", fieldName);
  ScannedInteger number = tokens_.ReadInteger();
  if (number.status == NumberStatus::kNotANumber) return FailExpected("an integer", fieldName);
  if (number.status == NumberStatus::kOctalStopped) {
    warnings_.Add("octal-digit", tokens_.NumberPlace(),
                  "a number starting with 0 is octal; it ends before its first 8 or 9");
  }
  if (number.status == NumberStatus::kOutOfRange || !NarrowToInt32(number.value, value)) {
    return Fail(tokens_.NumberPlace(), "the integer in " + Quoted(fieldName) + " does not fit in 32 bits");
  }
  return true;
}
