// scene/reading/binary_reader.cpp - node and field records of binary files.
#include "scene/reading/binary_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <vector>

#include "scene/drawing/indexed_drawing.h"
#include "scene/shown_text.h"

namespace {

// The top-level path runs from ReadInto or ReadTree to ReadNode, ReadBody, ReadField and
// ReadValue, and ReadBody comes back to ReadNode for children. Nothing in the format marks where a
// record ends, so each method must take exactly the words of its part, also when the value is not
// wanted; one word too few or too many and the next name is read from the wrong place.
constexpr uint32_t kNodeIsGroup = 0x02;   // node flags, V2.1 and later
constexpr uint32_t kNotBuiltIn = 0x40;    // in the field word's flags byte
constexpr uint32_t kFieldIgnored = 0x01;  // field flags
// A field with this flag has more after its flags word: the source node's record and the name of
// the source's field, which ReadConnection takes.
constexpr uint32_t kFieldConnected = 0x02;

// Words taken from the input at a time by the list readers.
constexpr size_t kChunkWords = 4096;

// A name from the file as it may be shown in a message.
std::string Printable(std::string_view name) { return ShownText(name, kShownPieceBytes); }

// Compares characters by range, so the answer does not depend on the locale. A digit may stand
// anywhere but first: "Cube2" passes, "2Cube" and the empty name do not. ReadNode uses it to stop
// at a word that cannot be a type name before it reads flags and counts behind it.
bool IsIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && (i == 0 || c < '0' || c > '9')) return false;
  }
  return true;
}

// Integer fields hold 32 bits, signed or not; as in ASCII, 0xffffffff is -1.
int32_t Signed(uint32_t word) { return int32_t(word); }

// Steps over an integer list's value and flags; false when they are not
// all there or the field is connected (its source is a node to read).
bool SkipIntegerList(LookAhead& bytes) {
  uint32_t count, flags;
  if (!bytes.ReadWord(count)) return false;
  // Widened before the multiplication: a count of 0x40000000 stands for 2^32 bytes, which would
  // wrap to 0 in 32 bits and leave the look ahead on the first value instead of behind the last.
  bytes.Skip(uint64_t(count) * 4);
  return bytes.ReadWord(flags) && (flags & kFieldConnected) == 0;
}

// True when the coordIndex value about to be read and the `fieldsLeft`
// field records after it surely hold none of `fieldNames`. Only the index
// lists that usually follow (normalIndex and the like) are stepped over;
// any other field, or bytes that cannot be read ahead, prove nothing.
bool RestLacksFields(LookAhead& bytes, const NodeKind& kind, uint32_t fieldsLeft,
                     std::span<const std::string_view> fieldNames) {
  // The look ahead stands at the count of coordIndex itself, its name being read already, so that
  // value and its flags go first and the records after it follow.
  if (!SkipIntegerList(bytes)) return false;
  for (uint32_t i = 0; i < fieldsLeft; ++i) {
    uint32_t length;
    // A length above 64 ends the look ahead with no proof. The cap also bounds the copy below,
    // since the length has not been checked by ReadString.
    if (!bytes.ReadWord(length) || length > 64) return false;
    std::string name;
    // Takes the padding along with the name but keeps only the name: a length of 5 takes 8 bytes
    // and keeps 5, a length of 8 takes 8 and keeps all.
    for (uint32_t k = 0; k < (length + 3) / 4 * 4; ++k) {
      int byte = bytes.Next();
      if (byte < 0) return false;
      if (k < length) name += char(byte);
    }
    for (std::string_view field : fieldNames) {
      if (name == field) return false;
    }
    int index = kind.FindField(name);
    if (index < 0) return false;
    const FieldSpec& spec = kind.fields[size_t(index)];
    // Only a list of single integers has the layout SkipIntegerList knows, a count, that many
    // words and the flags. For another type its first word could mean something else, so the
    // answer falls back to false, which costs the streaming but not correctness.
    if (spec.type != FieldType::kInteger || !spec.multiple || spec.components != 1) return false;
    if (!SkipIntegerList(bytes)) return false;
  }
  return true;
}

}  // namespace

