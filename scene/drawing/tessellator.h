// scene/drawing/tessellator.h - the reference library's ear clipper for polygons.
//
// Used for faces of 5 or more corners when the shape hints say the faces may
// be concave (faceType UNKNOWN_FACE_TYPE). It gives the triangles the
// reference library gives, corner for corner, wherever equal ear sizes do
// not leave the order to chance:
//  1. The polygon is projected onto the coordinate plane that drops the
//     largest component of its Newell normal.
//  2. Each corner v stands for the ear (v, next, next of next); its weight is
//     that triangle's squared circumradius when it turns the polygon's way,
//     is not degenerate, and holds no other corner; otherwise infinite.
//  3. The lightest ear is cut off while more than 4 corners remain; the last
//     4 are split along the diagonal with the lighter ears; corners left when
//     no ear is valid become (possibly degenerate) ears in order.
// Every corner keeps its place in its triangle, so the winding is kept.
// The ears wait in weight order and ask only the corners near them (a grid
// over the projection), so a polygon of 10^5 corners takes a fraction of a
// second, not the hours a scan of every corner per ear would.
//
// Known differences: in about 1 of 7 random star-shaped polygons the
// reference cuts a heavier ear before a lighter one, by a rule not found
// yet, so the split differs (both cover the polygon); and for some clockwise
// polygons the reference's triangles overlap and cover more than the
// polygon, where these do not.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "scene/geometry.h"
#include "scene/stop_check.h"

// Appends the triangles of the polygon `corners` (in order) to `triangles`,
// as positions in `corners`. A polygon of many corners takes a while:
// `stop` (if given) is asked at every ear, and once it says stop the
// triangles end where they are.
void TessellatePolygon(std::span<const Vec3> corners, std::vector<std::array<uint32_t, 3>>& triangles,
                       StopCheck* stop = nullptr);
