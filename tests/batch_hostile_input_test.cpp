// The batch converter on inputs made to make it work without end, grow
// without bound or read what it should not: each row must end on its own,
// under a timeout and a memory limit, with the error or output it names
// and no output file left by a failure.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // a sanitizer reserves more address space than any limit here
#else
constexpr bool kSanitized = false;
#endif

constexpr std::string_view kHeader = "#Inventor V2.1 ascii\n";

std::string Doubling() {
  std::string text(kHeader);
  text += "DEF G0 Group { Cube { } }\n";
  for (int i = 1; i <= 40; ++i) {
    text += "DEF G" + std::to_string(i) + " Group { USE G" + std::to_string(i - 1) + " USE G" + std::to_string(i - 1) +
            " }\n";
  }
  return text;
}

std::string UnknownTypes() {
  std::string text(kHeader);
  for (int i = 0; i < 100000; ++i) text += "Unknown" + std::to_string(i) + " { }\n";
  return text;
}

std::string ConcavePolygon() {
  // A comb of 10^5 corners: teeth along the top, a straight bottom.
  std::string text(kHeader);
  text += "ShapeHints { faceType UNKNOWN_FACE_TYPE } Coordinate3 { point [\n";
  const int n = 100000;
  for (int i = 0; i < n / 2; ++i) text += std::to_string(i) + (i % 2 ? " 10 0,\n" : " 1 0,\n");
  for (int i = n / 2 - 1; i >= 0; --i) text += std::to_string(i) + " 0 0,\n";
  text += "] }\nFaceSet { }\n";
  return text;
}

std::string Shapes(int count) {
  std::string text(kHeader);
  for (int i = 0; i < count; ++i) text += "Separator{Coordinate3{point[0 0 0,1 0 0,0 1 0]}FaceSet{}}\n";
  return text;
}

struct Row {
  const char* why;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes; the first is converted
  std::vector<std::string> options;
  int status;
  std::string message;  // part of standard error
};