// Keeps the first error only, since callers unwind through several methods and a later message
// would hide the cause. Returning false lets a caller fail in one return statement.
bool BinaryReader::Fail(uint64_t offset, std::string message) {
  if (!error_) error_ = ReadError{Place{}, "at byte " + std::to_string(offset) + ": " + message};
  return false;
}

// A source that reported an error looks ended to BinaryInput, so without this test a read error
// would be told as a file cut short. False is then returned with error_ left empty.
bool BinaryReader::FailEnded(uint64_t offset, std::string_view what) {
  if (input_.failure()) return false;  // Read() reports the source's error
  return Fail(offset, "the file ends where " + std::string(what) + " should be");
}

// Reads with `keep` false, so unnamed nodes are drawn as their records arrive. A false from
// ReadNode only ends the loop; the reason is looked up in Outcome, because it may lie in the input
// or the drawer rather than in error_.
std::optional<ReadError> BinaryReader::ReadInto(TraversalState& state, int depth) {
  while (!input_.AtEnd()) {
    if (!ReadNode(&state, false, depth, nullptr)) break;
  }
  return Outcome();
}

// Passes no state and `keep` true, so nothing is drawn and each node comes back through `node`.
// Children read before an error stay in `scene`.
std::optional<ReadError> BinaryReader::ReadTree(SceneNode& scene, int depth) {
  while (!input_.AtEnd()) {
    std::shared_ptr<SceneNode> node;
    if (!ReadNode(nullptr, true, depth, &node)) break;
    if (node) scene.children.push_back(std::move(node));
  }
  return Outcome();
}

// The order matters: the source's failure comes first as the root cause, then the first grammar
// error. The drawer's error is last, for a Draw that returned false without a call to Fail. An
// empty result means the input was read to its end.
std::optional<ReadError> BinaryReader::Outcome() const {
  if (input_.failure()) return input_.failure();
  if (error_) return error_;
  return drawer_.error();
}

bool BinaryReader::ReadWord(uint32_t& word, std::string_view what) {
  // Taken before the read, so that a message names the byte where the word should begin.
  uint64_t at = input_.Offset();
  return input_.ReadWord(word) || FailEnded(at, what);
}

// The length is checked before any padding is worked out or bytes are asked for, which also keeps
// the request within the limit ReadBytes sets. `text` is overwritten, not added to.
bool BinaryReader::ReadString(std::string& text, std::string_view what) {
  uint64_t at = input_.Offset();
  uint32_t length;
  if (!ReadWord(length, what)) return false;
  if (length > BinaryInput::kMaxStringBytes) {
    return Fail(at, "a string of " + std::to_string(length) + " bytes where " + std::string(what) +
                        " should be: longer than " + std::to_string(BinaryInput::kMaxStringBytes) +
                        ", so the file is corrupt");
  }
  // ReadBytes appends, and callers reuse their strings: ReadNode reads the type after DEF into the
  // string that still holds "DEF".
  text.clear();
  size_t padded = (size_t(length) + 3) / 4 * 4;
  if (!input_.ReadBytes(padded, text)) {
    return FailEnded(at, std::string(what) + " (" + std::to_string(length) + " bytes)");
  }
  // Drops the padding: for a length of 5, 8 bytes were read and the last 3 go.
  text.resize(length);
  return true;
}

// Rejects words from 0x80000000 up, so a count is at most 2147483647. Held in 64 bits, it can be
// multiplied by components, words and bytes in the callers without wrapping.
bool BinaryReader::ReadCount(uint64_t& count, std::string_view fieldName) {
  uint64_t at = input_.Offset();
  uint32_t word;
  if (!ReadWord(word, "the value count of " + Quoted(fieldName))) return false;
  if (Signed(word) < 0) {
    return Fail(at, "a negative value count (" + std::to_string(Signed(word)) + ") in " + Quoted(fieldName));
  }
  count = word;
  return true;
}

float BinaryReader::FiniteFloat(uint32_t bits) {
  // An exponent with all its bits set marks an infinity or a NaN. 0x3f800000, which is 1.0, has
  // one of the eight clear and passes; 0x7f800000, infinity, does not.
  if ((bits & 0x7f800000u) != 0x7f800000u) [[likely]] return std::bit_cast<float>(bits);
  context_.warnings().Add("non-finite", Place{}, "an infinite or not-a-number value is read as 0");
  return 0;
}

