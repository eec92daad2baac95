// scene/drawing/anti_squish.cpp - factoring the matrix in force, and the uniform scale that replaces its own.
#include "scene/drawing/anti_squish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;

Matrix3 Product(const Matrix3& a, const Matrix3& b) {
  Matrix3 product{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) product[i][j] += a[i][k] * b[k][j];
    }
  }
  return product;
}

Matrix3 Transposed(const Matrix3& a) {
  Matrix3 t{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  }
  return t;
}

// The eigenvalues of the symmetric `s` (Jacobi rotations), and the
// eigenvectors as the rows of `vectors`. Each stays at the position it
// started from, so an unrotated scale keeps its x, y and z in that order.
std::array<double, 3> Eigen(Matrix3 s, Matrix3& vectors) {
  vectors = Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = s[0][1] * s[0][1] + s[0][2] * s[0][2] + s[1][2] * s[1][2];
    if (off == 0) break;
    for (auto [p, q] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
      if (s[p][q] == 0) continue;
      double theta = (s[q][q] - s[p][p]) / (2 * s[p][q]);
      double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
      double c = 1 / std::sqrt(t * t + 1), sn = t * c;
      // s = Jᵀ s J, with J the rotation in the (p, q) plane.
      for (int k = 0; k < 3; ++k) {
        double kp = s[k][p], kq = s[k][q];
        s[k][p] = c * kp - sn * kq;
        s[k][q] = sn * kp + c * kq;
      }
      for (int k = 0; k < 3; ++k) {
        double pk = s[p][k], qk = s[q][k];
        s[p][k] = c * pk - sn * qk;
        s[q][k] = sn * pk + c * qk;
      }
      for (int k = 0; k < 3; ++k) {
        double vp = vectors[p][k], vq = vectors[q][k];
        vectors[p][k] = c * vp - sn * vq;
        vectors[q][k] = sn * vp + c * vq;
      }
    }
  }
  return {s[0][0], s[1][1], s[2][2]};
}

float UniformSize(const std::array<float, 3>& s, AntiSquishSizing sizing) {
  switch (sizing) {
    case AntiSquishSizing::kX: return s[0];
    case AntiSquishSizing::kY: return s[1];
    case AntiSquishSizing::kZ: return s[2];
    case AntiSquishSizing::kAverageDimension: return (s[0] + s[1] + s[2]) / 3.0f;
    case AntiSquishSizing::kBiggestDimension: return std::max({s[0], s[1], s[2]});
    case AntiSquishSizing::kSmallestDimension: return std::min({s[0], s[1], s[2]});
    case AntiSquishSizing::kLongestDiagonal: break;  // LongestDiagonal
  }
  return s[0];
}

// The longest of the unit cube's four diagonals (±1, ±1, ±1) as `a` places
// them: the size the scale must keep so that nothing gets longer than that.
double LongestDiagonal(const Matrix3& a) {
  double longest = 0;
  for (double y : {1.0, -1.0}) {
    for (double z : {1.0, -1.0}) {
      double squared = 0;
      for (int j = 0; j < 3; ++j) {
        double placed = a[0][j] + y * a[1][j] + z * a[2][j];
        squared += placed * placed;
      }
      longest = std::max(longest, std::sqrt(squared));
    }
  }
  return longest;
}

}  // namespace

std::optional<AntiSquishSizing> AntiSquishSizingNamed(std::string_view name) {
  struct Entry {
    std::string_view name;
    AntiSquishSizing sizing;
  };
  static constexpr Entry kSizings[] = {
      {"X", AntiSquishSizing::kX},
      {"Y", AntiSquishSizing::kY},
      {"Z", AntiSquishSizing::kZ},
      {"AVERAGE_DIMENSION", AntiSquishSizing::kAverageDimension},
      {"BIGGEST_DIMENSION", AntiSquishSizing::kBiggestDimension},
      {"SMALLEST_DIMENSION", AntiSquishSizing::kSmallestDimension},
      {"LONGEST_DIAGONAL", AntiSquishSizing::kLongestDiagonal},
  };
  for (const Entry& entry : kSizings) {
    if (entry.name == name) return entry.sizing;
  }
  return std::nullopt;
}

std::optional<Matrix> UnsquishingMatrix(const Matrix& model, AntiSquishSizing sizing) {
  // Row vectors: the upper 3 x 3 of the model is A = P · R, with P =
  // sqrt(A · Aᵀ) the scale along its orientation and R the rotation. The
  // wanted matrix is size · R with the model's translation, so
  // wanted · model⁻¹ = size · R · Rᵀ · P⁻¹ = size · P⁻¹, translating nothing.
  // Worked in double, so that the factoring adds no error of its own.
  Matrix3 a{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = model.m[i][j];
  }
  Matrix3 orientation;
  std::array<double, 3> squares = Eigen(Product(a, Transposed(a)), orientation);
  std::array<float, 3> scale{};
  Matrix3 inverseScale{};
  for (int i = 0; i < 3; ++i) {
    if (!(squares[i] > 0)) return std::nullopt;
    scale[i] = float(std::sqrt(squares[i]));
    inverseScale[i][i] = 1 / std::sqrt(squares[i]);
  }
  // P⁻¹ = Vᵀ · diag(1 / s) · V, the eigenvectors V as rows.
  Matrix3 inverse = Product(Transposed(orientation), Product(inverseScale, orientation));
  double size = sizing == AntiSquishSizing::kLongestDiagonal ? LongestDiagonal(a) : UniformSize(scale, sizing);
  Matrix unsquishing;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) unsquishing.m[i][j] = float(size * inverse[i][j]);
  }
  return unsquishing;
}
