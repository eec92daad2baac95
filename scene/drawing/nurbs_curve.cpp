// scene/drawing/nurbs_curve.cpp - evaluating and sampling a NURBS curve.
#include "scene/drawing/nurbs_curve.h"

#include <algorithm>

// Blends the control points that reach a parameter into one point of the curve, and strings such
// points into a polyline. EvaluateCurve sums the degree + 1 homogeneous points ending at the knot
// span holding t, then divides by the summed weight, or by 1 if that is zero. SampleCurve first
// settles the steps of each span within the limit, then evaluates the points in order.
std::array<double, 3> EvaluateCurve(const KnotVector& knots, std::span<const Homogeneous> points, double t) {
  const int p = knots.degree();
  const int span = FindSpan(knots, t);
  std::array<double, kMaxNurbsOrder> n{};
  BasisFunctions(knots, span, t, n);
  Homogeneous sum{};
  for (int k = 0; k <= p; ++k) {
    const Homogeneous& point = points[size_t(span - p + k)];
    for (size_t c = 0; c < 4; ++c) sum[c] += n[size_t(k)] * point[c];
  }
  const double w = sum[3] == 0 ? 1 : sum[3];
  return {sum[0] / w, sum[1] / w, sum[2] / w};
}

CurveSamples SampleCurve(const KnotVector& knots, std::span<const Homogeneous> points, int stepsPerSpan,
                         uint64_t maxSegments) {
  struct Span {
    double from, to;
    int steps;
  };
  std::vector<Span> spans;
  uint64_t total = 0;
  for (int span = knots.degree(); span < knots.controlPoints; ++span) {
    const double from = knots.knots[size_t(span)], to = knots.knots[size_t(span + 1)];
    // Repeated knots leave spans of no length, which would only repeat a point.
    if (to <= from) continue;
    spans.push_back(Span{from, to, std::max(stepsPerSpan, 1)});
    total += uint64_t(spans.back().steps);
  }
  CurveSamples samples;
  const uint64_t most = std::max<uint64_t>(maxSegments, 1);
  if (total > most) {
    samples.capped = true;
    if (spans.size() > most) {
      // Even one step a span is too many: steps evenly over the domain.
      for (uint64_t k = 0; k <= most; ++k) {
        double t = knots.first() + (knots.last() - knots.first()) * double(k) / double(most);
        samples.points.push_back(EvaluateCurve(knots, points, k == most ? knots.last() : t));
      }
      return samples;
    }
    // Raising a span to one step can add to the total, so room is held back for it: 4 spans of 10
    // steps with a limit of 20 give 40 / 17, about 2.35, hence 4 steps each and 16 in all.
    const double factor = double(total) / double(most - spans.size() + 1);
    for (Span& span : spans) span.steps = std::max(1, int(double(span.steps) / std::max(factor, 1.0)));
  }
  for (const Span& span : spans) {
    // Stops short of the span's end, which the next span's first point supplies; the last knot is
    // added after the loop.
    for (int k = 0; k < span.steps; ++k) {
      samples.points.push_back(EvaluateCurve(knots, points, span.from + (span.to - span.from) * double(k) / span.steps));
    }
  }
  samples.points.push_back(EvaluateCurve(knots, points, knots.last()));
  return samples;
}