bool BinaryReader::ReadFloat(float& value, const FieldSpec& spec) {
  uint32_t word;
  if (!ReadWord(word, "a number of " + Quoted(spec.name))) return false;
  if (!spec.doubles) {
    value = FiniteFloat(word);
    return true;
  }
  // Doubles take two words, the high one first.
  uint32_t low;
  if (!ReadWord(low, "a number of " + Quoted(spec.name))) return false;
  // For 1.0 the words are 0x3ff00000 and 0. The high word is widened before the shift, as shifting
  // a 32-bit value by 32 is undefined.
  double wide = std::bit_cast<double>(uint64_t{word} << 32 | low);
  value = float(wide);
  // Catches doubles that were not finite and those too large for a float, such as 1e300. Passing
  // the bits of infinity to FiniteFloat gives both the 0 and the warning of the single-precision
  // path.
  if (!std::isfinite(value)) value = FiniteFloat(0x7f800000u);
  return true;
}

// With `keep` false and no name, the node lives only for this call and is drawn into `state` as
// its body is read. With `keep` or a DEF name it is read whole first, then drawn if there is a
// state and `keep` is false. A null `state` means read but do not draw; the record is taken from
// the input all the same.
bool BinaryReader::ReadNode(TraversalState* state, bool keep, int depth, std::shared_ptr<SceneNode>* result,
                            bool nullAllowed) {
  uint64_t at = input_.Offset();
  // Checked before anything is read: ReadNode calls itself through children, node fields and
  // connections, each one deeper, so this limit is what bounds the stack on a deeply nested file.
  if (depth > kMaxNestingDepth) {
    return Fail(at, "nodes nested more than " + std::to_string(kMaxNestingDepth) + " deep");
  }
  std::string word;
  if (!ReadString(word, "a node")) return false;
  if (word == "USE") return ReadUse(state, keep, depth, result);
  if (nullAllowed && word == "NULL") return true;

  std::string defName;
  if (word == "DEF") {
    if (!ReadString(defName, "a name after DEF")) return false;
    if (defName.empty()) return Fail(at, "an empty name after DEF");
    // Errors about the type from here on point at the type's own string, not at DEF.
    at = input_.Offset();
    if (!ReadString(word, "a node type after DEF " + Printable(defName))) return false;
  }
  if (!IsIdentifier(word)) return Fail(at, "expected a node type, found '" + Printable(word) + "'");

  const NodeKind* kind = FindNodeKind(word);
  uint32_t nodeFlags = 0;
  // The order of these reads is the order in the file: node flags, an engine's 'type', then the
  // field word. `kind` may still be null here; the field word can bring the descriptions that
  // supply it.
  if (version_ >= 21 && !ReadWord(nodeFlags, "the flags of " + word)) return false;
  if (kind && kind->role == NodeRole::kTypedEngine && !ReadEngineType(kind)) return false;
  // Old versions write no field word for groups: V2.0 for a plain Group, V1.0 for all.
  bool hasFieldWord = !(kind && kind->group && (version_ < 20 || (version_ == 20 && word == "Group")));
  uint32_t fieldCount = 0;
  if (hasFieldWord && !ReadFieldWord(word, kind, fieldCount)) return false;
  // Tested only after ReadFieldWord, which may have declared the type. What remains is a name that
  // is neither built in nor described, whose fields have unknown lengths.
  if (!kind) {
    return Fail(at, "unknown node type '" + Printable(word) +
                        "': a binary file must describe the fields of a type that is not built in");
  }
  // A type the file describes has children only when its flags say so.
  bool readsChildren = kind->role == NodeRole::kUnknown ? (nodeFlags & kNodeIsGroup) != 0 : kind->group;
  Place place{};
  context_.WarnIfNotConverted(*kind, place);

  // The node is on the stack and is gone after this return, so ReadBody must finish all drawing
  // with it. This is what keeps memory small for files with few DEFs.
  if (!keep && defName.empty()) {
    SceneNode node;
    node.kind = kind;
    node.place = place;
    return ReadBody(node, fieldCount, readsChildren, state, false, depth);
  }
  std::shared_ptr<SceneNode> node = context_.KeepNode(kind, place, defName);
  // The body gets no state, so nothing is drawn while it is read; the Draw below is the only one,
  // and passing `state` here would draw the children twice.
  if (!ReadBody(*node, fieldCount, readsChildren, nullptr, true, depth)) return false;
  // Set only when the whole body was read, so a node whose read failed halfway stays incomplete,
  // and set before the node is resolved, handed out or drawn.
  node->complete = true;
  if (kind->role == NodeRole::kFile && !drawer_.ResolveFile(*node, depth)) return false;
  if (result) *result = node;
  if (state && !keep && !drawer_.Draw(*node, *state, depth)) return false;
  return true;
}

