// scene/reading/read_context.h - what the ASCII and the binary grammar share while reading one file.
//
// The two grammars differ only in how a node's type, fields and children
// are spelled. What a node means is decided here and in SceneDrawer, so it
// is the same in both: the DEF table (a name is bound before the node's
// body is read, and a USE inside that body is a cycle), the node types a
// file declares for itself, the warnings for nodes not converted, the step
// that applies or draws a node once read, and what a connected field holds.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/drawing/traversal_state.h"
#include "scene/geometry_sink.h"
#include "scene/drawing/scene_drawer.h"
#include "scene/scene_node.h"
#include "scene/shown_text.h"

// One per file: a file that a File node includes has DEF names of its own,
// but is drawn by the including file's drawer.
class ReadContext {
 public:
  ReadContext(SceneDrawer& drawer, Warnings& warnings) : warnings_(warnings), drawer_(drawer) {}

  SceneDrawer& drawer() { return drawer_; }
  Warnings& warnings() { return warnings_; }

  // A kept node of `kind`, bound to `defName` unless that is empty. The
  // binding comes before the body, as in the reference library, so a USE
  // of the name inside the body finds a node not yet complete.
  std::shared_ptr<SceneNode> KeepNode(const NodeKind* kind, Place place, const std::string& defName);
  // Forgets a name whose node could not be kept.
  void Forget(const std::string& defName) { definitions_.erase(defName); }
  // The node USE `name` stands for, or null with `error` saying why.
  std::shared_ptr<SceneNode> Used(const std::string& name, std::string& error) const;

  // The kind for a type the file declares (`fields [...]` in ASCII, field
  // descriptions in binary). Equal declarations share one kind, so memory
  // does not grow with the number of nodes of that type.
  const NodeKind* DeclaredKind(std::string_view typeName,
                               const std::vector<std::pair<std::string, FieldSpec>>& fields,
                               NodeRole role = NodeRole::kUnknown);
  // The kind of a SelectOne, Gate or Concatenate (`engine`) whose `type` is
  // `fieldType` ("MFVec3f"): its inputs take that type. Null when
  // `fieldType` names no multiple-value field type.
  const NodeKind* TypedEngineKind(const NodeKind& engine, std::string_view fieldType);

  // One warning kind per node type: "Cube node not converted", "unknown node type 'Glow' skipped".
  void WarnNotConverted(std::string_view typeName, bool unknown, Place place);
  // Warns when `kind` is one the conversion leaves out: not converted yet,
  // unknown, or a dragger.
  void WarnIfNotConverted(const NodeKind& kind, Place place) {
    if (kind.role == NodeRole::kNotConverted || kind.role == NodeRole::kUnknown) {
      WarnNotConverted(kind.name, kind.role == NodeRole::kUnknown, place);
    }
    if (kind.role == NodeRole::kDragger) WarnDraggerLeftOut(kind.name, place);
  }
  void WarnDraggerLeftOut(std::string_view typeName, Place place);

  // A node that is not a group, read while drawing: its effect on `state`,
  // its faces (unless its coordIndex already went out while read), or the
  // file it includes. False when the drawing must stop; the drawer says why.
  bool ApplyOrDraw(const SceneNode& node, TraversalState& state, bool facesStreamed, int depth);

  // True for the groups that draw their children more than once (Array,
  // MultipleCopy): a reader that knows the child count before the children
  // must still keep them all before drawing.
  static bool DrawsChildrenAgain(const NodeKind& kind) {
    return kind.role == NodeRole::kArray || kind.role == NodeRole::kMultipleCopy;
  }
  // The first name in an enum or bit mask value ("A|B") that the field
  // does not allow, or empty. Only the fields the conversion uses are checked.
  static std::string_view UnknownEnumName(const FieldSpec& spec, const FieldValue& value);
  // A field connected to `source.sourceField` holds the source's value: a
  // static scene has no later changes to follow. An engine's output leaves
  // the field as written, as the reference library draws it before the
  // engine first runs; where the conversion uses the field (`out` is not
  // null), that is said once per engine type.
  void Connect(FieldValue* out, std::string_view fieldName, const SceneNode* source, std::string_view sourceField);

 private:
  Warnings& warnings_;
  SceneDrawer& drawer_;
  std::unordered_map<std::string, std::shared_ptr<SceneNode>> definitions_;
  std::deque<NodeKind> declaredKinds_;     // node types the file declared
  std::deque<std::string> declaredNames_;  // their names and field names
  // The declared kinds by type name: a file may declare thousands of types.
  std::unordered_multimap<std::string_view, const NodeKind*> declaredByName_;
};
