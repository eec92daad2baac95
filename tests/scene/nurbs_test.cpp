// NURBS surfaces and curves: the basis functions and the trimmed domain on
// their own, then the shapes as the reader draws them. Whether the shapes
// are the reference's own is checked against it in tests/coin
// (nurbs_coin_test.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/drawing/nurbs_basis.h"
#include "scene/drawing/nurbs_curve.h"
#include "scene/drawing/nurbs_surface.h"
#include "scene/drawing/trimmed_domain.h"
#include "tests/support/scene_read_result.h"

namespace {

// Builds the knots a test takes as valid. A refusal is reported with its reason but does not stop
// the test, since ASSERT macros need a function that returns void; the caller then goes on with an
// empty KnotVector.
KnotVector Knots(std::vector<float> knots, int controlPoints) {
  std::string why;
  std::optional<KnotVector> vector = MakeKnotVector(knots, controlPoints, why);
  EXPECT_TRUE(vector) << why;
  return vector.value_or(KnotVector{});
}

TEST(NurbsBasisTest, FunctionsSumToOneAndTheirDerivativesMatchDifferences) {
  struct Case {
    std::vector<float> knots;
    int controlPoints;
    const char* reason;
  } const kCases[] = {
      {{0, 0, 1, 1}, 2, "linear"},
      {{0, 0, 0, 0, 1, 1, 1, 1}, 4, "a cubic Bezier span"},
      {{0, 0, 0, 0.3f, 0.5f, 1, 1, 1}, 5, "quadratic, uneven spans"},
      {{0, 0, 0, 0.5f, 0.5f, 1, 1, 1}, 5, "a double knot inside"},
      {{0, 1, 2, 3, 4, 5, 6, 7}, 4, "uniform, unclamped: the domain is [3, 4]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    const KnotVector knots = Knots(c.knots, c.controlPoints);
    // The 21 parameters include both ends of the domain. At step 20, t is the last knot of the
    // domain, where no span begins, and FindSpan must still answer with one inside the range
    // checked below.
    for (int step = 0; step <= 20; ++step) {
      const double t = knots.first() + (knots.last() - knots.first()) * step / 20.0;
      const int span = FindSpan(knots, t);
      // Only the functions from span - degree to span are nonzero at t, so a span outside degree
      // .. controlPoints - 1 would name control points that do not exist. These are ASSERTs
      // because span indexes the knots further down.
      ASSERT_GE(span, knots.degree());
      ASSERT_LT(span, knots.controlPoints);
      std::array<double, kMaxNurbsOrder> values{}, derivatives{}, ahead{};
      BasisFunctions(knots, span, t, values, derivatives);
      double sum = 0, slope = 0;
      // The comma joins both sums into the loop's single statement. The values add up to the
      // constant 1, so their derivatives must add up to 0.
      for (int k = 0; k <= knots.degree(); ++k) sum += values[size_t(k)], slope += derivatives[size_t(k)];
      EXPECT_NEAR(sum, 1, 1e-12) << t;
      EXPECT_NEAR(slope, 0, 1e-9) << t;
      // Within the span, the derivative is the slope of the values.
      const double h = 1e-7, inside = std::min(t + h, knots.knots[size_t(span + 1)]);
      // At the end of a span t + h is cut back to the knot, as for t = 1 in the linear case, and
      // the difference would divide by zero or by rounding noise. Stopping at the knot also keeps
      // the difference from crossing a point where the slope may jump.
      if (inside - t < h / 2) continue;
      // The span found for t is passed again, so that entry k means the same function in both
      // arrays.
      BasisFunctions(knots, span, inside, ahead);
      for (int k = 0; k <= knots.degree(); ++k) {
        EXPECT_NEAR((ahead[size_t(k)] - values[size_t(k)]) / (inside - t), derivatives[size_t(k)], 1e-4) << t;
      }
    }
  }
}

TEST(NurbsBasisTest, KnotVectorsThatMakeNoCurveAreRefused) {
  struct Case {
    std::vector<float> knots;
    int controlPoints;
    const char* why;
  } const kCases[] = {
      {{0, 0, 1}, 2, "3 knots for 2 control points make no curve"},
      {{}, 0, "0 knots for 0 control points make no curve"},
      {{0, 0, 1, 0.5f}, 2, "the knots do not rise"},
      {{0, 0, NAN, 1}, 2, "the knots do not rise"},
      {{1, 1, 1, 1}, 2, "the knots leave an empty domain"},
      {std::vector<float>(30, 0.0f), 2, "an order of 28 is above the 24 allowed"},
  };
  // The order is the number of knots less the number of control points: 3 - 2 = 1 is too low and
  // 30 - 2 = 28 too high. The 30 equal knots would leave an empty domain as well, so that row also
  // fixes which reason is given first.
  for (const Case& c : kCases) {
    std::string why;
    EXPECT_FALSE(MakeKnotVector(c.knots, c.controlPoints, why));
    // Only the start of the reason is compared, as the text may go on with advice. The whole
    // message for a wrong knot count is checked among the skipped shapes below.
    EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why);
  }
}

TEST(NurbsBasisTest, StepsFollowTheOrderAndTheComplexity) {
  // The reference's counts: a bicubic span 3, 6, 31 at 0, 0.5, 1; degree 6 (order 7) 9, 21, 121.
  EXPECT_EQ(SurfaceStepsPerSpan(4, 0), 3);
  // The first argument is the order, one more than the degree, so 4 stands for a cubic direction.
  EXPECT_EQ(SurfaceStepsPerSpan(4, 0.5), 6);
  EXPECT_EQ(SurfaceStepsPerSpan(4, 1), 31);
  EXPECT_EQ(SurfaceStepsPerSpan(7, 0.5), 21);
  EXPECT_EQ(SurfaceStepsPerSpan(7, 1), 121);
  EXPECT_EQ(SurfaceStepsPerSpan(2, 1), 1) << "a straight direction needs one step";
  EXPECT_EQ(SurfaceStepsPerSpan(4, double(0.7f)), 11) << "0.7 read as binary32 is still 0.7";
  // The sphere octant below relies on this pair of counts: at the same complexity it gets 20 steps
  // around its pole and 6 down the meridian.
  EXPECT_EQ(SurfaceStepsPerSpan(4, 0.5, true), 20) << "along a pole";
  EXPECT_EQ(SurfaceStepsPerSpan(4, 5), 31) << "above 1 acts as 1";
  EXPECT_EQ(SurfaceStepsPerSpan(4, NAN), 6) << "NaN acts as the default";
  // Curves take their count from the complexity alone, whatever their order. The 11 steps at 0.5
  // come back below as a polyline of 12 points.
  EXPECT_EQ(CurveStepsPerSpan(0), 2);
  EXPECT_EQ(CurveStepsPerSpan(double(0.3f)), 7);
  EXPECT_EQ(CurveStepsPerSpan(0.5), 11);
  EXPECT_EQ(CurveStepsPerSpan(1), 201);
}

// Adds up the triangles' signed areas in the domain. Each one is also checked to be positive, so a
// flipped triangle cannot cancel an overlap and leave the sum looking right. For (0,0), (1,0),
// (0,1), twice is 1 and the area 0.5.
double Area(const DomainMesh& mesh) {
  double area = 0;
  for (const auto& t : mesh.triangles) {
    const DomainPoint &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
    const double twice = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    EXPECT_GT(twice, 0) << "every triangle turns counter-clockwise";
    area += twice / 2;
  }
  return area;
}

TEST(TrimmedDomainTest, LoopsKeepWhatTheyWindAroundPositively) {
  const std::vector<double> lines{0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1};
  const TrimLoop domain{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The same square as the island, wound the other way, with an area of 0.4 x 0.4 = 0.16. Within
  // the domain loop it brings the winding to 1 - 1 = 0, and alone to -1; neither is positive, so
  // its inside is dropped both times.
  const TrimLoop hole{{0.3, 0.3}, {0.3, 0.7}, {0.7, 0.7}, {0.7, 0.3}};  // clockwise
  const TrimLoop island{{0.3, 0.3}, {0.7, 0.3}, {0.7, 0.7}, {0.3, 0.7}};
  // None of its edges runs along a grid line. Its diagonals are 0.9 long, which gives the area 2 x
  // 0.45 x 0.45 = 0.405.
  const TrimLoop diamond{{0.5, 0.05}, {0.95, 0.5}, {0.5, 0.95}, {0.05, 0.5}};
  const TrimLoop outside{{2, 2}, {3, 2}, {3, 3}};
  struct Case {
    std::vector<TrimLoop> loops;
    double area;
    const char* reason;
  } const kCases[] = {
      {{}, 1, "no loops: the whole domain, two triangles a cell"},
      {{domain}, 1, "a loop along the domain's edge keeps it all"},
      {{domain, hole}, 1 - 0.16, "a clockwise loop inside cuts a hole"},
      {{hole}, 0, "a lone clockwise loop keeps nothing"},
      {{island}, 0.16, "a lone counter-clockwise loop keeps its inside"},
      {{diamond}, 2 * 0.45 * 0.45, "edges across cells are cut along them"},
      {{outside}, 0, "a loop outside the domain keeps nothing of it"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    const DomainMesh mesh = TessellateDomain(lines, lines, c.loops);
    // So tight a tolerance holds only if cells are cut exactly along the loops; keeping or
    // dropping whole cells would be off by far more.
    EXPECT_NEAR(Area(mesh), c.area, 1e-12);
  }
  // Nine lines each way make 8 x 8 cells, and two triangles a cell make 128.
  EXPECT_EQ(TessellateDomain(lines, lines, {}).triangles.size(), 128u);
}

TEST(TrimmedDomainTest, NoTriangleReachesIntoAHole) {
  const std::vector<double> lines{0, 0.2, 0.4, 0.6, 0.8, 1};
  std::vector<TrimLoop> loops{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}};
  for (int k = 0; k < 40; ++k) {  // a circle of radius 0.2 about (0.43, 0.51), clockwise
    // The minus sign makes the angle fall as k grows, which turns the loop clockwise and so into a
    // hole.
    const double angle = -2 * M_PI * k / 40;
    loops[1].push_back({0.43 + 0.2 * std::cos(angle), 0.51 + 0.2 * std::sin(angle)});
  }
  const DomainMesh mesh = TessellateDomain(lines, lines, loops);
  for (const auto& t : mesh.triangles) {
    double u = 0, v = 0;
    for (uint32_t corner : t) u += mesh.vertices[corner][0] / 3, v += mesh.vertices[corner][1] / 3;
    // The hole is a polygon with its corners on the circle, so its edges come nearer to the centre
    // than 0.2: the middle of an edge lies at 0.2 cos(pi / 40), about 0.19938. A centroid outside
    // the hole may be that close but no closer.
    EXPECT_GE(std::hypot(u - 0.43, v - 0.51), 0.2 * std::cos(M_PI / 40) - 1e-9);
  }
  // Forty triangles from the centre, each half of 0.2 x 0.2 x sin(9 degrees), about 0.12515 in
  // all. The area check catches what the centroids miss, such as a large triangle that covers part
  // of the hole with its centroid outside it.
  const double polygon = 0.5 * 40 * 0.04 * std::sin(2 * M_PI / 40);
  EXPECT_NEAR(Area(mesh), 1 - polygon, 1e-12);
}

TEST(TrimmedDomainTest, WholeCellsNameTheirDiagonals) {
  // Under DrawStyle LINES a whole cell is drawn as a quad: its diagonal is
  // the edge its two triangles share, and a cell a loop cuts has none.
  const std::vector<double> lines{0, 0.25, 0.5, 0.75, 1};
  const DomainMesh whole = TessellateDomain(lines, lines, {});
  ASSERT_EQ(whole.diagonals.size(), 16u);
  for (const auto& d : whole.diagonals) {
    // Both differences are positive, so each diagonal is stored from its cell's low corner to its
    // high one. Quarters are exact in binary, which allows comparing for equality.
    EXPECT_EQ(whole.vertices[d[1]][0] - whole.vertices[d[0]][0], 0.25);
    EXPECT_EQ(whole.vertices[d[1]][1] - whole.vertices[d[0]][1], 0.25);
  }
  // A loop just inside the edge of a 10 x 10 grid touches the outer ring
  // of cells and leaves the 8 x 8 within whole.
  const std::vector<double> tenths{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1};
  const TrimLoop inside{{0.05, 0.05}, {0.95, 0.05}, {0.95, 0.95}, {0.05, 0.95}};
  // The loop passes through the middle of the outer ring, 100 - 64 = 36 cells, and those have no
  // diagonal to name.
  EXPECT_EQ(TessellateDomain(tenths, tenths, std::vector<TrimLoop>{inside}).diagonals.size(), 64u);
}

TEST(NurbsShapesTest, OutlinesGoRoundEachPatchOrAlongTheLoops) {
  // A flat bilinear patch, x = 3u, y = 3v, cut in two spans along u.
  const NurbsSurfaceNet net{Knots({0, 0, 1, 2, 2}, 3), Knots({0, 0, 1, 1}, 2),
                            {{0, 0, 0, 1}, {3, 0, 0, 1}, {6, 0, 0, 1}, {0, 3, 0, 1}, {3, 3, 0, 1}, {6, 3, 0, 1}}};
  const int steps = SurfaceStepsPerSpan(2, 0.5) + 1;  // one more than the patch's grid
  // The last argument limits the number of points; here it is far too high to matter.
  const auto patches = SurfaceOutlines(net, {}, 0.5, 1u << 20);
  ASSERT_EQ(patches.size(), 2u);
  for (const auto& outline : patches) {
    // Four sides of as many points as steps, and then the first point again to close the outline.
    EXPECT_EQ(outline.size(), size_t(4 * steps + 1));
    EXPECT_EQ(outline.front(), outline.back());
  }
  // The second patch begins at the inner knot u = 1, where x = 3u = 3.
  EXPECT_EQ(patches[1].front(), (Vec3{3, 0, 0}));
  const TrimLoop triangle{{0, 0}, {2, 0}, {0, 1}};
  const auto loops = SurfaceOutlines(net, std::vector<TrimLoop>{triangle}, 0.5, 1u << 20);
  ASSERT_EQ(loops.size(), 1u);
  // The loop is given in the domain and comes back on the surface: (2, 0) becomes x = 6 and (0, 1)
  // becomes y = 3. The first point is repeated here too, although the loop did not repeat it.
  EXPECT_EQ(loops[0], (std::vector<Vec3>{{0, 0, 0}, {6, 0, 0}, {0, 3, 0}, {0, 0, 0}}));
  EXPECT_EQ(SurfaceOutlines(net, {}, 0.5, 8).size(), 1u);  // too many points: the domain's edge once
}

// A scene of one shape, read; the shape's world points and its warnings.
struct Drawn {
  SceneReadResult read;
  // Points into this object's own sink, so it must not outlive the Drawn it came from. Null means
  // that nothing was drawn; shapes after the first are not looked at.
  const RecordedShape* shape() const { return read.sink.shapes.empty() ? nullptr : &read.sink.shapes[0]; }
};

// Reads the body as a file of its own. A shape that is skipped with a warning still counts as a
// read without error, so the tests of refused shapes can use this too.
Drawn Draw(const std::string& body) {
  Drawn drawn;
  drawn.read = ReadFromMemory("#Inventor V2.1 ascii\n" + body, ReadOptions{});
  EXPECT_EQ(drawn.read.Error(), "none");
  return drawn;
}

TEST(NurbsShapesTest, RationalSphereOctantLiesOnTheSphere) {
  const double s = std::sqrt(0.5);
  // The meridian's control points as radius and height, from the pole (0, 1) by the corner (1, 1)
  // to the equator (1, 0). A middle weight of cos 45 degrees makes such a quadratic an exact
  // quarter circle; the next line does the same around the axis.
  const double r[] = {0, 1, 1}, y[] = {1, 1, 0}, wm[] = {1, s, 1};
  const double ax[] = {1, 1, 0}, az[] = {0, 1, 1}, wa[] = {1, s, 1};
  std::string points;
  // The inner loop runs along u, because the net lists its points with u fastest. For m = 0 the
  // radius is 0, so the whole first row falls on the pole.
  for (int m = 0; m < 3; ++m) {
    for (int a = 0; a < 3; ++a) {
      // Coordinates are written already multiplied by their weight. The middle point has w = s x s
      // = 0.5 and is written as 0.5 0.5 0.5 0.5, which stands for (1, 1, 1).
      const double w = wm[m] * wa[a];
      points += std::to_string(r[m] * ax[a] * w) + " " + std::to_string(y[m] * w) + " " +
                std::to_string(r[m] * az[a] * w) + " " + std::to_string(w) + ",";
    }
  }
  const Drawn drawn = Draw("Coordinate4 { point [ " + points +
                           " ] } NurbsSurface { numUControlPoints 3 numVControlPoints 3 "
                           "uKnotVector [ 0 0 0 1 1 1 ] vKnotVector [ 0 0 0 1 1 1 ] }");
  ASSERT_TRUE(drawn.shape());
  EXPECT_EQ(drawn.read.WarningKinds(), "");
  const RecordedShape& shape = *drawn.shape();
  EXPECT_EQ(shape.faces.size(), 2u * 20 * 6) << "20 steps along the pole, 6 down the meridian";
  ASSERT_EQ(shape.normals.size(), shape.points.size());
  for (size_t i = 0; i < shape.points.size(); ++i) {
    // On a unit sphere about the origin the outward normal equals the position, so their dot
    // product must be 1. This covers the pole as well, where the surface does not change along u
    // and dS/du x dS/dv is zero.
    const Vec3 p = shape.points[i], n = shape.normals[i];
    // std::to_string keeps six decimals of the weights: the radius is good to about 1e-6.
    EXPECT_NEAR(std::hypot(p.x, p.y, p.z), 1, 2e-6) << i;
    EXPECT_NEAR(n.x * p.x + n.y * p.y + n.z * p.z, 1, 1e-4) << "the normal points out of the sphere at " << i;
  }
}

TEST(NurbsShapesTest, SurfacesHandOutNormalsAndTextureCoordinatesPerCorner) {
  const Drawn drawn = Draw("Coordinate3 { point [ 0 0 0, 2 0 0, 0 1 0, 2 1 0 ] } "
                           "NurbsSurface { numUControlPoints 2 numVControlPoints 2 "
                           "uKnotVector [ 0 0 2 2 ] vKnotVector [ 1 1 3 3 ] }");
  ASSERT_TRUE(drawn.shape());
  const RecordedShape& shape = *drawn.shape();
  // One cell gives two triangles that share the edge from 0 to 2. Points, normals and texture
  // coordinates use the same indices.
  EXPECT_EQ(shape.Attributes(), "(0 1 2 n0 1 2 t0 1 2) (0 2 3 n0 2 3 t0 2 3)");
  for (size_t i = 0; i < shape.points.size(); ++i) {
    EXPECT_EQ(shape.normals[i], (Vec3{0, 0, 1})) << "dS/du x dS/dv";
    // Neither domain is 0..1: u runs over [0, 2] and v over [1, 3]. Here x = u, so s = x / 2,
    // while y = (v - 1) / 2 is already t.
    EXPECT_EQ(shape.texCoords[i], (Vec3{shape.points[i].x / 2, shape.points[i].y, 0})) << "the domain scaled to 0..1";
  }
}

TEST(NurbsShapesTest, ATextureNetGivesTheTextureCoordinates) {
  const std::string surface = "Coordinate3 { point [ 0 0 0, 2 0 0, 0 1 0, 2 1 0 ] } "
                              "TextureCoordinate2 { point [ 0 0, 4 0, 0 3, 4 3 ] } "
                              "NurbsSurface { numUControlPoints 2 numVControlPoints 2 "
                              "uKnotVector [ 0 0 2 2 ] vKnotVector [ 0 0 1 1 ] ";
  const Drawn drawn = Draw(surface + "numSControlPoints 2 numTControlPoints 2 "
                                     "sKnotVector [ 5 5 6 6 ] tKnotVector [ 0 0 1 1 ] }");
  ASSERT_TRUE(drawn.shape());
  EXPECT_EQ(drawn.read.WarningKinds(), "");
  for (size_t i = 0; i < drawn.shape()->points.size(); ++i) {
    const Vec3 p = drawn.shape()->points[i];
    // The texture net's s runs over [5, 6] and the surface's u over [0, 2], so the one must be
    // mapped onto the other. The far corner (2, 1) gets (4, 3), which gives the factors 2 and 3.
    EXPECT_EQ(drawn.shape()->texCoords[i], (Vec3{2 * p.x, 3 * p.y, 0})) << "the net over its own domain";
  }
  // Three by two control points ask for 6 texture coordinates where the scene has 4.
  const Drawn short_ = Draw(surface + "numSControlPoints 3 numTControlPoints 2 "
                                      "sKnotVector [ 0 0 0 1 1 1 ] tKnotVector [ 0 0 1 1 ] }");
  ASSERT_EQ(short_.read.warnings.all().size(), 1u);
  EXPECT_EQ(short_.read.warnings.all()[0].message,
            "NurbsSurface's texture coordinates not used: 6 control points asked, 4 coordinates in force; the "
            "default ones are written");
}

TEST(NurbsShapesTest, CurvesAreSampledPolylines) {
  const Drawn drawn = Draw("Coordinate4 { point [ 1 0 0 1, 0.70710678 0.70710678 0 0.70710678, 0 1 0 1 ] } "
                           "NurbsCurve { numControlPoints 3 knotVector [ 0 0 0 1 1 1 ] }");
  ASSERT_TRUE(drawn.shape());
  const RecordedShape& shape = *drawn.shape();
  ASSERT_EQ(shape.lines.size(), 1u);
  EXPECT_EQ(shape.lines[0].size(), 12u) << "11 steps at complexity 0.5";
  // The division by w is what keeps the points on the circle. At parameter 0.5 the weighted sums
  // are x = y = 0.60355 and w = 0.85355, which gives 0.70711 each; undivided, the point would lie
  // only 0.854 from the origin.
  for (const Vec3& p : shape.points) EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-6) << "a rational quarter circle";
}

TEST(NurbsShapesTest, ShapesThatCannotBeEvaluatedAreSkippedWithAWarning) {
  struct Case {
    const char* scene;
    const char* warning;
  } const kCases[] = {
      {"Coordinate3 { point [ 0 0 0, 1 0 0 ] } "
       "NurbsSurface { numUControlPoints 2 numVControlPoints 2 uKnotVector [ 0 0 1 1 ] vKnotVector [ 0 0 1 1 ] }",
       "NurbsSurface not drawn: 4 control points asked, 2 coordinates in force"},
      {"NurbsCurve { numControlPoints 2 knotVector [ 0 1 ] }",
       "NurbsCurve not drawn: 2 knots for 2 control points make no curve: the knots must number the control "
       "points plus an order of at least 2"},
      {"Coordinate3 { point [ 0 0 0, 1 0 0 ] } IndexedNurbsCurve { numControlPoints 2 coordIndex [ 0, 7 ] "
       "knotVector [ 0 0 1 1 ] }",
       "IndexedNurbsCurve not drawn: coordIndex 7 is outside the 2 coordinates in force"},
      {"NurbsSurface { }", "NurbsSurface not drawn: 0 knots for 0 control points make no curve: the knots must "
                           "number the control points plus an order of at least 2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.scene);
    const Drawn drawn = Draw(c.scene);
    // Nothing may reach the sink, not even an empty shape, and the single warning must say why.
    // Draw has already checked that the read itself went through.
    EXPECT_FALSE(drawn.shape());
    ASSERT_EQ(drawn.read.warnings.all().size(), 1u);
    EXPECT_EQ(drawn.read.warnings.all()[0].message, c.warning);
  }
}

TEST(NurbsShapesTest, AComplexityThatWouldExplodeIsCapped) {
  // 60 bicubic spans a side at complexity 1: 31 steps a span, 2 x 1860 x 1860 triangles.
  std::string knots, points;
  for (int k = 0; k < 4; ++k) knots += "0 ";
  // With four knots at each end and 59 between them there are 67, which is 63 control points plus
  // the order 4.
  for (int k = 1; k < 60; ++k) knots += std::to_string(k) + " ";
  for (int k = 0; k < 4; ++k) knots += "60 ";
  for (int j = 0; j < 63; ++j) {
    for (int i = 0; i < 63; ++i) points += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string((i * j) % 3) + ",";
  }
  const Drawn drawn = Draw("Complexity { value 1 } Coordinate3 { point [ " + points +
                           " ] } NurbsSurface { numUControlPoints 63 numVControlPoints 63 uKnotVector [ " + knots +
                           " ] vKnotVector [ " + knots + " ] }");
  ASSERT_TRUE(drawn.shape());
  EXPECT_LE(drawn.shape()->faces.size(), size_t{1} << 21);
  // The lower bound keeps the cut from being far too coarse. With n steps in every span there are
  // 7200 n x n triangles: 17 steps give 2080800, just under the limit, and 18 would pass it.
  EXPECT_GE(drawn.shape()->faces.size(), size_t{1} << 19);
  ASSERT_EQ(drawn.read.warnings.all().size(), 1u);
  EXPECT_EQ(drawn.read.warnings.all()[0].message,
            "NurbsSurface's complexity asks for more than 2097152 triangles; it is cut to about 2097152");
}

TEST(NurbsShapesTest, ProfilesTrimTheSurfacesAfterThem) {
  // A flat 1 x 1 patch; its area tells what the profiles in force keep.
  const std::string patch = "NurbsSurface { numUControlPoints 2 numVControlPoints 2 "
                            "uKnotVector [ 0 0 1 1 ] vKnotVector [ 0 0 1 1 ] } ";
  // Profile points 0 to 3 go round the patch counter-clockwise, and 4 to 7 round the inner square
  // clockwise. The order of the indices therefore decides between a hole, 1 - 0.16 = 0.84, and a
  // lone island of 0.16, as with 7, 6, 5, 4.
  const std::string setup = "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0 ] } "
                            "ProfileCoordinate2 { point [ 0 0, 1 0, 1 1, 0 1, 0.3 0.3, 0.3 0.7, 0.7 0.7, 0.7 0.3 ] } ";
  struct Case {
    std::string profiles;
    double area;
    const char* reason;
  } const kCases[] = {
      {"", 1, "no profile"},
      {"LinearProfile { index [ 0, 1, 2, 3 ] }", 1, "the domain's edge, closed by the reader"},
      {"LinearProfile { index [ 0, 1, 2, 3 ] } LinearProfile { index [ 4, 5, 6, 7 ] linkage START_NEW }", 0.84,
       "START_NEW starts a hole"},
      {"LinearProfile { index [ 0, 1 ] } LinearProfile { index [ 2, 3 ] linkage ADD_TO_CURRENT }", 1,
       "ADD_TO_CURRENT continues the loop"},
      {"LinearProfile { index [ 0, 1, 2, 3 ] } LinearProfile { index [ 7, 6, 5, 4 ] }", 0.16,
       "START_FIRST drops the profiles before it"},
      {"LinearProfile { index [ 0, 1, 2, 3 ] } Separator { LinearProfile { index [ 4, 5, 6, 7 ] linkage START_NEW } }",
       1, "a Separator keeps its profiles"},
      {"ProfileCoordinate3 { point [ 0 0 1, 2 0 2, 3 3 3, 0 2 2 ] } LinearProfile { index [ 0, 1, 2, 3 ] }", 1,
       "ProfileCoordinate3 points are divided by w"},
      {"NurbsProfile { index [ 0, 1, 2, 3, 0 ] knotVector [ 0 0 1 2 3 4 4 ] }", 1,
       "a NurbsProfile of order 2 is its polyline"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // Profiles act only on the surfaces that follow them, so the patch must come last.
    const Drawn drawn = Draw(setup + c.profiles + patch);
    EXPECT_EQ(drawn.read.WarningKinds(), "");
    ASSERT_TRUE(drawn.shape());
    double area = 0;
    for (const auto& face : drawn.shape()->faces) {
      const Vec3 a = drawn.shape()->points[face[0]], b = drawn.shape()->points[face[1]], c3 = drawn.shape()->points[face[2]];
      // Signed area in the xy plane, which equals the area kept in the domain because the patch
      // maps u to x and v to y unchanged. A triangle turned over would be subtracted.
      area += ((b.x - a.x) * (c3.y - a.y) - (c3.x - a.x) * (b.y - a.y)) / 2;
    }
    EXPECT_NEAR(area, c.area, 1e-6);
  }
}

}  // namespace