// Looks the name up among the nodes the context holds and hands out the same shared node, not a
// copy. It is drawn with the state at this point, which may differ from the one at its DEF.
bool BinaryReader::ReadUse(TraversalState* state, bool keep, int depth, std::shared_ptr<SceneNode>* result) {
  uint64_t at = input_.Offset();
  std::string name;
  if (!ReadString(name, "a name after USE")) return false;
  std::string problem;
  std::shared_ptr<SceneNode> node = context_.Used(name, problem);
  if (!node) return Fail(at, problem);
  if (result) *result = node;
  if (state && !keep && !drawer_.Draw(*node, *state, depth)) return false;
  return true;
}

// Replaces `kind` before any field is read, because ReadField looks names and value types up in
// it. The flags word is read only to get past it.
bool BinaryReader::ReadEngineType(const NodeKind*& kind) {
  // Written as a field before the field word: its name, its value, its flags.
  uint64_t at = input_.Offset();
  std::string name, typeName;
  if (!ReadString(name, "'type' in " + std::string(kind->name))) return false;
  if (name != "type") {
    return Fail(at, "expected 'type' first in " + std::string(kind->name) + ", found '" + Printable(name) + "'");
  }
  at = input_.Offset();
  if (!ReadString(typeName, "the 'type' of " + std::string(kind->name))) return false;
  uint32_t flags;
  if (!ReadWord(flags, "the flags of 'type'")) return false;
  const NodeKind* typed = context_.TypedEngineKind(*kind, typeName);
  if (!typed) {
    return Fail(at, "'" + Printable(typeName) + "' is not a list field type, in the 'type' of " +
                        std::string(kind->name));
  }
  kind = typed;
  return true;
}

bool BinaryReader::ReadFieldWord(std::string_view typeName, const NodeKind*& kind, uint32_t& fieldCount) {
  uint32_t word;
  if (!ReadWord(word, "the field count of " + std::string(typeName))) return false;
  // The low byte is the count, so a node has at most 255 field records, and the next byte holds
  // the flags. In 0x4003 the count is 3 and the flags are 0x40: three descriptions come before
  // three records.
  fieldCount = word & 0xff;
  if (((word >> 8) & kNotBuiltIn) == 0) return true;
  const NodeKind* builtIn = kind;
  // Read for a built-in type too, though its result is then dropped: the descriptions stand
  // between this word and the first record and must be passed.
  if (!ReadDescriptions(typeName, fieldCount, kind)) return false;
  if (builtIn) kind = builtIn;  // a built-in type is read by its own table
  return true;
}

// Each description is a type and a name, the reverse of a record, where the name comes first. The
// kind is declared only after all `count` of them parsed, so a failure leaves `kind` as it was.
bool BinaryReader::ReadDescriptions(std::string_view typeName, uint32_t count, const NodeKind*& kind) {
  std::vector<std::pair<std::string, FieldSpec>> fields;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t at = input_.Offset();
    std::string fieldType, fieldName;
    if (!ReadString(fieldType, "a field type of " + std::string(typeName))) return false;
    // VRML-style declarations put the kind of field first.
    if (fieldType == "field" || fieldType == "exposedField") {
      at = input_.Offset();
      if (!ReadString(fieldType, "a field type of " + std::string(typeName))) return false;
    }
    FieldSpec spec;
    if (!ParseFieldType(fieldType, spec)) {
      return Fail(at, "unknown field type '" + Printable(fieldType) + "' in the fields of " + std::string(typeName));
    }
    // This specification describes the file's value layout; a record found later by this name is
    // read by it.
    if (!ReadString(fieldName, "a field name of " + std::string(typeName))) return false;
    fields.emplace_back(std::move(fieldName), spec);
  }
  kind = context_.DeclaredKind(typeName, fields);
  return true;
}

