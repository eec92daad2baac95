// scene/drawing/group_copies.cpp - where each copy of an Array or MultipleCopy goes.
#include "scene/drawing/group_copies.h"

#include <string_view>

#include "scene/transforms.h"

// Keeps a pointer into the group's own matrix list, so the node must outlive this object. An
// absent or ignored matrix field leaves count_ at 1 and matrices_ null, which CopyMatrix turns
// into one identity copy.
GroupCopies::GroupCopies(const SceneNode& group) {
  if (group.kind->role == NodeRole::kMultipleCopy) {
    const FieldValue* matrix = group.Field("matrix");
    if (matrix && !matrix->ignored) {
      matrices_ = &matrix->floats;
      // Whole matrices only: 40 floats give 2 copies and the last 8 are not used. An empty list
      // gives none.
      count_ = matrix->floats.size() / 16;
    }
    return;
  }
  array_ = true;
  static constexpr std::string_view kCounts[3] = {"numElements1", "numElements2", "numElements3"};
  static constexpr std::string_view kSeparations[3] = {"separation1", "separation2", "separation3"};
  for (size_t axis = 0; axis < 3; ++axis) {
    if (const FieldValue* value = group.Field(kCounts[axis]); value && !value->integers.empty()) {
      elements_[axis] = value->integers[0];
    }
    if (const FieldValue* value = group.Field(kSeparations[axis]); value && value->floats.size() >= 3) {
      separation_[axis] = Vec3{value->floats[0], value->floats[1], value->floats[2]};
    }
  }
  if (const FieldValue* origin = group.Field("origin")) {
    origin_ = origin->word == "CENTER" ? 1 : origin->word == "LAST" ? 2 : 0;
  }
  // Each count is below 2^31, so the product of three fits in 96 bits: it
  // saturates instead, and the draw limit stops such a scene long before.
  count_ = 1;
  for (int64_t elements : elements_) {
    uint64_t n = elements > 0 ? uint64_t(elements) : 0;
    // A zero count makes the product 0, even after saturation; testing n first keeps the division
    // defined.
    count_ = n != 0 && count_ > UINT64_MAX / n ? UINT64_MAX : count_ * n;
  }
}

Matrix GroupCopies::CopyMatrix(uint64_t index) const {
  if (!array_) {
    Matrix local;
    if (!matrices_) return local;
    for (size_t i = 0; i < 16; ++i) local.m[i / 4][i % 4] = (*matrices_)[index * 16 + i];
    return local;
  }
  Vec3 offset{0, 0, 0};
  for (size_t axis = 0; axis < 3; ++axis) {
    // No count is 0 here, since index is below count(). With counts 2, 3, 1, index 5 gives 1, then
    // 2, then 0.
    uint64_t n = uint64_t(elements_[axis]);
    float i = float(index % n);
    index /= n;
    // Four elements under CENTER give -1.5, -0.5, 0.5 and 1.5.
    float f = origin_ == 0 ? i : origin_ == 2 ? -i : i - float(n - 1) / 2;
    offset.x += separation_[axis].x * f;
    offset.y += separation_[axis].y * f;
    offset.z += separation_[axis].z * f;
  }
  return TranslationMatrix(offset);
}
