// The comparer of surfaces cut differently: hand-made triangle sets whose
// distance, area and facing are known.
#include "tests/coin/surface_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

Triangle T(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz) {
  return Triangle{{ax, ay, az, bx, by, bz, cx, cy, cz}};
}

// The unit square at height z as two triangles, or as four around its middle.
Primitives Square(float z = 0, bool fan = false) {
  // Both cuts wind anticlockwise seen from +z, so all normals point to +z and a misfacing count
  // can only come from a test's own change.
  Primitives square;
  if (!fan) {
    square.triangles = {T(0, 0, z, 1, 0, z, 1, 1, z), T(0, 0, z, 1, 1, z, 0, 1, z)};
  } else {
    square.triangles = {T(0.5f, 0.5f, z, 0, 0, z, 1, 0, z), T(0.5f, 0.5f, z, 1, 0, z, 1, 1, z),
                        T(0.5f, 0.5f, z, 1, 1, z, 0, 1, z), T(0.5f, 0.5f, z, 0, 1, z, 0, 0, z)};
  }
  return square;
}

TEST(SurfaceCompareTest, TheSameSurfaceCutOtherwiseAgrees) {
  const SurfaceMeasures m = MeasureSurfaces(Square(), Square(0, true));
  EXPECT_NEAR(m.hausdorff, 0, 1e-12);
  EXPECT_NEAR(m.referenceArea, 1, 1e-12);
  EXPECT_NEAR(m.convertedArea, 1, 1e-12);
  EXPECT_EQ(m.misfacing, 0u);
  EXPECT_EQ(JudgeSurfaces(m), "");
}

TEST(SurfaceCompareTest, EachMeasureFailsOnItsOwn) {
  // Lifted by 0.01 of a diagonal of about 1.42: 0.7%, over the 0.5% allowed.
  SurfaceMeasures lifted = MeasureSurfaces(Square(), Square(0.01f));
  EXPECT_NEAR(lifted.hausdorff, 0.01, 1e-6);
  EXPECT_NE(JudgeSurfaces(lifted).find("surfaces 0.010000 apart"), std::string::npos) << JudgeSurfaces(lifted);

  Primitives flipped = Square();
  // Swapping x and y of the second and third corners turns each winding round; z can stay because
  // it is 0 at every corner here.
  for (Triangle& t : flipped.triangles) std::swap(t.xyz[3], t.xyz[6]), std::swap(t.xyz[4], t.xyz[7]);
  EXPECT_EQ(MeasureSurfaces(Square(), flipped).misfacing, 2u);

  Primitives half = Square();
  // Leaves only the triangle (0 0) (1 0) (1 1), whose nearest point to the lost corner (0 1) is
  // the middle of the diagonal, (0.5 0.5).
  half.triangles.pop_back();
  const SurfaceMeasures missing = MeasureSurfaces(Square(), half);
  EXPECT_NEAR(missing.convertedArea, 0.5, 1e-12);
  EXPECT_NEAR(missing.hausdorff, std::sqrt(0.5), 1e-6) << "the corner (0 1) is that far from the half left";
  EXPECT_NE(JudgeSurfaces(missing).find("areas 1.000000 and 0.500000"), std::string::npos);
}

TEST(SurfaceCompareTest, LinesAreMeasuredByDistanceAndLength) {
  Primitives reference, converted;
  // Two segments end to end against one over the same stretch: a comparison one for one would
  // fail, but distance and total length agree.
  reference.segments = {Segment{{0, 0, 0, 1, 0, 0}}, Segment{{1, 0, 0, 2, 0, 0}}};
  converted.segments = {Segment{{0, 0, 0, 2, 0, 0}}};
  SurfaceMeasures m = MeasureSurfaces(reference, converted);
  EXPECT_NEAR(m.lineHausdorff, 0, 1e-12);
  EXPECT_NEAR(m.convertedLength, 2, 1e-12);
  EXPECT_EQ(JudgeSurfaces(m), "");
  // The end now lies 0.5 off, far over 0.5% of a diagonal of about 2.06. The lengths, 2 and about
  // 2.06, fail too, but their message says "line lengths", so finding "lines" proves the distance
  // message.
  converted.segments = {Segment{{0, 0, 0, 2, 0.5f, 0}}};
  EXPECT_NE(JudgeSurfaces(MeasureSurfaces(reference, converted)).find("lines"), std::string::npos);
}

}  // namespace
