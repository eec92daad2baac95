// scene/reading/scene_reader.cpp - the header, nodes and their fields, drawn while read.
#include "scene/reading/scene_reader.h"

#include <string_view>

#include "scene/reading/binary_input.h"
#include "scene/reading/binary_reader.h"
#include "scene/drawing/shape_names.h"

namespace {

// One accepted first line. No text in the table is the start of another, so the order of the
// entries does not change which one matches. The version goes to the binary reader; the ASCII path
// looks only at whether a header was found.
struct HeaderEntry {
  std::string_view text;
  int version;
  bool binary;
};

// The headers the reference library accepts; a longer first line that
// starts with one of them is accepted too.
constexpr HeaderEntry kHeaders[] = {
    {"#Inventor V2.1 ascii", 21, false},  {"#Inventor V2.0 ascii", 20, false},  {"#Inventor V1.0 ascii", 10, false},
    {"#Inventor V2.4 ascii", 24, false},  {"#Inventor V2.5 ascii", 25, false},  {"#VRML V1.0 ascii", 21, false},
    {"#Inventor V2.1 binary", 21, true},  {"#Inventor V2.0 binary", 20, true},  {"#Inventor V1.0 binary", 10, true},
    {"#Inventor V2.4 binary", 24, true},  {"#Inventor V2.5 binary", 25, true},
};

}  // namespace

// Members are initialised in the order the class declares them, so ownDrawer_ has to stay declared
// before drawer_, which refers into it, and drawer_ before context_, which is given it.
SceneReader::SceneReader(ByteSource& input, const ReadOptions& options, GeometrySink& sink, Warnings& warnings,
                         size_t blockBytes)
    : input_(input),
      tokens_(input, blockBytes),
      warnings_(warnings),
      ownDrawer_(std::in_place, sink, warnings, options, ReadIncludedScene),
      drawer_(*ownDrawer_),
      context_(drawer_, warnings) {}

// ownDrawer_ stays empty here: drawer_ is the caller's drawer and must outlive this reader.
SceneReader::SceneReader(ByteSource& input, SceneDrawer& drawer, Warnings& warnings)
    : input_(input),
      tokens_(input, TokenReader::kDefaultBlockBytes),
      warnings_(warnings),
      drawer_(drawer),
      context_(drawer_, warnings),
      included_(true) {}

// The first error is kept and later ones are dropped, so a caller that fails again while the calls
// unwind cannot hide the place where the trouble began. The constant false lets callers write
// "return Fail(...)".
bool SceneReader::Fail(Place place, std::string message) {
  if (!error_) error_ = ReadError{place, std::move(message)};
  return false;
}

bool SceneReader::FailExpected(std::string_view what, std::string_view fieldName) {
  std::string found = tokens_.DescribeNext();  // skips blanks first, so the place is the token's
  Place place = tokens_.Here();
  std::string where = fieldName.empty() ? "" : " in " + Quoted(fieldName);
  return Fail(place, "expected " + std::string(what) + where + ", found " + found);
}

bool SceneReader::Expect(char c, std::string_view where) {
  if (tokens_.PeekToken() == static_cast<unsigned char>(c)) {
    tokens_.Take();
    return true;
  }
  std::string found = tokens_.DescribeNext();
  std::string message = "expected ";
  message += Quoted(std::string_view(&c, 1));
  message += ' ';
  message += where;
  return Fail(tokens_.Here(), message + ", found " + found);
}

std::optional<ReadError> SceneReader::Read() {
  drawer_.SetOutermostIdentity(input_.Identity());
  TraversalState state = drawer_.InitialState();
  return ReadInto(state, 0);
}

std::optional<ReadError> SceneReader::ReadInto(TraversalState& state, int depth) {
  return ReadFile(&state, nullptr, depth);
}

std::optional<ReadError> SceneReader::ReadTree(SceneNode& scene, int depth) {
  return ReadFile(nullptr, &scene, depth);
}

