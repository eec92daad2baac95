// ReadScene on line and point sets, on the groups that choose a level or
// draw copies, and on File nodes reading other files from memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"
#include "tests/support/recording_sink.h"
#include "tests/support/scene_read_result.h"

namespace {

constexpr std::string_view kHeader = "#Inventor V2.1 ascii\n";
// Six points along x: point i is at (i 0 0).
constexpr std::string_view kSixPoints = "Coordinate3 { point [ 0 0 0, 1 0 0, 2 0 0, 3 0 0, 4 0 0, 5 0 0 ] }\n";

struct Result : SceneReadResult {
  // "name: l(0 1 2) p3 4": each shape's lines and points.
  std::string Lines() const {
    std::string text;
    for (const RecordedShape& shape : sink.shapes) {
      text += (text.empty() ? "" : "; ") + shape.name + ":";
      // A kind with nothing in it is left out, so an expected text also states that a shape gave
      // no points or no faces.
      if (!shape.lines.empty()) text += " l" + shape.Lines();
      if (!shape.drawnPoints.empty()) text += " p" + shape.Points();
      if (!shape.faces.empty()) text += " f" + shape.Faces();
    }
    return text;
  }
  // Where each shape's first point lands, x only: "0 10 20".
  std::string FirstPointsX() const {
    std::string text;
    for (const RecordedShape& shape : sink.shapes) {
      // A shape without drawn points, such as a line set, is represented by its corner 0.
      uint32_t corner = shape.drawnPoints.empty() ? 0 : shape.drawnPoints[0];
      char number[32];
      // World gives the corner as placed by the transforms over the shape, so the text shows where
      // copies land; %g writes whole numbers without decimals, as 11.
      std::snprintf(number, sizeof number, "%g", double(shape.World(corner).x));
      text += (text.empty() ? "" : " ") + std::string(number);
    }
    return text;
  }
};

// The file must bring its own header. The type argument makes ReadFromMemory return this Result,
// with its two texts, instead of the plain one.
Result ReadWith(std::string_view file, const ReadOptions& options) {
  return ReadFromMemory<Result>(file, options);
}

// The options are the defaults, with no openFile set, so a File node in such a body cannot open
// anything.
Result ReadBody(std::string_view body) { return ReadWith(std::string(kHeader) + std::string(body), ReadOptions{}); }

struct ShapeCase {
  const char* why;
  std::string_view body;  // after the six points
  std::string_view lines; // Result::Lines
  std::string_view warnings = "";
};

void ExpectShapes(std::span<const ShapeCase> cases) {
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Read streamed, and kept whole for a USE: the two paths decode alike.
    for (std::string_view prefix : {"", "DEF S "}) {
      // The prefix goes right before the body, so a body has to begin with the shape that DEF is
      // to name.
      Result result = ReadBody(std::string(kSixPoints) + std::string(prefix) + std::string(c.body));
      EXPECT_EQ(result.Error(), "none");
      std::string want(c.lines);
      // Under DEF S the shape is named S instead of by type and number: LineSet_1: l(0 1) becomes
      // S: l(0 1). Only the first name is replaced, so a case may draw just one shape. An empty
      // text has no colon, and substr would throw on it, hence the check.
      if (!prefix.empty() && !want.empty()) want = "S" + want.substr(want.find(':'));
      EXPECT_EQ(result.Lines(), want) << prefix;
      EXPECT_EQ(result.WarningKinds(), c.warnings) << prefix;
    }
  }
}

TEST(SceneLinesTest, IndexedLineSetsBecomePolylinesAndSkipBadOnes) {
  // Six points allow indices 0 to 5, so 6 is the first beyond. It costs the whole polyline, not
  // just the corner: [0 6 1 -1 2 3] keeps only 2 3. The end of the list ends a polyline too, as
  // for 5 0 in the first case.
  const ShapeCase kCases[] = {
      {"negative indices end polylines", "IndexedLineSet { coordIndex [0 1 2 -1 3 4 -7 5 0] }",
       "IndexedLineSet_1: l(0 1 2) (3 4) (5 0)"},
      {"a polyline of one corner is skipped (the reference joins it to the next through garbage)",
       "IndexedLineSet { coordIndex [0 1 -1 2 -1 3 4] }", "IndexedLineSet_1: l(0 1) (3 4)", "short-line x1"},
      {"an empty polyline too", "IndexedLineSet { coordIndex [0 1 -1 -1 3 4 -1] }",
       "IndexedLineSet_1: l(0 1) (3 4)", "short-line x1"},
      {"an index beyond the list skips its polyline", "IndexedLineSet { coordIndex [0 6 1 -1 2 3] }",
       "IndexedLineSet_1: l(2 3)", "index-range x1"},
      {"no coordIndex: no lines, no shape", "IndexedLineSet { }", ""},
  };
  ExpectShapes(kCases);
}

