// scene/transforms.h - the matrices of Inventor's transform nodes.
//
// Row vectors throughout (a point p lands at p · M), binary32 arithmetic.
// A transform node met during traversal premultiplies the model matrix,
// M = L · M, so the node met last acts on a shape's points first.
#pragma once

#include <optional>
#include <string_view>

#include "scene/geometry.h"

// a · b.
Matrix Multiply(const Matrix& a, const Matrix& b);
// model = local · model.
void PreMultiply(Matrix& model, const Matrix& local);

Matrix TranslationMatrix(Vec3 offset);
Matrix ScaleMatrix(Vec3 factors);
// A rotation by `angle` radians about `axis` (any length; zero gives the
// identity), built through a unit quaternion as the reference library does.
Matrix RotationMatrix(Vec3 axis, float angle);
// The same rotation turned back.
Matrix InverseRotationMatrix(Vec3 axis, float angle);

// A Transform node's effect on the model matrix: the same as the seven nodes
// Translation(translation), Translation(center), Rotation(rotation),
// Rotation(scaleOrientation), Scale(scaleFactor), Rotation(scaleOrientation
// turned back), Translation(-center), met in that order.
struct TransformFields {
  Vec3 translation{0, 0, 0};
  Vec3 rotationAxis{0, 0, 1};
  float rotationAngle = 0;
  Vec3 scaleFactor{1, 1, 1};
  Vec3 scaleOrientationAxis{0, 0, 1};
  float scaleOrientationAngle = 0;
  Vec3 center{0, 0, 0};
};
void ApplyTransform(Matrix& model, const TransformFields& fields);

// Metres per unit for a Units node's `units` name, or nothing for an unknown name.
std::optional<float> MetresPerUnit(std::string_view units);

// p · M divided by w, in binary32 and in the reference library's order of
// operations, so that placed points agree with it to the last bit. (The
// build turns floating-point contraction off: a fused multiply-add would
// round differently.)
Vec3 PlacePoint(Vec3 point, const Matrix& matrix);
