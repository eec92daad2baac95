// scene/drawing/anti_squish.h - the AntiSquish node: a uniform scale in place of the one in force.
//
// An AntiSquish keeps what follows it from being squashed by the scales
// before it: the model matrix in force is factored into a scale along
// some orientation, a rotation and a translation, and the scale is
// replaced by a uniform one whose size `sizing` picks from the three
// scale factors. The reference library applies it as a premultiplied
// matrix, unsquishing = wanted · model⁻¹, so the same is done here.
#pragma once

#include <optional>
#include <string_view>

#include "scene/geometry.h"

enum class AntiSquishSizing {
  kX,                 // the first scale factor
  kY,                 // the second
  kZ,                 // the third
  kAverageDimension,  // their mean (the default)
  kBiggestDimension,
  kSmallestDimension,
  kLongestDiagonal,   // the longest diagonal of the unit cube, placed by the matrix
};

// The sizing called `name` in files ("AVERAGE_DIMENSION"), or nothing.
std::optional<AntiSquishSizing> AntiSquishSizingNamed(std::string_view name);

// The matrix that, premultiplied to `model`, leaves its rotation and
// translation and makes its scale uniform; nothing when `model` cannot be
// factored (it flattens space: a scale of 0).
std::optional<Matrix> UnsquishingMatrix(const Matrix& model, AntiSquishSizing sizing);
