// scene/scene_reader.cpp - the header, nodes and their fields, drawn while read.
#include "scene/scene_reader.h"

#include <string_view>

#include "scene/shape_names.h"

namespace {

// Reads the scene in one pass by recursive descent, drawing as it goes. ReadInto checks the header
// and then calls ReadNode until the input ends; ReadNode works out what a word starts, and
// ReadBody takes the fields through ReadField and the children through ReadNode again. A traversal
// state passed down these calls means the node takes effect at once, while a node under a DEF is
// read with a null state into a shared tree that can be drawn as a whole and drawn again by USE. A
// false return unwinds the whole read; its cause waits in error_, the token reader or the drawer,
// and ReadInto picks which one to return.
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

}  // namespace

std::string SceneReader::Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted.append(text);
  quoted += '\'';
  return quoted;
}

// drawer_ is bound to the drawer made in ownDrawer_, so ownDrawer_ must be declared before drawer_
// in the class: members are initialized in declaration order, whatever the order written here.
SceneReader::SceneReader(ByteSource& input, const ReadOptions& options, GeometrySink& sink, Warnings& warnings,
                         size_t blockBytes)
    : tokens_(input, blockBytes), warnings_(warnings), ownDrawer_(std::in_place, sink, warnings, options),
      drawer_(*ownDrawer_) {}

// Draws through a drawer owned by the caller, which must outlive this reader; ownDrawer_ is not
// used.
SceneReader::SceneReader(ByteSource& input, SceneDrawer& drawer, Warnings& warnings)
    : tokens_(input, TokenReader::kDefaultBlockBytes), warnings_(warnings), drawer_(drawer) {}

// Keeps only the first error, so a failure noticed while the calls unwind cannot hide the one that
// started it. The result is false in both cases, which lets callers write 'return Fail(...)'.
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

// Takes the byte only when it matches. PeekToken gives 0 to 255 or kEnd (-1), so c is made
// unsigned first: as a signed char, byte 0xFF would compare equal to kEnd.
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
  TraversalState state = drawer_.InitialState();
  return ReadInto(state, 0);
}

// Carries on from the caller's state and depth, so the nodes read here count towards the same
// nesting limit as those around them.
std::optional<ReadError> SceneReader::ReadInto(TraversalState& state, int depth) {
  if (ReadHeader()) {
    for (;;) {
      int next = tokens_.PeekToken();
      if (next == TokenReader::kEnd) break;
      if (next == '}') {
        // The reference library keeps what it read before such a brace.
        warnings_.Add("after-scene", tokens_.Here(), "an extra '}' ends the scene; the rest of the file is not read");
        break;
      }
      if (!ReadNode(&state, false, depth, nullptr)) break;
    }
  }
  // A failed read looks like an early end to the grammar: say the real cause.
  if (tokens_.failure()) return tokens_.failure();
  // A grammar error comes before the drawer's: when Draw returns false nothing is put in error_,
  // and the drawer's own error is the one returned.
  if (error_) return error_;
  return drawer_.error();
}

bool SceneReader::ReadHeader() {
  std::string line;
  bool ended = tokens_.ReadHeaderLine(line);
  // Only an input with no bytes before its end counts as empty. A file that starts with a line
  // feed has an empty first line but did end it, so it falls through to the "not an Inventor file"
  // message.
  if (line.empty() && !ended) return Fail(Place{}, "the file is empty");
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  for (const HeaderEntry& header : kHeaders) {
    if (!line.starts_with(header.text)) continue;
    if (header.binary) return Fail(Place{1, 1}, "binary Inventor files are not supported yet");
    if (!ended) return Fail(Place{1, line.size() + 1}, "the file ends within its header line");
    return true;
  }
  // Checked after the table, as none of its entries match a VRML 2.0 line; the separate message
  // tells the user more than the general one below.
  if (line.starts_with("#VRML V2.0")) return Fail(Place{1, 1}, "VRML 2.0 files are not supported");
  if (line.size() > 60) line = line.substr(0, 60) + "...";
  return Fail(Place{1, 1}, "not an Inventor file: the first line is " + Quoted(line));
}

void SceneReader::WarnNotConverted(std::string_view typeName, bool unknown, Place place) {
  std::string name(typeName);
  if (unknown) {
    warnings_.Add("unknown:" + name, place, "unknown node type " + Quoted(name) + " skipped");
  } else {
    warnings_.Add("node:" + name, place, name + " node not converted");
  }
}

