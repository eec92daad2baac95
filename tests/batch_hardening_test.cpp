// The batch converter as a process, against hostile or careless use: stops
// during long work, endless inputs, lost standard output, concurrent runs
// on one target, odd names. Each case runs under a timeout.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// The CPU seconds a running process has used; negative once it has ended
// (or cannot be read).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') return -1;
  // After the name: state, then 10 fields, then utime and stime in ticks.
  std::istringstream fields(stat.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A star of `corners` corners, every other one pulled in: concave, so
// --triangulate cuts it ear by ear.
std::string ConcaveStar(int corners) {
  std::string model = "#Inventor V2.0 ascii\nShapeHints { faceType UNKNOWN_FACE_TYPE }\nCoordinate3 { point [\n";
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * M_PI * i / corners;
    const double radius = i % 2 == 0 ? 1.0 : 0.5;
    model += std::to_string(radius * std::cos(angle)) + " " + std::to_string(radius * std::sin(angle)) + " 0,\n";
  }
  return model + "] }\nFaceSet { numVertices " + std::to_string(corners) + " }\n";
}

TEST(BatchHardeningTest, StopEndsALongDrawSoonAndLeavesNothing) {
  // Small files that take long to draw, not to read: the stop must be
  // served by the drawing and the writing themselves.
  struct Case {
    const char* what;
    std::string model;
    std::vector<std::string> args;
  };
  const Case kCases[] = {
      {"an Array of cubes: a large output", "#Inventor V2.0 ascii\nArray { numElements1 3000 numElements2 3000 Cube {} }\n",
       {"model.iv"}},
      {"an Array that draws nothing", "#Inventor V2.0 ascii\n"
       "Array { numElements1 10000 numElements2 10000 Separator { Translation {} } }\n",
       {"model.iv"}},
      {"a concave face of 10^5 corners, triangulated", ConcaveStar(100000), {"--triangulate", "model.iv"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("model.iv", c.model);
    BatchProcess process(dir, c.args);
    // Busy for a while (a condition, not a sleep): past reading, into the
    // drawing, with its handlers long installed.
    double cpu = 0;
    for (int i = 0; i < 30000 && (cpu = CpuSeconds(process.pid())) >= 0 && cpu < 0.5; ++i) {
      std::this_thread::sleep_for(1ms);
    }
    if (cpu < 0) {
      // Drawn faster than a stop can be aimed at: nothing left to test.
      std::printf("%s: ended by itself before the stop\n", c.what);
      continue;
    }
    const auto [exit, took] = StopAndWait(process, SIGTERM, 20s);
    const double seconds = std::chrono::duration<double>(took).count();
    std::printf("%s: exit %.0f ms after SIGTERM\n", c.what, seconds * 1000);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 128 + SIGTERM);
    EXPECT_EQ(exit.err, "");
    EXPECT_LT(seconds, 2.0);
    EXPECT_EQ(Listing(dir), "model.iv");
  }
}

const std::string kModel =
    "#Inventor V2.0 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\nFaceSet { numVertices 3 }\n";

// A triangle in a colour of its own.
std::string ColouredModel(const char* colour) {
  return std::string("#Inventor V2.0 ascii\nMaterial { diffuseColor ") + colour +
         " }\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\nFaceSet { numVertices 3 }\n";
}

TEST(BatchHardeningTest, StandardOutputThatLosesTheObjIsAFailure) {
  struct Case {
    const char* what;
    BatchSetup setup;
    std::vector<std::string> args;
    const char* err;
  };
  BatchSetup closed, readOnly, full;
  closed.stdoutClosed = true;
  readOnly.stdoutReadOnly = true;
  full.stdoutPath = "/dev/full";
  const Case kCases[] = {
      {"closed", closed, {"m.iv", "-o", "-"},
       "korvel: <stdout>: error: standard output is closed; name an output file with -o\n"},
      {"closed, standard input to standard output", closed, {"-"},
       "korvel: <stdout>: error: standard output is closed; name an output file with -o\n"},
      {"closed, --version", closed, {"--version"}, "korvel: error: standard output is closed\n"},
      {"open for reading only", readOnly, {"m.iv", "-o", "-"},
       "korvel: <stdout>: error: cannot write: Bad file descriptor\n"},
      {"a full device", full, {"m.iv", "-o", "-"}, "korvel: <stdout>: error: cannot write: No space left on device\n"},
  };
  TempDir dir;
  dir.Write("m.iv", kModel);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    BatchSetup setup = c.setup;
    setup.stdinPath = dir.Path("m.iv");
    const BatchExit exit = RunBatchProcess(dir, c.args, setup);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err, c.err);
  }
}

