// scene/drawing/draw_budget.h - how much drawing one read has done, against its limits.
//
// A kept node can be drawn many times (USE, Array and MultipleCopy copies,
// an included file named twice), and each of those can hold more of the
// same: a few hundred bytes can ask for 2^40 shapes. Before a kept node is
// drawn, what it holds says how much it may draw at most, so such a scene
// stops at once with an error naming the node, before any of it is drawn;
// while drawing, every node and face is counted as well, for what that
// bound does not see (primitives, faces given by counts).
#pragma once

#include <cstdint>
#include <string>

#include "scene/read_options.h"
#include "scene/scene_node.h"

// The most a kept node draws: itself and every node below it, once per
// copy and per use, and the faces its shapes' index lists and counts can
// make (a face of k corners makes at most k). Counted once and kept in the node.
DrawCost CostOf(const SceneNode& node);

class DrawBudget {
 public:
  explicit DrawBudget(const WorkLimits& limits) : limits_(limits) {}

  // Empty when drawing `node` fits in what is left; otherwise the error.
  std::string Refusal(const SceneNode& node) const;
  // One node drawn. False past the node limit; NodesMessage() then says so.
  bool CountNode() { return ++nodes_ <= limits_.nodes; }
  std::string NodesMessage() const;

  // Where the face emitters count the faces they give.
  uint64_t* faceCounter() { return &faces_; }
  bool FacesExceeded() const { return faces_ > limits_.faces; }
  std::string FacesMessage() const;

 private:
  WorkLimits limits_;
  uint64_t nodes_ = 0;
  uint64_t faces_ = 0;
};