std::optional<ReadError> SceneReader::ReadFile(TraversalState* state, SceneNode* scene, int depth) {
  std::optional<Header> header = ReadHeader();
  // Input arrives in blocks, so bytes after the header line may already sit in tokens_. They are
  // handed over with their offset because the source will not deliver them again. The binary
  // reader's result is returned as it is, past the checks at the end of this function.
  if (header && header->binary) {
    // The header alone decides: the rest is words, read from where the line ended.
    BinaryInput words(input_, tokens_.Buffered(), tokens_.Offset());
    BinaryReader reader(words, context_, header->version);
    return scene ? reader.ReadTree(*scene, depth) : reader.ReadInto(*state, depth);
  }
  if (header) {
    for (;;) {
      int next = tokens_.PeekToken();
      if (next == TokenReader::kEnd) break;
      if (next == '}') {
        // The reference library keeps what it read before such a brace.
        warnings_.Add("after-scene", tokens_.Here(), "an extra '}' ends the scene; the rest of the file is not read");
        break;
      }
      if (!scene) {
        if (!ReadNode(state, false, depth, nullptr)) break;
        continue;
      }
      std::shared_ptr<SceneNode> node;
      // With keep set, each successful path of ReadNode fills the result, a node skipped by its
      // braces included, so no null child is pushed.
      if (!ReadNode(nullptr, true, depth, &node)) break;
      scene->children.push_back(std::move(node));
    }
  }
  // A failed read looks like an early end to the grammar: say the real cause.
  if (tokens_.failure()) return tokens_.failure();
  // A drawer call that returns false leaves error_ unset and keeps the reason in the drawer, so
  // the drawer is asked last. If it has no error either, the read succeeded.
  if (error_) return error_;
  return drawer_.error();
}

