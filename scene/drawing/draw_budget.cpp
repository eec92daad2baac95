// scene/drawing/draw_budget.cpp - the bound on what a kept node draws, and the counts.
#include "scene/drawing/draw_budget.h"

#include "scene/drawing/group_copies.h"
#include "scene/drawing/scene_drawer.h"

namespace {

// Sums and products that stop at the largest count instead of wrapping: a
// bomb's count is far past 64 bits.
uint64_t Add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t Multiply(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

std::string Count(uint64_t count) { return count == UINT64_MAX ? "more than 2^64" : std::to_string(count); }

// The faces a shape's lists can make: every index or counted corner at most one.
uint64_t ShapeFaces(const SceneNode& node) {
  if (!IsShapeRole(node.kind->role)) return 0;
  uint64_t faces = 0;
  if (const FieldValue* coordIndex = node.Field("coordIndex")) faces = coordIndex->integers.size();
  if (const FieldValue* counts = node.Field("numVertices")) {
    for (int32_t count : counts->integers) faces = Add(faces, count > 0 ? uint64_t(count) : 0);
  }
  if (node.kind->role == NodeRole::kQuadMesh) {
    const FieldValue* rows = node.Field("verticesPerColumn");
    const FieldValue* columns = node.Field("verticesPerRow");
    auto count = [](const FieldValue* value) {
      return value && !value->integers.empty() && value->integers[0] > 0 ? uint64_t(value->integers[0]) : 1;
    };
    faces = Multiply(2, Multiply(count(rows), count(columns)));
  }
  return faces;
}

// Below the nesting limit only: deeper, the drawing stops on the nesting
// itself, and the counts while drawing still hold.
DrawCost CostAt(const SceneNode& node, int depth) {
  if (node.cost) return *node.cost;
  if (depth > kMaxNestingDepth) return DrawCost{};
  DrawCost inside;
  auto add = [&inside](DrawCost cost) {
    inside.nodes = Add(inside.nodes, cost.nodes);
    inside.faces = Add(inside.faces, cost.faces);
  };
  for (const auto& child : node.children) add(CostAt(*child, depth + 1));
  for (const auto& [index, value] : node.fields) {
    if (value.node) add(CostAt(*value.node, depth + 1));  // kit parts
  }
  if (node.kind->role == NodeRole::kArray || node.kind->role == NodeRole::kMultipleCopy) {
    uint64_t copies = GroupCopies(node).count();
    inside = DrawCost{Multiply(inside.nodes, copies), Multiply(inside.faces, copies)};
  }
  DrawCost cost{Add(inside.nodes, 1), Add(inside.faces, ShapeFaces(node))};
  node.cost = cost;
  return cost;
}

std::string Named(const SceneNode& node) {
  std::string name(node.kind->name);
  if (!node.name.empty()) name += " '" + node.name + "'";
  return name;
}

}  // namespace

DrawCost CostOf(const SceneNode& node) { return CostAt(node, 0); }

std::string DrawBudget::Refusal(const SceneNode& node) const {
  DrawCost cost = CostOf(node);
  if (cost.nodes > limits_.nodes - std::min(nodes_, limits_.nodes)) {
    return Named(node) + " would draw " + Count(cost.nodes) + " nodes more (copies, USEs and included files " +
           "counted), past the limit of " + std::to_string(limits_.nodes) + " for one file";
  }
  if (cost.faces > limits_.faces - std::min(faces_, limits_.faces)) {
    return Named(node) + " would draw " + Count(cost.faces) + " faces more, past the limit of " +
           std::to_string(limits_.faces) + " for one file";
  }
  return {};
}

std::string DrawBudget::NodesMessage() const {
  return "the scene draws more than the limit of " + std::to_string(limits_.nodes) +
         " nodes for one file (copies, USEs and included files counted)";
}

std::string DrawBudget::FacesMessage() const {
  return "the scene draws more than the limit of " + std::to_string(limits_.faces) + " faces for one file";
}
