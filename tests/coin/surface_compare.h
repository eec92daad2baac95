// tests/coin/surface_compare.h - whether two triangle sets make the same
// surface, when their triangles need not be the same ones: a curved
// surface cut by two tessellators.
//
// The measures:
//  * the symmetric Hausdorff distance, sampled: points spread over each
//    triangle of one set (its corners, edge middles and a few inside
//    points), each measured to the nearest triangle of the other set, the
//    largest of all in both directions;
//  * the total areas;
//  * facing: every triangle of the converted set (of some area) faces the
//    way its nearest reference triangle faces (their normals' dot product
//    is positive), so windings agree;
// and for line segments, the same distance between the two sets of
// segments and their total lengths.
//
// Brute force with a box test before each exact distance: fine for the
// tens of thousands of triangles of the test scenes.
#pragma once

#include <array>
#include <string>

#include "tests/coin/triangle_compare.h"

struct SurfaceMeasures {
  double diagonal = 0;         // of the box around both sets
  double hausdorff = 0;        // triangles, symmetric, sampled
  std::array<double, 3> farthest{};  // the sample point that far from the other set
  bool farthestOnReference = false;  // ... on a reference triangle (else a converted one)
  double referenceArea = 0, convertedArea = 0;
  size_t misfacing = 0;        // converted triangles facing away from their nearest reference triangle
  std::array<double, 3> firstMisfacing{};  // the first one's centroid
  double lineHausdorff = 0;    // segments, symmetric, sampled
  double referenceLength = 0, convertedLength = 0;
};

SurfaceMeasures MeasureSurfaces(const Primitives& reference, const Primitives& converted);

// The limits the NURBS and text comparisons use: the distance at most
// `distanceShare` of the diagonal, areas and lengths within `sizeShare` of
// each other, no triangle facing away. Empty when all hold, else what fails.
std::string JudgeSurfaces(const SurfaceMeasures& measures, double distanceShare = 0.005, double sizeShare = 0.01);