bool BinaryReader::ReadBody(SceneNode& node, uint32_t fieldCount, bool readsChildren, TraversalState* state,
                            bool keep, int depth) {
  bool streamed = false;  // a coordIndex already went to the sink
  for (uint32_t i = 0; i < fieldCount; ++i) {
    // The last argument counts the records after this one: with 3 fields it is 2, 1, 0.
    // RestLacksFields relies on it to know where the node's fields end.
    if (!ReadField(node, state, keep, depth, streamed, fieldCount - i - 1)) return false;
  }
  if (readsChildren) {
    uint32_t count;
    if (!ReadWord(count, "the child count of " + std::string(node.kind->name))) return false;
    // Array and MultipleCopy draw their children once per copy: those are
    // kept whole, then drawn as a USE'd group is.
    bool held = !keep && state && ReadContext::DrawsChildrenAgain(*node.kind);
    if (keep || held) {
      for (uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<SceneNode> child;
        if (!ReadNode(nullptr, true, depth + 1, &child)) return false;
        node.children.push_back(std::move(child));
      }
      // Draw handles the whole node here, so the return also keeps ApplyOrDraw below from seeing
      // it.
      if (held) return drawer_.Draw(node, *state, depth);
    } else {
      // The count comes first, so even a Switch that inherits its choice
      // draws each child as it is read.
      GroupScope scope(node, state, count);
      for (uint32_t i = 0; i < count; ++i) {
        // The child's record is read even if its state is null, which keeps the input in step for
        // the next child; it is then just not drawn, and is still kept if it has a DEF name.
        if (!ReadNode(scope.StateForChild(i), false, depth + 1, nullptr)) return false;
      }
    }
  }
  // Kept nodes are drawn by whoever asked for them, and a group has drawn its children above.
  // Other nodes take effect now, when all fields are known; `streamed` tells that the coordIndex
  // has already been drawn.
  if (keep || !state || node.kind->group) return true;
  return context_.ApplyOrDraw(node, *state, streamed, depth);
}

// Reads name, value, flags and any connection, in that order. `out` is null when the field is not
// used, nobody wants the node, or the value goes to the sink; ReadValue then steps over it.
bool BinaryReader::ReadField(SceneNode& node, TraversalState* state, bool keep, int depth, bool& streamed,
                             uint32_t fieldsLeft) {
  uint64_t at = input_.Offset();
  std::string name;
  if (!ReadString(name, "a field name of " + std::string(node.kind->name))) return false;
  int index = node.kind->FindField(name);
  if (index < 0) return Fail(at, "unknown field '" + Printable(name) + "' in " + std::string(node.kind->name));
  const FieldSpec& spec = node.kind->fields[size_t(index)];
  // Decided before SetField and before the value is touched, since the look ahead must start at
  // the value's count.
  bool streams = StreamsCoordIndex(node, spec, state, keep, fieldsLeft);
  FieldValue* out = spec.used && (keep || state) && !streams ? &node.SetField(index) : nullptr;
  uint64_t valueAt = input_.Offset();
  if (streams) {
    streamed = true;
    if (!StreamCoordIndex(node, *state)) return false;
  } else if (!ReadValue(spec, out, depth)) {
    return false;
  }
  if (out) {
    // The check runs only on stored values, so an unknown name in a field that is stepped over
    // does not stop the read.
    std::string_view unknown = ReadContext::UnknownEnumName(spec, *out);
    if (!unknown.empty()) {
      return Fail(valueAt, "unknown value '" + Printable(unknown) + "' for " + Quoted(spec.name));
    }
  }
  uint32_t flags;
  if (!ReadWord(flags, "the flags of " + Quoted(spec.name))) return false;
  if ((flags & kFieldIgnored) && out) out->ignored = true;
  // Called even with no `out`: the source node and field name are in the input and have to be
  // taken.
  if ((flags & kFieldConnected) && !ReadConnection(out, spec.name, depth)) return false;
  return true;
}

