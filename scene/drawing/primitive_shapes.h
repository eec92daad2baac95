// scene/drawing/primitive_shapes.h - Cube, Cone, Cylinder and Sphere as triangles.
//
// Pure functions: a shape's fields and the complexity in force go in, a
// point list and triangles come out, in object space. The triangles are the
// ones the reference library's callback traversal hands out: the same
// count, the same corners, the same winding and the same order, with the
// float arithmetic of its own recipes (angles accumulated in binary32,
// products narrowed to binary32), so the points agree to the last bit
// wherever the maths library does.
//
// Sizes are used as given: zero or negative sizes make flat or mirrored
// shapes with the usual number of triangles, as in the reference (a
// negative radius turns a sphere inside out, so its triangles face inward).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "scene/geometry.h"

// Complexity's `type`.
enum class ComplexityType : uint8_t {
  kObjectSpace,  // `value` is the complexity
  kScreenSpace,  // from the shape's size on screen: see ComplexityFactor
  kBoundingBox,  // drawn as at the default value, 0.5
};

// The Complexity in force: its type and value, as last set (each field on
// its own: an ignored one leaves the earlier setting).
struct Complexity {
  ComplexityType type = ComplexityType::kObjectSpace;
  float value = 0.5f;
};

// The box a shape's complexity is judged by on screen: the shape's own
// bounding box in object space, as the reference computes it (for a Cone
// of only its BOTTOM, or a Cylinder of only its TOP or only its BOTTOM, the
// flat box of that cap).
struct ObjectBox {
  Vec3 min, max;
};

// The complexity a shape is tessellated with (called c below). For
// SCREEN_SPACE this is what the reference's callback traversal computes
// when the scene has no camera: the eight corners of `box` are placed by
// `model`, their x and y span is seen through the default view (x and y from
// -1 to 1 across a 100 x 100 pixel viewport), the larger span in whole
// pixels, at most 500, is P, and c = sqrt(P) * 0.4 * value. (A camera in the
// file would change the view; the reader does not follow cameras.)
float ComplexityFactor(const Complexity& complexity, const ObjectBox& box, const Matrix& model);
// P above: the larger span of the placed box in the default view, in whole
// pixels from 0 to 500.
int ScreenPixels(const ObjectBox& box, const Matrix& model);

// The most stacks a Sphere gets. The reference has no limit, but a
// complexity of a few hundred would then ask for many millions of
// triangles. 1024 stacks (a complexity of 34) make 262,000 at most.
constexpr int kMaxSphereStacks = 1024;

// Slices around a Cone or Cylinder: (int)(40 c), from 4 to 128.
int RingSlices(float complexity);
// A Sphere's slices, (int)(30 c) from 4 to 128, and stacks, (int)(30 c) but
// at least 3 and at most kMaxSphereStacks (c = 2 gives 60 of each).
int SphereSlices(float complexity);
int SphereStacks(float complexity);

// Which part of its shape a triangle belongs to, for materials bound per
// part. With a PER_PART binding the reference numbers them: Cube front 0,
// back 1, left 2, right 3, top 4, bottom 5; Cone sides 0, bottom 1;
// Cylinder sides 0, top 1, bottom 2; Sphere 0 (see PerPartIndex).
enum class PrimitivePart : uint8_t {
  kFront,   // Cube +z
  kBack,    // Cube -z
  kLeft,    // Cube -x
  kRight,   // Cube +x
  kTop,     // Cube +y, Cylinder's top cap
  kBottom,  // Cube -y, Cone's and Cylinder's bottom cap
  kSides,   // Cone's and Cylinder's sides, the whole Sphere
};

enum class PrimitiveKind : uint8_t { kCube, kCone, kCylinder, kSphere };

// The part's number with a PER_PART material binding.
int PerPartIndex(PrimitiveKind kind, PrimitivePart part);

struct PrimitiveTriangle {
  std::array<uint32_t, 3> corners;  // indices into PrimitiveMesh::points, in winding order
  PrimitivePart part;
  std::array<uint32_t, 3> normals{};  // indices into PrimitiveMesh::normals, when it has any
  std::array<uint32_t, 3> texCoords{};  // indices into PrimitiveMesh::texCoords
  // This triangle (a b c) and the next (a c d) are one quad (a b c d), which
  // the reference's renderer draws as a quad: a Cube's faces, a Cylinder's
  // sides, a Sphere's bands between its polar fans.
  bool quadWithNext = false;
};

// Only the points some triangle uses; a point shared by several triangles
// (a ring point, a pole) is there once. The normals are the reference's
// own, of length 1: a Cone's side is normal to the slope at its ring
// point, and at the apex takes the direction of the mean of its two ring
// points' normals (it leans up more than the slope); a Cylinder's side straight out; a Sphere's along the radius;
// caps straight up or down. A Cube has none (its faces are flat, as any
// reader shows them).
//
// The texture coordinates (s, t, 0) are the reference's own mapping, which
// a texture in force shows: each Cube face the whole image, (0, 0) at its
// lower left seen from outside; a Cone's and a Cylinder's sides wrapped
// once around from the back (s from 1 down to 0 on a Cone, 0 up to 1 on a
// Cylinder), t from 0 at the bottom to 1 at the top, a Cone's apex at the
// middle of its slice; the caps a disc cut from the image's middle, seen
// from below for a bottom; a Sphere wrapped once around from the back, t
// from 0 at the south pole to 1 at the north, each pole at the middle of
// its slice. So a point on a seam or a pole has several.
struct PrimitiveMesh {
  std::vector<Vec3> points;
  std::vector<PrimitiveTriangle> triangles;
  std::vector<Vec3> normals;
  std::vector<Vec3> texCoords;
};

// The `parts` bits: the names as the files write them.
constexpr uint32_t kConeSides = 1, kConeBottom = 2, kConeAll = 3;
constexpr uint32_t kCylinderSides = 1, kCylinderTop = 2, kCylinderBottom = 4, kCylinderAll = 7;

// The bits of a `parts` word as read ("SIDES|BOTTOM"; "" for "()"), for a
// Cone (SIDES, BOTTOM, ALL) or a Cylinder (SIDES, TOP, BOTTOM, ALL); names
// the shape does not have add nothing.
uint32_t PartBits(PrimitiveKind kind, std::string_view word);

struct CubeFields {
  float width = 2, height = 2, depth = 2;
};
struct ConeFields {
  uint32_t parts = kConeAll;
  float bottomRadius = 1, height = 2;
};
struct CylinderFields {
  uint32_t parts = kCylinderAll;
  float radius = 1, height = 2;
};
struct SphereFields {
  float radius = 1;
};

ObjectBox BoxOf(const CubeFields& cube);
ObjectBox BoxOf(const ConeFields& cone);
ObjectBox BoxOf(const CylinderFields& cylinder);
ObjectBox BoxOf(const SphereFields& sphere);

// 12 triangles, two per face: front, back, left, right, top, bottom, each
// face's quad (a b c d) split (a b c) (a c d). Complexity plays no part.
PrimitiveMesh CubeMesh(const CubeFields& cube);
// Sides first, `slices` triangles from the apex (0, h/2, 0), then the
// bottom cap as a fan of slices - 2 triangles.
PrimitiveMesh ConeMesh(const ConeFields& cone, float complexity);
// Sides (2 slices triangles), top cap, bottom cap (slices - 2 each).
PrimitiveMesh CylinderMesh(const CylinderFields& cylinder, float complexity);
// Top cap, bands, bottom cap: 2 slices (stacks - 2) triangles.
PrimitiveMesh SphereMesh(const SphereFields& sphere, float complexity);