TEST(BatchHostileInputTest, EveryInputEndsInBoundedTimeAndMemory) {
  const std::string header(kHeader);
  std::vector<std::pair<std::string, std::string>> chain;
  for (int i = 0; i < 40; ++i) {
    const std::string next = "f" + std::to_string(i + 1) + ".iv";
    chain.emplace_back("f" + std::to_string(i) + ".iv",
                       header + "File { name \"" + next + "\" } File { name \"" + next + "\" }\n");
  }
  chain.emplace_back("f40.iv", header + "Cube { }\n");
  const Row kRows[] = {
      // A lower limit than the default, so that the sanitized builds too
      // reach it in seconds: the levels below it are drawn in full.
      {"USE doubling, 40 levels: refused at the level past the node limit", {{"a.iv", Doubling()}},
       {"--max-nodes", "100000"}, 1, "a.iv:17:9: error: Group 'G15' would draw 98303 nodes more"},
      {"an Array of 2^93 copies: refused before the first",
       {{"a.iv", header + "Array { numElements1 2147483647 numElements2 2147483647 numElements3 2147483647 "
                          "Cube { } }\n"}},
       {}, 1, "a.iv:2:1: error: Array would draw more than 2^64 nodes more"},
      {"the face limit, set low", {{"a.iv", header + "Array { numElements1 10 Cube { } }\n"}}, {"--max-faces=100"}, 1,
       "a.iv:2:25: error: the scene draws more than the limit of 100 faces for one file"},
      {"10^5 unknown node types: warnings counted by hash", {{"a.iv", UnknownTypes()}}, {"-q"}, 0, ""},
      {"a 10^5-corner concave polygon, triangulated", {{"a.iv", ConcavePolygon()}}, {"--triangulate"}, 0, ""},
      {"40 files each including the next twice: each read once, then refused", chain, {}, 1,
       "f0.iv:2:1: error: File would draw 2748779069437 nodes more"},
      {"a file including itself through a link to its own folder",
       {{"a.iv", header + "Cube { } File { name \"loop/a.iv\" }\n"}}, {}, 1,
       "File node includes 'loop/a.iv', which is already being read: a.iv -> loop/a.iv"},
      {"a token of 2 MiB", {{"a.iv", header + std::string(2u << 20, 'x')}}, {}, 1,
       "a.iv:2:1: error: a token longer than 1 MiB"},
      {"a quoted string of 2 MiB", {{"a.iv", header + "Info { string \"" + std::string(2u << 20, 'x') + "\" }"}}, {}, 1,
       "a.iv:2:15: error: a string longer than 1 MiB"},
      {"a File node naming a character device", {{"a.iv", header + "File { name \"/dev/zero\" }\n"}}, {}, 1,
       "File node names '/dev/zero': refused: it is a device"},
      {"a File node naming standard input", {{"a.iv", header + "File { name \"/dev/stdin\" }\n"}}, {}, 1,
       "refused: it is"},
      {"a File node naming a FIFO without a writer", {{"a.iv", header + "File { name \"fifo\" }\n"}}, {}, 1,
       "File node names 'fifo': refused: it is a FIFO"},
      {"a File node naming a file that is not Inventor quotes none of it",
       {{"a.iv", header + "File { name \"secret\" }\n"}, {"secret", "root:x:0:0:root:/root:/bin/bash\n"}}, {}, 1,
       "the file 'secret' named by this File node does not read: line 1, column 1: not an Inventor file\n"},
      {"--restrict-includes refuses a file outside the folder",
       {{"a.iv", header + "File { name \"../outside.iv\" }\n"}}, {"--restrict-includes"}, 1,
       "refused: it leads to"},
      {"--restrict-includes allows a file inside",
       {{"a.iv", header + "File { name \"part.iv\" }\n"}, {"part.iv", header + "Cube { }\n"}}, {"--restrict-includes"},
       0, ""},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.why);
    TempDir root;
    std::filesystem::create_directory(root / "in");
    for (const auto& [name, bytes] : row.files) root.Write("in/" + name, bytes);
    WriteFile(root / "outside.iv", header + "Cube { }\n");
    std::filesystem::create_directory_symlink(".", root / "in/loop");
    mkfifo((root / "in/fifo").c_str(), 0600);
    std::vector<std::string> args = row.options;
    args.push_back(row.files.front().first);
    args.push_back("-o");
    args.push_back("out.obj");
    BatchSetup setup;
    setup.folder = root / "in";
    // Address space, not memory used: threads reserve stacks and arenas.
    if (!kSanitized) setup.memoryLimit = 1u << 30;
    BatchProcess process(root, args, setup);
    const BatchExit result = process.Wait(60s);
    ASSERT_TRUE(result.exited) << "still running after 60 s, or killed";
    EXPECT_EQ(result.status, row.status) << result.err;
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    EXPECT_EQ(std::filesystem::exists(root / "in/out.obj"), row.status == 0);
    EXPECT_EQ(result.err.find("root:x"), std::string::npos);
  }
}

TEST(BatchHostileInputTest, MemoryStaysFlatInTheNumberOfShapes) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's own memory would be measured";
  // 3 x 10^5 shapes of one triangle each held about 60 MB when every shape
  // name and placed coordinate list was remembered; a small constant now.
  TempDir dir;
  dir.Write("a.iv", Shapes(300000));
  const BatchExit result = RunBatchProcess(dir, {"a.iv"});
  ASSERT_EQ(result.status, 0) << result.err;
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);  // this test's only child: each test runs in a process of its own
  EXPECT_LT(usage.ru_maxrss, 32 * 1024) << "peak KiB";
}

TEST(BatchHostileInputTest, FilesConvertWhereNoThreadCanBeStarted) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
  // A thread's stack is as large as the stack limit: with that above the
  // limit on the address space, no thread can be started, and the files
  // convert on the thread that would have watched them (this once ended
  // in std::terminate and a core dump).
  TempDir dir;
  dir.Write("a.iv", Shapes(3));
  dir.Write("b.iv", Shapes(5));
  std::filesystem::create_directory(dir / "limited");
  std::filesystem::create_directory(dir / "free");
  BatchSetup setup;
  setup.stackLimit = rlim_t(1) << 30;
  setup.memoryLimit = rlim_t(1) << 29;
  BatchProcess process(dir, {"-j4", "a.iv", "b.iv", "-o", "limited/"}, setup);
  const BatchExit limited = process.Wait();
  ASSERT_TRUE(limited.exited);
  ASSERT_EQ(limited.status, 0) << limited.err;
  ASSERT_EQ(RunBatchProcess(dir, {"a.iv", "b.iv", "-o", "free/"}).status, 0);
  for (const std::string name : {"a.obj", "b.obj"}) {
    EXPECT_EQ(dir.Read("limited/" + name), dir.Read("free/" + name)) << name;
  }
}

}  // namespace