std::optional<SceneReader::Header> SceneReader::ReadHeader() {
  std::string line;
  bool ended = tokens_.ReadHeaderLine(line);
  // Only a file without a single byte, or one whose first read failed, gets here; ReadFile reports
  // the read failure instead. A blank first line has an end and falls through to the "not an
  // Inventor file" errors.
  if (line.empty() && !ended) {
    Fail(Place{}, "the file is empty");
    return std::nullopt;
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  for (const HeaderEntry& header : kHeaders) {
    if (!line.starts_with(header.text)) continue;
    // A header needs its line end. "#Inventor V2.1 ascii" with nothing after it is 20 characters
    // long, so the error is placed at column 21.
    if (!ended) {
      Fail(Place{1, line.size() + 1}, "the file ends within its header line");
      return std::nullopt;
    }
    return Header{header.version, header.binary};
  }
  if (line.starts_with("#VRML V2.0")) {
    Fail(Place{1, 1}, "VRML 2.0 files are not supported");
  } else if (included_) {
    Fail(Place{1, 1}, "not an Inventor file");  // and perhaps a private one: none of it is repeated
  } else {
    if (line.size() > 60) line = line.substr(0, 60) + "...";
    Fail(Place{1, 1}, "not an Inventor file: the first line is " + Quoted(line));
  }
  return std::nullopt;
}

// Works in two modes. Drawing passes a state and no keep: a plain node is read into a temporary, a
// DEF'd one is built whole and then drawn once. Keeping passes keep and a result, and draws
// nothing. The state may also be null without keep, for a child its group does not draw: the text
// is still parsed, and DEFs in it are still bound.
bool SceneReader::ReadNode(TraversalState* state, bool keep, int depth, std::shared_ptr<SceneNode>* result) {
  // Reading recurses once per nesting level, so this limit also bounds the stack a deeply nested
  // file can use.
  if (depth > kMaxNestingDepth) {
    return Fail(tokens_.Here(), "nodes nested more than " + std::to_string(kMaxNestingDepth) + " deep");
  }
  if (tokens_.PeekToken() == TokenReader::kEnd) return FailExpected("a node", "");
  Place place = tokens_.Here();
  std::string_view word = tokens_.ReadIdentifier();
  if (word.empty()) return FailExpected("a node", "");

  if (word == "USE") {
    // Skips the blanks before the name, so that the place taken next is that of the name and
    // ReadName does not stop at once on a blank.
    tokens_.PeekToken();
    Place namePlace = tokens_.Here();
    // A USE name ends at a '.', which starts a field name in connections.
    std::string name(tokens_.ReadName(true));
    if (name.empty()) return FailExpected("a name after USE", "");
    std::string problem;
    std::shared_ptr<SceneNode> node = context_.Used(name, problem);
    if (!node) return Fail(namePlace, problem);
    if (result) *result = node;
    if (state && !keep && !drawer_.Draw(*node, *state, depth)) return false;
    return true;
  }

  std::string defName;
  // Noted now because word is read again below and then holds the node type instead of DEF.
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
  // word points into the token buffer, which the next peek may shift or resize. The type name is
  // copied before Expect looks further.
  std::string typeName(word);
  if (!Expect('{', "after " + typeName)) return false;
  if (!kind && !ReadFieldDeclarations(typeName, kind)) return false;
  // The type must be settled before the body is read, since the engine's input fields take their
  // type from it.
  if (kind && kind->role == NodeRole::kTypedEngine && !ReadEngineType(kind)) return false;
  if (!kind) {
    // No declaration: the body is stepped over brace by brace; names
    // DEF'd in it stay unknown.
    context_.WarnNotConverted(typeName, true, place);
    if (!SkipBracedBody()) return false;
    // The name may still be bound to an earlier node. Dropping it keeps a later USE from quietly
    // finding that older node.
    if (defined) context_.Forget(defName);
    // A kept group still counts it as a child, so a Switch picks as it would here.
    if (result) *result = SkippedNode(place);
    return true;
  }
  context_.WarnIfNotConverted(*kind, place);

  bool kept = keep || defined;
  if (!kept) {
    SceneNode node;
    node.kind = kind;
    node.place = place;
    return ReadBody(node, state, false, depth);
  }
  std::shared_ptr<SceneNode> node = context_.KeepNode(kind, place, defName);
  // The null state keeps the body from drawing anything, children included; the finished node is
  // drawn once below.
  if (!ReadBody(*node, nullptr, true, depth)) return false;
  // Set only after the body has been read: until then a USE of this name inside the body counts as
  // a cycle.
  node->complete = true;
  // A kept File node is resolved here even when nothing is drawn now, and before the Draw below,
  // which needs its contents.
  if (kind->role == NodeRole::kFile && !drawer_.ResolveFile(*node, depth)) return false;
  if (result) *result = node;
  if (state && !keep && !drawer_.Draw(*node, *state, depth)) return false;
  return true;
}

std::shared_ptr<SceneNode> SceneReader::SkippedNode(Place place) {
  // Static because nodes hold a plain pointer to their kind, which has to outlive them.
  static const NodeKind kSkipped{"skipped", NodeRole::kIgnored, false, {}};
  auto node = std::make_shared<SceneNode>();
  node->kind = &kSkipped;
  node->place = place;
  node->complete = true;
  return node;
}

bool SceneReader::SkipBracedBody() {
  // The caller has already taken the opening brace. In a rest of "a { b } }" the count goes 1, 2,
  // 1, 0 and the loop ends just past the last brace.
  int open = 1;
  while (open > 0) {
    int next = tokens_.PeekToken();
    if (next == TokenReader::kEnd) return FailExpected("'}'", "");
    // Strings are read whole so that a brace inside quotes is not counted.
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

// True with kind still null means there is no declaration, and the caller skips the body. False
// means a declaration that is malformed.
bool SceneReader::ReadFieldDeclarations(std::string_view typeName, const NodeKind*& kind) {
  if (tokens_.PeekToken() == TokenReader::kEnd) return true;
  std::string_view keyword = tokens_.ReadIdentifier();
  // Nothing was taken, so a closing brace or a quote here is still there for SkipBracedBody.
  if (keyword.empty()) return true;
  if (keyword != "fields") {
    // Not a declaration: the brace skipper has no use for this word.
    return true;
  }
  if (!Expect('[', "after 'fields'")) return false;
  std::vector<std::pair<std::string, FieldSpec>> fields;
  for (;;) {
    int next = tokens_.PeekToken();
    if (next == ']') {
      tokens_.Take();
      break;
    }
    // Commas are skipped wherever they stand: "SFFloat a, SFFloat b" and the same text without the
    // comma declare the same two fields.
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
    fields.emplace_back(fieldName, spec);
  }
  // The kind gets the default role kUnknown, so the caller still warns about the node, but its
  // body is now read field by field.
  kind = context_.DeclaredKind(typeName, fields);
  return true;
}

bool SceneReader::ReadEngineType(const NodeKind*& kind) {
  std::string engine(kind->name);
  tokens_.PeekToken();
  Place place = tokens_.Here();
  if (tokens_.ReadIdentifier() != "type") return Fail(place, "expected 'type' first in " + engine);
  // ReadString succeeds with empty text at the end of the input and skips no blanks itself, so
  // this peek does both jobs.
  if (tokens_.PeekToken() == TokenReader::kEnd) return FailExpected("a field type", "type");
  place = tokens_.Here();
  std::string typeName;
  if (!tokens_.ReadString(&typeName)) return Fail(place, "a string without its closing quote");
  const NodeKind* typed = context_.TypedEngineKind(*kind, typeName);
  if (!typed) return Fail(place, Quoted(typeName) + " is not a list field type, in the 'type' of " + engine);
  kind = typed;
  return true;
}

// Fields come first, then children. Once the first child has made the scope, every further word is
// read as a node, even one that matches a field name.
bool SceneReader::ReadBody(SceneNode& node, TraversalState* state, bool keep, int depth) {
  const NodeKind& kind = *node.kind;
  bool streamed = false;            // a coordIndex already went to the sink
  std::optional<GroupScope> scope;  // made at the first child, once the fields are known
  bool held = false;                // the children are kept, then drawn with their count known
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
        if (!ReadField(node, field, state, keep, depth, streamed)) return false;
        continue;
      }
      if (!kind.group) return Fail(place, "unknown field " + Quoted(word) + " in " + std::string(kind.name));
      // The first word that names no field starts the children.
      tokens_.Unread(word.size());
      scope.emplace(node, keep ? nullptr : state, std::nullopt);
      held = scope->NeedsChildCount();
    }
    if (keep || held) {
      std::shared_ptr<SceneNode> child;
      if (!ReadNode(nullptr, true, depth + 1, &child)) return false;
      node.children.push_back(std::move(child));
    } else if (!ReadNode(scope->StateForChild(childIndex), false, depth + 1, nullptr)) {
      return false;
    }
    // Counts children that were skipped or not drawn too, so the index given to StateForChild is
    // the position in the file.
    ++childIndex;
  }
  if (held) return drawer_.Draw(node, *state, depth);
  // A Switch without children still sets the choice later -2 Switches take.
  if (!scope && kind.group && state && !keep) GroupScope(node, state, 0);
  // A kept node is drawn by whoever asked for it, and a group has already drawn its children
  // above. Only a single node read for drawing goes on.
  if (keep || !state || kind.group) return true;
  return context_.ApplyOrDraw(node, *state, streamed, depth);
}

