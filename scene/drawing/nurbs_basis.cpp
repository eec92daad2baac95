// scene/drawing/nurbs_basis.cpp - knot vectors, basis functions and step counts.
#include "scene/drawing/nurbs_basis.h"

#include <algorithm>
#include <cmath>

std::optional<KnotVector> MakeKnotVector(std::span<const float> knots, int controlPoints, std::string& why) {
  const long order = long(knots.size()) - long(controlPoints);
  if (controlPoints < 2 || order < 2) {
    why = std::to_string(knots.size()) + " knots for " + std::to_string(controlPoints) +
          " control points make no curve: the knots must number the control points plus an order of at least 2";
    return std::nullopt;
  }
  if (order > kMaxNurbsOrder) {
    why = "an order of " + std::to_string(order) + " is above the " + std::to_string(kMaxNurbsOrder) + " allowed";
    return std::nullopt;
  }
  KnotVector vector;
  vector.order = int(order);
  vector.controlPoints = controlPoints;
  vector.knots.reserve(knots.size());
  for (float knot : knots) {
    if (!std::isfinite(knot) || (!vector.knots.empty() && double(knot) < vector.knots.back())) {
      why = "the knots do not rise";
      return std::nullopt;
    }
    vector.knots.push_back(double(knot));
  }
  if (!(vector.first() < vector.last())) {
    why = "the knots leave an empty domain";
    return std::nullopt;
  }
  return vector;
}

int FindSpan(const KnotVector& knots, double t) {
  const int low = knots.degree();
  int high = knots.controlPoints - 1;
  // The last non-empty span ends the domain: t at its end belongs to it.
  while (high > low && knots.knots[size_t(high)] == knots.knots[size_t(high + 1)]) --high;
  if (t >= knots.knots[size_t(high)]) return high;
  if (t < knots.knots[size_t(low + 1)]) return low;
  // The last knot at or below t, within [low + 1, high - 1].
  auto begin = knots.knots.begin();
  auto above = std::upper_bound(begin + low + 1, begin + high, t);
  return int(above - begin) - 1;
}

void BasisFunctions(const KnotVector& knots, int span, double t, std::span<double> values,
                    std::span<double> derivatives) {
  // The triangle of the Cox-de Boor recursion, degree by degree; at the
  // last degree the derivative of each function is degree times the
  // difference of the two lower-degree functions it is made of, each over
  // its knot interval.
  const int p = knots.degree();
  const auto& u = knots.knots;
  std::array<double, kMaxNurbsOrder + 1> left{}, right{}, lower{};
  values[0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[size_t(j)] = t - u[size_t(span + 1 - j)];
    right[size_t(j)] = u[size_t(span + j)] - t;
    if (j == p) std::copy(values.begin(), values.begin() + p, lower.begin());
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      double denominator = right[size_t(r + 1)] + left[size_t(j - r)];
      double term = denominator == 0 ? 0 : values[size_t(r)] / denominator;
      values[size_t(r)] = saved + right[size_t(r + 1)] * term;
      saved = left[size_t(j - r)] * term;
    }
    values[size_t(j)] = saved;
  }
  if (derivatives.empty()) return;
  // N'[i,p] = p (N[i,p-1] / (u[i+p] - u[i]) - N[i+1,p-1] / (u[i+p+1] - u[i+1])),
  // where the lower functions on this span are N[span-p+1 .. span, p-1].
  for (int k = 0; k <= p; ++k) {
    const int i = span - p + k;
    double fromLeft = 0, fromRight = 0;
    if (k > 0) {
      double width = u[size_t(i + p)] - u[size_t(i)];
      if (width != 0) fromLeft = lower[size_t(k - 1)] / width;
    }
    if (k < p) {
      double width = u[size_t(i + p + 1)] - u[size_t(i + 1)];
      if (width != 0) fromRight = lower[size_t(k)] / width;
    }
    derivatives[size_t(k)] = p * (fromLeft - fromRight);
  }
}

std::vector<double> SpanBreaks(const KnotVector& knots) {
  std::vector<double> breaks;
  for (int i = knots.order - 1; i <= knots.controlPoints; ++i) {
    double knot = knots.knots[size_t(i)];
    if (breaks.empty() || knot > breaks.back()) breaks.push_back(knot);
  }
  return breaks;
}

namespace {

double Clamped(double value) { return std::isnan(value) ? 0.5 : std::clamp(value, 0.0, 1.0); }

}  // namespace

int SurfaceStepsPerSpan(int order, double complexityValue, bool alongPole) {
  // B from the reference's step counts at these complexities; between two
  // the lower. (The values come as binary32: 0.7 is 0.69999999 and means
  // 0.7, hence the margin.)
  struct Level {
    double from;
    int b;
  };
  constexpr Level kLevels[] = {{0, 2},     {0.1, 3},   {0.25, 4},  {0.4, 5},  {0.58, 6},
                               {0.6, 7},   {0.65, 8},  {0.7, 10},  {0.75, 12}, {0.8, 15},
                               {0.85, 18}, {0.9, 21},  {0.95, 25}, {1, 30}};
  const double value = Clamped(complexityValue) + 1e-6;
  int b = kLevels[0].b;
  for (const Level& level : kLevels) {
    if (value >= level.from) b = level.b;
  }
  const int k = order <= 2 ? 0 : order <= 4 ? 1 : order - 3;
  return alongPole ? std::max(4 * k * b, 1) : k * b + 1;
}

int CurveStepsPerSpan(double complexityValue) {
  // Binary32, as the reference computes it: 0.3 * 20 is 6.0000002, so 7 steps.
  const float value = float(Clamped(complexityValue));
  if (value <= 0.5f) return std::max(2, int(value * 20.0f) + 1);
  return int(11.0f + (value - 0.5f) * 380.0f);
}