TEST(SceneLinesTest, LineSetsTakeConsecutiveCoordinates) {
  // Each count takes the next coordinates. [1, 2, 0, 2] uses up point 0 on a single corner, gives
  // 1 2, takes nothing for the 0 and gives 3 4. In [2, 5, 2] four points are left when five are
  // asked for: the set stops there, and the last 2, which would fit, is not tried.
  const ShapeCase kCases[] = {
      {"-1 alone: one polyline over all from startIndex", "LineSet { startIndex 3 }", "LineSet_1: l(3 4 5)"},
      {"counts in turn", "LineSet { numVertices [2, 3] }", "LineSet_1: l(0 1) (2 3 4)"},
      {"a count of 1 uses up its coordinate, as the reference does", "LineSet { numVertices [1, 2, 0, 2] }",
       "LineSet_1: l(1 2) (3 4)", "short-line x1"},
      {"-1 after counts takes the rest", "LineSet { numVertices [2, -1] }", "LineSet_1: l(0 1) (2 3 4 5)"},
      {"a count beyond the list stops there", "LineSet { numVertices [2, 5, 2] }", "LineSet_1: l(0 1)",
       "index-range x1"},
  };
  ExpectShapes(kCases);
}

TEST(SceneLinesTest, PointSetsGiveOnePointPerCoordinate) {
  // Too large a numPoints is cut to the points there are, where a LineSet drops the polyline. A
  // start of 6 leaves none, and then there is no shape at all. Negative indices are passed over
  // silently, those beyond the list with a warning.
  const ShapeCase kCases[] = {
      {"numPoints -1: all from startIndex", "PointSet { startIndex 4 }", "PointSet_1: p4 5"},
      {"numPoints counts from startIndex", "PointSet { startIndex 1 numPoints 2 }", "PointSet_1: p1 2"},
      {"more points than exist: those that do", "PointSet { startIndex 3 numPoints 9 }", "PointSet_1: p3 4 5",
       "index-range x1"},
      {"a start beyond the list: none", "PointSet { startIndex 6 numPoints 1 }", "", "index-range x1"},
      {"IndexedPointSet passes over negative indices", "IndexedPointSet { coordIndex [5 -1 0 -3 2] }",
       "IndexedPointSet_1: p5 0 2"},
      {"and skips indices beyond the list", "IndexedPointSet { coordIndex [1 6 2] }", "IndexedPointSet_1: p1 2",
       "index-range x1"},
  };
  ExpectShapes(kCases);
}

