// scene/drawing/texture_coordinates.h - the texture coordinates the reference
// library makes where a scene gives none, and the texture matrix.
//
// With a texture in force, a shape without texture coordinates of its own
// takes them from the texture coordinate function in force:
//  * DEFAULT (none given, or TextureCoordinateDefault): from the shape's
//    bounding box in object space, the box of the coordinates its faces
//    use. s runs along the box's longest side and t along the second, each
//    from 0 to 1 over its own side (the reference scales t by its own
//    side, not by the longest). Between sides of equal length the later
//    axis (z before y before x) wins; a side of length 0 gives 0.
//    Primitives have their own mapping instead (primitive_shapes.h).
//  * TextureCoordinatePlane: s and t are the object-space point's dot
//    products with directionS and directionT.
//  * TextureCoordinateSphere (the reference library's own): s is the
//    point's longitude about the y axis, atan2(x, z) / 2 pi + 1/2, and t
//    its latitude, asin(y / |p|) / pi + 1/2, both about the object's
//    origin; TextureCoordinateCylinder the same s, and t along y over the
//    shape's box, as DEFAULT does.
//  * TextureCoordinateEnvironment: a reflection of the viewer's direction,
//    which changes with the camera: a static conversion has none to write.
//  * the others the reference library adds (Cube, which follows the
//    normals, and the like): not made.
// Given coordinates (TextureCoordinate2, TextureCoordinate3's s and t, a
// VertexProperty's texCoord or texCoord3) always win over a function in
// force before them; a function after them replaces them.
//
// Texture2Transform and TextureMatrixTransform compose a texture matrix as
// transforms compose the model matrix. The reference applies it when it
// draws (its callbacks hand out coordinates without it); an OBJ has no
// texture matrix and an MTL's -o and -s offset and scale a whole material,
// without rotation and not per shape, so the matrix is applied to the
// coordinates written.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/geometry.h"
#include "scene/drawing/primitive_shapes.h"

enum class TextureFunction : uint8_t {
  kDefault,      // the bounding box mapping; the primitives' own mapping
  kPlane,        // TextureCoordinatePlane
  kSphere,       // TextureCoordinateSphere
  kCylinder,     // TextureCoordinateCylinder
  kEnvironment,  // depends on the camera: none made
  kOther,        // not made
};

// The texture coordinate part of the traversal state.
struct TextureMapping {
  Matrix matrix;  // applied to every texture coordinate, given or made
  TextureFunction function = TextureFunction::kDefault;
  Vec3 directionS{1, 0, 0}, directionT{0, 1, 0};  // kPlane's
  std::string_view functionName;                  // of the node, for kOther's warning
};

// A Texture2Transform's matrix: -center, scaleFactor, rotation (radians,
// counterclockwise), translation + center, applied in that order.
Matrix Texture2TransformMatrix(Vec3 translation, float rotation, Vec3 scaleFactor, Vec3 center);

// The box of `points`; all zero when there are none.
ObjectBox BoxOfPoints(std::span<const Vec3> points);

// The DEFAULT mapping over `box` of each of `points`.
std::vector<Vec3> BoxTexCoords(std::span<const Vec3> points, const ObjectBox& box);
// The TextureCoordinatePlane mapping of each of `points`.
std::vector<Vec3> PlaneTexCoords(std::span<const Vec3> points, Vec3 directionS, Vec3 directionT);

// TextureCoordinateSphere's and TextureCoordinateCylinder's mappings of
// each of `points` (the cylinder's t over `box`).
std::vector<Vec3> SphereTexCoords(std::span<const Vec3> points);
std::vector<Vec3> CylinderTexCoords(std::span<const Vec3> points, const ObjectBox& box);

// (s, t, r, 1) · matrix, divided by its q where that is neither 1 nor 0
// (only a TextureMatrixTransform makes a projective one); r stays.
Vec3 TransformTexCoord(Vec3 texCoord, const Matrix& matrix);
// Each of `texCoords` so transformed.
void TransformInPlace(std::vector<Vec3>& texCoords, const Matrix& matrix);
