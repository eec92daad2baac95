// scene/reading/read_context.cpp - the DEF table, declared types, warnings and node effects of one read.
#include "scene/reading/read_context.h"

#include "scene/shown_text.h"

namespace {

// The names the conversion understands for the enum and bit mask fields it
// uses; any other name is an error, as in the reference library.
struct EnumNames {
  std::string_view field;
  // Names are compared whole between single spaces, so a doubled space would add an empty name to
  // the list and let an empty word pass.
  std::string_view names;  // separated by spaces
};
// Looked up by field name alone, whatever node the field belongs to. A field with no entry here is
// not checked: UnknownEnumName then reports nothing.
constexpr EnumNames kEnumNames[] = {
    {"faceType", "UNKNOWN_FACE_TYPE CONVEX"},
    {"origin", "FIRST CENTER LAST"},
    {"axis", "X Y Z"},
    {"whatToReset", "TRANSFORM BBOX"},
    {"value", "DEFAULT NONE OVERALL PER_PART PER_PART_INDEXED PER_FACE PER_FACE_INDEXED PER_VERTEX "
              "PER_VERTEX_INDEXED"},  // the three binding nodes
    {"normalBinding", "DEFAULT NONE OVERALL PER_PART PER_PART_INDEXED PER_FACE PER_FACE_INDEXED PER_VERTEX "
                      "PER_VERTEX_INDEXED"},
    {"materialBinding", "DEFAULT NONE OVERALL PER_PART PER_PART_INDEXED PER_FACE PER_FACE_INDEXED PER_VERTEX "
                        "PER_VERTEX_INDEXED"},
    {"units", "METERS CENTIMETERS MILLIMETERS MICROMETERS MICRONS NANOMETERS ANGSTROMS KILOMETERS FEET "
              "INCHES POINTS YARDS MILES NAUTICAL_MILES"},
    // Cone has no TOP, Text3 no BOTTOM, but the names are looked up by field alone.
    {"parts", "SIDES TOP BOTTOM ALL FRONT BACK"},
    {"justification", "LEFT RIGHT CENTER"},
    {"type", "OBJECT_SPACE SCREEN_SPACE BOUNDING_BOX"},
    {"sizing", "X Y Z AVERAGE_DIMENSION BIGGEST_DIMENSION SMALLEST_DIMENSION LONGEST_DIAGONAL"},
};

// Compares one whole name at a time, so "PER" is not found in "PER_PART PER_FACE" although both
// begin with it. An empty name matches nothing in the lists above.
bool IsAllowedName(std::string_view names, std::string_view name) {
  while (!names.empty()) {
    size_t space = names.find(' ');
    if (names.substr(0, space) == name) return true;
    names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
  }
  return false;
}

}  // namespace

// The node enters the DEF table here, not at its end, so that a USE inside its own body finds it
// and Used can refuse it as a cycle.
std::shared_ptr<SceneNode> ReadContext::KeepNode(const NodeKind* kind, Place place, const std::string& defName) {
  auto node = std::make_shared<SceneNode>();
  node->kind = kind;
  node->place = place;
  if (!defName.empty()) {
    // Such a name is left off the node but still goes into the table, so a USE of it resolves.
    if (!IsWriterSharingName(defName)) node->name = defName;
    // A second DEF of the same name replaces the first for later USEs; nodes already handed out
    // stay alive through their shared pointers.
    definitions_[defName] = node;
  }
  return node;
}

std::shared_ptr<SceneNode> ReadContext::Used(const std::string& name, std::string& error) const {
  auto found = definitions_.find(name);
  if (found == definitions_.end()) {
    error = "USE of " + Quoted(name) + ", which is not defined";
    return nullptr;
  }
  if (!found->second->complete) {
    error = "USE of " + Quoted(name) + " inside its own definition: the scene would contain itself";
    return nullptr;
  }
  return found->second;
}

// Equal declarations share one NodeKind: a kind is reused when name, role and all fields agree in
// the same order. The same name with other fields becomes a further kind beside the first.
const NodeKind* ReadContext::DeclaredKind(std::string_view typeName,
                                          const std::vector<std::pair<std::string, FieldSpec>>& fields, NodeRole role) {
  auto same = [&](const NodeKind& kind) {
    // The size test comes first, as the loop below indexes both field lists with one counter.
    if (kind.name != typeName || kind.role != role || kind.fields.size() != fields.size()) return false;
    for (size_t i = 0; i < fields.size(); ++i) {
      const FieldSpec& a = kind.fields[i];
      const FieldSpec& b = fields[i].second;
      if (a.name != fields[i].first || a.type != b.type || a.components != b.components || a.multiple != b.multiple ||
          a.doubles != b.doubles) {
        return false;
      }
    }
    return true;
  };
  auto [first, last] = declaredByName_.equal_range(typeName);
  for (auto found = first; found != last; ++found) {
    if (same(*found->second)) return found->second;
  }
  NodeKind declared{declaredNames_.emplace_back(typeName), role, role == NodeRole::kUnknown, {}};
  for (const auto& [name, spec] : fields) {
    FieldSpec named = spec;
    // The name comes from the pair, not from the spec: TypedEngineKind passes one unnamed spec
    // under several names.
    named.name = declaredNames_.emplace_back(name);
    declared.fields.push_back(named);
  }
  // This address is handed out and kept in declaredByName_, so declaredKinds_ must not move its
  // elements as it grows.
  const NodeKind* kind = &declaredKinds_.emplace_back(std::move(declared));
  declaredByName_.emplace(kind->name, kind);
  return kind;
}