TEST(SceneLinesTest, DrawStyleTurnsFacesIntoOutlinesPointsOrNothing) {
  struct Case {
    const char* why;
    std::string_view style;  // the nodes before the shape
    std::string_view shape;
    std::string_view drawn;  // Result::Lines, the shape's name left out
  };
  // Outlines repeat their first corner to close. The QuadMesh has rows 0 1 2 and 3 4 5, so its
  // cells are 0 3 4 1 and 1 4 5 2. The five-cornered face is dented at point 3 and comes out as
  // three triangles, while the quad in the first case stays whole.
  const Case kCases[] = {
      {"LINES: a polygon's outline, closed, without the diagonals of its triangles", "DrawStyle { style LINES }",
       "IndexedFaceSet { coordIndex [0 1 2 3 -1 3 4 5] }", "l(0 1 2 3 0) (3 4 5 3)"},
      {"LINES: each triangle of a strip", "DrawStyle { style LINES }", "TriangleStripSet { numVertices [4] }",
       "l(0 1 2 0) (1 2 3 1)"},
      {"LINES: a quad mesh's cells, as the renderer draws its quads", "DrawStyle { style LINES }",
       "QuadMesh { verticesPerRow 3 verticesPerColumn 2 }", "l(0 3 4 1 0) (1 4 5 2 1)"},
      {"LINES: a face not known to be convex is split, as the renderer splits it, and its inner edges drawn",
       "Coordinate3 { point [0 0 0, 2 0 0, 2 2 0, 1 0.5 0, 0 2 0] } ShapeHints { faceType UNKNOWN_FACE_TYPE } "
       "DrawStyle { style LINES }",
       "IndexedFaceSet { coordIndex [0 1 2 3 4 -1 0 1 2] }", "l(1 2 3 1) (3 4 0 3) (3 0 1 3) (0 1 2 0)"},
      {"LINES: a Cube's faces as the renderer draws its quads", "DrawStyle { style LINES }", "Cube { }",
       "l(0 1 3 2 0) (5 4 6 7 5) (1 5 7 3 1) (4 0 2 6 4) (4 5 1 0 4) (2 3 7 6 2)"},
      {"POINTS: every vertex once", "DrawStyle { style POINTS }", "IndexedFaceSet { coordIndex [0 1 2 -1 2 1 3] }",
       "p0 1 2 3"},
      {"POINTS on a line set: its vertices", "DrawStyle { style POINTS }", "LineSet { numVertices [3] }", "p0 1 2"},
      {"INVISIBLE: nothing, not even a name", "DrawStyle { style INVISIBLE }", "FaceSet { numVertices [3] }", ""},
      {"FILLED as before", "DrawStyle { style LINES } DrawStyle { }", "FaceSet { numVertices [3] }", "f(0 1 2)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // Streamed, and kept whole for a USE: the two paths draw alike.
    for (std::string_view prefix : {"", "DEF S "}) {
      // The style stands before the prefix, so that DEF names the shape and not the DrawStyle.
      Result result = ReadBody(std::string(kSixPoints) + std::string(c.style) + " " + std::string(prefix) +
                               std::string(c.shape));
      EXPECT_EQ(result.Error(), "none");
      std::string lines = result.Lines();
      // Cuts the name off, so one expected text serves both prefixes. An INVISIBLE shape leaves an
      // empty text, where find gives npos, npos + 2 wraps round to 1, and substr would throw for a
      // start past the end.
      if (!lines.empty()) lines = lines.substr(lines.find(": ") + 2);
      EXPECT_EQ(lines, c.drawn) << prefix;
    }
  }
}

TEST(SceneLinesTest, LinesAndPointsTakeTheirBoundMaterials) {
  struct Case {
    const char* why;
    std::string_view body;       // after the points and the materials (red = index)
    std::string_view drawn;      // Result::Lines
    std::string_view materials;  // the red of each material the sink was given, in order
  };
  // With PER_VERTEX, counts 2 and -1 give segments starting at vertices 0, 2, 3 and 4; entry 1
  // goes unused, since vertex 1 only ends a segment. With materialIndex [7 7 6] both segments
  // start on a 7, so they stay one polyline with one material, and the 6 has no effect.
  const Case kCases[] = {
      {"PER_PART: a segment each; a polyline splits where they differ",
       "MaterialBinding { value PER_PART } IndexedLineSet { coordIndex [0 1 2 -1 3 4 5] }",
       "IndexedLineSet_1: l(0 1) (1 2) (3 4) (4 5)", "0 1 2 3"},
      {"PER_FACE: a polyline each", "MaterialBinding { value PER_FACE } LineSet { numVertices [3 3] }",
       "LineSet_1: l(0 1 2) (3 4 5)", "0 1"},
      {"PER_VERTEX: a segment takes its first vertex's",
       "MaterialBinding { value PER_VERTEX } LineSet { numVertices [2 -1] }", "LineSet_1: l(0 1) (2 3) (3 4) (4 5)",
       "0 2 3 4"},
      {"PER_VERTEX_INDEXED through materialIndex, equal neighbours joined",
       "MaterialBinding { value PER_VERTEX_INDEXED } "
       "IndexedLineSet { coordIndex [0 1 2 -1 3 4 5] materialIndex [7 7 6 -1 5 5 5] }",
       "IndexedLineSet_1: l(0 1 2) (3 4 5)", "7 5"},
      {"PER_PART_INDEXED on a vertexProperty's colours",
       "IndexedLineSet { vertexProperty VertexProperty { orderedRGBA [0xff0000ff, 0x00ff00ff] "
       "materialBinding PER_PART_INDEXED } coordIndex [0 1 2] materialIndex [1 0] }",
       "IndexedLineSet_1: l(0 1) (1 2)", "0 1"},
      {"points: one each, by their coordinate when indexed",
       "MaterialBinding { value PER_VERTEX_INDEXED } IndexedPointSet { coordIndex [5 3] } "
       "MaterialBinding { value PER_VERTEX } PointSet { startIndex 4 }",
       "IndexedPointSet_1: p5 3; PointSet_1: p4 5", "5 3 0 1"},
      // The renderer draws a shared vertex once a face; the last one shows.
      {"POINTS: a vertex once, with the last face's material, in the order first drawn",
       "DrawStyle { style POINTS } MaterialBinding { value PER_FACE } "
       "IndexedFaceSet { coordIndex [0 1 2 -1 0 2 3 -1 4 2 5] }",
       "IndexedFaceSet_1: p0 1 2 3 4 5", "1 0 2 1 2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    Result result = ReadBody(std::string(kSixPoints) +
                             "Material { diffuseColor [0 0 0, 1 0 0, 2 0 0, 3 0 0, 4 0 0, 5 0 0, 6 0 0, 7 0 0] } " +
                             std::string(c.body));
    EXPECT_EQ(result.Error(), "none");
    EXPECT_EQ(result.Lines(), c.drawn);
    std::string reds;
    // Lists calls, not points. In the last case points 0 to 5 end up with materials 1 0 2 1 2 2,
    // point 2 taking the last of its three faces; 4 and 5 agree and share a call, so the text is 1
    // 0 2 1 2.
    for (const SurfaceMaterial& material : result.sink.materials) {
      reds += (reds.empty() ? "" : " ") + std::to_string(int(material.diffuse.x));
    }
    EXPECT_EQ(reds, c.materials);
  }
}

// The vertexProperty replaces the six points for its own PointSet only: that one starts at 7, and
// the LineSet after it is back on all six, starting at 0.
TEST(SceneLinesTest, AShapesOwnVerticesServeItsLinesAndPoints) {
  Result result = ReadBody(std::string(kSixPoints) +
                           "PointSet { vertexProperty VertexProperty { vertex [ 7 0 0, 8 0 0 ] } }\n"
                           "LineSet { }\n");
  EXPECT_EQ(result.Error(), "none");
  EXPECT_EQ(result.Lines(), "PointSet_1: p0 1; LineSet_1: l(0 1 2 3 4 5)");
  EXPECT_EQ(result.FirstPointsX(), "7 0");
}

// A marker at x = 1: each copy draws its point there, moved as the copy says.
constexpr std::string_view kMarker = "Separator { Coordinate3 { point [ 1 0 0 ] } PointSet { } }";

// These bodies do not get the six points: the marker brings its own coordinate, and its Separator
// keeps it in. A bare PointSet shows at the origin, as 0 where nothing moves it, which tells a
// wrongly chosen LOD child from the marker's 1.
TEST(SceneLinesTest, CopiesAndLevelsPickAndPlaceTheirChildren) {
  struct Case {
    const char* why;
    std::string body;
    std::string_view xs;  // Result::FirstPointsX
  };
  const std::string marker(kMarker);
  // CENTER puts two copies 10 apart at -5 and 5, so the marker lands at -4 and 6. An Array's
  // default separation is 1 along x, so under a scale of 2 the points 1 and 2 land at 2 and 4. A
  // copy's matrix acts before the scale above it: (1 + 5) * 2 is 12, and 1 * 3 * 2 is 6.
  const Case kCases[] = {
      {"Array FIRST: copies at 0, 10, 20", "Array { numElements1 3 separation1 10 0 0 " + marker + " }", "1 11 21"},
      {"Array LAST mirrors FIRST", "Array { origin LAST numElements1 3 separation1 10 0 0 " + marker + " }",
       "1 -9 -19"},
      {"Array CENTER centres the row", "Array { origin CENTER numElements1 2 separation1 10 0 0 " + marker + " }",
       "-4 6"},
      {"element 1 runs innermost", "Array { numElements1 2 numElements2 2 separation1 10 0 0 separation2 100 0 0 " +
                                       marker + " }",
       "1 11 101 111"},
      {"a count of 0 makes no copies", "Array { numElements1 0 " + marker + " }", ""},
      {"the offset is moved by the transforms above", "Scale { scaleFactor 2 1 1 } Array { numElements1 2 " +
                                                          marker + " }",
       "2 4"},
      {"MultipleCopy: each matrix acts first, then those above",
       "Scale { scaleFactor 2 1 1 } MultipleCopy { matrix [ 1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1, "
       "3 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ] " +
           marker + " }",
       "12 6"},
      {"nothing leaks out of a copy", "Array { numElements1 2 Translation { translation 10 0 0 } " + marker +
                                          " } PointSet { }",
       "11 12 0"},
      {"a -2 Switch inside picks the copy's number",
       "Array { numElements1 2 separation1 0 0 0 Switch { whichChild -2 " + marker +
           " Separator { Coordinate3 { point [ 2 0 0 ] } PointSet { } } } }",
       "1 2"},
      {"LOD: the viewer is at the origin; centre 5 0 0 is beyond range 1",
       "LOD { range [ 1 ] center 5 0 0 PointSet { } " + marker + " }", "1"},
      {"LOD: the centre is placed by the matrix", "Translation { translation 0.5 0 0 } LOD { range [ 1 ] " + marker +
                                                     " PointSet { } }",
       "1.5"},
      {"LOD: past the last range, at most the last child", "LOD { range [ 1 2 ] center 9 0 0 " + marker + " }", "1"},
      {"LOD: the last camera is the viewer", "PerspectiveCamera { position 0 0 10 } LOD { range [ 1 ] PointSet { } " +
                                                 marker + " }",
       "1"},
      {"LOD: a camera inside a Separator is taken back",
       "Separator { OrthographicCamera { position 0 0 10 } } LOD { range [ 1 ] " + marker + " PointSet { } }", "1"},
      {"LOD: its state leaks out, as a Group's", "LOD { Translation { translation 3 0 0 } } " + marker, "4"},
      {"LevelOfDetail: without a viewport, the last child", "LevelOfDetail { screenArea [ 10 ] PointSet { } " +
                                                                 marker + " }",
       "1"},
      {"LevelOfDetail: an empty screenArea picks child 0", "LevelOfDetail { screenArea [ ] " + marker +
                                                                " PointSet { } }",
       "1"},
  };
  // LOD holds the distance from viewer to centre against its ranges: 5 is beyond 1 and picks child
  // 1, 0.5 is within it and picks child 0. Distance 9 is past both 1 and 2, but there is just one
  // child, so that one is drawn. A camera at z 10 makes the distance 10; once its Separator has
  // ended, it is 0 again.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    for (std::string_view prefix : {"", "DEF G "}) {
      // DEF names the body's first node, which may be a transform. FirstPointsX has no names in
      // it, so both runs expect the same text.
      Result result = ReadBody(std::string(prefix) + c.body);
      EXPECT_EQ(result.Error(), "none");
      EXPECT_EQ(result.FirstPointsX(), c.xs) << prefix;
      EXPECT_EQ(result.WarningKinds(), "") << prefix;
    }
  }
}

