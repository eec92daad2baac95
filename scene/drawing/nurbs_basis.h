// scene/drawing/nurbs_basis.h - B-spline basis functions over a knot vector, and
// what the NURBS shapes share: checking a knot vector, its spans, and how
// finely a span must be cut.
//
// Pure functions in double precision: the knot vectors and control points
// come as binary32 from the file, but a basis evaluated in binary32 loses
// digits near repeated knots.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A point in homogeneous form (w x, w y, w z, w): a Coordinate4's point as
// the file gives it, or (x, y, z, 1).
using Homogeneous = std::array<double, 4>;

// The largest order (degree + 1) accepted: the tessellator the reference
// library uses refuses anything above 24, and a higher order only costs time.
constexpr int kMaxNurbsOrder = 24;

// A knot vector with `controlPoints` control points: its order is
// knots - controlPoints. Nothing when that order is below 2 or above
// kMaxNurbsOrder, when a knot decreases or is not finite, or when the
// domain [knot[order - 1], knot[controlPoints]] is empty; `why` then says
// which, in words.
struct KnotVector {
  std::vector<double> knots;
  int order = 0;
  int controlPoints = 0;

  int degree() const { return order - 1; }
  double first() const { return knots[size_t(order - 1)]; }
  double last() const { return knots[size_t(controlPoints)]; }
};
std::optional<KnotVector> MakeKnotVector(std::span<const float> knots, int controlPoints, std::string& why);

// The span index i (degree <= i < controlPoints) with knot[i] <= t <
// knot[i + 1]; t at or past the end of the domain takes the last non-empty
// span, t before it the first.
int FindSpan(const KnotVector& knots, double t);

// The values of the degree + 1 basis functions that are not zero on span
// `span` at t (N[span - degree], ..., N[span]), and, when `derivatives` is
// not null, their first derivatives with respect to t.
void BasisFunctions(const KnotVector& knots, int span, double t, std::span<double> values,
                    std::span<double> derivatives = {});

// The distinct knot values of the domain in order, first and last included:
// the ends of the non-empty spans.
std::vector<double> SpanBreaks(const KnotVector& knots);

// How many equal steps each non-empty knot span is cut into for a
// complexity value, as the reference's tessellator cuts them (measured on
// its triangles; values outside 0..1 act as the nearer end). The
// reference's counts do not depend on the shape of the net at all, only on
// the order and the complexity:
//  * a surface span of order n: k B + 1 steps, where k is 0 for order 2
//    (straight: one step), 1 for orders 3 and 4, n - 3 above, and B grows
//    from 2 at 0 to 5 at the default 0.5 and 30 at 1 (a bicubic patch: 6 x 6
//    steps at 0.5); along an edge of the net that is a single point (a
//    pole: the top of a sphere) 4 k B steps instead;
//  * a curve span: 20 v + 1 (at least 2) up to 11 at 0.5, then 380 more
//    each unit, to 201 at 1.
int SurfaceStepsPerSpan(int order, double complexityValue, bool alongPole = false);
int CurveStepsPerSpan(double complexityValue);
