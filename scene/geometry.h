// scene/geometry.h - the values the Inventor reader hands to a writer.
//
// Matrices follow Inventor's convention: row vectors, a point p is placed at
// p · M, the translation is in row 3, and the result is divided by w. All
// arithmetic is binary32, as the reference library does it, so placed points
// agree with it to the last bit wherever the operations are the same.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/texture.h"

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// m[row][column]; identity by default.
struct Matrix {
  std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  friend bool operator==(const Matrix&, const Matrix&) = default;
  bool IsIdentity() const { return *this == Matrix{}; }
};

// One coordinate list as the file gave it, in object space (a Coordinate4's
// points already divided by w, their w kept apart). A list never changes once made, and `id` is
// unique within one read, so a writer tells lists apart without comparing
// points. The reader owns its lists through shared pointers, so a writer
// can tell (weak_from_this) when one is gone and cannot come again.
struct PointList : std::enable_shared_from_this<PointList> {
  PointList() = default;
  PointList(uint64_t listId, std::vector<Vec3> listPoints) : id(listId), points(std::move(listPoints)) {}

  uint64_t id = 0;
  std::vector<Vec3> points;
  // A Coordinate4's w of each point, parallel to `points`; empty for every
  // other list. Only the NURBS shapes use it: they weight the point by it.
  std::vector<float> weights{};
};

// The surface a face is drawn with, as the reference library reports it for
// one material index: colours are RGB in 0..1, shininess 0..1 (a fraction of
// the renderer's largest exponent), transparency 0 (opaque) to 1.
struct SurfaceMaterial {
  Vec3 ambient{0.2f, 0.2f, 0.2f};
  Vec3 diffuse{0.8f, 0.8f, 0.8f};
  Vec3 specular{0, 0, 0};
  Vec3 emissive{0, 0, 0};
  float shininess = 0.2f;
  float transparency = 0;
  bool lit = true;  // false under LightModel BASE_COLOR: the diffuse colour is shown as it is
  std::string name;  // the DEF name of the Material (or BaseColor) that gave it; empty for none
  std::shared_ptr<const Texture> texture;  // the texture in force; null for none
  friend bool operator==(const SurfaceMaterial& a, const SurfaceMaterial& b) {
    return a.ambient == b.ambient && a.diffuse == b.diffuse && a.specular == b.specular && a.emissive == b.emissive &&
           a.shininess == b.shininess && a.transparency == b.transparency && a.lit == b.lit && a.name == b.name &&
           (a.texture == b.texture || (a.texture && b.texture && a.texture->SameAs(*b.texture)));
  }
};