// The look ahead leaves the input where it is, so a refusal costs nothing but the look: ReadField
// then reads the same value into the node. At most one of the two RestLacksFields calls runs, so
// `ahead` starts at the value either way.
bool BinaryReader::StreamsCoordIndex(const SceneNode& node, const FieldSpec& spec, const TraversalState* state,
                                     bool keep, uint32_t fieldsLeft) {
  if (!state || keep || !IsShapeRole(node.kind->role) || spec.name != "coordIndex") return false;
  LookAhead ahead = input_.Ahead();
  if (drawer_.CanStream(node, *state)) return RestLacksFields(ahead, *node.kind, fieldsLeft, kRedrawingFields);
  // Attributes looked up in index fields: streamed too when none follows.
  return drawer_.CanStream(node, *state, true) &&
         RestLacksFields(ahead, *node.kind, fieldsLeft, kRedrawingAndIndexFields);
}

// `source` holds the node until this method returns, so the plain pointer given to Connect is
// valid during the call even for an unnamed node.
bool BinaryReader::ReadConnection(FieldValue* out, std::string_view fieldName, int depth) {
  // The source node (a USE, usually, or a node or engine kept until its
  // value is taken), then the name of its field.
  std::shared_ptr<SceneNode> source;
  if (!ReadNode(nullptr, true, depth + 1, &source)) return false;
  std::string sourceField;
  if (!ReadString(sourceField, "the source field connected to " + Quoted(fieldName))) return false;
  context_.Connect(out, fieldName, source.get(), sourceField);
  return true;
}

// Numbers of a list go to ReadNumbers in one run, which can skip them in one step or take them in
// chunks. Other types vary in length from value to value and must be read one by one.
bool BinaryReader::ReadValue(const FieldSpec& spec, FieldValue* out, int depth) {
  if (!spec.multiple) return ReadOneValue(spec, out, depth);
  uint64_t count;
  if (!ReadCount(count, spec.name)) return false;
  switch (spec.type) {
    case FieldType::kBool:
    case FieldType::kInteger:
    case FieldType::kIntegers:
    case FieldType::kFloat:
    case FieldType::kFloats:
      return ReadNumbers(spec, count, out, true);
    default:
      for (uint64_t i = 0; i < count; ++i) {
        if (!ReadOneValue(spec, out, depth)) return false;
      }
      return true;
  }
}

bool BinaryReader::ReadNumbers(const FieldSpec& spec, uint64_t count, FieldValue* out, bool list) {
  bool floats = spec.type == FieldType::kFloat || spec.type == FieldType::kFloats;
  // 100 vectors of 3 floats are 300 words, or 1200 bytes; with doubles, 600 words. Skipping
  // depends on this being exact.
  uint64_t words = count * spec.components * (spec.doubles ? 2 : 1);
  if (!out) {
    uint64_t at = input_.Offset();
    return input_.Skip(words * 4) || FailEnded(at, "the values of " + Quoted(spec.name));
  }
  // Only lists become points: a single vector arrives with `list` false and stays in `floats`, as
  // do matrices with their 16 components.
  if (list && spec.type == FieldType::kFloats && spec.components >= 2 && spec.components <= 4) {
    // A used list of vectors is a coordinate list.
    std::shared_ptr<PointList> points = drawer_.NewPointList();
    bool ok = ReadPoints(spec, count, *points);
    // Handed over even when the read failed, so the points before the error stay with the field.
    out->points = std::move(points);
    return ok;
  }
  for (uint64_t i = 0; i < count * spec.components; ++i) {
    if (floats) {
      float value;
      if (!ReadFloat(value, spec)) return false;
      out->floats.push_back(value);
    } else {
      uint32_t word;
      if (!ReadWord(word, "a value of " + Quoted(spec.name))) return false;
      // Any word but 0 counts as true and is stored as 1; other integers keep their bits.
      out->integers.push_back(spec.type == FieldType::kBool ? word != 0 : Signed(word));
    }
  }
  return true;
}

