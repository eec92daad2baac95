// scene/drawing/level_of_detail.cpp - LOD by distance, LevelOfDetail by what a
// traversal without a viewport sees.
#include "scene/drawing/level_of_detail.h"

#include <cmath>

#include "scene/transforms.h"

std::optional<size_t> ChosenLevel(const SceneNode& group, const Matrix& model, Vec3 viewer, size_t childCount) {
  if (childCount == 0) return std::nullopt;
  if (group.kind->role == NodeRole::kLevelOfDetail) {
    const FieldValue* areas = group.Field("screenArea");
    // Only a list given empty counts; an absent or ignored field falls through to the last child.
    bool emptyList = areas && !areas->ignored && areas->floats.empty();
    return childCount == 1 || emptyList ? 0 : childCount - 1;
  }
  Vec3 center{0, 0, 0};
  // A center with fewer than three floats leaves the local origin.
  if (const FieldValue* value = group.Field("center"); value && value->floats.size() >= 3) {
    center = Vec3{value->floats[0], value->floats[1], value->floats[2]};
  }
  Vec3 world = PlacePoint(center, model);
  Vec3 away{world.x - viewer.x, world.y - viewer.y, world.z - viewer.z};
  float distance = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
  size_t level = 0;
  if (const FieldValue* ranges = group.Field("range")) {
    while (level < ranges->floats.size() && !(distance < ranges->floats[level])) ++level;
  }
  return level < childCount ? level : childCount - 1;
}
