// scene/drawing/node_kits.cpp - the kits' part tables, and SceneDrawer's drawing of a kit.
#include "scene/drawing/node_kits.h"

#include "scene/drawing/scene_drawer.h"

namespace {

// From the reference library's catalogs (SoNodekitCatalog), entry by entry.
// Private entries the file cannot give but that shape the traversal are
// the separators; "this" is the kit.
constexpr KitPart kShapeKitParts[] = {
    {"callbackList", "this", false},
    {"topSeparator", "this", true},
    {"pickStyle", "topSeparator", false},
    {"appearance", "topSeparator", false},
    {"units", "topSeparator", false},
    {"transform", "topSeparator", false},
    {"texture2Transform", "topSeparator", false},
    {"materialBinding", "topSeparator", false},
    {"normalBinding", "topSeparator", false},
    {"textureCoordinateBinding", "topSeparator", false},
    {"shapeHints", "topSeparator", false},
    {"coordinate3", "topSeparator", false},
    {"coordinate4", "topSeparator", false},
    {"normal", "topSeparator", false},
    {"textureCoordinate2", "topSeparator", false},
    {"profileCoordinate2", "topSeparator", false},
    {"profileCoordinate3", "topSeparator", false},
    {"profileList", "topSeparator", false},
    {"childList", "topSeparator", false},
    {"textureCoordinateFunction", "topSeparator", false},
    {"localTransform", "topSeparator", false},
    {"shapeSeparator", "topSeparator", true},
    {"shape", "shapeSeparator", false},
};

// Row order is drawing order: transform stands before childList so that it is in the state when
// the children are drawn.
constexpr KitPart kSeparatorKitParts[] = {
    {"callbackList", "this", false},      {"topSeparator", "this", true},
    {"pickStyle", "topSeparator", false}, {"appearance", "topSeparator", false},
    {"units", "topSeparator", false},     {"transform", "topSeparator", false},
    {"texture2Transform", "topSeparator", false}, {"childList", "topSeparator", false},
};

// Since localTransform follows childList and precedes contents, it moves the contents but not the
// children.
constexpr KitPart kWrapperKitParts[] = {
    {"callbackList", "this", false},      {"topSeparator", "this", true},
    {"pickStyle", "topSeparator", false}, {"appearance", "topSeparator", false},
    {"units", "topSeparator", false},     {"transform", "topSeparator", false},
    {"texture2Transform", "topSeparator", false}, {"childList", "topSeparator", false},
    {"localTransform", "topSeparator", false},    {"contents", "topSeparator", false},
};

// Each row hangs directly from the kit, so all parts draw into the caller's state and what they
// set stays there afterwards.
constexpr KitPart kAppearanceKitParts[] = {
    {"callbackList", "this", false}, {"lightModel", "this", false}, {"environment", "this", false},
    {"drawStyle", "this", false},    {"material", "this", false},   {"complexity", "this", false},
    {"texture2", "this", false},     {"font", "this", false},
};

// The shape a ShapeKit draws when the file gives none.
const SceneNode& DefaultKitShape() {
  // Built on first use and shared by every kit that needs it, so the reference stays valid after
  // the call.
  static const SceneNode cube = [] {
    SceneNode node;
    node.kind = FindNodeKind("Cube");
    node.complete = true;
    return node;
  }();
  return cube;
}

}  // namespace

// The spans view static tables and never dangle. The empty span for other roles makes DrawKitParts
// draw nothing and succeed.
std::span<const KitPart> KitParts(NodeRole role) {
  switch (role) {
    case NodeRole::kShapeKit:
      return kShapeKitParts;
    case NodeRole::kSeparatorKit:
      return kSeparatorKitParts;
    case NodeRole::kWrapperKit:
      return kWrapperKitParts;
    case NodeRole::kAppearanceKit:
      return kAppearanceKitParts;
    default:
      return {};
  }
}

// A list part only forwards to its container, and one without a container counts as drawn. Other
// kits walk their table from the root parent "this".
bool SceneDrawer::DrawKit(const SceneNode& kit, TraversalState& state, int depth) {
  if (kit.kind->role == NodeRole::kNodeKitListPart) {
    const FieldValue* container = kit.Field("containerNode");
    return !container || !container->node || Draw(*container->node, state, depth + 1);
  }
  bool named = !kit.name.empty();
  // The kit's name is on ancestors_ only while its parts are drawn. The result is held in ok so
  // that the pop also happens after a failure.
  if (named) ancestors_.push_back(kit.name);
  bool ok = DrawKitParts(kit, "this", state, depth);
  if (named) ancestors_.pop_back();
  return ok;
}

// Draws the rows whose parent matches, in table order, and calls itself for each separator row.
// For a ShapeKit, "this" reaches callbackList and topSeparator, that call reaches shapeSeparator,
// and the next one reaches shape. Each call scans the whole table again.
bool SceneDrawer::DrawKitParts(const SceneNode& kit, std::string_view parent, TraversalState& state, int depth) {
  for (const KitPart& part : KitParts(kit.kind->role)) {
    if (part.parent != parent) continue;
    if (part.separator) {
      // The copy is taken when the separator is reached, so it holds what earlier siblings such as
      // callbackList set, while changes made inside are dropped with it.
      TraversalState inner = state;
      if (!DrawKitParts(kit, part.name, inner, depth + 1)) return false;
      continue;
    }
    const FieldValue* value = kit.Field(part.name);
    const SceneNode* node = value ? value->node.get() : nullptr;
    // The default cube stands in only when the field is absent; a shape field that is present but
    // holds no node draws nothing.
    if (!node && !value && part.name == "shape") node = &DefaultKitShape();
    // A part without a node is skipped, while a failed draw ends the walk and the false passes up
    // through every level.
    if (node && !Draw(*node, state, depth + 1)) return false;
  }
  return true;
}
