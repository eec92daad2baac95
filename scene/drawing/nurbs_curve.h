// scene/drawing/nurbs_curve.h - a NURBS curve sampled into a polyline.
//
// Used for the NurbsCurve shapes (in object space) and for NurbsProfile
// trimming curves (in a surface's parameter space, z unused). Points are
// homogeneous, as for surfaces (nurbs_surface.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "scene/drawing/nurbs_basis.h"

struct CurveSamples {
  std::vector<std::array<double, 3>> points;  // in order along the curve, both ends included
  bool capped = false;  // the steps asked for more than `maxSegments` segments
};

// The curve at t, within the domain.
std::array<double, 3> EvaluateCurve(const KnotVector& knots, std::span<const Homogeneous> points, double t);

// Each non-empty knot span cut into `stepsPerSpan` equal steps (see
// CurveStepsPerSpan); thinned evenly to at most `maxSegments` segments in
// all.
CurveSamples SampleCurve(const KnotVector& knots, std::span<const Homogeneous> points, int stepsPerSpan,
                         uint64_t maxSegments);
