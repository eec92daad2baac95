// The reference side of the comparison, on scenes small enough to know the
// answer: triangles in world space, the findings that keep a scene out of
// the comparison, and the node census.
#include "tests/coin/coin_reference.h"

#include <gtest/gtest.h>

namespace {

// Reads a headerless scene body and returns its triangles as text, in the order
// ForEachCoinTriangle hands them out, so a case can compare plain strings. The header line is
// added here, which is why a body must not bring its own. The strings are copies and outlive the
// scene, which drops its reference to the root on return.
std::vector<std::string> TrianglesOf(std::string_view body) {
  const CoinScene scene = CoinScene::FromText(std::string("#Inventor V2.1 ascii\n") + std::string(body));
  // This has to be EXPECT, because gtest's ASSERT macros return without a value and do not compile
  // in a function that returns one. A failed read is therefore recorded here, and the null check
  // below keeps the root from being walked.
  EXPECT_NE(scene.root(), nullptr) << scene.errors();
  std::vector<std::string> triangles;
  if (scene.root() == nullptr) return triangles;
  ForEachCoinTriangle(scene.root(), [&](const Triangle& t) { triangles.push_back(TriangleText(t)); });
  return triangles;
}

// The counterpart of TrianglesOf for findings. It asks CoinFaults and never for triangles, since
// many of the bodies passed in describe scenes on which drawing is documented to crash or hang.
std::vector<std::string> FaultsOf(std::string_view body) {
  const CoinScene scene = CoinScene::FromText(std::string("#Inventor V2.1 ascii\n") + std::string(body));
  EXPECT_NE(scene.root(), nullptr) << scene.errors();
  // A failed read gives an empty list, which looks like a sound scene. The expectation above has
  // already failed the test by then, so a misspelt body cannot pass as a case that expects no
  // finding.
  return scene.root() == nullptr ? std::vector<std::string>{} : CoinFaults(scene.root());
}

// The unit square in the plane z = 0, its corners numbered 0 to 3 counter-clockwise. It stands
// outside any Separator so that its coordinates stay in force for the shape appended after it. The
// expected messages count on there being exactly four points ("beyond its 4", "4 exist"), so
// adding one breaks them.
constexpr const char* kSquare = "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n";

TEST(CoinTrianglesTest, CornersArePlacedInWorldSpace) {
  struct Case {
    std::string body;
    // The leading triangles only, each written as TriangleText writes it; the list may stop before
    // the shape does.
    std::vector<std::string> want;
    const char* reason;
  };
  // Points are row vectors multiplied by the matrix. In the MatrixTransform case, corner 1 (1 0 0)
  // becomes (3 4 6 2), and dividing by w = 2 gives (1.5 2 3). In the strip 0, 1, 3, 2 the second
  // triangle is expected as 3, 1, 2 and not 1, 3, 2: every other triangle of a strip swaps two
  // corners so that all face the same way.
  const Case kCases[] = {
      {std::string(kSquare) + "IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }",
       {"(0 0 0) (1 0 0) (1 1 0)", "(0 0 0) (1 1 0) (0 1 0)"},
       "a quad is split (0 1 2) (0 2 3)"},
      {std::string("Translation { translation 10 0 0 }\n") + kSquare + "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }",
       {"(10 0 0) (11 0 0) (11 1 0)"},
       "the callback's points are in object space: the model matrix must be applied"},
      {std::string("MatrixTransform { matrix 1 0 0 0  0 1 0 0  0 0 1 0  2 4 6 2 }\n") + kSquare +
           "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }",
       {"(1 2 3) (1.5 2 3) (1.5 2.5 3)"},
       "the homogeneous result is divided by w"},
      {std::string("Separator { Translation { translation 0 0 5 } }\n") + kSquare +
           "IndexedTriangleStripSet { coordIndex [ 0, 1, 3, 2 ] }",
       {"(0 0 0) (1 0 0) (0 1 0)", "(0 1 0) (1 0 0) (1 1 0)"},
       "a Separator keeps its transform; strips keep the first triangle's winding"},
      {"Cube { width 2 height 2 depth 2 }", {"(1 1 1) (-1 1 1) (-1 -1 1)", "(1 1 1) (-1 -1 1) (1 -1 1)"},
       "primitives give triangles too (the first two of twelve)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> got = TrianglesOf(c.body);
    // Cuts the result only when it is longer than the expected list, as with the cube's twelve
    // triangles against two. A result that is too short keeps its length and fails the comparison.
    if (got.size() > c.want.size()) got.resize(c.want.size());
    EXPECT_EQ(got, c.want);
  }
}

// One scene with both kinds under a translation of 10 along x. The last polyline has no closing -1
// and must still give its segment, from corner 3 to corner 0. The PointSet leaves numPoints at its
// default, so from startIndex 2 it draws the remaining corners, 2 and 3.
TEST(CoinTrianglesTest, LineSegmentsAndPointsArePlacedInWorldSpaceInOrder) {
  const CoinScene scene = CoinScene::FromText(std::string("#Inventor V2.1 ascii\n") +
                                              "Translation { translation 10 0 0 }\n" + kSquare +
                                              "IndexedLineSet { coordIndex [ 0, 1, 2, -1, 3, 0 ] }\n"
                                              "PointSet { startIndex 2 }\n");
  ASSERT_NE(scene.root(), nullptr) << scene.errors();
  const Primitives primitives = CoinPrimitives(scene.root());
  std::vector<std::string> got;
  // Segments and points sit in separate lists, so this checks the order within each kind, not how
  // the two kinds interleave.
  for (const Segment& segment : primitives.segments) got.push_back(SegmentText(segment));
  for (const WorldPoint& point : primitives.points) got.push_back(PointText(point));
  EXPECT_EQ(got, (std::vector<std::string>{"(10 0 0) (11 0 0)", "(11 0 0) (11 1 0)", "(10 1 0) (10 0 0)",
                                           "(11 1 0)", "(10 1 0)"}));
  // Neither shape has faces, so a triangle here would mean that a line or point was handed to the
  // wrong taker.
  EXPECT_TRUE(primitives.triangles.empty());
}

TEST(CoinSceneTest, AFailedReadSaysWhy) {
  // An unknown node that does not declare its fields fails the whole read. The census test below
  // reads a node of the same name because it carries a `fields` list.
  const CoinScene unknownNode = CoinScene::FromText("#Inventor V2.1 ascii\nMyGlow { }\n");
  EXPECT_EQ(unknownNode.root(), nullptr);
  EXPECT_NE(unknownNode.errors().find("MyGlow"), std::string::npos) << unknownNode.errors();
  // Cube is a known node, with width, height and depth but no `size`, so this failure comes from
  // the field and the message must name it.
  const CoinScene unknownField = CoinScene::FromText("#Inventor V2.1 ascii\nCube { size 2 }\n");
  EXPECT_EQ(unknownField.root(), nullptr);
  EXPECT_NE(unknownField.errors().find("size"), std::string::npos) << unknownField.errors();
  const CoinScene missing = CoinScene::FromFile("no/such/file.iv");
  EXPECT_EQ(missing.root(), nullptr);
  // Asks only that something is said, so the wording for a missing file is not pinned.
  EXPECT_FALSE(missing.errors().empty());
}

// Many cases come in pairs, a scene with a finding and a close neighbour without one, so that a
// check which misses its fault and one which reports too much both fail.
TEST(CoinFaultsTest, ScenesTheLibraryGetsWrongAreFound) {
  struct Case {
    std::string body;
    std::string fault;  // a part of the one finding expected; empty: none
    const char* reason;
  };
  // A std::string, because two string literals or pointers cannot be joined with +.
  const std::string square = kSquare;
  // Each faulty body must trip exactly one finding. FaceSet [ 1, 3 ] asks for 4 coordinates and 4
  // exist, so only the short face is reported, while [ 3, 3 ] asks for 6. PointSet from startIndex
  // 1 has 4 - 1 = 3 points left. For coordIndex [ 0, 1, 2, -1, 2, 3 ], PER_PART_INDEXED reads 2 +
  // 1 = 3 indices, one per segment, but PER_FACE_INDEXED reads 2, one per polyline; the same
  // two-entry materialIndex is thus a fault in one case and enough in the other. In the Switch
  // cases the inner node inherits choice 1, which with one child is 1 modulo 1 = 0.
  const Case kCases[] = {
      {square + "IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ] }", "", "a sound shape"},
      {square + "IndexedFaceSet { coordIndex [ 0, 1, -1, 0, 2, 3, -1 ] }", "face of fewer than 3",
       "a short face before a whole one"},
      {square + "IndexedFaceSet { coordIndex [ 0, 1, 2, -1, -1, 0, 2, 3 ] }", "face of fewer than 3",
       "an empty face before a whole one"},
      {square + "IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 2, 3, -1 ] }", "",
       "a short face at the end: the library and a sound reader both draw one triangle"},
      {square + "IndexedFaceSet { coordIndex [ 0, 1, 4, -1 ] }", "coordinate index 4 beyond its 4",
       "an index past the coordinates"},
      {square + "IndexedFaceSet { coordIndex [ 0, 1, 4, -1 ] vertexProperty VertexProperty { vertex [ 0 0 0, "
                "1 0 0, 1 1 0, 0 1 0, 0 0 1 ] } }",
       "", "the shape's own vertex list is the one its indices count in"},
      {square + "IndexedTriangleStripSet { coordIndex [ 0, 1, -1, 0, 1, 2, 3 ] }", "strip of 2 corners",
       "a short strip"},
      {square + "FaceSet { numVertices [ 3, -1 ] }", "numVertices holds -1", "-1 beside other counts"},
      {square + "FaceSet { numVertices [ 1, 3 ] }", "face of 1 coordinates", "a face of 1"},
      {square + "FaceSet { numVertices [ 3, 3 ] }", "asks for 6 coordinates, 4 exist", "too many coordinates"},
      {square + "FaceSet { numVertices [ -1 ] }", "", "-1 alone: one face over all"},
      {square + "TriangleStripSet { numVertices [ 1, 3 ] }", "strip of 1 coordinates", "a short strip"},
      {square + "QuadMesh { verticesPerRow 2 verticesPerColumn 3 }", "QuadMesh asks for more",
       "rows past the coordinates"},
      {"Coordinate4 { point [ 0 0 0 1, 1 0 0 1, 1 1 0 1 ] }\nIndexedFaceSet { coordIndex [ 0, 1, 2 ] }",
       "Coordinate4 without normals", "homogeneous coordinates and no normals"},
      {"Coordinate4 { point [ 0 0 0 1, 1 0 0 1, 1 1 0 1 ] }\nNormal { vector 0 0 1 }\n"
       "IndexedFaceSet { coordIndex [ 0, 1, 2 ] }",
       "", "homogeneous coordinates with normals"},
      {square + "MaterialBinding { value PER_FACE_INDEXED }\nIndexedFaceSet { coordIndex [ 0, 1, 2 ] }",
       "no materialIndex", "an indexed binding with nothing to index"},
      {square + "MaterialBinding { value PER_FACE_INDEXED }\n"
                "IndexedFaceSet { coordIndex [ 0, 1, 2 ] materialIndex [ 0 ] }",
       "", "an indexed binding with its index list"},
      {square + "IndexedLineSet { coordIndex [ 0, 1, -1, 2, -1, 3, 0 ] }", "polyline of fewer than 2",
       "a one-corner polyline before another: joined to it through a garbage point"},
      {square + "IndexedLineSet { coordIndex [ 0, 1, -1, -1, 3, 0 ] }", "polyline of fewer than 2",
       "an empty polyline before another"},
      {square + "IndexedLineSet { coordIndex [ 0, 1, 2, -1, 3 ] }", "", "a one-corner polyline at the end is dropped"},
      {square + "IndexedPointSet { coordIndex [ 0, 4 ] }", "coordinate index 4 beyond its 4", "a point past them"},
      {square + "Normal { vector [ 0 0 1, 0 1 0, 1 0 0 ] }\nNormalBinding { value PER_VERTEX_INDEXED }\n"
                "IndexedLineSet { coordIndex [ 0, 1, 2 ] normalIndex [ 0, 1 ] }",
       "normalIndex of 2 where its binding reads 3", "a per-corner index list shorter than the corners"},
      {square + "Normal { vector [ 0 0 1, 0 1 0, 1 0 0 ] }\nNormalBinding { value PER_FACE_INDEXED }\n"
                "IndexedPointSet { coordIndex [ 0, 1, 2 ] normalIndex [ 0, 1 ] }",
       "normalIndex of 2 where its binding reads 3", "a point set reads every indexed binding per corner"},
      {square + "NormalBinding { value PER_VERTEX_INDEXED }\nIndexedLineSet { coordIndex [ 0, 1, 2 ] normalIndex 0 }",
       "", "without normals in force the library makes its own and reads no normalIndex"},
      {square + "MaterialBinding { value PER_PART_INDEXED }\n"
                "IndexedLineSet { coordIndex [ 0, 1, 2, -1, 2, 3 ] materialIndex [ 0, 1 ] }",
       "materialIndex of 2 where its binding reads 3", "one index per segment"},
      {square + "MaterialBinding { value PER_FACE_INDEXED }\n"
                "IndexedLineSet { coordIndex [ 0, 1, 2, -1, 2, 3 ] materialIndex [ 0, 1 ] }",
       "", "one index per polyline"},
      {square + "Normal { vector [ 0 0 1, 0 1 0, 1 0 0 ] }\nNormalBinding { value PER_VERTEX_INDEXED }\n"
                "IndexedFaceSet { coordIndex [ 0, 1, 2 ] normalIndex [ 0, 1 ] }",
       "", "a face set reads past a short list but draws the same triangles"},
      {square + "MaterialBinding { value PER_PART }\nIndexedLineSet { coordIndex [ 0, 1, 2 ] vertexProperty "
                "VertexProperty { vertex [ 0 0 1, 1 0 1, 1 1 1 ] } }",
       "VertexProperty under a per-segment binding", "the line set's vertices stay in force after it"},
      {square + "MaterialBinding { value PER_FACE }\nIndexedLineSet { coordIndex [ 0, 1, 2 ] vertexProperty "
                "VertexProperty { vertex [ 0 0 1, 1 0 1, 1 1 1 ] } }",
       "", "per polyline, the line set's VertexProperty stays its own"},
      {square + "LineSet { numVertices [ 2, -1 ] }", "numVertices holds -1", "-1 beside other counts"},
      {square + "LineSet { numVertices [ 1, 2 ] }", "", "a count of 1 uses up its coordinate"},
      {square + "PointSet { startIndex 1 numPoints 4 }", "asks for 4 coordinates, 3 exist", "points past the end"},
      {"Switch { whichChild 1 Cube {} Switch { whichChild -2 } }", "Switch without children inheriting child 1",
       "an inherited choice among no children"},
      {"Switch { whichChild 1 Cube {} Switch { whichChild -2 Cube {} } }", "",
       "an inherited choice past the children is taken modulo their number"},
      {"Switch { whichChild -3 Cube {} Switch { whichChild -2 } }", "", "all of no children"},
      {"Blinker { Cube {} }", "Blinker: what the library draws depends on its clock", "a clock-driven switch"},
      {"Switch { whichChild -1 Blinker { Cube {} } }", "", "a shape not drawn is not looked at"},
      {"NurbsSurface { }", "OpenGL display", "NURBS"},
      {"LevelOfDetail { screenArea [ 100 ] Cube {} Sphere {} }", "screen area", "a viewport-dependent choice"},
      {"PerspectiveCamera { position 0 0 5 }\nComplexity { type SCREEN_SPACE }\nSphere {}", "SCREEN_SPACE",
       "a sphere cut by its size through the file's camera"},
      {"Complexity { type SCREEN_SPACE }\nSphere {}", "", "without a camera the default view decides"},
      {"Separator { OrthographicCamera { } }\nComplexity { type SCREEN_SPACE }\nSphere {}", "",
       "a camera inside a Separator does not reach the sphere"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    const std::vector<std::string> faults = FaultsOf(c.body);
    // Needs its own branch, as an empty text is found in every message and so could not express
    // "no finding".
    if (c.fault.empty()) {
      // The message after << is evaluated only when the expectation fails, so front() is never
      // called on an empty list.
      EXPECT_TRUE(faults.empty()) << faults.front();
    } else {
      // Demands exactly one finding, so a second or repeated message fails as well. It also guards
      // the faults[0] below. Being an ASSERT, it ends the whole test, and the cases after a
      // failing one are not run.
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
  }
}

// The scene packs in the ways a node can be missed or counted twice: Shape is defined once and
// used again, the VertexProperty is held in a field, and the Cube is under a Switch that chooses
// no child.
TEST(CoinNodeCountsTest, EveryNodeOfTheFileIsCountedOnce) {
  const CoinScene scene = CoinScene::FromText(
      "#Inventor V2.1 ascii\n"
      "Separator {\n"
      "  DEF Shape IndexedFaceSet { vertexProperty VertexProperty { vertex [ 0 0 0, 1 0 0, 1 1 0 ] } }\n"
      "  Switch { whichChild -1 Cube {} }\n"
      "  USE Shape\n"
      "  MyGlow { fields [ SFFloat brightness ] brightness 1 }\n"
      "}\n");
  ASSERT_NE(scene.root(), nullptr) << scene.errors();
  const std::map<std::string, int> want = {{"Cube", 1},   {"IndexedFaceSet", 1}, {"MyGlow", 1},
                                           {"Separator", 1}, {"Switch", 1},         {"VertexProperty", 1}};
  // Compares the whole map, so a kind that should not be there fails the test just as a wrong
  // count does.
  EXPECT_EQ(CoinNodeCounts(scene.root()), want);
}

}  // namespace
