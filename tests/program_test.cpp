// The whole program through the stream console: dialogue, files, reports
// and the final screen.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace {

// A model as Inventor libraries write it: the opener lines carry the first
// values and an empty line stands before each node's closing brace.
const std::string kSquare =
    "#Inventor V2.0 ascii\r\n"
    "Separator {\r\n"
    "  Coordinate3 {\r\n"
    "    point [ 0 0 0,\r\n"
    "      1 0 0,\r\n"
    "      1 1 0,\r\n"
    "      0 1 0 ]\r\n"
    "\r\n"
    "  }\r\n"
    "  IndexedFaceSet {\r\n"
    "    coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ]\r\n"
    "\r\n"
    "  }\r\n"
    "}\r\n";

// Joins the keys of one run. Each name is closed by a carriage return, as Enter would do; the
// characters of `more` follow without one and answer the error reports, one key each, or the final
// key prompt.
std::string Keys(const std::string& input, const std::string& output, const std::string& more = "") {
  return input + "\r" + output + "\r" + more;
}


TEST(ProgramTest, ConvertsAModelAndShowsTheFinalScreen) {
  TempDir dir;
  const std::string input = dir.Write("square.iv", kSquare);
  const std::string output = dir.Path("square.obj");
  const ProgramOutput run = RunProgramWithKeys(Keys(input, output, "x"));
  EXPECT_EQ(run.reports, "");
  // The empty line before the brace counts as a point line without numbers, so the last vertex is
  // written twice and the total is 5 for four corners. Indices move from zero-based to one-based:
  // 0, 2, 3 becomes f 1 3 4.
  EXPECT_EQ(dir.Read("square.obj"), CrLfLines({kHeaderLine, "v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0",
                                               "v 0 1 0", "# 5 vertices", "# 0 normals ", "f 1 2 3",
                                               "f 1 3 4", "# 1 elements "}));
  // Three lines ended on row 24 scrolled the banner up by three rows.
  EXPECT_EQ(run.screen, ScreenOf({
                            "3 character suffix (DOS standard).",
                            " Beta software use at your own risk.",
                            "",
                            "",
                            " Convert Inventor (.IV) file  to Wavefront Object file (.OBJ).",
                            "",
                            " ENTER Inventor (.IV) file:",
                            "? " + input,
                            " ENTER Wavefront Object file (.OBJ):",
                            "? " + output,
                            "",
                            " ERROR POINTS LINE <> 3.  0",  // the empty line before the brace
                            "",
                            "",
                            " END POINT",
                            " END FACE",
                            "",
                            "",
                            "",
                            "",
                            "Total number of points & facets: 5  1  2",
                            "",
                            " Done!",
                            "",
                            "Press any key to continue",
                        }));
}

TEST(ProgramTest, BannerAndPromptsBeforeTheFirstName) {
  // The input ends while the first name is typed: the program stops there.
  const ProgramOutput run = RunProgramWithKeys("half");
  // The typed letters are echoed after the question mark, and the OBJ prompt is missing because no
  // return ended the first name.
  EXPECT_EQ(run.screen, ScreenOf({"", "Software by Tamrisk tamrisk@example.com",
                                  "Input files and output files must be 8 character prefix and",
                                  "3 character suffix (DOS standard).", " Beta software use at your own risk.",
                                  "", "", " Convert Inventor (.IV) file  to Wavefront Object file (.OBJ).", "",
                                  " ENTER Inventor (.IV) file:", "? half"}));
  // Running out of keys is a plain stop, not an error with a report.
  EXPECT_EQ(run.reports, "");
}

TEST(ProgramTest, EmptyInputReportsReadingPastTheEnd) {
  TempDir dir;
  const std::string input = dir.Write("empty.iv", "");
  const ProgramOutput run = RunProgramWithKeys(Keys(input, dir.Path("empty.obj"), "y"));
  EXPECT_EQ(run.reports, ReportText(62, 70, "Input past end of file", "[Yes]"));
  // After Yes the run goes on to its closing line, so the file holds header and trailer with
  // nothing between. The -1 is the same count that stands in the middle of the totals on the
  // screen.
  EXPECT_EQ(dir.Read("empty.obj"), CrLfLines({kHeaderLine, "# -1 elements "}));
  EXPECT_NE(run.screen.find("Total number of points & facets: 0 -1  0"), std::string::npos);
  EXPECT_NE(run.screen.find("Press any key to continue"), std::string::npos);
}