// Reads one node or USE. With `keep` the node is handed back through `result` and not drawn here;
// without it, the node acts on `state`. `result` and `state` may both be null.
bool SceneReader::ReadNode(TraversalState* state, bool keep, int depth, std::shared_ptr<SceneNode>* result) {
  // ReadNode and ReadBody call each other for each level, so this limit also bounds the call
  // stack. A node at exactly kMaxNestingDepth is still read.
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
    // A name is bound before its body is read, so 'DEF A Separator { USE A }' finds A here, still
    // incomplete. The same holds when A had an earlier definition: the new one has already
    // replaced it.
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
    // The place moves on from DEF to the type name, which is where messages about this node point.
    tokens_.PeekToken();
    place = tokens_.Here();
    word = tokens_.ReadIdentifier();
    if (word.empty()) return FailExpected("a node type after DEF " + defName, "");
  }

  const NodeKind* kind = FindNodeKind(word);
  // `word` is a view that the next token call may overwrite, so the name is copied before Expect
  // reads on. `kind` is looked up first for the same reason.
  std::string typeName(word);
  if (!Expect('{', "after " + typeName)) return false;
  if (!kind && !ReadFieldDeclarations(typeName, kind)) return false;
  if (!kind) {
    // No declaration: the body is stepped over brace by brace; names
    // DEF'd in it stay unknown.
    WarnNotConverted(typeName, true, place);
    if (!SkipBracedBody()) return false;
    // An earlier node of this name must not stay bound, or a later USE would silently draw that
    // one in place of the skipped node.
    if (defined) definitions_.erase(defName);
    // A kept group still counts it as a child, so a Switch picks as it would here.
    if (result) *result = SkippedNode(place);
    return true;
  }
  if (kind->role == NodeRole::kNotConverted || kind->role == NodeRole::kUnknown) {
    WarnNotConverted(kind->name, kind->role == NodeRole::kUnknown, place);
  }

  // A DEF makes its whole subtree kept: ReadBody passes keep on to the children.
  bool kept = keep || defined;
  // An unkept node lives on the stack and is gone once its body has been read and drawn, so memory
  // does not grow with the number of such nodes.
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
    // Such a name names no shapes, but it is still bound below, so a USE of it works.
    if (!IsWriterSharingName(defName)) node->name = defName;
    definitions_[defName] = node;  // bound before the body, as the reference library does
  }
  if (!ReadBody(*node, nullptr, true, depth)) return false;
  // Set only after the closing brace; from here on USE accepts the node. It must come before the
  // Draw below, as the draw cost is kept only for complete nodes.
  node->complete = true;
  if (result) *result = node;
  // A DEF'd node outside any kept one was read without a state, so it is drawn here, in its place
  // in the scene. Inside a kept node it waits for that node to be drawn.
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

// Starts at one open brace because the caller has taken the first. In 'a { } }' the count goes 1,
// 2, 1, 0. Braces in comments do not count, as PeekToken skips those, and strings are read whole
// so that a '}' in quotes does not end the body.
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

// Sets `kind` when the body starts with a 'fields [...]' list and leaves it null otherwise; both
// return true, and false is left for a malformed list. A null kind sends the caller to
// SkipBracedBody, so a '}' or '"' met here must stay untaken.
bool SceneReader::ReadFieldDeclarations(std::string_view typeName, const NodeKind*& kind) {
  if (tokens_.PeekToken() == TokenReader::kEnd) return true;
  std::string_view keyword = tokens_.ReadIdentifier();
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
    // Commas are skipped wherever they stand, so the list may have extra ones or end with one.
    if (next == ',') {
      tokens_.Take();
      continue;
    }
    std::string_view fieldType = tokens_.ReadIdentifier();
    FieldSpec spec;
    // The type is parsed before the next PeekToken, which may invalidate the view.
    if (fieldType.empty() || !ParseFieldType(fieldType, spec)) return FailExpected("a field type", "fields");
    tokens_.PeekToken();
    std::string_view fieldName = tokens_.ReadIdentifier();
    if (fieldName.empty()) return FailExpected("a field name", "fields");
    fields.emplace_back(fieldName, spec);
  }
  kind = DeclaredKind(typeName, fields);
  return true;
}