// Builds the kind of an engine whose inputs take their type from the file: "SoMFFloat" is parsed
// as "MFFloat". Null when the type is not known or holds a single value. Going through
// DeclaredKind gives equal engines the same pointer.
const NodeKind* ReadContext::TypedEngineKind(const NodeKind& engine, std::string_view fieldType) {
  FieldSpec input;
  // The reference library takes its class names for field types too.
  if (fieldType.starts_with("So")) fieldType.remove_prefix(2);
  if (!ParseFieldType(fieldType, input) || !input.multiple) return nullptr;
  std::vector<std::pair<std::string, FieldSpec>> fields;
  for (const FieldSpec& spec : engine.fields) fields.emplace_back(spec.name, spec);
  if (engine.name == "Concatenate") {
    // Ten inputs, input0 to input9, all of the one type.
    for (char digit = '0'; digit <= '9'; ++digit) fields.emplace_back(std::string("input") + digit, input);
  } else {
    fields.emplace_back("input", input);  // SelectOne, Gate
  }
  return DeclaredKind(engine.name, fields, NodeRole::kEngine);
}

void ReadContext::WarnDraggerLeftOut(std::string_view typeName, Place place) {
  std::string name(typeName);
  // The key holds the type name and not the place, so all draggers of one type share it.
  warnings_.Add("dragger:" + name, place, name + " left out: a dragger is an interaction handle, not part of the model");
}

void ReadContext::WarnNotConverted(std::string_view typeName, bool unknown, Place place) {
  std::string name(typeName);
  if (unknown) {
    warnings_.Add("unknown:" + name, place, "unknown node type " + Quoted(name) + " skipped");
  } else {
    warnings_.Add("node:" + name, place, name + " node not converted");
  }
}

bool ReadContext::ApplyOrDraw(const SceneNode& node, TraversalState& state, bool facesStreamed, int depth) {
  if (node.kind->role == NodeRole::kFile) return drawer_.Include(node, state, depth);
  if (IsKitRole(node.kind->role)) return drawer_.DrawKit(node, state, depth);
  if (IsShapeRole(node.kind->role)) {
    // Streamed faces were drawn while the node was read, and drawing again would double them; the
    // face limit is still asked about.
    if (!facesStreamed) drawer_.DrawShape(node, state);
    return drawer_.WithinFaceLimit(node.place);
  } else {
    drawer_.Apply(node, state);
  }
  return true;
}

// Returns the first name not in the field's list, or an empty view when there is none. For parts,
// "SIDES|TOPS" gives "TOPS".
std::string_view ReadContext::UnknownEnumName(const FieldSpec& spec, const FieldValue& value) {
  if (spec.type != FieldType::kEnum && spec.type != FieldType::kBitMask) return {};
  for (const EnumNames& entry : kEnumNames) {
    if (entry.field != spec.name) continue;
    for (std::string_view word = value.word; !word.empty();) {
      size_t bar = word.find('|');
      std::string_view name = word.substr(0, bar);
      word = bar == std::string_view::npos ? std::string_view() : word.substr(bar + 1);
      // An empty name, as in "SIDES||TOP", is reported as "|", since an empty result would mean
      // that all is well.
      if (!IsAllowedName(entry.names, name)) return name.empty() ? "|" : name;
    }
  }
  return {};
}

// Copies the source's value as it stands at the call; no link is kept, so a later change of the
// source does not reach `out`.
void ReadContext::Connect(FieldValue* out, std::string_view fieldName, const SceneNode* source,
                          std::string_view sourceField) {
  if (!out || !source) return;
  NodeRole role = source->kind->role;
  if (role == NodeRole::kEngine || role == NodeRole::kTypedEngine) {
    std::string engine(source->kind->name);
    warnings_.Add("engine:" + engine, source->place,
                  Quoted(fieldName) + " is driven by engine " + engine +
                      ", which is not run: the field keeps its written value");
    return;
  }
  if (source->kind->FindField(sourceField) < 0) return;
  if (const FieldValue* value = source->Field(sourceField)) {
    // The flag belongs to the receiving field, and the assignment of the whole value would
    // overwrite it.
    bool ignored = out->ignored;
    *out = *value;
    out->ignored = ignored;
  }
}