bool SceneReader::ReadField(SceneNode& node, int index, TraversalState* state, bool keep, int depth,
                            bool& streamed) {
  const FieldSpec& spec = node.kind->fields[size_t(index)];
  // Decided before the value is touched, because the look ahead starts at the current position and
  // the value is read afterwards.
  bool streams = StreamsCoordIndex(node, spec, state, keep);
  // With a null out the value is still parsed, and so checked for syntax, but not stored. That
  // holds for fields the conversion does not use, for nodes not drawn, and for a coordIndex that
  // streams.
  FieldValue* out = spec.used && (keep || state) && !streams ? &node.SetField(index) : nullptr;
  int next = tokens_.PeekToken();
  Place valuePlace = tokens_.Here();
  // A field may have no value of its own, only the ignore mark or a connection. For "width 2 ~"
  // the value 2 is read first and then flagged as ignored.
  if (next != '~' && next != '=') {
    if (streams) {
      streamed = true;
      if (!StreamCoordIndex(node, *state, spec.name)) return false;
    } else if (!ReadValue(spec, out, depth)) {
      return false;
    }
    if (out && !CheckEnumNames(spec, *out, valuePlace)) return false;
  }
  if (tokens_.PeekToken() == '~') {
    tokens_.Take();
    if (out) out->ignored = true;
  }
  if (tokens_.PeekToken() == '=') {
    tokens_.Take();
    if (!ReadConnection(out, spec.name, depth)) return false;
  }
  return true;
}

bool SceneReader::StreamsCoordIndex(const SceneNode& node, const FieldSpec& spec, const TraversalState* state,
                                    bool keep) {
  // The cheap tests come first, so the look ahead through the rest of the node is paid for only by
  // a coordIndex that is to be drawn now.
  if (!state || keep || !IsShapeRole(node.kind->role) || spec.name != "coordIndex") return false;
  LookAhead ahead = tokens_.Ahead();
  if (drawer_.CanStream(node, *state)) return AsciiBodyLacksFields(ahead, kRedrawingFields);
  // Attributes looked up in index fields that may follow: streamed too when
  // none does, which saves holding a coordIndex of millions in memory.
  return drawer_.CanStream(node, *state, true) && AsciiBodyLacksFields(ahead, kRedrawingAndIndexFields);
}