// Nodes hold the returned pointer, so entries of declaredKinds_ must keep their address as more
// are added. Two declarations are the same only when type name, field names, types and order all
// agree.
const NodeKind* SceneReader::DeclaredKind(std::string_view typeName,
                                          const std::vector<std::pair<std::string, FieldSpec>>& fields) {
  // Every node of an unknown type declares its fields again; one kind per
  // distinct declaration keeps memory from growing with the file.
  auto same = [&](const NodeKind& kind) {
    if (kind.name != typeName || kind.fields.size() != fields.size()) return false;
    for (size_t i = 0; i < fields.size(); ++i) {
      const FieldSpec& a = kind.fields[i];
      const FieldSpec& b = fields[i].second;
      if (a.name != fields[i].first || a.type != b.type || a.components != b.components || a.multiple != b.multiple) {
        return false;
      }
    }
    return true;
  };
  for (const NodeKind& kind : declaredKinds_) {
    if (same(kind)) return &kind;
  }
  NodeKind declared{declaredNames_.emplace_back(typeName), NodeRole::kUnknown, true, {}};
  for (const auto& [name, spec] : fields) {
    FieldSpec named = spec;
    named.name = declaredNames_.emplace_back(name);
    declared.fields.push_back(named);
  }
  return &declaredKinds_.emplace_back(std::move(declared));
}

// Reads up to the closing brace in two phases: fields until a word names none, then children to
// the end. After the first child a field name is taken for a node type, so 'Separator { Cube { }
// renderCaching ON }' fails at ON, where a '{' is expected.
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
        if (!ReadField(node, field, place, state, keep, depth, streamed)) return false;
        continue;
      }
      if (!kind.group) return Fail(place, "unknown field " + Quoted(word) + " in " + std::string(kind.name));
      // The first word that names no field starts the children.
      tokens_.Unread(word.size());
      // Made only now because how a group treats its children depends on its fields. A kept group
      // gets a null state, as its children are not drawn while read.
      scope.emplace(node, keep ? nullptr : state, std::nullopt);
      held = scope->NeedsChildCount();
    }
    // Children of a held group are read as kept, so the whole group can be drawn below by Draw,
    // just like a DEF'd one.
    if (keep || held) {
      std::shared_ptr<SceneNode> child;
      if (!ReadNode(nullptr, true, depth + 1, &child)) return false;
      node.children.push_back(std::move(child));
    } else if (!ReadNode(scope->StateForChild(childIndex), false, depth + 1, nullptr)) {
      return false;
    }
    ++childIndex;
  }
  if (held) return drawer_.Draw(node, *state, depth);
  // A Switch without children still sets the choice later -2 Switches take.
  if (!scope && kind.group && state && !keep) GroupScope(node, state, 0);
  // A group has done its work through its children, and a kept node acts only when drawn; what
  // remains is a leaf that acts on the state now.
  if (keep || !state || kind.group) return true;
  if (kind.role == NodeRole::kFile) return drawer_.Include(node, *state, depth);
  if (IsShapeRole(kind.role)) {
    // A streamed shape has already sent its faces, and drawing it here would send them twice.
    if (!streamed) drawer_.DrawShape(node, *state);
  } else {
    drawer_.Apply(node, *state);
  }
  return true;
}

// Reads a value, then an optional '~', then an optional '=' connection. The value may be missing
// when '~' or '=' follows the name directly.
bool SceneReader::ReadField(SceneNode& node, int index, Place place, TraversalState* state, bool keep, int depth,
                            bool& streamed) {
  const FieldSpec& spec = node.kind->fields[size_t(index)];
  // CanStream judges by the fields and state known so far, which is why fields that follow
  // coordIndex may come too late.
  bool streams = state && !keep && IsShapeRole(node.kind->role) && spec.name == "coordIndex" &&
                 drawer_.CanStream(node, *state);
  // With a null `out` the value is still parsed, to find where it ends, but nothing is stored.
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
  // The faces went out using the coordinates, normals and so on in force before this field. A
  // property whose lists are all empty changes none of them and passes.
  if (streamed && spec.name == "vertexProperty" && out && out->node &&
      out->node->kind->role == NodeRole::kVertexProperty) {
    const SceneNode& property = *out->node;
    // Looks at both members, so one test serves lists kept as points and lists kept as integers.
    auto nonEmpty = [&property](std::string_view name) {
      const FieldValue* value = property.Field(name);
      return value && ((value->points && !value->points->points.empty()) || !value->integers.empty());
    };
    for (std::string_view list : {"vertex", "normal", "texCoord", "orderedRGBA"}) {
      if (!nonEmpty(list)) continue;
      return Fail(place, "'vertexProperty' brings " + std::string(list) + " values after 'coordIndex' in " +
                             std::string(node.kind->name) + ", whose faces were already drawn with those in force; "
                             "write 'vertexProperty' before 'coordIndex'");
    }
  }
  return true;
}
