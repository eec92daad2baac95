// scene/transforms.cpp - matrices for the transform nodes.
#include "scene/transforms.h"

#include <cmath>

// Builds 4x4 float matrices that move, scale and turn points, and folds them into a model matrix
// by multiplying on the left. Each builder starts from a default Matrix and writes just the
// entries it needs, so it relies on that default being the identity. ApplyTransform chains the
// builders through PreMultiply, and PlacePoint carries a point through the result. MetresPerUnit
// stands apart as a plain table lookup.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix product;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
      product.m[row][column] = sum;
    }
  }
  return product;
}

// Multiply fills a separate product, so model can be read as an operand and then overwritten.
void PreMultiply(Matrix& model, const Matrix& local) { model = Multiply(local, model); }

Matrix TranslationMatrix(Vec3 offset) {
  Matrix matrix;
  matrix.m[3] = {offset.x, offset.y, offset.z, 1};
  return matrix;
}

Matrix ScaleMatrix(Vec3 factors) {
  Matrix matrix;
  matrix.m[0][0] = factors.x;
  matrix.m[1][1] = factors.y;
  matrix.m[2][2] = factors.z;
  return matrix;
}

namespace {

// The quaternion (x, y, z, w) of a rotation about `axis` by `angle`.
std::array<float, 4> Quaternion(Vec3 axis, float angle) {
  float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  // A zero axis, or one whose squares overflow, has no usable direction; the identity quaternion
  // avoids dividing by it.
  if (length == 0 || !std::isfinite(length)) return {0, 0, 0, 1};
  float half = angle / 2.0f;
  float sine = float(std::sin(double(half)));
  return {axis.x / length * sine, axis.y / length * sine, axis.z / length * sine, float(std::cos(double(half)))};
}

// Expects a unit quaternion and does not normalise. A quarter turn about z is (0, 0, 0.707,
// 0.707), giving a first row of (0, 1, 0), so the point (1, 0, 0) lands on (0, 1, 0).
Matrix QuaternionMatrix(const std::array<float, 4>& q) {
  auto [x, y, z, w] = q;
  Matrix matrix;
  matrix.m[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (z * x - y * w), 0};
  matrix.m[1] = {2 * (x * y - z * w), 1 - 2 * (z * z + x * x), 2 * (y * z + x * w), 0};
  matrix.m[2] = {2 * (z * x + y * w), 2 * (y * z - x * w), 1 - 2 * (y * y + x * x), 0};
  return matrix;
}

}  // namespace

Matrix RotationMatrix(Vec3 axis, float angle) { return QuaternionMatrix(Quaternion(axis, angle)); }

Matrix InverseRotationMatrix(Vec3 axis, float angle) {
  std::array<float, 4> q = Quaternion(axis, angle);
  // For a unit quaternion, negating the vector part gives the inverse, so no general matrix
  // inversion is needed.
  return QuaternionMatrix({-q[0], -q[1], -q[2], q[3]});
}

void ApplyTransform(Matrix& model, const TransformFields& fields) {
  const Vec3& c = fields.center;
  // The order matters because the last factor acts on points first. With center (1, 0, 0), scale 2
  // and the rest at defaults, (3, 0, 0) goes to (2, 0, 0), then (4, 0, 0), then back out to (5, 0,
  // 0).
  PreMultiply(model, TranslationMatrix(fields.translation));
  PreMultiply(model, TranslationMatrix(c));
  PreMultiply(model, RotationMatrix(fields.rotationAxis, fields.rotationAngle));
  PreMultiply(model, RotationMatrix(fields.scaleOrientationAxis, fields.scaleOrientationAngle));
  PreMultiply(model, ScaleMatrix(fields.scaleFactor));
  PreMultiply(model, InverseRotationMatrix(fields.scaleOrientationAxis, fields.scaleOrientationAngle));
  PreMultiply(model, TranslationMatrix(Vec3{-c.x, -c.y, -c.z}));
}

std::optional<float> MetresPerUnit(std::string_view units) {
  struct Unit {
    std::string_view name;
    float metres;
  };
  static constexpr Unit kUnits[] = {
      {"METERS", 1.0f},       {"CENTIMETERS", 0.01f}, {"MILLIMETERS", 0.001f}, {"MICROMETERS", 1e-6f},
      {"MICRONS", 1e-6f},     {"NANOMETERS", 1e-9f},  {"ANGSTROMS", 1e-10f},   {"KILOMETERS", 1000.0f},
      {"FEET", 0.3048f},      {"INCHES", 0.0254f},    {"POINTS", 3.52777737e-4f}, {"YARDS", 0.9144f},
      {"MILES", 1609.3f},     {"NAUTICAL_MILES", 1852.0f},
  };
  for (const Unit& unit : kUnits) {
    // The match is exact, including case.
    if (unit.name == units) return unit.metres;
  }
  return std::nullopt;
}

Vec3 PlacePoint(Vec3 p, const Matrix& matrix) {
  const auto& m = matrix.m;
  float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
  float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
  float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
  // The matrices built above keep the last column at (0, 0, 0, 1), which makes w 1; the division
  // matters for projective matrices.
  float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
  return Vec3{x / w, y / w, z / w};
}