TEST(SceneLinesTest, ACopyBombStopsBeforeItDrawsACopy) {
  // 30000 cubed is 27000000000000, far beyond 32 bits, and the message must give the total without
  // wrapping, with one node more than the copies.
  Result result = ReadWith(std::string(kHeader) +
                               "Array { numElements1 30000 numElements2 30000 numElements3 30000 PointSet { } }",
                           ReadOptions{});
  EXPECT_EQ(result.Error(), "2:1 Array would draw 27000000000001 nodes more (copies, USEs and included files "
                            "counted), past the limit of 10000000 for one file");
  EXPECT_EQ(result.FirstPointsX(), "");
}

// Files in memory, opened by the name the reader asks for.
struct Files {
  // Keyed by the path with forward slashes, as generic_string writes it on every platform.
  std::map<std::string, std::string> bytes;
  std::vector<std::string> opened;

  // The returned options hold a function that points back at this object, so it must stay where it
  // is and outlive the read.
  ReadOptions Options(std::string folder, std::string file) {
    ReadOptions options;
    options.folder = folder;
    options.file = file;
    options.openFile = [this](const std::filesystem::path& path, const std::filesystem::path&) {
      // Noted before the lookup, so files that are not found are listed too.
      opened.push_back(path.generic_string());
      IncludedFile included;
      auto found = bytes.find(path.generic_string());
      if (found == bytes.end()) {
        included.why = "cannot open: No such file or directory";
      } else {
        included.source = std::make_unique<MemorySource>(found->second);
      }
      return included;
    };
    return options;
  }
};

