// scene/drawing/texture_coordinates.cpp - made texture coordinates and the texture matrix.
#include "scene/drawing/texture_coordinates.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scene/transforms.h"

namespace {

float Axis(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The longer of two axes, the later one when they are equal.
int Longer(const Vec3& size, int a, int b) { return Axis(size, a) > Axis(size, b) ? a : b; }

// Each axis is widened on its own, so both corners move together and a single point gives a box
// with min equal to max.
void Grow(ObjectBox& box, const Vec3& p) {
  box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
  box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

// The corners start inside out, so the first Grow replaces both with the point itself. Starting
// from zeros instead would pull the origin into every box.
constexpr ObjectBox kEmptyBox{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};

// Testing x alone is enough because Grow widens all three axes at once. A box that took no point
// becomes zeros, which keeps the infinities out of the size arithmetic of the mappings.
ObjectBox NothingIfEmpty(const ObjectBox& box) { return box.min.x <= box.max.x ? box : ObjectBox{}; }

}  // namespace

// TransformTexCoord multiplies a row vector from the left, so the leftmost factor acts first. With
// center (0.5, 0.5), scaleFactor (2, 2), no rotation and no translation, (1, 0.5) goes to (0.5,
// 0), then (1, 0), then (1.5, 0.5). The z of the scale is fixed at 1 so that r passes through,
// whatever z the caller's vector holds.
Matrix Texture2TransformMatrix(Vec3 translation, float rotation, Vec3 scaleFactor, Vec3 center) {
  Matrix matrix = TranslationMatrix(Vec3{-center.x, -center.y, 0});
  matrix = Multiply(matrix, ScaleMatrix(Vec3{scaleFactor.x, scaleFactor.y, 1}));
  matrix = Multiply(matrix, RotationMatrix(Vec3{0, 0, 1}, rotation));
  return Multiply(matrix, TranslationMatrix(Vec3{translation.x + center.x, translation.y + center.y, 0}));
}

ObjectBox BoxOfPoints(std::span<const Vec3> points) {
  ObjectBox box = kEmptyBox;
  for (const Vec3& p : points) Grow(box, p);
  return NothingIfEmpty(box);
}

std::vector<Vec3> BoxTexCoords(std::span<const Vec3> points, const ObjectBox& box) {
  const Vec3 size{box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
  // Longer returns its second axis on a tie, so the lower axis has to be passed first for the
  // later one to win. A box of 4 x 2 x 4 gives s = z, and t is then chosen between x and y, which
  // gives x.
  const int s = Longer(size, 0, Longer(size, 1, 2));
  const int t = s == 0 ? Longer(size, 1, 2) : s == 1 ? Longer(size, 0, 2) : Longer(size, 0, 1);
  auto along = [&box, &size](const Vec3& p, int axis) {
    const float length = Axis(size, axis);
    // A flat shape has no extent on this axis, and dividing by it would give NaN or infinity.
    return length > 0 ? (Axis(p, axis) - Axis(box.min, axis)) / length : 0.0f;
  };
  std::vector<Vec3> texCoords;
  texCoords.reserve(points.size());
  for (const Vec3& p : points) texCoords.push_back(Vec3{along(p, s), along(p, t), 0});
  return texCoords;
}

std::vector<Vec3> PlaneTexCoords(std::span<const Vec3> points, Vec3 directionS, Vec3 directionT) {
  auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  std::vector<Vec3> texCoords;
  texCoords.reserve(points.size());
  for (const Vec3& p : points) texCoords.push_back(Vec3{dot(p, directionS), dot(p, directionT), 0});
  return texCoords;
}

namespace {

// The longitude about the y axis, from 0 to 1 starting behind (-z).
float Longitude(const Vec3& p) { return std::atan2(p.x, p.z) * (0.5f / std::numbers::pi_v<float>) + 0.5f; }

}  // namespace

std::vector<Vec3> SphereTexCoords(std::span<const Vec3> points) {
  std::vector<Vec3> texCoords;
  texCoords.reserve(points.size());
  for (const Vec3& p : points) {
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Rounding can push the quotient just past 1, where asin returns NaN, hence the clamp. A point
    // at the origin has no direction and is given latitude 0, so t is 0.5 there.
    const float latitude = length > 0 ? std::asin(std::clamp(p.y / length, -1.0f, 1.0f)) : 0.0f;
    // On the equator, (0, 0, 1) gets s = 0.5 and (1, 0, 0) gets s = 0.75, both with t = 0.5.
    texCoords.push_back(Vec3{Longitude(p), latitude / std::numbers::pi_v<float> + 0.5f, 0});
  }
  return texCoords;
}

std::vector<Vec3> CylinderTexCoords(std::span<const Vec3> points, const ObjectBox& box) {
  const float height = box.max.y - box.min.y;
  std::vector<Vec3> texCoords;
  texCoords.reserve(points.size());
  for (const Vec3& p : points) {
    // Only the box's y range is read, and the distance from the axis plays no part. A shape of no
    // height gets t = 0 throughout.
    texCoords.push_back(Vec3{Longitude(p), height > 0 ? (p.y - box.min.y) / height : 0.0f, 0});
  }
  return texCoords;
}

Vec3 TransformTexCoord(Vec3 texCoord, const Matrix& matrix) {
  const auto& m = matrix.m;
  const float in[4] = {texCoord.x, texCoord.y, texCoord.z, 1};
  float out[4] = {};
  for (int column = 0; column < 4; ++column) {
    // Row times matrix: the fourth row is multiplied by the constant 1, so it holds the
    // translation, and the fourth column yields q.
    for (int row = 0; row < 4; ++row) out[column] += in[row] * m[size_t(row)][size_t(column)];
  }
  // A q of 0 has no finite quotient, so those coordinates are returned undivided.
  if (out[3] != 1 && out[3] != 0) return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
  return {out[0], out[1], out[2]};
}

void TransformInPlace(std::vector<Vec3>& texCoords, const Matrix& matrix) {
  if (matrix.IsIdentity()) return;
  for (Vec3& texCoord : texCoords) texCoord = TransformTexCoord(texCoord, matrix);
}
