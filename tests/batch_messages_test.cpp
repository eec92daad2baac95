// What the batch converter says: message lines for each outcome, exit
// statuses, and the progress line's text.
#include "batch/messages.h"

#include <gtest/gtest.h>

#include "batch/progress_line.h"

namespace {

FileResult Converted(std::vector<Warning> warnings = {}) {
  FileResult result;
  result.converted = true;
  result.warnings = std::move(warnings);
  result.vertices = 1200;
  result.faces = 2000;
  return result;
}

FileResult Failed(FileError error, std::vector<Warning> warnings = {}) {
  FileResult result;
  result.error = std::move(error);
  result.warnings = std::move(warnings);
  return result;
}

TEST(FileMessagesTest, LinesForEachOutcome) {
  const Job robot{"parts/robot.iv", "parts/robot.obj"};
  const Job piped{"-", "-"};
  const Warning text3{"node:Text3", "Text3 node not converted", {40, 3}, 3};
  const Warning once{"range", "index out of range", {7, 1}, 1};
  const Warning placeless{"non-finite", "vertices are infinite", {}, 5};
  struct Case {
    Job job;
    FileResult result;
    Verbosity verbosity;
    const char* text;
    const char* reason;
  };
  const Case kCases[] = {
      {robot, Converted(), Verbosity::kNormal, "", "nothing when all is well"},
      {robot, Converted(), Verbosity::kVerbose,
       "korvel: parts/robot.iv: converted to parts/robot.obj: 1200 vertices, 2000 faces\n", "-v"},
      {piped, Converted(), Verbosity::kVerbose, "korvel: <stdin>: converted to <stdout>: 1200 vertices, 2000 faces\n",
       "standard streams by their usual names"},
      {robot, Converted({text3, once, placeless}), Verbosity::kNormal,
       "korvel: parts/robot.iv:40:3: warning: Text3 node not converted (3 times; first here)\n"
       "korvel: parts/robot.iv:7:1: warning: index out of range\n"
       "korvel: parts/robot.iv: warning: vertices are infinite (5 times)\n",
       "one line per kind; a count only above one; no 'here' without a place"},
      {robot, Converted({text3}), Verbosity::kQuiet, "", "-q drops warnings"},
      {robot, Failed({"parts/robot.iv", {212, 9}, "expected a number in 'point', found '}'"}, {once}),
       Verbosity::kQuiet, "korvel: parts/robot.iv:212:9: error: expected a number in 'point', found '}'\n",
       "-q keeps errors"},
      {robot, Failed({"parts/robot.iv", {3, 0}, "bad header"}, {once}), Verbosity::kNormal,
       "korvel: parts/robot.iv:7:1: warning: index out of range\nkorvel: parts/robot.iv:3: error: bad header\n",
       "warnings before the error; a line without a column"},
      {robot, Failed({"parts/robot.obj", {}, "cannot write: No space left on device"}), Verbosity::kVerbose,
       "korvel: parts/robot.obj: error: cannot write: No space left on device\n", "an output's error names it"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(FileMessages(c.job, c.result, c.verbosity), c.text);
  }
}

TEST(ExitStatusTest, AnyFailureIsOneAndAStopIsItsSignal) {
  FileResult stopped;
  stopped.stopped = true;
  EXPECT_EQ(ExitStatus({Converted(), Converted()}, 0), 0);
  EXPECT_EQ(ExitStatus({Converted(), Failed({"a", {}, "x"})}, 0), 1);
  EXPECT_EQ(ExitStatus({Converted(), stopped}, 15), 143);
  EXPECT_EQ(ExitStatus({Converted(), Converted()}, 2), 130) << "a stop after the last file still says so";
}

TEST(ProgressTextTest, FiguresFitTheWidth) {
  struct Case {
    const char* file;
    int percent;
    size_t width;
    const char* text;
    const char* reason;
  };
  const Case kCases[] = {
      {"robot.iv", 42, 79, "robot.iv   42%  3/200 files  85.3 MB/s", "all of it"},
      {"robot.iv", -1, 79, "robot.iv  3/200 files  85.3 MB/s", "size unknown: no percent"},
      {"models/very/deep/folder/robot.iv", 7, 45, "...der/robot.iv    7%  3/200 files  85.3 MB/s",
       "a long name loses its start first"},
      {"robot.iv", 42, 20, "robot.iv   42%  3/20", "a narrow terminal cuts the end"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(ProgressText(c.file, c.percent, 3, 200, 85.3, c.width), c.text);
  }
}

}  // namespace