TEST(BatchHardeningTest, InputOfUnknownSizeIsReadUpToTheLimit) {
  TempDir dir;
  const BatchExit exit = RunBatchProcess(dir, {"--max-input", "1M", "/dev/zero", "-o", "zero.obj"}, {}, 20s);
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.err,
            "korvel: /dev/zero: error: more than 1048576 bytes from an input of unknown size; "
            "--max-input raises the limit\n");
  EXPECT_EQ(Listing(dir), "");
  // A regular file is read whole whatever the limit: its size is known.
  dir.Write("m.iv", kModel);
  EXPECT_EQ(RunBatchProcess(dir, {"--max-input", "1", "m.iv"}).status, 0);
}

TEST(BatchHardeningTest, ConcurrentRunsOnOneTargetLeaveWholePairs) {
  TempDir dir;
  const char* const kInputs[] = {"red.iv", "green.iv", "blue.iv"};
  dir.Write("red.iv", ColouredModel("1 0 0"));
  dir.Write("green.iv", ColouredModel("0 1 0"));
  dir.Write("blue.iv", ColouredModel("0 0 1"));
  for (int attempt = 0; attempt < 30; ++attempt) {
    SCOPED_TRACE(attempt);
    std::vector<std::unique_ptr<BatchProcess>> runs;
    for (const char* input : kInputs) {
      runs.push_back(std::make_unique<BatchProcess>(dir, std::vector<std::string>{input, "-o", "t.obj"}));
    }
    for (auto& run : runs) EXPECT_EQ(run->Wait(30s).status, 0);
    // Each file's first line names the input it came from.
    const std::string obj = dir.Read("t.obj");
    const std::string mtl = dir.Read("t.mtl");
    ASSERT_EQ(obj.substr(0, obj.find('\n')), mtl.substr(0, mtl.find('\n')));
  }
  EXPECT_EQ(Listing(dir), "blue.iv green.iv red.iv t.mtl t.obj");
}

// True while `pid` waits for an flock (/proc/locks marks a waiter "->").
bool WaitsForALock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  const std::string owner = " " + std::to_string(pid) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(owner) != std::string::npos) return true;
  }
  return false;
}

TEST(BatchHardeningTest, PairIsRenamedOnlyUnderTheFoldersLock) {
  // The race itself is a matter of microseconds; this shows the rule that
  // closes it: while another holds the folder's lock, nothing is renamed.
  TempDir dir;
  dir.Write("c.iv", ColouredModel("1 0 0"));
  dir.Write("c.obj", "old obj");
  dir.Write("c.mtl", "old mtl");
  // Close-on-exec: a copy inherited by the run would hold the lock against it.
  const int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  BatchProcess run(dir, {"c.iv"});
  for (int i = 0; i < 20000 && !WaitsForALock(run.pid()); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(WaitsForALock(run.pid()));
  EXPECT_EQ(dir.Read("c.obj"), "old obj");
  EXPECT_EQ(dir.Read("c.mtl"), "old mtl");
  close(folder);
  const BatchExit exit = run.Wait(20s);
  EXPECT_EQ(exit.status, 0);
  EXPECT_TRUE(dir.Read("c.obj").starts_with("# korvel"));
  EXPECT_TRUE(dir.Read("c.mtl").starts_with("# korvel"));
  EXPECT_EQ(Listing(dir), "c.iv c.mtl c.obj");
}

TEST(BatchHardeningTest, MessagesNameWhatHappenedAndWhatToDo) {
  TempDir dir;
  dir.Write("m.iv", kModel);
  dir.Write("c.iv", ColouredModel("1 0 0"));
  dir.Write("-dash.iv", kModel);
  ASSERT_EQ(symlink("gone/t.obj", dir.Path("dangling.obj").c_str()), 0);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* err;
    const char* created;  // the file the run makes, or empty
  };
  const Case kCases[] = {
      {"a link that leads into a missing folder names the link", {"m.iv", "-o", "dangling.obj"}, 1,
       "korvel: m.iv: error: cannot create './gone/t.obj', where the link 'dangling.obj' leads: "
       "No such file or directory; repair the link or remove it\n", ""},
      {"a tab in the output's name: the .mtl cannot be named, and that is said", {"c.iv", "-o", "tab\tc.obj"}, 0,
       "korvel: c.iv: warning: materials not written: the output's name holds a tab or line break, "
       "which an mtllib line cannot carry; name the output without one\n", "tab\tc.obj"},
      {"a name starting with '-' after '--' is an input, written next to itself", {"--", "-dash.iv"}, 0, "",
       "-dash.obj"},
      {"the same into a folder", {"-o", "into/", "--", "-dash.iv"}, 0, "", "into/-dash.obj"},
  };
  std::filesystem::create_directory(dir.Path("into"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const BatchExit exit = RunBatchProcess(dir, c.args);
    EXPECT_EQ(exit.status, c.status);
    EXPECT_EQ(exit.err, c.err);
    if (*c.created != '\0') {
      EXPECT_TRUE(dir.Exists(c.created));
    }
  }
  EXPECT_FALSE(dir.Exists("gone"));
  EXPECT_FALSE(dir.Exists("tab\tc.mtl"));
}

}  // namespace