TEST(ProgramTest, MissingInputAnsweredYesRunsToTheEnd) {
  TempDir dir;
  const ProgramOutput run = RunProgramWithKeys(Keys(dir.Path("missing.iv"), dir.Path("out.obj"), "yyy"));
  // Three keys answer three reports. Yes goes on past the failed open at 55, so two later uses of
  // the input, which was never opened, fail with 52.
  EXPECT_EQ(run.reports, ReportText(53, 55, "File not found", "[Yes]") +
                             ReportText(52, 70, "Bad file name or number", "[Yes]") +
                             ReportText(52, 253, "Bad file name or number", "[Yes]"));
  EXPECT_EQ(dir.Read("out.obj"), CrLfLines({kHeaderLine, "# -1 elements "}));
  EXPECT_NE(run.screen.find("Press any key to continue"), std::string::npos);
}

TEST(ProgramTest, MissingInputAnsweredNoStopsAtOnceAndKeepsTheObjFile) {
  TempDir dir;
  // The OBJ file is opened before the input (54 against 55 in the reports), so this text survives
  // only if opening does not empty the file.
  dir.Write("out.obj", "an earlier conversion");
  const ProgramOutput run = RunProgramWithKeys(Keys(dir.Path("missing.iv"), dir.Path("out.obj"), "n"));
  EXPECT_EQ(run.reports, ReportText(53, 55, "File not found", "[No]"));
  EXPECT_EQ(dir.Read("out.obj"), "an earlier conversion");  // nothing was written to it
  // No ends the run at the report, before the closing screen with its key prompt.
  EXPECT_EQ(run.screen.find("Press any key"), std::string::npos);
}

// The two names typed the wrong way round: the model named at the OBJ
// prompt survives a No at the report of the missing input; Yes goes on and
// the header line replaces it, as an OBJ file would be replaced.
TEST(ProgramTest, ModelTypedAtTheObjPromptSurvivesANo) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    TempDir dir;
    const std::string model = dir.Write("model.iv", kSquare);
    const ProgramOutput run = RunProgramWithKeys(Keys(dir.Path("model.obj"), model, yes ? "yyy" : "n"));
    // Cut at the question, because the rest differs between the two runs: the answer shown is
    // another one, and Yes leads to further reports.
    EXPECT_EQ(run.reports.substr(0, run.reports.find("Continue?")), "Unhandled Error #53\nLine:55\nFile not found\n");
    EXPECT_EQ(dir.Read("model.iv"), yes ? CrLfLines({kHeaderLine, "# -1 elements "}) : kSquare);
  }
}

TEST(ProgramTest, SameFileAtBothPromptsIsRefusedAndKept) {
  TempDir dir;
  const std::string model = "hello\r\n";
  const std::string input = dir.Write("model.iv", model);
  // Another spelling of the same path. Comparing the two names as text would miss that they lead
  // to one file.
  const std::string sameFile = dir.Path("sub/../model.iv");
  // The directory must exist before the run, or the path through sub would not resolve to the
  // model.
  std::filesystem::create_directory(dir.Path("sub"));
  const ProgramOutput run = RunProgramWithKeys(Keys(input, sameFile, "yyy"));
  // Here the output is what stays unopened after the first Yes, so the later reports of 52 come
  // from other lines (67 and 259) than with a missing input.
  EXPECT_EQ(run.reports, ReportText(64, 54, "Bad file name", "[Yes]") +
                             ReportText(52, 67, "Bad file name or number", "[Yes]") +
                             ReportText(52, 259, "Bad file name or number", "[Yes]"));
  // Even three times Yes must not write the header line over the model.
  EXPECT_EQ(dir.Read("model.iv"), model);
}

TEST(ProgramTest, MissingDirectoryInEitherName) {
  TempDir dir;
  const std::string input = dir.Write("model.iv", "hello\r\n");
  // The input exists here, so the report at 54 can only concern the output name. The second run
  // turns this round and expects 55. A missing directory is error 76, while a missing file in an
  // existing directory is 53.
  ProgramOutput run = RunProgramWithKeys(Keys(input, dir.Path("nowhere/out.obj"), "n"));
  EXPECT_EQ(run.reports, ReportText(76, 54, "Path not found", "[No]"));
  run = RunProgramWithKeys(Keys(dir.Path("nowhere/in.iv"), dir.Path("out.obj"), "n"));
  EXPECT_EQ(run.reports, ReportText(76, 55, "Path not found", "[No]"));
}

}  // namespace
