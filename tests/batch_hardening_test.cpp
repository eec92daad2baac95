// The batch converter as a process, against hostile or careless use: stops
// during long work, endless inputs, lost standard output, concurrent runs
// on one target, odd names. Each case runs under a timeout.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// The names in the folder, sorted: a leftover temporary file shows here.
std::string Listing(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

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
    const auto signalled = std::chrono::steady_clock::now();
    process.Signal(SIGTERM);
    const BatchExit exit = process.Wait(20s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    std::printf("%s: exit %.0f ms after SIGTERM\n", c.what, seconds * 1000);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 128 + SIGTERM);
    EXPECT_EQ(exit.err, "");
    EXPECT_LT(seconds, 2.0);
    EXPECT_EQ(Listing(dir), "model.iv");
  }
}

}  // namespace
