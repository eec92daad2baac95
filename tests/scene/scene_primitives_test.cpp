// Cube, Cone, Cylinder, Sphere and QuadMesh: the tessellation rules on their
// own (counts per complexity, parts, odd sizes), then as the reader draws
// them. Whether the triangles are the reference's own is checked against it
// in tests/coin (primitives_coin_test.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "scene/reading/memory_source.h"
#include "scene/drawing/primitive_shapes.h"
#include "scene/read_scene.h"
#include "scene/transforms.h"
#include "tests/support/recording_sink.h"
#include "tests/support/scene_read_result.h"

namespace {

// With n slices a cone has n side triangles and n - 2 in its bottom fan, a cylinder 2n sides and
// two such fans. A sphere of n slices and k stacks has 2n(k - 2). At 0.5 that is 20 + 18 = 38, 40
// + 36 = 76 and 2 x 15 x 13 = 390.
TEST(PrimitiveShapesTest, TriangleCountsFollowTheComplexity) {
  // The counts the reference makes (tests/coin checks the triangles too).
  struct Case {
    // Scales 40 slices for the cone and cylinder, and 30 slices by 30 stacks for the sphere. At
    // 0.35 the sphere's 10.5 becomes 10, so 2 x 10 x 8 = 160.
    float complexity;
    size_t cone, cylinder, sphere;
    const char* reason;
  } const kCases[] = {
      {0.5f, 38, 76, 390, "the default: 20 slices, 15 x 15 on the sphere"},
      {0.0f, 6, 12, 8, "complexity 0: the least, 4 slices and 3 stacks"},
      {0.1f, 6, 12, 8, "40 x 0.1 = 4 is still the least"},
      {0.35f, 26, 52, 160, "products are truncated: 14 and 10 slices"},
      {1.0f, 78, 156, 1680, "complexity 1"},
      {2.0f, 158, 316, 6960, "above 1 is not clamped"},
      {10.0f, 254, 508, 76288, "slices stop at 128; sphere stacks go on (300)"},
      {-1.0f, 6, 12, 8, "negative is the least"},
      {NAN, 6, 12, 8, "NaN is the least, not undefined behaviour"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // The cube takes no complexity: two triangles on each of six faces, whatever the case.
    EXPECT_EQ(CubeMesh({}).triangles.size(), 12u);
    EXPECT_EQ(ConeMesh({}, c.complexity).triangles.size(), c.cone);
    EXPECT_EQ(CylinderMesh({}, c.complexity).triangles.size(), c.cylinder);
    EXPECT_EQ(SphereMesh({}, c.complexity).triangles.size(), c.sphere);
  }
}

// 30 x 1e9 is far beyond a 32-bit int, so the stack count has to be limited for the mesh to have a
// usable size.
TEST(PrimitiveShapesTest, HugeComplexityCapsTheSphereStacks) {
  EXPECT_EQ(SphereStacks(1e9f), kMaxSphereStacks);
  // The stack count includes both poles, hence the - 2. The slices are at their own limit of 128.
  EXPECT_EQ(SphereMesh({}, 1e9f).triangles.size(), size_t(2 * 128 * (kMaxSphereStacks - 2)));
}

// "n sides, n top, n bottom" of a mesh, to see the parts and their order.
std::string PartCounts(const PrimitiveMesh& mesh) {
  size_t sides = 0, top = 0, bottom = 0;
  bool ordered = true;
  int last = 0;
  for (const PrimitiveTriangle& triangle : mesh.triangles) {
    // Any part other than sides or top counts as bottom, so this helper suits cones, cylinders and
    // spheres but not a cube, whose front or left face would be counted as bottom.
    int rank = triangle.part == PrimitivePart::kSides ? 0 : triangle.part == PrimitivePart::kTop ? 1 : 2;
    // Once a lower rank follows a higher one this stays false, even if later triangles are in
    // order again.
    ordered = ordered && rank >= last;
    last = rank;
    (rank == 0 ? sides : rank == 1 ? top : bottom) += 1;
  }
  // The suffix makes a wrong order fail the same string comparison that checks the counts.
  return std::to_string(sides) + " sides, " + std::to_string(top) + " top, " + std::to_string(bottom) + " bottom" +
         (ordered ? "" : " (out of order)");
}

// Covers both the triangles of the chosen parts and the points kept for them. A mesh without sides
// has no apex, and a cylinder with one cap has one ring of 20. A sphere ring has 16 points for 15
// slices, one more than the slices need.
TEST(PrimitiveShapesTest, PartsChooseWhatIsMadeSidesFirst) {
  struct Case {
    // Built while the table is initialised, before the loop sets its trace, so a crash in a mesh
    // function would not name the case.
    PrimitiveMesh mesh;
    std::string_view want;
    size_t points;
    const char* reason;
  } const kCases[] = {
      {ConeMesh({kConeAll, 1, 2}, 0.5f), "20 sides, 0 top, 18 bottom", 21, "the ring and the apex"},
      {ConeMesh({kConeSides, 1, 2}, 0.5f), "20 sides, 0 top, 0 bottom", 21, "sides alone"},
      {ConeMesh({kConeBottom, 1, 2}, 0.5f), "0 sides, 0 top, 18 bottom", 20, "no apex without sides"},
      {ConeMesh({0, 1, 2}, 0.5f), "0 sides, 0 top, 0 bottom", 0, "parts () make nothing"},
      {CylinderMesh({kCylinderAll, 1, 2}, 0.5f), "40 sides, 18 top, 18 bottom", 40, "two rings"},
      {CylinderMesh({kCylinderTop | kCylinderBottom, 1, 2}, 0.5f), "0 sides, 18 top, 18 bottom", 40, "caps"},
      {CylinderMesh({kCylinderSides | kCylinderTop, 1, 2}, 0.5f), "40 sides, 18 top, 0 bottom", 40, "open below"},
      {CylinderMesh({kCylinderBottom, 1, 2}, 0.5f), "0 sides, 0 top, 18 bottom", 20, "one ring only"},
      {SphereMesh({}, 0.5f), "390 sides, 0 top, 0 bottom", 2 + 13 * 16, "poles and 13 rings of 16"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(PartCounts(c.mesh), c.want);
    EXPECT_EQ(c.mesh.points.size(), c.points);
  }
}

TEST(PrimitiveShapesTest, CubeFacesComeInTheReferenceOrder) {
  // Three different sizes give half sizes 1, 2 and 3, so a swapped axis shows in the corners
  // below.
  PrimitiveMesh cube = CubeMesh({2, 4, 6});
  ASSERT_EQ(cube.triangles.size(), 12u);
  // This order also fixes the per-part index, 0 for the front to 5 for the bottom. Changing it
  // would change which per-part entry each face takes.
  const PrimitivePart kOrder[] = {PrimitivePart::kFront, PrimitivePart::kBack, PrimitivePart::kLeft,
                                  PrimitivePart::kRight, PrimitivePart::kTop,  PrimitivePart::kBottom};
  // Each face owns two consecutive triangles, so i / 2 is the face: triangles 6 and 7 are the
  // right side, index 3.
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(cube.triangles[i].part, kOrder[i / 2]);
    EXPECT_EQ(PerPartIndex(PrimitiveKind::kCube, cube.triangles[i].part), int(i / 2));
  }
  // Front (+z): (1 2 3) (-1 2 3) (-1 -2 3), counter-clockwise from outside.
  const auto& first = cube.triangles[0].corners;
  EXPECT_EQ(cube.points[first[0]], (Vec3{1, 2, 3}));
  EXPECT_EQ(cube.points[first[1]], (Vec3{-1, 2, 3}));
  EXPECT_EQ(cube.points[first[2]], (Vec3{-1, -2, 3}));
  // The index counts the parts of the given kind, so the same kBottom is 1 on a cone (sides,
  // bottom), 2 on a cylinder (sides, top, bottom) and 5 on a cube.
  EXPECT_EQ(PerPartIndex(PrimitiveKind::kCone, PrimitivePart::kBottom), 1);
  EXPECT_EQ(PerPartIndex(PrimitiveKind::kCylinder, PrimitivePart::kBottom), 2);
}

// Pins where the rings start, which way they turn and how triangles list their corners, which
// counts alone would not reveal.
TEST(PrimitiveShapesTest, FirstTrianglesAreTheReferences) {
  // Printed by the reference with six digits.
  auto expectCorner = [](const PrimitiveMesh& mesh, size_t triangle, size_t corner, Vec3 want) {
    // Corners are indices into the mesh's shared points, so this looks up the triangle first and
    // then the point.
    Vec3 got = mesh.points[mesh.triangles[triangle].corners[corner]];
    EXPECT_NEAR(got.x, want.x, 1e-6f);
    EXPECT_NEAR(got.y, want.y, 1e-6f);
    EXPECT_NEAR(got.z, want.z, 1e-6f);
  };
  PrimitiveMesh cone = ConeMesh({}, 0.5f);
  expectCorner(cone, 0, 0, {0, 1, 0});
  // Rings start at -z and turn towards -x. One step of 20 is 18 degrees, so the next point has x =
  // -sin 18 = -0.309017 and z = -cos 18 = -0.951057.
  expectCorner(cone, 0, 1, {0, -1, -1});
  expectCorner(cone, 0, 2, {-0.309017f, -1, -0.951057f});
  // Triangle 20 is the first after the 20 sides. Its corner is ring point 19, at 342 degrees.
  expectCorner(cone, 20, 0, {0.309016f, -1, -0.951057f});  // the bottom fan starts at the last ring point
  PrimitiveMesh cylinder = CylinderMesh({}, 0.5f);
  // Triangle 1 is the second half of the first side quad, so it uses two points of the top ring
  // and one of the bottom ring.
  expectCorner(cylinder, 1, 0, {0, 1, -1});
  expectCorner(cylinder, 1, 1, {-0.309017f, -1, -0.951057f});
  expectCorner(cylinder, 1, 2, {-0.309017f, 1, -0.951057f});
  PrimitiveMesh sphere = SphereMesh({}, 0.5f);
  expectCorner(sphere, 0, 0, {0, 1, 0});
  // The 15 stacks include both poles and so make 14 steps of 180 / 14 = 12.857 degrees. The first
  // ring has y = cos 12.857 = 0.974928 and radius sin 12.857 = 0.222521.
  expectCorner(sphere, 0, 1, {0, 0.974928f, -0.222521f});
  // 15 slices turn 24 degrees each: 0.222521 x sin 24 = 0.0905074.
  expectCorner(sphere, 0, 2, {-0.0905074f, 0.974928f, -0.203283f});
  // The ring angle accumulates in binary32: i = 5 of 20 is not exactly -x.
  Vec3 quarter = cone.points[cone.triangles[5].corners[1]];
  // Near 90 degrees the sine is flat, so a tiny angle error still rounds to exactly 1, while the
  // cosine shows that error directly.
  EXPECT_EQ(quarter.x, -1.0f);
  // An exact zero here would mean the angle was computed afresh for each point instead of being
  // summed, and the points would no longer match bit for bit.
  EXPECT_NE(quarter.z, 0.0f);
  EXPECT_LT(std::fabs(quarter.z), 1e-6f);
}

// Degenerate and mirrored shapes keep all their triangles. Dropping those of no area would change
// the counts and the numbering of the triangles after them.
TEST(PrimitiveShapesTest, OddSizesKeepTheCountsAsTheReferenceDoes) {
  struct Case {
    PrimitiveMesh mesh;
    size_t triangles;
    Vec3 corner;  // the second triangle's second corner, where the size shows
    const char* reason;
  } const kCases[] = {
      {CubeMesh({0, 2, 2}), 12, {0, -1, 1}, "a flat cube"},
      {CubeMesh({-2, 2, 2}), 12, {1, -1, 1}, "a negative width mirrors it, no triangle dropped"},
      {ConeMesh({kConeAll, 0, 2}, 0.5f), 38, {0, -1, 0}, "a cone of radius 0 is a line"},
      {ConeMesh({kConeAll, 1, -2}, 0.5f), 38, {-0.309017f, 1, -0.951057f}, "a negative height puts the apex below"},
      {CylinderMesh({kCylinderAll, -1, 2}, 0.5f), 76, {0.309017f, -1, 0.951057f}, "a negative radius mirrors"},
      {SphereMesh({0}, 0.5f), 390, {0, 0, 0}, "a sphere of radius 0 is a point"},
      {SphereMesh({-1}, 0.5f), 390, {0.0905074f, -0.974928f, 0.203283f}, "a negative radius turns it inside out"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // Must stop the test on a mismatch, since the next line indexes triangle 1.
    ASSERT_EQ(c.mesh.triangles.size(), c.triangles);
    Vec3 got = c.mesh.points[c.mesh.triangles[1].corners[1]];
    EXPECT_NEAR(got.x, c.corner.x, 1e-6f);
    EXPECT_NEAR(got.y, c.corner.y, 1e-6f);
    EXPECT_NEAR(got.z, c.corner.z, 1e-6f);
  }
}

// In screen space the factor is sqrt(pixels) x 0.4 x value. The pixels are the larger of the
// placed box's width and height at 50 per unit, cut to a whole number and limited to 500. The
// turned box spans 2.828 units, so 141.4 pixels count as 141.
TEST(PrimitiveShapesTest, ComplexityTypesGiveTheFactorTheReferenceUses) {
  const ObjectBox unit{{-1, -1, -1}, {1, 1, 1}};
  Matrix halved;
  halved.m[3][3] = 2;  // w = 2 halves every placed point
  struct Case {
    Complexity complexity;
    // For a shape with some parts left out this is the box of the parts drawn. If the lone cap's
    // box included the height of 100, it would reach the 500 pixel limit and give 8.94 instead of
    // 4.
    ObjectBox box;
    Matrix model;
    float want;
    const char* reason;
  } const kCases[] = {
      {{ComplexityType::kObjectSpace, 0.7f}, unit, {}, 0.7f, "the value as it is"},
      {{ComplexityType::kBoundingBox, 0.1f}, unit, {}, 0.5f, "always the default"},
      {{ComplexityType::kScreenSpace, 0.5f}, unit, {}, 2.0f, "2 units across the 100 pixel view: sqrt(100) 0.4 0.5"},
      {{ComplexityType::kScreenSpace, 1.0f}, {{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}}, {},
       std::sqrt(10.0f) * 0.4f, "10 pixels"},
      {{ComplexityType::kScreenSpace, 1.0f}, {{-0.029f, -0.029f, 0}, {0.029f, 0.029f, 0}}, {},
       std::sqrt(2.0f) * 0.4f, "2.9 pixels count as 2"},
      {{ComplexityType::kScreenSpace, 1.0f}, {{-20, -1, -1}, {20, 1, 1}}, {}, std::sqrt(500.0f) * 0.4f,
       "at most 500 pixels"},
      {{ComplexityType::kScreenSpace, 1.0f}, {{-0.001f, -1, -1}, {0.001f, 1, 1}}, {}, 4.0f,
       "the larger of width and height; depth plays no part"},
      {{ComplexityType::kScreenSpace, 1.0f}, unit, TranslationMatrix({100, 0, 0}), 4.0f,
       "off the view still counts its size"},
      {{ComplexityType::kScreenSpace, 1.0f}, unit, halved, std::sqrt(50.0f) * 0.4f, "placed points divided by w"},
      {{ComplexityType::kScreenSpace, 1.0f}, unit, RotationMatrix({0, 0, 1}, 0.785398f), std::sqrt(141.0f) * 0.4f,
       "the box's placed corners: turned 45 degrees it spans 2 sqrt 2"},
      {{ComplexityType::kScreenSpace, 1.0f}, BoxOf(ConeFields{kConeBottom, 1, 100}), {}, 4.0f,
       "a cap alone is judged by its flat box, not the cone's height"},
      {{ComplexityType::kScreenSpace, 1.0f}, BoxOf(CylinderFields{kCylinderTop, 1, 100}), {}, 4.0f,
       "the same for a cylinder's top"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // Allows a few units in the last place, as the expected products may be rounded in a different
    // order.
    EXPECT_FLOAT_EQ(ComplexityFactor(c.complexity, c.box, c.model), c.want);
  }
}

// Several names arrive in one string joined by '|' without spaces. A name the kind does not have
// adds no bit, so a result of 0 does not tell an unsuitable name from an empty list.
TEST(PrimitiveShapesTest, PartNamesBecomeBitsOfTheirShape) {
  EXPECT_EQ(PartBits(PrimitiveKind::kCone, "ALL"), kConeAll);
  EXPECT_EQ(PartBits(PrimitiveKind::kCone, "BOTTOM"), kConeBottom);
  EXPECT_EQ(PartBits(PrimitiveKind::kCylinder, "BOTTOM"), kCylinderBottom);
  EXPECT_EQ(PartBits(PrimitiveKind::kCylinder, "SIDES|TOP"), kCylinderSides | kCylinderTop);
  EXPECT_EQ(PartBits(PrimitiveKind::kCylinder, "ALL"), kCylinderAll);
  EXPECT_EQ(PartBits(PrimitiveKind::kCylinder, ""), 0u);
  EXPECT_EQ(PartBits(PrimitiveKind::kCone, "TOP"), 0u);  // a cone has no top
}

// The reader's side: the shapes drawn, their state and their warnings.

struct Result : SceneReadResult {
  // "name:triangles" per shape.
  std::string Counts() const {
    std::string text;
    for (const RecordedShape& shape : sink.shapes) {
      // The space goes between entries only, so a scene that draws nothing gives an empty string.
      text += (text.empty() ? "" : " ") + shape.name + ":" + std::to_string(shape.faces.size());
    }
    return text;
  }
};

// For bodies that must read without error. A failure is recorded but the result is still returned,
// and the message is evaluated only when there is an error to describe.
Result ReadBody(std::string_view body) {
  Result result = ReadFromMemory<Result>("#Inventor V2.1 ascii\n" + std::string(body), ReadOptions{});
  EXPECT_FALSE(result.error) << result.error->message;
  return result;
}

// The scaled sphere shows state and placement together: 0.2 units are 10 pixels, the factor is
// sqrt(10) x 0.4 x 0.5 = 0.632, and 30 x 0.632 is cut to 18, giving 2 x 18 x 16 = 576 triangles.
TEST(PrimitiveReadingTest, ComplexityIsStateThatSeparatorsKeep) {
  struct Case {
    std::string_view body;
    std::string_view counts;
    const char* reason;
  } const kCases[] = {
      {"Cube { } Cone { } Cylinder { } Sphere { }", "Cube_1:12 Cone_1:38 Cylinder_1:76 Sphere_1:390", "defaults"},
      {"Complexity { value 0 } Sphere { } Separator { Complexity { value 1 } Cone { } } Cone { }",
       "Sphere_1:8 Cone_1:78 Cone_2:6", "a Separator keeps its Complexity"},
      {"Group { Complexity { value 1 } } Cone { }", "Cone_1:78", "a Group lets it out"},
      {"Complexity { value 0 } Complexity { value ~ } Cone { } Complexity { } Cone { }", "Cone_1:6 Cone_2:38",
       "an ignored value keeps the one in force; a Complexity without fields sets the default"},
      {"Complexity { type BOUNDING_BOX value 2 } Cone { } Complexity { type OBJECT_SPACE value 2 } Cone { }",
       "Cone_1:38 Cone_2:158", "BOUNDING_BOX is the default complexity"},
      {"Complexity { type SCREEN_SPACE value 0.5 } Sphere { } Scale { scaleFactor 0.1 0.1 0.1 } Sphere { }",
       "Sphere_1:6960 Sphere_2:576", "SCREEN_SPACE by the size placed in the default view"},
      {"Cone { parts BOTTOM } Cylinder { parts (SIDES | TOP) } Cone { parts () }", "Cone_1:18 Cylinder_1:58",
       "parts; a shape of no triangles takes no name"},
      {"Cone { parts SIDES ~ } Cylinder { parts ~ }", "Cone_1:20 Cylinder_1:76",
       "a shape uses an ignored field's value; without one, the default"},
      {"DEF Wheel Cylinder { } USE Wheel Separator { DEF Hub Group { Sphere { } } }", "Wheel:76 Wheel_1:76 Hub_1:390",
       "named as other shapes are"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // Each body is read as a new scene, so the numbers in the names start again at 1.
    Result result = ReadBody(c.body);
    EXPECT_EQ(result.Counts(), c.counts);
    EXPECT_EQ(result.WarningKinds(), "");
  }
}

// The two cubes have equal fields and the same placement, so any sharing of points between them
// would show in their list ids.
TEST(PrimitiveReadingTest, EachPrimitiveHasItsOwnPointsPlacedByTheModelMatrix) {
  Result result = ReadBody("Translation { translation 10 0 0 } Cube { width 4 } Cube { width 4 }");
  ASSERT_EQ(result.sink.shapes.size(), 2u);
  const RecordedShape& cube = result.sink.shapes[0];
  EXPECT_EQ(cube.points.size(), 8u);
  EXPECT_EQ(cube.points[0], (Vec3{2, 1, 1}));  // object space
  // The translation is applied through the model matrix, 10 + 2 = 12, while the stored points stay
  // in object space.
  EXPECT_EQ(cube.World(0), (Vec3{12, 1, 1}));
  // The first 15 characters are exactly the two triangles of the front face.
  EXPECT_EQ(cube.Faces().substr(0, 15), "(0 1 3) (0 3 2)");
  EXPECT_NE(cube.listId, result.sink.shapes[1].listId);
}

// The sphere and the cone inside the Separator each warn. The cube does not, as its mesh ignores
// complexity, nor does the last sphere, since the camera's effect ends with the Separator. The
// counts still come from the default view: 100 pixels give factor 2.
TEST(PrimitiveReadingTest, ScreenSpaceAfterACameraIsWarnedAbout) {
  Result result = ReadBody(
      "Complexity { type SCREEN_SPACE } Separator { PerspectiveCamera { } Sphere { } Cube { } Cone { } } Sphere { }");
  EXPECT_EQ(result.Counts(), "Sphere_1:6960 Cube_1:12 Cone_1:158 Sphere_2:6960");
  EXPECT_EQ(result.WarningKinds(), "screen-space-camera x2");
}

TEST(PrimitiveReadingTest, AnUnknownPartNameIsAnError) {
  // Calls the reader directly because ReadBody would report the expected error as a failure.
  Result result = ReadFromMemory<Result>("#Inventor V2.1 ascii\nCylinder { parts (SIDES | LID) }", ReadOptions{});
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->message, "unknown value 'LID' for 'parts'");
}

// With n vertices per row, the cell whose first corner is i becomes (i, i+n, i+n+1) and (i, i+n+1,
// i+1). For n = 4 and i = 0 that is (0 4 5) (0 5 1).
TEST(QuadMeshTest, RowPairsBecomeTrianglesCellByCell) {
  // Three rows of four, so the point at a given row and column has index 4 x row + column, and 11
  // is the last valid index.
  constexpr std::string_view kTwelvePoints =
      "Coordinate3 { point [ 0 0 0, 1 0 0, 2 0 0, 3 0 0, 0 1 0, 1 1 0, 2 1 0, 3 1 0, 0 2 0, 1 2 0, 2 2 0, 3 2 0 ] }\n";
  struct Case {
    std::string_view mesh;
    // The recorded shape's name and triangles, or an empty string when no shape is drawn at all.
    std::string_view faces;
    std::string_view warnings;
    const char* reason;
  } const kCases[] = {
      {"QuadMesh { verticesPerRow 4 verticesPerColumn 3 }",
       "QuadMesh_1: (0 4 5) (0 5 1) (1 5 6) (1 6 2) (2 6 7) (2 7 3) (4 8 9) (4 9 5) (5 9 10) (5 10 6) (6 10 11) "
       "(6 11 7)",
       "", "the reference's split, row pair by row pair"},
      {"QuadMesh { verticesPerRow 2 verticesPerColumn 2 startIndex 4 }", "QuadMesh_1: (4 6 7) (4 7 5)", "",
       "startIndex moves the grid"},
      {"QuadMesh { verticesPerRow 4 verticesPerColumn 1 }", "", "", "one row draws nothing"},
      {"QuadMesh { }", "", "", "1 x 1 by default"},
      {"QuadMesh { verticesPerRow 4 verticesPerColumn 4 }",
       "QuadMesh_1: (0 4 5) (0 5 1) (1 5 6) (1 6 2) (2 6 7) (2 7 3) (4 8 9) (4 9 5) (5 9 10) (5 10 6) (6 10 11) "
       "(6 11 7)",
       "index-range x1", "a row past the coordinates is skipped, the rows before it drawn"},
      {"QuadMesh { verticesPerRow 2 verticesPerColumn 2 startIndex 10 }", "", "index-range x1",
       "not even two rows fit"},
      {"QuadMesh { verticesPerRow 2 verticesPerColumn 2 startIndex -1 }", "", "index-range x1",
       "a negative start"},
      {"QuadMesh { verticesPerRow 2 verticesPerColumn 2 vertexProperty VertexProperty { vertex [ 0 0 5, 1 0 5, "
       "0 1 5, 1 1 5 ] } }",
       "QuadMesh_1: (0 2 3) (0 3 1)", "", "its own vertices"},
      {"QuadMesh { verticesPerRow 2147483647 verticesPerColumn 2147483647 }", "", "index-range x1",
       "huge counts do not overflow"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // The shared coordinates come first in every case, so the mesh with a vertexProperty also
    // shows that its own vertices win over them.
    Result result = ReadBody(std::string(kTwelvePoints) + std::string(c.mesh));
    EXPECT_EQ(result.sink.Summary(), c.faces);
    // One warning for each mesh, however many rows are out of range: the 4 x 4 grid lacks points
    // 12 to 15, and the huge one nearly everything.
    EXPECT_EQ(result.WarningKinds(), c.warnings);
  }
}

}  // namespace