bool BinaryReader::ReadPoints(const FieldSpec& spec, uint64_t count, PointList& points) {
  if (spec.doubles) {
    for (uint64_t i = 0; i < count; ++i) {
      // The defaults let one line serve every size: with 2 components z stays 0, and with 2 or 3
      // the divisor stays 1.
      float value[4] = {0, 0, 0, 1};
      for (int k = 0; k < spec.components; ++k) {
        if (!ReadFloat(value[k], spec)) return false;
      }
      points.points.push_back(Vec3{value[0] / value[3], value[1] / value[3], value[2] / value[3]});
      if (spec.components == 4) points.weights.push_back(value[3]);
    }
    return true;
  }
  // Whole chunks of words, swapped as they go: the list grows only as its
  // values arrive, whatever its count says.
  const size_t components = spec.components;
  float point[4] = {0, 0, 0, 1};
  // How many components of the next point are in `point`. It lives outside the loop because a
  // chunk can end inside a point: 4096 words are 1365 points of 3 and one word over, so the next
  // chunk starts at y.
  size_t have = 0;
  uint64_t left = count * components;
  while (left > 0) {
    uint64_t at = input_.Offset();
    std::span<const unsigned char> bytes = input_.TakeWords(size_t(std::min<uint64_t>(left, kChunkWords)));
    if (bytes.empty()) {
      // The count may claim more than the file holds; the points read so far are then in the list
      // and the read stops here.
      return FailEnded(at, "the rest of the " + std::to_string(count) + " values of " + Quoted(spec.name));
    }
    size_t words = bytes.size() / 4;
    left -= words;
    for (size_t i = 0; i < words; ++i) {
      point[have++] = FiniteFloat(BigEndianWord(bytes.data() + 4 * i));
      if (have < components) continue;
      // `point` itself is not cleared: each used component is overwritten for the next point, and
      // an unused z keeps its 0.
      have = 0;
      if (components == 4) {
        // Coordinate4 points are homogeneous: the shapes see them divided by w.
        points.points.push_back(Vec3{point[0] / point[3], point[1] / point[3], point[2] / point[3]});
        points.weights.push_back(point[3]);
      } else {
        points.points.push_back(Vec3{point[0], point[1], point[2]});
      }
    }
  }
  return true;
}

bool BinaryReader::StreamCoordIndex(SceneNode& node, const TraversalState& state) {
  uint64_t count;
  // The count is read before DrawCoordIndex, so a bad one stops the read before a decoder exists.
  if (!ReadCount(count, "coordIndex")) return false;
  return DrawCoordIndex(drawer_, context_.warnings(), node, state, [&](auto& decoder) {
    auto noPlace = [] { return Place{}; };
    for (uint64_t left = count; left > 0;) {
      uint64_t at = input_.Offset();
      std::span<const unsigned char> bytes = input_.TakeWords(size_t(std::min<uint64_t>(left, kChunkWords)));
      if (bytes.empty()) return FailEnded(at, "the rest of the " + std::to_string(count) + " values of 'coordIndex'");
      size_t words = bytes.size() / 4;
      left -= words;
      // Each index goes to the decoder at once, while the bytes from TakeWords are still valid;
      // the next call ends that. The list itself is not stored, so a long one needs no more than a
      // block of memory.
      for (size_t i = 0; i < words; ++i) decoder.Add(Signed(BigEndianWord(bytes.data() + 4 * i)), noPlace);
    }
    // Reached only when all `count` values arrived; a list cut short returns above without it.
    decoder.End(Place{});
    return true;
  });
}

