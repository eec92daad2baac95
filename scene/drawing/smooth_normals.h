// scene/drawing/smooth_normals.h - the normals the reference library makes for a
// shape whose scene gives none.
//
// A face set under a ShapeHints creaseAngle above 0 is shaded smooth: each
// corner takes the sum of the unit normals of the faces around its vertex
// whose normal is within the crease angle of its own face's (cos of the
// angle between them above cos(creaseAngle)), scaled to length 1: its own
// face once, each other face once for every corner it has at the vertex. A face's
// normal is (c - b) x (a - b) for a triangle (a b c), Newell's sum for a
// larger polygon, scaled to length 1 (a degenerate face has the zero
// normal, which adds nothing and is kept as zero); CLOCKWISE vertex
// ordering turns every face normal round. All in binary32.
//
// Which faces are "around a vertex" differs by shape, as in the reference:
// the indexed shapes share a vertex by its coordinate index (two indices
// with the same point are not joined), the counted shapes by the point
// itself (equal coordinates are one vertex).
//
// A QuadMesh is always smooth, whatever the crease angle and the vertex
// ordering (QuadMeshNormals).
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "scene/geometry.h"

class SmoothNormals {
 public:
  enum class Sharing : uint8_t { kByIndex, kByPoint };

  // `points` is the shape's coordinate list; it outlives the generator.
  SmoothNormals(const std::vector<Vec3>& points, float creaseAngle, bool clockwise, Sharing sharing);

  // One face: a polygon's corners in order (at least 3, each within points).
  void AddFace(std::span<const uint32_t> corners);

  // Every corner of every face added, in order, gets the number of its
  // normal in `normals` (equal normals share one entry). Call once, after
  // the last face.
  void Compute(std::vector<Vec3>& normals, std::vector<uint32_t>& cornerNormals);

 private:
  uint32_t VertexOf(uint32_t corner);

  const std::vector<Vec3>& points_;
  float cosCrease_;
  bool clockwise_;
  Sharing sharing_;
  std::vector<uint32_t> corners_;      // every face's corners, one after another
  std::vector<uint32_t> faceStarts_;   // where each face begins in corners_, and the end
  std::vector<Vec3> faceNormals_;
  std::vector<uint32_t> vertices_;     // corners_ as shared vertices
  std::unordered_map<uint64_t, uint32_t> byPoint_;  // a point's bits to its vertex (kByPoint)
  std::vector<uint32_t> representatives_;           // a vertex's first corner (kByPoint)
  uint32_t vertexCount_ = 0;
};

// A face's unit normal as the reference makes it (see above); zero when the
// face is degenerate.
Vec3 FaceNormal(const std::vector<Vec3>& points, std::span<const uint32_t> corners, bool clockwise);

// A QuadMesh's normals, one per vertex of its `rows` x `columns` grid from
// points[start] on: each cell's normal is (p(r+1,c) - p(r,c)) x (p(r,c+1) -
// p(r,c)) scaled to length 1, and a vertex takes the sum of its (up to
// four) cells' normals, scaled to length 1. The vertex ordering plays no
// part: the reference makes the same normals under CLOCKWISE. The grid
// must lie within points; rows and columns at least 2.
std::vector<Vec3> QuadMeshNormals(const std::vector<Vec3>& points, uint32_t start, uint32_t rows, uint32_t columns);