TEST(SceneLinesTest, FileNodesReadTheirFileFromTheIncludingFilesFolder) {
  Files files;
  // The top file's folder is models, so parts/wheel.iv becomes models/parts/wheel.iv; the hub.iv
  // it names is then looked for beside it, not in models.
  files.bytes["models/parts/wheel.iv"] =
      std::string(kHeader) + "Translation { translation 10 0 0 } File { name \"hub.iv\" }";
  files.bytes["models/parts/hub.iv"] = std::string(kHeader) + "DEF Hub PointSet { }";
  // The coordinate at x = 1 reaches into the included files, which give none of their own. Through
  // the wheel the hub lands at 1 + 10, as does the PointSet after it; the Separator then undoes
  // the move, so Again and its USE land at 1.
  const std::string top = std::string(kHeader) + "Coordinate3 { point [ 1 0 0 ] }\n"
                          "Separator { File { name \"parts/wheel.iv\" } PointSet { } }\n"
                          "DEF Again File { name \"parts/hub.iv\" } USE Again\n";
  Result result = ReadWith(top, files.Options("models", "models/car.iv"));
  EXPECT_EQ(result.Error(), "none");
  // A name is found in the folder of the file that gives it; a file named
  // again is opened only to be known, and the scene read before is drawn;
  // a USE of a File node opens nothing.
  EXPECT_EQ(files.opened, (std::vector<std::string>{"models/parts/wheel.iv", "models/parts/hub.iv",
                                                    "models/parts/hub.iv"}));
  // The wheel's translation leaks out of its File node, as out of a Group.
  EXPECT_EQ(result.FirstPointsX(), "11 11 1 1");
}

