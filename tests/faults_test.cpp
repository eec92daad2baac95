// A failing disk, end to end: the report names the code and the statement,
// a partial line stays as far as it was written, Yes goes on and No stops,
// and nothing written before the fault is lost.
#include <gtest/gtest.h>

#include "tests/support/faulty_file_system.h"
#include "tests/support/program_run.h"

namespace {

const std::string kModel =
    "Coordinate3 {\r\n"
    "point [ 0 0 0,\r\n"
    "1 0 0,\r\n"
    "0 1 0 ]\r\n"
    "}\r\n"
    "IndexedFaceSet {\r\n"
    "coordIndex [ 0, 1, 2, -1 ]\r\n"
    "}\r\n";

const std::vector<std::string> kCompleteLines = {kHeaderLine,    "v 0 0 0", "v 1 0 0",      "v 0 1 0",
                                                 "# 3 vertices", "# 0 normals ", "f 1 2 3", "# 0 elements "};

// The header line takes writes 1 to 6 (five pieces and the line end); the
// first vertex line writes 7 to 13: "v ", "0", " ", "0", " ", "0", CR LF.
constexpr int kFirstVertexY = 10;


// What one run over a faulty file system left behind.
struct FaultyRun {
  ProgramOutput output;
  std::string obj;
};

FaultyRun Convert(FaultyFileSystem& fileSystem, const std::string& answers, const std::string& model = kModel) {
  TempDir dir;
  const std::string input = dir.Write("model.iv", model);
  FaultyRun run;
  run.output = RunProgramWithKeys(input + "\r" + dir.Path("model.obj") + "\r" + answers, fileSystem);
  run.obj = dir.Read("model.obj");
  return run;
}

TEST(FaultsTest, WriteFailuresNameTheirCodeAndStatement) {
  const struct {
    int error;
    int code;
    std::string description;
  } cases[] = {
      {ENOSPC, 75, "Path/File access error"},
      {EIO, 75, "Path/File access error"},
      {EACCES, 70, "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    FaultyFileSystem fileSystem;
    fileSystem.failingWrite = kFirstVertexY;
    fileSystem.writeError = c.error;
    const FaultyRun run = Convert(fileSystem, "y");
    EXPECT_EQ(run.output.reports, ReportText(c.code, 132, c.description, "[Yes]"));
    // The torn line stays; the next line follows it directly.
    std::vector<std::string> lines = kCompleteLines;
    lines.erase(lines.begin() + 1, lines.begin() + 3);
    lines.insert(lines.begin() + 1, "v 0 v 1 0 0");
    EXPECT_EQ(run.obj, CrLfLines(lines));
    EXPECT_NE(run.output.screen.find("Total number of points & facets: 3  0  1"), std::string::npos);
  }
}

TEST(FaultsTest, NoAtAWriteFailureKeepsWhatWasWritten) {
  FaultyFileSystem fileSystem;
  fileSystem.failingWrite = kFirstVertexY;
  fileSystem.writeError = ENOSPC;
  const FaultyRun run = Convert(fileSystem, "n");
  EXPECT_EQ(run.output.reports, ReportText(75, 132, "Path/File access error", "[No]"));
  EXPECT_EQ(run.obj, CrLfLines({kHeaderLine}) + "v 0 ");
  EXPECT_EQ(run.output.screen.find("Press any key"), std::string::npos);
  EXPECT_NE(run.output.screen.find(" ENTER Wavefront Object file (.OBJ):"), std::string::npos);
}

TEST(FaultsTest, ShortWriteKeepsTheBytesItTook) {
  FaultyFileSystem fileSystem;
  fileSystem.failingWrite = 1;  // the header's first piece
  const FaultyRun run = Convert(fileSystem, "y");
  EXPECT_EQ(run.output.reports, ReportText(75, 67, "Path/File access error", "[Yes]"));
  std::vector<std::string> rest(kCompleteLines.begin() + 1, kCompleteLines.end());
  EXPECT_EQ(run.obj, kHeaderLine.substr(0, 22) + CrLfLines(rest));
}

TEST(FaultsTest, ReadFailureAtTheFirstLookThenYesReadsOn) {
  FaultyFileSystem fileSystem;
  fileSystem.failingRead = 1;
  fileSystem.readError = EIO;
  const FaultyRun run = Convert(fileSystem, "y");
  EXPECT_EQ(run.output.reports, ReportText(75, 55, "Path/File access error", "[Yes]"));
  EXPECT_EQ(run.obj, CrLfLines(kCompleteLines));
}

TEST(FaultsTest, ReadFailureInALineLosesThatLine) {
  FaultyFileSystem fileSystem;
  fileSystem.failingRead = 2;  // after the first look: the first line's read
  fileSystem.readError = EACCES;
  const FaultyRun run = Convert(fileSystem, "y", "hello\r\n");
  // [70] failed and kept the field's zero bytes; the cycle still ran on them.
  EXPECT_EQ(run.output.reports, ReportText(70, 70, "Permission denied", "[Yes]"));
  EXPECT_EQ(run.obj, CrLfLines({kHeaderLine, "# -1 elements "}));
}

TEST(FaultsTest, FullDeviceAsOutput) {
  TempDir dir;
  const std::string input = dir.Write("model.iv", "hello\r\n");
  const ProgramOutput output = RunProgramWithKeys(input + "\r/dev/full\ryy");
  EXPECT_EQ(output.reports, ReportText(75, 67, "Path/File access error", "[Yes]") +
                                ReportText(75, 259, "Path/File access error", "[Yes]"));
}

TEST(FaultsTest, DirectoryAsInput) {
  TempDir dir;
  const ProgramOutput output = RunProgramWithKeys(dir.path() + "\r" + dir.Path("out.obj") + "\rn");
  EXPECT_EQ(output.reports, ReportText(70, 55, "Permission denied", "[No]"));
}

}  // namespace
