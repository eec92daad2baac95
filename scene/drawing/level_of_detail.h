// scene/drawing/level_of_detail.h - the child a LOD or LevelOfDetail draws.
//
// Both pick one child as the reference library's callback traversal does:
//
//  * LOD: its `center`, placed by the model matrix, lies at some distance d
//    from the viewer: the world origin, or the position of the last camera
//    traversed, placed by the model matrix in force at the camera (cameras
//    are state: a Separator takes back one inside it). The pick is the first
//    i with d < range[i] (as many as there are ranges if none), and at most
//    the last child.
//  * LevelOfDetail: one child draws it; `screenArea []` (given empty) picks
//    child 0. Otherwise the reference measures the children's box on a
//    viewport, which a file does not have; with none set up it finds the
//    box covers no area, and draws the last child. So does this.
#pragma once

#include <cstddef>
#include <optional>

#include "scene/geometry.h"
#include "scene/scene_node.h"

// The child `group` (a LOD or LevelOfDetail with `childCount` children)
// draws under `model` with the viewer at `viewer`, or nothing when it has no
// children.
std::optional<size_t> ChosenLevel(const SceneNode& group, const Matrix& model, Vec3 viewer, size_t childCount);
