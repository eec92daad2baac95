// scene/drawing/group_copies.h - the copies an Array or a MultipleCopy makes of its
// children.
//
// Each copy draws all the children under the model matrix in force times
// the copy's own matrix, in a state of its own that nothing leaks out of,
// with the copy's number as the choice that Switches with whichChild -2
// take. This says how many copies there are and where each one goes:
//
//  * Array: numElements1 x numElements2 x numElements3 copies (none when a
//    count is 0 or less), numbered with element 1 innermost and element 3
//    outermost; copy (i1, i2, i3) is moved by separation1 · f(i1, n1) +
//    separation2 · f(i2, n2) + separation3 · f(i3, n3), where f(i, n) is i
//    for origin FIRST, i - (n - 1) / 2 for CENTER, and -i for LAST (the
//    reference library's LAST mirrors FIRST; it does not end at the origin).
//  * MultipleCopy: one copy per matrix of its `matrix` list (one identity
//    matrix when the file gives none).
#pragma once

#include <cstdint>
#include <vector>

#include "scene/geometry.h"
#include "scene/scene_node.h"

class GroupCopies {
 public:
  // `group` is an Array or a MultipleCopy.
  explicit GroupCopies(const SceneNode& group);

  uint64_t count() const { return count_; }
  // The matrix that copy `index` (below count()) multiplies in front of
  // the model matrix.
  Matrix CopyMatrix(uint64_t index) const;

 private:
  const std::vector<float>* matrices_ = nullptr;  // a MultipleCopy's, 16 floats each; null for the identity
  bool array_ = false;
  uint64_t count_ = 1;
  int64_t elements_[3] = {1, 1, 1};
  Vec3 separation_[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int origin_ = 0;  // 0 FIRST, 1 CENTER, 2 LAST
};