bool BinaryReader::ReadOneValue(const FieldSpec& spec, FieldValue* out, int depth) {
  std::string_view name = spec.name;
  switch (spec.type) {
    case FieldType::kBool:
    case FieldType::kInteger:
    case FieldType::kIntegers:
    case FieldType::kFloat:
    case FieldType::kFloats:
      // One value, not a list, so a single vector lands in `floats`.
      return ReadNumbers(spec, 1, out, false);
    case FieldType::kEnum: {
      std::string word;
      if (!ReadString(word, "a value name of " + Quoted(name))) return false;
      if (out) out->word = std::move(word);
      return true;
    }
    case FieldType::kBitMask: {
      // Names up to an empty one.
      std::string word, part;
      // Joins the names with '|': "SIDES", "BOTTOM" and an empty string give "SIDES|BOTTOM", the
      // form the ASCII reader builds as well. An empty string right away gives an empty word.
      for (bool first = true;; first = false) {
        if (!ReadString(part, "a value name of " + Quoted(name))) return false;
        if (part.empty()) break;
        if (!first) word += '|';
        word += part;
      }
      if (out) out->word = std::move(word);
      return true;
    }
    case FieldType::kString: {
      std::string text;
      if (!ReadString(text, "a string of " + Quoted(name))) return false;
      if (out) {
        if (spec.multiple) out->strings.push_back(std::move(text));
        else out->word = std::move(text);
      }
      return true;
    }
    case FieldType::kNode:
      // No state is passed, so a node in a field is not drawn from here. It is kept only if the
      // field is wanted; otherwise its record is read and dropped, apart from DEF'd nodes.
      return ReadNode(nullptr, out != nullptr, depth + 1, out ? &out->node : nullptr, true);
    case FieldType::kImage:
      return ReadImage(name, out);
    case FieldType::kPath:
      // Stops the whole read, as nothing here can tell how many bytes the path takes.
      return Fail(input_.Offset(), "path fields such as " + Quoted(name) + " cannot be read");
  }
  return true;
}

bool BinaryReader::ReadImage(std::string_view fieldName, FieldValue* out) {
  uint64_t at = input_.Offset();
  uint32_t size[3];
  for (uint32_t& word : size) {
    if (!ReadWord(word, "the size of the image in " + Quoted(fieldName))) return false;
  }
  // Runs before the sizes are multiplied or the image is made, so that the arithmetic below only
  // sees sizes that passed.
  if (std::string problem = ImageSizeProblem(Signed(size[0]), Signed(size[1]), Signed(size[2])); !problem.empty()) {
    return Fail(at, problem + " in " + Quoted(fieldName));
  }
  const uint64_t pixels = uint64_t(size[0]) * size[1];
  // V2.1 packs the components as bytes; older versions write a word per
  // pixel, its components in the low bytes as in ASCII.
  const bool packed = version_ >= 21;
  // A 3 by 3 image with 3 components is 27 bytes, padded to 28, when packed; in the older form it
  // is 9 words, 36 bytes. `bytes` is a multiple of 4 either way, so the loop below ends exactly on
  // it.
  const uint64_t bytes = packed ? (pixels * size[2] + 3) / 4 * 4 : pixels * 4;
  const uint64_t dataAt = input_.Offset();
  if (!out) return input_.Skip(bytes) || FailEnded(dataAt, "the pixels of the image in " + Quoted(fieldName));
  auto image = std::make_shared<TextureImage>(TextureImage{size[0], size[1], size[2], {}});
  const uint64_t wanted = pixels * size[2];
  // Taken as the words arrive: memory grows with the bytes read, never
  // ahead of them on the size's word alone.
  for (uint64_t taken = 0; taken < bytes;) {
    std::span<const unsigned char> words = input_.TakeWords(size_t(std::min<uint64_t>((bytes - taken) / 4, 4096)));
    if (words.empty()) return FailEnded(dataAt, "the pixels of the image in " + Quoted(fieldName));
    for (size_t i = 0; i < words.size(); i += 4, taken += 4) {
      if (packed) {
        // The test against `wanted` drops the padding in the last word: of 28 bytes only 27 become
        // pixels.
        for (size_t k = 0; k < 4 && image->pixels.size() < wanted; ++k) image->pixels.push_back(words[i + k]);
      } else {
        // The word is still in file order, high byte first. With 3 components c runs from 1 to 3
        // and skips the unused high byte; with 1 it takes only the last byte.
        for (uint32_t c = 4 - size[2]; c < 4; ++c) image->pixels.push_back(words[i + c]);
      }
    }
  }
  // Set only after every pixel arrived; on an error `out` keeps the image it had.
  out->image = std::move(image);
  return true;
}
