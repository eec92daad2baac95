// ReadScene on scenes held in memory, drawn into a sink that writes down
// every shape: the grammar, traversal, the shapes, errors and warnings.
#include <gtest/gtest.h>

#include <bit>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"
#include "scene/stop_check.h"
#include "scene/drawing/shape_names.h"
#include "tests/support/recording_sink.h"
#include "tests/support/scene_read_result.h"

namespace {

constexpr std::string_view kHeader = "#Inventor V2.1 ascii\n";
// Ten points: 0-3 a unit square, then pairs along x.
constexpr std::string_view kTenPoints =
    "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0, 2 1 0, 3 0 0, 3 1 0, 4 0 0, 4 1 0 ] }\n";

using Result = SceneReadResult;

// The one route by which most tests reach the reader. The defaults leave faces as written and put
// no bound on the block size; the tests near the end pass small blocks to cut the text in the
// middle of its tokens.
Result Read(std::string_view file, bool triangulate = false, size_t blockBytes = SIZE_MAX) {
  ReadOptions options;
  options.triangulate = triangulate;
  return ReadFromMemory(file, options, blockBytes);
}

// A scene body under the usual header.
Result ReadBody(std::string_view body, bool triangulate = false) {
  // The joined text is a temporary that lives only until this statement ends, so nothing in the
  // returned Result may point into it.
  return Read(std::string(kHeader) + std::string(body), triangulate);
}

// The tolerance is absolute, 1e-4 per axis. Quarter turns are written as 1.5707963 and some
// expected values are rounded to four decimals, so exact equality would fail. Keep expected
// coordinates small enough for a float to hold them this closely.
void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// An accepted header reports "none". A header cut off before its line break is placed one past its
// last character: "#Inventor V2.1 ascii" has 20 characters, so the error stands at 1:21. The
// binary header is one longer and gives 1:22. An empty input has no place at all.
TEST(SceneReaderTest, HeadersAreAcceptedOrRefusedByTheirFirstLine) {
  struct Case {
    std::string_view file;
    std::string_view error;
  } const kCases[] = {
      {"#Inventor V2.1 ascii\n", "none"},
      {"#Inventor V2.0 ascii\r\n", "none"},                         // CR LF line ends
      {"#Inventor V1.0 ascii   \t\n", "none"},                      // trailing blanks trimmed
      {"#Inventor V2.1 ascii written by hand\n", "none"},           // a known header as a prefix
      {"#Inventor V2.1 binary  \n", "none"},                        // binary, with no nodes after it
      {"#Inventor V2.1 binary", "1:22 the file ends within its header line"},
      {"#Inventor V3.0 ascii\n", "1:1 not an Inventor file: the first line is '#Inventor V3.0 ascii'"},
      {"Separator {}\n", "1:1 not an Inventor file: the first line is 'Separator {}'"},
      {"#Inventor V2.1 ascii", "1:21 the file ends within its header line"},
      {"", "the file is empty"},
  };
  for (const auto& c : kCases) {
    // All rows share the assertion below, so the trace is what tells a failing row from the
    // others. The other tables in this file do the same with their text or their reason.
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Read(c.file).Error(), c.error);
  }
}

// One row of a table run by ExpectFaces. The warnings are compared even when a row leaves them
// out, so the empty default claims that reading the body warns of nothing. An empty faces string
// claims that no shape is drawn.
struct FaceCase {
  const char* why;
  std::string_view body;  // after the ten points
  std::string_view faces; // RecordingSink::Summary
  std::string_view warnings = "";
};

// The body follows the ten points, so its indices refer to them unless it brings its own
// coordinate node. The triangulate flag holds for the whole table, which is why whole faces and
// split faces are tested by separate tables.
void ExpectFaces(const FaceCase* cases, size_t count, bool triangulate) {
  for (size_t i = 0; i < count; ++i) {
    const FaceCase& c = cases[i];
    SCOPED_TRACE(c.why);
    Result result = ReadBody(std::string(kTenPoints) + std::string(c.body), triangulate);
    // These are EXPECTs and not ASSERTs, so a row with an error still shows its faces and
    // warnings, and the rows after it still run.
    EXPECT_EQ(result.Error(), "none");
    EXPECT_EQ(result.sink.Summary(), c.faces);
    EXPECT_EQ(result.WarningKinds(), c.warnings);
  }
}

// Every row ends in a plain face set after the syntax under test, so a construct read one token
// too short or too long spoils the expected faces. The unknown-node rows give the outer shape its
// own indices, (1 2 3), so a shape drawn from inside the node would show. The braces in the string
// and the comment of Mystery must not count towards its end.
TEST(SceneReaderTest, GrammarAllowsCommentsCommasBracketsAndStrings) {
  const FaceCase kCases[] = {
      {"comments between any tokens, inside lists too",
       "IndexedFaceSet { # a comment\n coordIndex [ 0 # here\n 1, 2 #there\n -1 ] }", "IndexedFaceSet_1: (0 1 2)"},
      {"commas optional, a trailing one allowed", "IndexedFaceSet { coordIndex [ 0 1 2, -1, ] }",
       "IndexedFaceSet_1: (0 1 2)"},
      {"one value without brackets", "FaceSet { numVertices 3 }", "FaceSet_1: (0 1 2)"},
      {"any layout: everything on one line", "IndexedFaceSet{coordIndex[0,1,2]}", "IndexedFaceSet_1: (0 1 2)"},
      {"hex and octal indices", "IndexedFaceSet { coordIndex [ 0x0 01 0x2 -1 ] }", "IndexedFaceSet_1: (0 1 2)"},
      {"strings with escapes and line ends, quoted and not",
       "Info { string \"a \\\"quoted\\\" }\n word\" } Label { label plain } "
       "IndexedFaceSet { coordIndex [0 1 2] }",
       "IndexedFaceSet_1: (0 1 2)"},
      {"nodes without geometry, read quietly",
       "Material { diffuseColor [ 1 0 0, 0 1 0 ] } ShapeHints { vertexOrdering COUNTERCLOCKWISE } "
       "DrawStyle { lineWidth 2 } Texture2 { image 2 1 3 0xff0000 0x00ff00 } "
       "PerspectiveCamera { orientation 0 1 0 1.57 } Complexity { value ~ } Text3 { parts (FRONT | BACK) } "
       "IndexedFaceSet { coordIndex [0 1 2] }",
       "IndexedFaceSet_1: (0 1 2)", ""},
      {"an unknown node with declared fields, children included, draws nothing",
       "MyGlow { fields [ SFColor color, MFNode kids, SFNode alternateRep ] color 1 0 0 "
       "alternateRep Separator { IndexedFaceSet { coordIndex [0 1 2] } } "
       "IndexedFaceSet { coordIndex [0 1 3] } } IndexedFaceSet { coordIndex [1 2 3] }",
       "IndexedFaceSet_1: (1 2 3)", "unknown:MyGlow x1"},
      {"an unknown node without fields is stepped over by its braces",
       "Mystery { a { b \"}\" } # }\n } IndexedFaceSet { coordIndex [1 2 3] }", "IndexedFaceSet_1: (1 2 3)",
       "unknown:Mystery x1"},
      {"a connection copies its source's value; an engine source is stepped over",
       "DEF T Translation { translation 5 0 0 } Translation { translation 0 0 0 = USE T.translation } "
       "Scale { scaleFactor 1 1 1 = ElapsedTime { speed 2 } . timeOut } IndexedFaceSet { coordIndex [0 1 2] }",
       "IndexedFaceSet_1: (0 1 2)", "engine:ElapsedTime x1"},
      {"NULL as a node value means none", "IndexedFaceSet { vertexProperty NULL coordIndex [0 1 2] }",
       "IndexedFaceSet_1: (0 1 2)"},
  };
  ExpectFaces(kCases, std::size(kCases), false);
}