TEST(SceneLinesTest, NamesDefinedInAnIncludedFileAreItsOwn) {
  Files files;
  files.bytes["hub.iv"] = std::string(kHeader) + "DEF Hub PointSet { }";
  Result result = ReadWith(std::string(kHeader) + "File { name \"hub.iv\" } USE Hub", files.Options("", "top.iv"));
  // Column 28 is the name Hub, not the word USE at 24. The File node has read the hub by then, but
  // its DEF does not reach the file that includes it.
  EXPECT_EQ(result.Error(), "2:28 USE of 'Hub', which is not defined");
}

TEST(SceneLinesTest, FileNodesThatFormACycleAreAnError) {
  struct Case {
    const char* why;
    std::map<std::string, std::string> files;
    std::string error;
  };
  const std::string header(kHeader);
  // The place is that of the File node in the top file, even when the trouble lies deeper: column
  // 13 is in a.iv, though sub/b.iv closes the circle. There ../a.iv is taken from sub and reduced
  // to a.iv, so that the names match. The third case adds the place inside sub/bad.iv after its
  // name.
  const Case kCases[] = {
      {"a file that names itself", {{"a.iv", header + "File { name \"a.iv\" }"}},
       "2:1 File node includes 'a.iv', which is already being read: a.iv -> a.iv"},
      {"two files that name each other",
       {{"a.iv", header + "Separator { File { name \"sub/b.iv\" } }"}, {"sub/b.iv", header + "File { name \"../a.iv\" }"}},
       "2:13 File node includes 'a.iv', which is already being read: a.iv -> sub/b.iv -> a.iv"},
      {"a file that does not read",
       {{"a.iv", header + "Group { File { name \"sub/b.iv\" } }"},
        {"sub/b.iv", header + "File { name \"bad.iv\" }"},
        {"sub/bad.iv", header + "Separator {"}},
       "2:9 the file 'sub/bad.iv' named by this File node does not read: line 2, column 12: expected '}' to end "
       "Separator, found the end of the file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    Files files;
    files.bytes = c.files;
    // The top file is handed over as text, so the reader knows its name only from the options, and
    // needs it to see that a File node leads back there.
    Result result = ReadWith(files.bytes["a.iv"], files.Options("", "a.iv"));
    EXPECT_EQ(result.Error(), c.error);
  }
}

TEST(SceneLinesTest, AMissingFileIsAWarningAndTheSceneGoesOn) {
  Files files;
  // Files is empty, so the lookup fails. Unlike a file that is found but does not read, this is no
  // error, and the marker after it is still drawn.
  Result result = ReadWith(std::string(kHeader) + "File { name \"gone.iv\" } " + std::string(kMarker),
                           files.Options("here", "here/top.iv"));
  EXPECT_EQ(result.Error(), "none");
  EXPECT_EQ(result.FirstPointsX(), "1");
  ASSERT_EQ(result.warnings.all().size(), 1u);
  EXPECT_EQ(result.warnings.all()[0].message,
            "File node names 'here/gone.iv': cannot open: No such file or directory; it draws nothing");
  // Without a way to open files, the same.
  Result unopened = ReadBody("File { name \"gone.iv\" } " + std::string(kMarker));
  EXPECT_EQ(unopened.Error(), "none");
  EXPECT_EQ(unopened.FirstPointsX(), "1");
  EXPECT_EQ(unopened.warnings.all().size(), 1u);
}

}  // namespace
