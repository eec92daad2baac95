// Whole models through the stream console: the OBJ bytes, the reports and
// what the screen shows.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/program_run.h"

namespace {

struct Converted {
  std::string obj;
  std::string reports;
  std::vector<std::string> rows;  // the 25 screen rows
};

// Converts `model`, answering reports with `answers`.
Converted Convert(const std::string& model, const std::string& answers = "") {
  TempDir dir;
  const std::string input = dir.Write("model.iv", model);
  const ProgramOutput output = RunProgramWithKeys(input + "\r" + dir.Path("model.obj") + "\r" + answers);
  Converted converted{dir.Read("model.obj"), output.reports, {}};
  std::istringstream screen(output.screen);
  for (std::string row; std::getline(screen, row);) converted.rows.push_back(row);
  return converted;
}

TEST(ConversionTest, ThreePointsAndATriangleGiveEveryKindOfObjLine) {
  const Converted c = Convert(
      "Coordinate3 {\n"
      "point [ 0 0 0,\n"
      "1.5 -0.25 0,\n"
      "0 0.5 12345678 ]\n"
      "}\n"
      "IndexedFaceSet {\n"
      "coordIndex [ 0, 1, 2, -1 ]\n"
      "}\n");
  EXPECT_EQ(c.obj, CrLfLines({kHeaderLine, "v 0 0 0", "v 1.5 -.25 0", "v 0 .5 1.234568E+07", "# 3 vertices",
                              "# 0 normals ", "f 1 2 3", "# 0 elements "}));
  EXPECT_EQ(c.reports, "");
}

TEST(ConversionTest, TheLayoutOfTheInputFormatConvertsWithoutReports) {
  const Converted c = Convert(
      "#Inventor V2.0 ascii\n"
      "Separator {\n"
      "  Coordinate3 {\n"
      "    point [ 0 0 0,\n"
      "    1 0 0,\n"
      "    1 1 0,\n"
      "    0 1 0 ]\n"
      "  }\n"
      "  IndexedFaceSet {\n"
      "    coordIndex [ 0, 1, 2, -1,\n"
      "    0, 2, 3, -1 ]\n"
      "  }\n"
      "}\n");
  EXPECT_EQ(c.obj, CrLfLines({kHeaderLine, "v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0", "# 4 vertices",
                              "# 0 normals ", "f 1 2 3", "f 1 3 4", "# 1 elements "}));
  EXPECT_EQ(c.reports, "");
  EXPECT_EQ(c.rows[11], " END POINT");  // row 15 before the final block scrolled it
  EXPECT_EQ(c.rows[12], " END FACE");
}

TEST(ConversionTest, ProgressRowsShowEveryTenItems) {
  std::string model = "Coordinate3 {\npoint [ 0 0 0,\n";
  for (int i = 1; i < 12; ++i) model += std::to_string(i) + " 0 0,\n";
  model += "}\nIndexedFaceSet {\ncoordIndex [ 0, 1, 2, -1, 3, 4, 5, -1,\n";
  for (int i = 1; i < 6; ++i) model += "0, 1, 2, -1, 3, 4, 5, -1,\n";
  model += "}\n";
  const Converted c = Convert(model);
  EXPECT_EQ(c.reports, "");
  // Row 22 and row 23 as they were, moved up by the lines ended on row 24:
  // " END FACE" and the three lines of the final block.
  EXPECT_EQ(c.rows[17], "Number of points: 10");
  EXPECT_EQ(c.rows[18], "Number of facets: 10");
  EXPECT_EQ(c.rows[19], " END FACE");
  EXPECT_EQ(c.rows[20], "Total number of points & facets: 12  11  12");
  EXPECT_EQ(c.rows[22], " Done!");
  EXPECT_EQ(c.rows[24], "Press any key to continue");
}

TEST(ConversionTest, EachFaceSectionCountsWhatCameSinceThePrevious) {
  const Converted c = Convert(
      "Coordinate3 {\npoint [ 0 0 0,\n1 0 0,\n0 1 0 ]\n}\n"
      "IndexedFaceSet {\ncoordIndex [ 0, 1, 2, -1 ]\n}\n"
      "Coordinate3 {\npoint [ 5 5 5,\n6 6 6 ]\n}\n"
      "IndexedFaceSet {\ncoordIndex [ 0, 1, 2, -1 ]\n}\n");
  EXPECT_EQ(c.obj, CrLfLines({kHeaderLine, "v 0 0 0", "v 1 0 0", "v 0 1 0", "# 3 vertices", "# 0 normals ",
                              "f 1 2 3", "v 5 5 5", "v 6 6 6", "# 3 vertices", "# 0 normals ", "f 1 2 3",
                              "# 1 elements "}));
}

TEST(ConversionTest, HeaderOnTheLastLineReadsPastTheEnd) {
  const Converted c = Convert("Coordinate3 {\n", "y");
  EXPECT_EQ(c.reports, ReportText(62, 78, "Input past end of file", "[Yes]"));
  // The blank line left behind is a point line without numbers.
  EXPECT_EQ(c.obj, CrLfLines({kHeaderLine, "v 0 0 0", "# -1 elements "}));
  EXPECT_EQ(c.rows[20], "Total number of points & facets: 1 -1  1");
}

TEST(ConversionTest, EleventhNumberAnsweredYesOrNo) {
  const std::string model = "Coordinate3 {\npoint [ 1 2 3 4 5 6 7 8 9 10 11\n}\n";
  Converted c = Convert(model, "y");
  EXPECT_EQ(c.reports, ReportText(9, 312, "Subscript out of range", "[Yes]"));
  EXPECT_EQ(c.obj, CrLfLines({kHeaderLine, "v 0 0 0", "# -1 elements "}));
  EXPECT_NE(std::find(c.rows.begin(), c.rows.end(), " ERROR POINTS LINE <> 3.  11"), c.rows.end());

  c = Convert(model, "n");
  EXPECT_EQ(c.reports, ReportText(9, 312, "Subscript out of range", "[No]"));
  EXPECT_EQ(c.obj, CrLfLines({kHeaderLine}));
  EXPECT_EQ(c.rows[24], "");  // stopped at once: no final prompt
}

TEST(ConversionTest, MalformedLinesOfEachKindAreReportedAndTheRunGoesOn) {
  const Converted c = Convert(
      "Coordinate3 {\npoint [ 0 0 0,\n1 2,\n3 4 5 6,\n7 8 9 ]\n}\n"
      "IndexedFaceSet {\ncoordIndex [ 0, 1, 2, -1,\n0, 1,\n-1, 0, 1, -1, 1, 2, 3, -1,\n1, 2, 3, -1 ]\n}\n");
  EXPECT_EQ(c.reports, "");
  EXPECT_EQ(c.obj, CrLfLines({kHeaderLine, "v 0 0 0", "v 0 0 0", "v 0 0 0", "v 7 8 9", "# 4 vertices",
                              "# 0 normals ", "f 1 2 3", "f 1 2 3", "f 1 1 1", "f 2 3 4", "f 2 3 4",
                              "# 4 elements "}));
  // The count report wrote the corners still held and the second triangle
  // of slots 5 to 7, still zero. The last report is still on the screen.
  EXPECT_NE(std::find(c.rows.begin(), c.rows.end(), " ERROR NEGATIVE INDEX"), c.rows.end());
}

}  // namespace