// Draws one triangle over the ten points after `nodes` and checks where
// point (1,0,0) lands in world space.
void ExpectPointOneLandsAt(std::string_view nodes, Vec3 want) {
  // The nodes stand between the points and the face set, so whatever they leave in force applies
  // to the shape. World(1) takes the shape's point 1, (1,0,0), through the matrix that came with
  // it.
  Result result = ReadBody(std::string(kTenPoints) + std::string(nodes) + " IndexedFaceSet { coordIndex [0 1 2] }");
  ASSERT_EQ(result.Error(), "none");
  // Guards the shapes[0] below. A failed ASSERT leaves only this helper, so the calling loop goes
  // on to its next row.
  ASSERT_EQ(result.sink.shapes.size(), 1u);
  ExpectNear(result.sink.shapes[0].World(1), want);
}

// In the first row both translations act: the source moves by 5 and the connected node by the same
// 5, so 1 + 5 + 5 = 11. The rows with ~ show that being ignored belongs to the field and not to
// one value: it holds wherever the mark stands among repeated values. Translation is the
// exception, moving by its written value all the same.
TEST(SceneReaderTest, ConnectedAndIgnoredFieldsActAsTheReferenceSays) {
  struct Case {
    const char* why;
    std::string_view nodes;
    Vec3 corner1;  // where point (1,0,0) lands
  } const kCases[] = {
      {"a connected translation adds its source's", "DEF T Translation { translation 5 0 0 } "
                                                   "Translation { translation = USE T.translation }", {11, 0, 0}},
      {"an ignored translation still moves", "Translation { translation 1 2 3 ~ }", {2, 2, 3}},
      {"an ignored rotation turns nothing", "Rotation { rotation 0 0 1 1.5707963 ~ }", {1, 0, 0}},
      {"an ignored matrix does nothing", "MatrixTransform { matrix 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1 ~ }", {1, 0, 0}},
      {"a translation with no value but ~ keeps its default", "Translation { translation ~ }", {1, 0, 0}},
      {"a field given again after ~ stays ignored", "Rotation { rotation 0 0 1 1 ~ rotation 0 0 1 1.5707963 }",
       {1, 0, 0}},
      {"a ~ on the later of two values ignores the field", "Rotation { rotation 0 0 1 1 rotation 0 0 1 1.5707963 ~ }",
       {1, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    ExpectPointOneLandsAt(c.nodes, c.corner1);
  }
}

// In each row the node nearest the shape acts on the point first. Tracing the seven nodes from the
// last: (1,0,0) minus the center is (0,-2,-3); turned by -0.5 about y it is (1.438,-2,-2.633);
// scaled, (2.877,-6,-10.531); turned back, (-2.524,-6,-10.621); turned about z,
// (6,-2.524,-10.621). Adding the center and then the translation gives (17, 19.4756, 22.3791).
TEST(SceneReaderTest, TransformsComposeAsTheReferenceComposesThem) {
  struct Case {
    const char* why;
    std::string_view nodes;
    // Matrices are written row by row for row vectors: the translation fills the last row and the
    // point is divided by the resulting w, so a w of 2 halves (1,0,0) to 0.5. For the Units row,
    // centimeters scale by 0.01 and millimeters after them by 0.1 more, which makes 0.001.
    Vec3 corner1;  // where point (1,0,0) lands
  } const kCases[] = {
      {"the checked Transform example",
       "Transform { translation 10 20 30 rotation 0 0 1 1.5707963 scaleFactor 2 3 4 "
       "scaleOrientation 0 1 0 0.5 center 1 2 3 }", {17, 19.4756f, 22.3791f}},
      {"the same as its seven nodes",
       "Translation { translation 10 20 30 } Translation { translation 1 2 3 } Rotation { rotation 0 0 1 1.5707963 } "
       "Rotation { rotation 0 1 0 0.5 } Scale { scaleFactor 2 3 4 } Rotation { rotation 0 1 0 -0.5 } "
       "Translation { translation -1 -2 -3 }", {17, 19.4756f, 22.3791f}},
      {"a later node acts first", "Translation { translation 1 0 0 } Scale { scaleFactor 2 2 2 }", {3, 0, 0}},
      {"translation in the last row", "MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1 }", {11, 20, 30}},
      {"row 0 is the image of x", "MatrixTransform { matrix 0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1 }", {0, 1, 0}},
      {"w divides", "MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 2 }", {0.5f, 0, 0}},
      {"RotationXYZ about Z", "RotationXYZ { axis Z angle 1.5707963 }", {0, 1, 0}},
      {"an axis of any length", "Rotation { rotation 0 0 2 1.5707963 }", {0, 1, 0}},
      {"a zero axis turns nothing", "Rotation { rotation 0 0 0 1 }", {1, 0, 0}},
      {"ResetTransform replaces the matrix", "Translation { translation 5 5 5 } ResetTransform {} "
                                             "Translation { translation 1 0 0 }", {2, 0, 0}},
      {"ResetTransform of BBOX alone keeps it", "Translation { translation 5 0 0 } ResetTransform { whatToReset BBOX }",
       {6, 0, 0}},
      {"Units scale by the ratio of their factors", "Units { units CENTIMETERS } Units { units MILLIMETERS }",
       {0.001f, 0, 0}},
      {"Rotor turns by its written rotation", "Rotor { rotation 0 0 1 1.5707963 speed 0.5 }", {0, 1, 0}},
      {"Pendulum stands at rotation0", "Pendulum { rotation 0 0 1 0.5 rotation0 0 0 1 1.5707963 }", {0, 1, 0}},
      {"Shuttle stands at translation0", "Shuttle { translation 9 9 9 translation0 1 0 0 }", {2, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    ExpectPointOneLandsAt(c.nodes, c.corner1);
  }
}

TEST(SceneReaderTest, MatricesMultiplyWithoutFusedMultiplyAdds) {
  // The second matrix times the first gives m[0][0] = -1·1 + a·a with
  // a = 1 + 2^-12. Rounded on its own, a·a = 1 + 2^-11 + 2^-24 ties to
  // 1 + 2^-11, and the sum is 2^-11, as the reference library computes it;
  // a fused multiply-add keeps the 2^-24. The build must not contract.
  Result result = ReadBody(std::string(kTenPoints) +
                           "MatrixTransform { matrix 1 0 0 0  1.000244140625 1 0 0  0 0 1 0  0 0 0 1 } "
                           "MatrixTransform { matrix -1 1.000244140625 0 0  0 1 0 0  0 0 1 0  0 0 0 1 } "
                           "IndexedFaceSet { coordIndex [0 1 2] }");
  ASSERT_EQ(result.Error(), "none");
  ASSERT_EQ(result.sink.shapes.size(), 1u);
  // Compared bit for bit, since the two possible results differ by only 2^-24, about 6e-8.
  // ExpectNear with its 1e-4 would accept either one.
  EXPECT_EQ(std::bit_cast<uint32_t>(result.sink.shapes[0].model.m[0][0]), std::bit_cast<uint32_t>(0x1p-11f));
}

// Each scene is a short text, or one long face, that turns into a great deal of drawing, so a stop
// noticed only between reads would come too late.
TEST(SceneReaderTest, AStopRequestEndsALongDrawSoon) {
  // Neither scene reads anything while it draws: the drawing asks itself.
  std::string star = "ShapeHints { faceType UNKNOWN_FACE_TYPE } Coordinate3 { point [";
  for (int i = 0; i < 20000; ++i) {
    // The radius alternates between 1 and 0.5, so every second corner points inwards. A convex
    // outline would not put the ear clipper to the same work.
    const double angle = 2 * M_PI * i / 20000, radius = i % 2 ? 0.5 : 1.0;  // every other corner pulled in
    star += " " + std::to_string(radius * std::cos(angle)) + " " + std::to_string(radius * std::sin(angle)) + " 0,";
  }
  // The face goes to the ear clipper only because three things hold together: triangulation is
  // asked for, the face type is unknown, and the face has more than four corners. Change any of
  // them and this scene no longer tests the clipper.
  star += "] } FaceSet { numVertices 20000 }";
  struct Case {
    const char* why;
    std::string body;
    // Counted from 1. The Array answers "go on" twice before the stop, so it also shows that the
    // question is repeated; the star stops at the very first question, within its only face.
    int stopAtQuestion;  // the question answered with a stop
  } const kCases[] = {
      {"an Array of a million triangles",
       std::string(kTenPoints) + "Array { numElements1 1000000 Separator { IndexedFaceSet { coordIndex [0 1 2] } } }", 3},
      {"a concave face of 20000 corners, cut ear by ear", star, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    ReadOptions options;
    options.triangulate = true;
    int asked = 0;
    // Says stop once, at exactly the chosen question, and "go on" at any other. A reader that
    // asked again after the stop would be told to continue, and the count checked below would be
    // too high. Both captured references outlive the read.
    options.stopRequested = [&asked, &c] { return ++asked == c.stopAtQuestion; };
    const Result result = ReadFromMemory(std::string(kHeader) + c.body, options);
    // Only the end of the text is compared, as the place written before it depends on how far the
    // drawing had come.
    EXPECT_TRUE(result.Error().ends_with("stopped")) << result.Error();
    EXPECT_EQ(asked, c.stopAtQuestion);
    // Faces are summed over all shapes, since each copy of the Array is a shape of its own with a
    // single face. At 2^14 units per question, the bound below comes to 16384 faces for the Array
    // and 5461 for the star, against a million and about 20000 if the stop went unnoticed.
    size_t faces = 0;
    for (const RecordedShape& shape : result.sink.shapes) faces += shape.faces.size();
    // A question per 2^14 units of work (nodes, corners): the stop lands
    // within a few thousand triangles of the last question.
    EXPECT_LT(faces, size_t(c.stopAtQuestion) * StopCheck::kWorkPerQuestion / 3);
  }
}

// Two things are observed for each kind of group, the matrix and the coordinate list, because
// TransformSeparator treats them differently: it restores the first and lets the second through.
TEST(SceneReaderTest, GroupsKeepOrLeakStateAsTheirKindSays) {
  struct Case {
    const char* why;
    std::string_view group;  // holds a Translation by 1 and a Coordinate3 of one far point list
    float lastX;             // where the last shape's point 1 lands in x
    size_t lastPoints;       // the size of the list the last shape sees
  } const kCases[] = {
      {"a Separator restores everything", "Separator", 1, 10},
      {"a Group leaks everything", "Group", 2, 4},
      {"a TransformSeparator restores only the matrix", "TransformSeparator", 1, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // Point 1 is (1,0,0) in the outer list of ten and in the inner list of four alike. So lastX
    // depends on the matrix alone, 1 if it was restored and 2 if not, while the length of the list
    // tells which list is in force.
    std::string body = std::string(kTenPoints) + std::string(c.group) +
                       " { Translation { translation 1 0 0 } Coordinate3 { point [0 0 0, 1 0 0, 1 1 0, 0 1 0] } }"
                       " IndexedFaceSet { coordIndex [0 1 2] }";
    Result result = ReadBody(body);
    ASSERT_EQ(result.Error(), "none");
    ASSERT_EQ(result.sink.shapes.size(), 1u);
    EXPECT_FLOAT_EQ(result.sink.shapes[0].World(1).x, c.lastX);
    EXPECT_EQ(result.sink.shapes[0].points.size(), c.lastPoints);
  }
}

// The three children have the same faces and differ only in name, so the names show which were
// drawn and in what order.
TEST(SceneReaderTest, SwitchDrawsTheChosenChildren) {
  struct Case {
    std::string_view which;
    std::string_view drawn;
  } const kCases[] = {
      {"0", "A"},           // the first child
      {"2", "C"},           // the last child
      {"-1", ""},           // none, the default
      {"-3", "A B C"},      // all
      {"5", ""},            // beyond the children: none
      {"-2", ""},           // inherits -1 at the top
      {"0 ~", ""},          // an ignored whichChild draws nothing
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.which);
    // The text is pasted in as written and not as a number, which lets a row add the ~ that marks
    // the field as ignored.
    std::string body = std::string(kTenPoints) + "Switch { whichChild " + std::string(c.which) +
                       " DEF A IndexedFaceSet { coordIndex [0 1 2] } DEF B IndexedFaceSet { coordIndex [0 1 2] }"
                       " DEF C IndexedFaceSet { coordIndex [0 1 2] } }";
    Result result = ReadBody(body);
    ASSERT_EQ(result.Error(), "none");
    std::string drawn;
    for (const RecordedShape& shape : result.sink.shapes) drawn += (drawn.empty() ? "" : " ") + shape.name;
    EXPECT_EQ(drawn, c.drawn);
  }
}

// A name must be recorded even when its node is passed over: under a Switch that chooses nothing
// by default, inside an unknown node, and inside a node that is not converted. Each USE at the end
// would otherwise fail as not defined.
TEST(SceneReaderTest, NamesDefinedWhereNothingIsDrawnCanStillBeUsed) {
  Result result = ReadBody(std::string(kTenPoints) +
                           "Switch { DEF Hidden IndexedFaceSet { coordIndex [0 1 2] } }"
                           "Glow { fields [ SFFloat level ] level 1 DEF Inner IndexedFaceSet { coordIndex [1 2 3] } }"
                           "Text2 { } PathSwitch { DEF InPathSwitch IndexedFaceSet { coordIndex [2 3 0] } }"
                           "USE Hidden USE Inner USE InPathSwitch");
  EXPECT_EQ(result.Error(), "none");
  // Each shape appears once, from its USE, so the places of definition themselves drew nothing.
  EXPECT_EQ(result.sink.Summary(), "Hidden: (0 1 2); Inner: (1 2 3); InPathSwitch: (2 3 0)");
  EXPECT_EQ(result.WarningKinds(), "unknown:Glow x1, node:Text2 x1, node:PathSwitch x1");
}

// The DEF makes the reader keep this Switch for later uses. Mystery yields nothing to draw but
// must still hold place 0 among the children. If it were dropped, B would become child 0 and the
// choice of 1 would lie beyond the children, so nothing would be drawn.
TEST(SceneReaderTest, AKeptSwitchCountsChildrenSteppedOver) {
  Result result = ReadBody(std::string(kTenPoints) +
                           "DEF S Switch { whichChild 1 Mystery { } DEF B IndexedFaceSet { coordIndex [0 1 2] } }");
  EXPECT_EQ(result.Error(), "none");
  EXPECT_EQ(result.sink.Summary(), "B: (0 1 2)");
}

TEST(SceneReaderTest, InheritingSwitchesTakeTheEnclosingChoice) {
  Result result = ReadBody(std::string(kTenPoints) +
                           "Switch { whichChild 1 DEF X IndexedFaceSet { coordIndex [0 1 2] }"
                           " Switch { whichChild -2 DEF Y IndexedFaceSet { coordIndex [0 1 2] }"
                           "                        DEF Z IndexedFaceSet { coordIndex [0 1 2] } } }");
  EXPECT_EQ(result.Error(), "none");
  // The outer choice of 1 picks the inner Switch, which inherits that same 1 and so picks its own
  // second child. Y would mean that the inner choice had fallen back to the first child.
  EXPECT_EQ(result.sink.Summary(), "Z: (0 1 2)");
}

// A number written in a Switch itself may lie beyond its children and then draws nothing, but an
// inherited number is taken modulo the count of the inheriting Switch: 5 over two children gives 5
// - 2·2 = 1, which is B. The negative choices for all and none are inherited as they are, without
// wrapping.
TEST(SceneReaderTest, InheritedChoicesWrapAroundTheChildCount) {
  struct Case {
    std::string_view before;  // the Switch that sets the choice
    std::string_view drawn;
  } const kCases[] = {
      {"Switch { whichChild 2 Group {} Group {} Group {} }", "A"},  // 2 of 2 children wraps to 0
      {"Switch { whichChild 5 Group {} }", "B"},                    // 5 of 2 wraps to 1
      {"Switch { whichChild -3 Group {} }", "A B"},                 // all, inherited
      {"Switch { whichChild -1 Group {} }", ""},                    // none, inherited
      {"Switch { whichChild 3 }", "B"},                             // a Switch without children sets it too
  };
  for (const auto& c : kCases) {
    // Each row runs with the inheriting Switch unnamed and then under a DEF, since a named node is
    // kept for later uses while an unnamed one need not be. Both must choose the same children.
    for (std::string_view def : {"", "DEF S "}) {
      SCOPED_TRACE(std::string(c.before) + " " + std::string(def));
      std::string body = std::string(kTenPoints) + std::string(c.before) + std::string(def) +
                         "Switch { whichChild -2 DEF A IndexedFaceSet { coordIndex [0 1 2] }"
                         " DEF B IndexedFaceSet { coordIndex [0 1 2] } }";
      Result result = ReadBody(body);
      ASSERT_EQ(result.Error(), "none");
      std::string drawn;
      for (const RecordedShape& shape : result.sink.shapes) drawn += (drawn.empty() ? "" : " ") + shape.name;
      EXPECT_EQ(drawn, c.drawn);
    }
  }
}

TEST(SceneReaderTest, AnInheritingSwitchSetsNoChoiceOfItsOwn) {
  // 5 wraps to 1 of 2 here, but the next -2 Switch still sees 5: 2 of 3.
  Result result = ReadBody(std::string(kTenPoints) +
                           "Switch { whichChild 5 Group {} } Switch { whichChild -2 Group {} Group {} }"
                           "Switch { whichChild -2 DEF A IndexedFaceSet { coordIndex [0 1 2] }"
                           " DEF B IndexedFaceSet { coordIndex [0 1 2] } DEF C IndexedFaceSet { coordIndex [0 1 2] } }");
  EXPECT_EQ(result.Error(), "none");
  // Had the middle Switch put its wrapped 1 in force, the last one would draw B.
  EXPECT_EQ(result.sink.Summary(), "C: (0 1 2)");
}

// The first Switch chooses its empty Group, so A is not drawn, and it leaves 1 in force for its
// siblings.
TEST(SceneReaderTest, ASwitchChoiceLeaksToLaterSiblingsButNotOutOfASeparator) {
  Result result = ReadBody(std::string(kTenPoints) +
                           "Switch { whichChild 1 DEF A IndexedFaceSet { coordIndex [0 1 2] } Group { } }"
                           "Switch { whichChild -2 DEF B IndexedFaceSet { coordIndex [0 1 2] }"
                           "                       DEF C IndexedFaceSet { coordIndex [0 1 2] } }"
                           "Separator { Switch { whichChild 0 Group { } } }"
                           "Switch { whichChild -2 DEF D IndexedFaceSet { coordIndex [0 1 2] }"
                           "                       DEF E IndexedFaceSet { coordIndex [0 1 2] } }");
  EXPECT_EQ(result.Error(), "none");
  // C and E are both second children, so the choice of 1 still holds after the Separator. If the 0
  // set within it had leaked out, the last Switch would draw D.
  EXPECT_EQ(result.sink.Summary(), "C: (0 1 2); E: (0 1 2)");
}

// The USE comes after a Translation that the first drawing did not see. The definition is
// therefore drawn anew with the matrix then in force, and not repeated from the result of its
// first drawing.
TEST(SceneReaderTest, UsedGroupsDrawAgainUnderTheStateWhereTheyAreUsed) {
  Result result = ReadBody(std::string(kTenPoints) +
                           "DEF Arm Separator { IndexedFaceSet { coordIndex [0 1 2] } IndexedFaceSet { coordIndex [1 2 3] } }"
                           "Translation { translation 10 0 0 } USE Arm");
  ASSERT_EQ(result.Error(), "none");
  // The shapes have no names of their own and are named after the Arm around them. The numbering
  // runs on through the second use, which keeps all four names distinct.
  EXPECT_EQ(result.sink.Summary(), "Arm_1: (0 1 2); Arm_2: (1 2 3); Arm_3: (0 1 2); Arm_4: (1 2 3)");
  EXPECT_FLOAT_EQ(result.sink.shapes[0].World(1).x, 1);
  // Shapes 0 and 2 are the same face set, drawn once by the definition and once by the USE. Point
  // 1 lies at 1 in the first and at 1 + 10 = 11 in the second.
  EXPECT_FLOAT_EQ(result.sink.shapes[2].World(1).x, 11);
  EXPECT_EQ(result.sink.shapes[0].listId, result.sink.shapes[2].listId);  // the same list, not a copy
}

// In the expected trees a Separator opens with "(", its name if it has one, "@" and the x of its
// translation, and closes with ")". Shapes inside stand by name. A Group or TransformSeparator
// leaves no bracket, so its shapes appear directly in the Separator around it: Cone_1 and Sphere_1
// in the first row.
TEST(SceneReaderTest, TheSinkLearnsTheSeparatorTreeAsItIsDrawn) {
  struct Case {
    const char* why;
    std::string body;
    std::string tree;
  } const kCases[] = {
      {"nested and streamed; a Group, a TransformSeparator and an empty Separator are no groups",
       "Separator { Translation { translation 1 0 0 } DEF In Separator { Cube {} } Group { Cone {} } "
       "TransformSeparator { Sphere {} } Separator { } }",
       "(@0 (In@1 In_1 ) Cone_1 Sphere_1 (@1 ) ) "},
      {"a USE'd Separator is entered at every use, under the matrix of each",
       "DEF Arm Separator { Cube {} } Translation { translation 10 0 0 } USE Arm",
       "(Arm@0 Arm_1 ) (Arm@10 Arm_2 ) "},
      {"the children of an Array are drawn again for each copy, groups and all",
       "Array { numElements1 2 separation1 5 0 0 numElements2 1 numElements3 1 Separator { Cube {} } }",
       "(@0 Cube_1 ) (@5 Cube_2 ) "},
      {"a Switch enters only the chosen child",
       "Switch { whichChild 1 DEF A Separator { Cube {} } DEF B Separator { Cone {} } }",
       "(B@0 B_1 ) "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    Result result = ReadBody(c.body);
    ASSERT_EQ(result.Error(), "none");
    // The tree is one string written in the order of the calls, so this checks the nesting, the
    // order, and that every opened Separator was closed.
    EXPECT_EQ(result.sink.tree, c.tree);
  }
  // A read that fails within groups still ends each one (ReadFromMemory checks).
  EXPECT_NE(ReadBody("Separator { Separator { Cube {} Cube { width } } }").Error(), "none");
}

// The USE of Wing needs a number, as the plain name is taken. The shape under +3 is named by its
// type like an unnamed one and becomes IndexedFaceSet_2. The FaceSet then claims IndexedFaceSet_3
// through its DEF, so the next automatic name has to pass over it and becomes IndexedFaceSet_4.
TEST(SceneReaderTest, ShapeNamesAreUniqueWithinAFile) {
  Result result = ReadBody(std::string(kTenPoints) +
                           "DEF Wing IndexedFaceSet { coordIndex [0 1 2] } USE Wing "
                           "IndexedFaceSet { coordIndex [0 1 2] } DEF +3 IndexedFaceSet { coordIndex [0 1 2] } "
                           "DEF IndexedFaceSet_3 FaceSet { numVertices 3 } IndexedFaceSet { coordIndex [0 1 2] } "
                           "IndexedFaceSet { coordIndex [0 1 -1] }");
  ASSERT_EQ(result.Error(), "none");
  // A shape with no faces takes no name.
  EXPECT_EQ(result.sink.Summary(),
            "Wing: (0 1 2); Wing_1: (0 1 2); IndexedFaceSet_1: (0 1 2); IndexedFaceSet_2: (0 1 2); "
            "IndexedFaceSet_3: (0 1 2); IndexedFaceSet_4: (0 1 2)");
}

TEST(SceneReaderTest, ShapeNamesAreOneWordThatReadersKeepWhole) {
  // A binary file's DEF names may hold any byte: blanks, '#' and control
  // bytes become '_', and the names stay unique after that.
  ShapeNames names;
  // The first argument is the shape's own name, the second the name it falls back on, the third
  // its type. The calls build on one another, as a name once given out stays taken, so their order
  // matters.
  EXPECT_EQ(names.Next("left wheel", "", "FaceSet"), "left_wheel");
  EXPECT_EQ(names.Next("hub#2", "", "FaceSet"), "hub_2");
  // This name needs no cleaning, yet it collides with what "hub#2" was turned into. Uniqueness
  // must therefore be checked on the cleaned name and not on the one passed in.
  EXPECT_EQ(names.Next("hub_2", "", "FaceSet"), "hub_2_1");
  // The tab and the carriage return each become "_", which gives "tab_cr_". A fallback name gets a
  // number even at its first use, hence the doubled underscore before the 1.
  EXPECT_EQ(names.Next("", "tab\tcr\r", "FaceSet"), "tab_cr__1");
  // With both names empty only the type is left, and it is numbered from 1.
  EXPECT_EQ(names.Next("", "", "FaceSet"), "FaceSet_1");
  // A shape's own name stands without a number while it is free, even when cleaning leaves nothing
  // of it but underscores.
  EXPECT_EQ(names.Next("\x7f\x01", "", "FaceSet"), "__");
}

// The list in force has ten points, so 9 is the last valid index and 10 the first one refused. A
// bad face costs only itself: the faces before and after it stay, and each skipped face adds one
// to the count of its kind. In the index-range row the second bad face has no closing -1, so the
// end of the list must check it too.
TEST(SceneReaderTest, IndexedFaceSetsKeepTheirFacesAndSkipBadOnes) {
  const FaceCase kCases[] = {
      {"a quad stays whole", "IndexedFaceSet { coordIndex [0 1 2 3 -1] }", "IndexedFaceSet_1: (0 1 2 3)"},
      {"the end of the list closes the last face", "IndexedFaceSet { coordIndex [0 1 2 3 -1 4 5 6] }",
       "IndexedFaceSet_1: (0 1 2 3) (4 5 6)"},
      {"any negative index ends a face", "IndexedFaceSet { coordIndex [0 1 2 -5 1 2 3] }",
       "IndexedFaceSet_1: (0 1 2) (1 2 3)"},
      {"a short face is skipped, the rest kept", "IndexedFaceSet { coordIndex [0 1 -1 0 1 2 -1] }",
       "IndexedFaceSet_1: (0 1 2)", "short-face x1"},
      {"an empty face too", "IndexedFaceSet { coordIndex [0 1 2 -1 -1 1 2 3 -1] }",
       "IndexedFaceSet_1: (0 1 2) (1 2 3)", "short-face x1"},
      {"two left at the end", "IndexedFaceSet { coordIndex [0 1 2 -1 1 2] }", "IndexedFaceSet_1: (0 1 2)",
       "short-face x1"},
      {"an index beyond the list skips its face", "IndexedFaceSet { coordIndex [0 1 10 -1 1 2 3 -1 2 3 99] }",
       "IndexedFaceSet_1: (1 2 3)", "index-range x2"},
      {"no coordIndex: no faces, no shape", "IndexedFaceSet { }", ""},
  };
  ExpectFaces(kCases, std::size(kCases), false);
}

// The faces share one running position in the coordinate list, and a face that is too short still
// moves it on: with counts 2 and 3 the first uses up points 0 and 1, so the second is (2 3 4).
// With counts 3 and 20 only seven points are left for the second, which is skipped.
TEST(SceneReaderTest, FaceSetsTakeConsecutiveCoordinates) {
  const FaceCase kCases[] = {
      {"counts in turn", "FaceSet { numVertices [3, 4] }", "FaceSet_1: (0 1 2) (3 4 5 6)"},
      {"-1 alone: one face of all", "FaceSet { }", "FaceSet_1: (0 1 2 3 4 5 6 7 8 9)"},
      {"startIndex moves the start", "FaceSet { startIndex 6 numVertices 3 }", "FaceSet_1: (6 7 8)"},
      {"a short face uses up its coordinates", "FaceSet { numVertices [2, 3] }", "FaceSet_1: (2 3 4)",
       "short-face x1"},
      {"-1 after counts takes the rest", "FaceSet { numVertices [3, -1] }",
       "FaceSet_1: (0 1 2) (3 4 5 6 7 8 9)"},
      {"a count beyond the list skips the face", "FaceSet { numVertices [3, 20] }", "FaceSet_1: (0 1 2)",
       "index-range x1"},
  };
  ExpectFaces(kCases, std::size(kCases), false);
}

// Triangle k of a strip takes corners k, k+1 and k+2, and every odd triangle has its first two
// swapped, which keeps all of them facing the same way. For 0 4 1 5 2 6, the second triangle would
// be (4 1 5) and is given as (1 4 5). As with faces, a short counted strip uses up its
// coordinates.
TEST(SceneReaderTest, StripsBecomeTrianglesThatKeepTheirWinding) {
  const FaceCase kCases[] = {
      {"TriangleStripSet of 6", "TriangleStripSet { numVertices 6 }",
       "TriangleStripSet_1: (0 1 2) (2 1 3) (2 3 4) (4 3 5)"},
      {"IndexedTriangleStripSet, two strips", "IndexedTriangleStripSet { coordIndex [0 4 1 5 2 6 -1 8 9 4] }",
       "IndexedTriangleStripSet_1: (0 4 1) (1 4 5) (1 5 2) (2 5 6) (8 9 4)"},
      {"a short indexed strip is skipped", "IndexedTriangleStripSet { coordIndex [0 4 -1 1 5 2 6] }",
       "IndexedTriangleStripSet_1: (1 5 2) (2 5 6)", "short-strip x1"},
      {"a short counted strip uses up its coordinates", "TriangleStripSet { numVertices [2, 4] }",
       "TriangleStripSet_1: (2 3 4) (4 3 5)", "short-strip x1"},
  };
  ExpectFaces(kCases, std::size(kCases), false);
}

// The expected corners are checked in their exact order, so a split that covers the same area but
// starts elsewhere fails. In the five-corner outline, corner 3 at (2,1) is pulled inwards: a fan
// from corner 0 would give (0 2 3) the opposite turn. As the fan and the clipper split this
// outline differently, the last two rows use it to see which faceType is in force.
TEST(SceneReaderTest, TriangulationSplitsAsTheReferenceSplits) {
  const FaceCase kCases[] = {
      {"a quad: (0 1 2)(0 2 3)", "IndexedFaceSet { coordIndex [0 1 2 3] }", "IndexedFaceSet_1: (0 1 2) (0 2 3)"},
      {"convex faces fan out", "FaceSet { numVertices 5 }", "FaceSet_1: (0 1 2) (0 2 3) (0 3 4)"},
      {"faces that may be concave go to the ear clipper",
       "Coordinate3 { point [0 0 0, 4 0 0, 4 4 0, 2 1 0, 0 4 0] } ShapeHints { faceType UNKNOWN_FACE_TYPE } "
       "FaceSet { numVertices 5 }", "FaceSet_1: (1 2 3) (3 4 0) (3 0 1)"},
      {"but never quads", "ShapeHints { faceType UNKNOWN_FACE_TYPE } IndexedFaceSet { coordIndex [0 1 2 3] }",
       "IndexedFaceSet_1: (0 1 2) (0 2 3)"},
      {"a later ShapeHints without faceType sets the default, CONVEX",
       "Coordinate3 { point [0 0 0, 4 0 0, 4 4 0, 2 1 0, 0 4 0] } ShapeHints { faceType UNKNOWN_FACE_TYPE } "
       "ShapeHints { vertexOrdering COUNTERCLOCKWISE } FaceSet { numVertices 5 }", "FaceSet_1: (0 1 2) (0 2 3) (0 3 4)"},
      {"an ignored faceType keeps the one in force",
       "Coordinate3 { point [0 0 0, 4 0 0, 4 4 0, 2 1 0, 0 4 0] } ShapeHints { faceType UNKNOWN_FACE_TYPE } "
       "ShapeHints { faceType CONVEX ~ } FaceSet { numVertices 5 }", "FaceSet_1: (1 2 3) (3 4 0) (3 0 1)"},
  };
  ExpectFaces(kCases, std::size(kCases), true);
}

// Starts without the ten points, so that the Coordinate4 list is the first one in force. Each list
// holds three points, enough for the one face drawn from it.
TEST(SceneReaderTest, CoordinatesComeFromTheListInForce) {
  Result result = ReadBody(
      "Coordinate4 { point [ 2 4 6 2, 1 0 0 1, 0 1 0 1 ] } IndexedFaceSet { coordIndex [0 1 2] }"
      "IndexedFaceSet { vertexProperty VertexProperty { vertex [ 5 5 5, 6 6 6, 7 7 7 ] } coordIndex [0 1 2] }"
      "IndexedFaceSet { vertexProperty VertexProperty { } coordIndex [0 1 2] }"
      "VertexProperty { vertex [ 8 8 8, 9 9 9, 1 1 1 ] } IndexedFaceSet { coordIndex [0 1 2] }");
  ASSERT_EQ(result.Error(), "none");
  // The four shapes follow the order of the lists. Shape 1 uses vertices from its own
  // vertexProperty, and shape 2 finds the Coordinate4 list again, so those vertices were for shape
  // 1 alone. The free-standing VertexProperty does replace the list for shape 3.
  ASSERT_EQ(result.sink.shapes.size(), 4u);
  ExpectNear(result.sink.shapes[0].points[0], {1, 2, 3});  // divided by w
  ExpectNear(result.sink.shapes[1].points[0], {5, 5, 5});  // the shape's own vertices
  ExpectNear(result.sink.shapes[2].points[0], {1, 2, 3});  // an empty vertex list overrides nothing
  ExpectNear(result.sink.shapes[3].points[0], {8, 8, 8});  // a VertexProperty node sets the list
}

// The empty node does not leave the ten points in force but replaces them by a single point at the
// origin. Index 0 is then the only valid one: the face (0 0 0) stays and (0 1 2) is skipped.
TEST(SceneReaderTest, ACoordinateNodeWithoutPointsGivesTheOrigin) {
  Result result = ReadBody(std::string(kTenPoints) + "Coordinate3 { } IndexedFaceSet { coordIndex [0 0 0 -1 0 1 2] }");
  ASSERT_EQ(result.Error(), "none");
  EXPECT_EQ(result.sink.Summary(), "IndexedFaceSet_1: (0 0 0)");
  EXPECT_EQ(result.sink.shapes[0].points, (std::vector<Vec3>{Vec3{0, 0, 0}}));
  EXPECT_EQ(result.WarningKinds(), "index-range x1");
}

// Lines and columns count from 1, and a place marks the start of the offending token, not the
// character that spoils it: 3x is reported at its 3. At the end of the file the place is one past
// the last character, and for an open string it is the opening quote. Anything typed into a body
// moves the columns expected for what follows.
TEST(SceneReaderTest, BadInputStopsWithItsPlace) {
  struct Case {
    std::string_view body;  // after the header, so line 2 is the first
    std::string_view error;
  } const kCases[] = {
      {"Coordinate3 { point [ 1 2 3, 4 5 }", "2:34 expected a number in 'point', found '}'"},
      {"Coordinate3 { point [ 1 2 3,\n 4 5", "3:5 expected a number in 'point', found the end of the file"},
      {"Coordinate3 { point [ 1 2 3,\n                   4 5 }", "3:24 expected a number in 'point', found '}'"},
      {"Cube { size 2 }", "2:8 unknown field 'size' in Cube"},
      {"Separator { USE Nothing }", "2:17 USE of 'Nothing', which is not defined"},
      {"Separator { USE A}", "2:17 USE of 'A}', which is not defined"},  // a name runs to a blank
      {"IndexedFaceSet { coordIndex [ 0 1 2.5 ] }", "2:35 expected an integer in 'coordIndex', found '2.5'"},
      {"Translation { translation 1 2 3x }", "2:31 expected a number in 'translation', found '3x'"},
      {"IndexedFaceSet { coordIndex [ 0X1F ] }", "2:31 expected an integer in 'coordIndex', found '0X1F'"},
      {"Translation { translation 1 2, 3 }", "2:30 expected a number in 'translation', found ','"},
      {"Separator { Cube { } ", "2:22 expected '}' to end Separator, found the end of the file"},
      {"Separator Cube", "2:11 expected '{' after Separator, found 'Cube'"},
      {"IndexedFaceSet { coordIndex [ 99999999999 ] }", "2:31 the integer in 'coordIndex' does not fit in 32 bits"},
      {"DEF Loop Separator { USE Loop }",
       "2:26 USE of 'Loop' inside its own definition: the scene would contain itself"},
      {"Info { string \"open", "2:15 a string without its closing quote"},
      {"ShapeHints { faceType CONCAVE }", "2:23 unknown value 'CONCAVE' for 'faceType'"},
      {"ResetTransform { whatToReset (BBOX | ALL) }", "2:30 unknown value 'ALL' for 'whatToReset'"},
      {"MaterialBinding { value PER_TRIANGLE }", "2:25 unknown value 'PER_TRIANGLE' for 'value'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(ReadBody(c.body).Error(), c.error);
  }
}

TEST(SceneReaderTest, AFailedReadIsTheErrorWhateverTheGrammarSaw) {
  // The bytes stop mid-list because the source failed, not because the file ended.
  class FailingSource : public ByteSource {
   public:
    // Returns the number of bytes given, or a negative errno value for a failure. The first call
    // succeeds and every later one fails.
    long Read(char* data, size_t size) override {
      if (given_) return -EIO;
      given_ = true;
      // The text ends inside a point, so the grammar would have its own complaint about a number
      // it did not find. That complaint must give way to the failure of the source, which is its
      // cause.
      std::string_view bytes = "#Inventor V2.1 ascii\nCoordinate3 { point [ 1 2";
      // The caller's buffer may be smaller than the text, and no more than its size may be
      // written. Any remainder is never handed out, which does not matter here, since the next
      // call fails either way.
      size_t count = std::min(size, bytes.size());
      std::memcpy(data, bytes.data(), count);
      return long(count);
    }

   private:
    bool given_ = false;
  } source;
  RecordingSink sink;
  Warnings warnings;
  std::optional<ReadError> error = ReadScene(source, ReadOptions{}, sink, warnings);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->place.line, 0u);
  // The text comes from the system's own strerror, since its wording differs between platforms.
  EXPECT_EQ(error->message, "cannot read the input: " + std::string(std::strerror(EIO)));
}

TEST(SceneReaderTest, ACycleThroughARedefinedNameIsAnError) {
  // DEF binds before the body, so the Separator's USE names the Separator itself.
  Result result = ReadBody("DEF A Cube { } DEF A Separator { USE A }");
  // Column 38 is the A after USE. If the second definition took effect only after its body, this
  // USE would find the earlier Cube and the read would succeed.
  EXPECT_EQ(result.Error(), "2:38 USE of 'A' inside its own definition: the scene would contain itself");
}

TEST(SceneReaderTest, DeepNestingIsAnErrorNotACrash) {
  std::string body;
  // None of the groups is ever closed. The depth limit has to end the read long before the end of
  // the text, where the complaint would be about a closing brace.
  for (int i = 0; i < 100000; ++i) body += "Separator {\n";
  Result result = ReadBody(body);
  ASSERT_TRUE(result.error.has_value());
  // Only the message is compared, so the test does not fix the line at which the limit strikes.
  EXPECT_EQ(result.error->message, "nodes nested more than 1000 deep");
}

TEST(SceneReaderTest, UsesThatMultiplyWithoutEndStopTheRead) {
  std::string body = std::string(kTenPoints) + "DEF G0 Group { IndexedFaceSet { coordIndex [0 1 2] } }";
  // Each group uses the one before it twice, so the nodes to draw double at every step while the
  // text grows by one short definition. Gn draws 1 + 2·G(n-1) nodes: 2, 5, 11 and so on, or 3·2^n
  // - 1, which for G15 makes 98303.
  for (int i = 1; i < 40; ++i) {
    body += "DEF G" + std::to_string(i) + " Group { USE G" + std::to_string(i - 1) + " USE G" +
            std::to_string(i - 1) + " }";
  }
  Result result;
  std::string file = std::string(kHeader) + body;
  MemorySource source(file);
  ReadOptions options;
  // The definitions are drawn as well as the uses, so the count adds up over them: G0 to G14 come
  // to 98286 nodes, still within the limit, and G15 would pass it.
  options.limits.nodes = 100000;
  // Counting faces only: the sink need not keep 2^39 of them.
  struct CountingSink : GeometrySink {
    void BeginShape(std::string_view, const PointList&, const Matrix&, VertexLists) override {}
    void Face(std::span<const uint32_t>, std::span<const uint32_t>, std::span<const uint32_t>) override { ++faces; }
    void Line(std::span<const uint32_t>) override {}
    void Point(uint32_t) override {}
    void EndShape() override {}
    uint64_t faces = 0;
  } sink;
  std::optional<ReadError> error = ReadScene(source, options, sink, result.warnings);
  ASSERT_TRUE(error.has_value());
  // Refused before it is drawn, from what it holds.
  EXPECT_EQ(error->message, "Group 'G15' would draw 98303 nodes more (copies, USEs and included files counted), "
                            "past the limit of 100000 for one file");
  // The groups drawn before the refusal, G0 to G14, hold 1 + 2 + ... + 16384 = 32767 faces. A much
  // higher count would mean that G15 was drawn before it was counted.
  EXPECT_LT(sink.faces, 100000u);
}

// The second row holds two traps for the look at what follows the list. The word vertexProperty
// stands there in a comment and must not count as a field, and the index fields after it are not
// needed when one normal serves the whole shape.
TEST(SceneReaderTest, FacesReachTheSinkWhileTheirListIsStillBeingRead) {
  // A source that says how much it has handed out, and a sink that notes it
  // at the first face: a streamed coordIndex gives faces long before its
  // end. A DEF'd one is kept whole first, for the USEs that may follow; so
  // is one that a later field may redraw, or one whose node's end cannot be
  // looked ahead to (a pipe).
  struct Case {
    const char* why;
    std::string_view before;  // the node's start, up to its coordIndex
    std::string_view after;   // after the coordIndex, up to the node's end
    bool seekable;
    bool streams;
  } const kCases[] = {
      {"alone", "IndexedFaceSet {", "}", true, true},
      {"the writers' order, with index fields the bindings do not use",
       "IndexedFaceSet { vertexProperty VertexProperty { vertex [ 0 0 0, 1 0 0, 1 1 0 ] normal [ 0 0 1 ] "
       "normalBinding OVERALL }",
       "# vertexProperty in a comment\n normalIndex [ 0 ] textureCoordIndex [ 1 ] }", true, true},
      {"kept for a USE", "DEF Kept IndexedFaceSet {", "}", true, false},
      {"a vertexProperty after it", "IndexedFaceSet {", "vertexProperty VertexProperty { }}", true, false},
      {"a second coordIndex", "IndexedFaceSet {", "coordIndex [ 0 1 2 ] }", true, false},
      {"normals looked up by normalIndex", "Normal { vector [ 0 0 1 ] } IndexedFaceSet {", "normalIndex [ 0 ] }",
       true, false},
      {"from a pipe", "IndexedFaceSet {", "}", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    std::string file = std::string(kHeader) + std::string(kTenPoints) + std::string(c.before) + " coordIndex [";
    // Each triangle takes 14 bytes, so the list is about 280000 bytes long. That dwarfs whatever
    // the reader takes in one block, and makes the two outcomes below easy to tell apart.
    for (int i = 0; i < 20000; ++i) file += " 0, 1, 2, -1,\n";
    file += "] " + std::string(c.after) + "\n";
    const size_t givenAtFirstFace = BytesReadBeforeFirstFace(file, c.seekable);
    if (c.streams) {
      // A tenth of the file is about 28000 bytes, or 2000 triangles, which leaves room for
      // buffering while still showing that the list was not read to its end first.
      EXPECT_LT(givenAtFirstFace, file.size() / 10);
    } else {
      // A kept list gives its first face only when the reader is close to the end of the file. The
      // 4096 bytes allow for the little text that may still be unread by then.
      EXPECT_GT(givenAtFirstFace, file.size() - 4096);
    }
  }
}

// The order of the warnings is that of their first appearance, so the second Text2 adds to the
// first entry and does not open a new one after MarkerSet.
TEST(SceneReaderTest, WarningsAreCountedPerKindWithTheFirstPlace) {
  Result result = ReadBody(std::string(kTenPoints) +
                           "Text2 { }\nMarkerSet { } Text2 { spacing 3 }\n"
                           "Translation { translation 1e999 0 0 } IndexedFaceSet { coordIndex [ 08 1 2 ] }");
  EXPECT_EQ(result.Error(), "none");
  // An ASSERT, as the lines below index into the list. The entry is then held by reference, which
  // needs the result to stay alive and unchanged.
  ASSERT_EQ(result.warnings.all().size(), 4u);
  const Warning& texts = result.warnings.all()[0];
  EXPECT_EQ(texts.kind, "node:Text2");
  EXPECT_EQ(texts.message, "Text2 node not converted");
  EXPECT_EQ(texts.first.line, 3u);
  EXPECT_EQ(texts.first.column, 1u);
  EXPECT_EQ(texts.count, 2u);
  EXPECT_EQ(result.WarningKinds(), "node:Text2 x2, node:MarkerSet x1, non-finite x1, octal-digit x1");
  ExpectNear(result.sink.shapes[0].World(0), {0, 0, 0});  // 1e999 read as 0
  // The 08 has a digit that octal does not know. It is warned about and the face is kept, with the
  // index read as 0.
  EXPECT_EQ(result.sink.Summary(), "IndexedFaceSet_1: (0 1 2)");
}

TEST(SceneReaderTest, AnyBlockSizeGivesTheSameScene) {
  // Tokens of every kind cut at every place: names, numbers, strings, comments, CR LF.
  const std::string kFiles[] = {
      std::string(kHeader) + std::string(kTenPoints) +
          "DEF +0 Separator { # a comment that runs on\r\n Transform { translation -1.5e+1 .25 2. rotation 0 0 1 0.5 }"
          " Info { string \"multi\nline \\\" string\" }"
          " IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1, 0x4 05 6 -1 ] } }\r\nUSE +0\n"
          "Translation { translation 12345678 -0.1234567 1.5e3 } Scale { scaleFactor 0.00000001 99999999 -.5 }"
          "ShapeHints { faceType UNKNOWN_FACE_TYPE } FaceSet { startIndex 2 numVertices [ 5 ] }",
      "#Inventor V1.0 ascii\n\nSeparator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
      " IndexedTriangleStripSet { coordIndex [ 0 1 2 1 -1 ] } }",
  };
  for (const std::string& file : kFiles) {
    // The file read in one piece is the yardstick for all the cut reads. Triangulation is on, so
    // the choice of triangles, which depends on the coordinates, is compared too.
    Result whole = Read(file, true);
    ASSERT_EQ(whole.Error(), "none");
    // Without a shape to compare, the loops below would pass while checking nothing.
    ASSERT_FALSE(whole.sink.shapes.empty());
    // A block of 1 cuts between every two characters. The larger sizes leave pieces of a token
    // together and shift the cuts along the text.
    for (size_t block = 1; block <= 7; ++block) {
      SCOPED_TRACE(block);
      Result cut = Read(file, true, block);
      EXPECT_EQ(cut.Error(), "none");
      EXPECT_EQ(cut.sink.Summary(), whole.sink.Summary());
      // An ASSERT, since the loop below uses one index for both lists of shapes.
      ASSERT_EQ(cut.sink.shapes.size(), whole.sink.shapes.size());
      for (size_t i = 0; i < cut.sink.shapes.size(); ++i) {
        // Compared exactly and not with a tolerance: the same digits must give the same floats
        // however they were cut, or the numbers were joined wrongly.
        EXPECT_EQ(cut.sink.shapes[i].points, whole.sink.shapes[i].points);
        EXPECT_EQ(cut.sink.shapes[i].model, whole.sink.shapes[i].model);
      }
    }
  }
}

TEST(SceneReaderTest, ErrorPlacesDoNotDependOnTheBlockSize) {
  std::string file = std::string(kHeader) + "# one\r\n\r\nSeparator {\n  Coordinate3 { point [ 1 2 3, 4 5 ] }\n}\n";
  // Blocks of one byte part every CR from its LF, blocks of three cut through words and numbers,
  // and blocks of 64 hold whole lines.
  for (size_t block : {size_t(1), size_t(3), size_t(64)}) {
    SCOPED_TRACE(block);
    // Column 36 is the closing bracket, found where the third number of the second point should
    // stand. The column counts from the start of the line and not from the start of a block.
    EXPECT_EQ(Read(file, false, block).Error(), "5:36 expected a number in 'point', found ']'");
  }
}

}  // namespace
