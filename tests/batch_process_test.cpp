// The batch converter as a process: exit statuses, the exact messages, and
// output safety: nothing under the target's name unless complete, existing
// targets untouched by failures, links followed, FIFOs written directly,
// inputs never overwritten.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "tests/support/batch_run.h"
#include "tests/support/child_process.h"
#include "tests/support/compressed_text.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// A small model and the OBJ text it converts to (after the header line).
const std::string kModel =
    "#Inventor V2.0 ascii\n"
    "Separator {\n"
    "  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0, 0.5 0.5 -0 ] }\n"
    "  DEF Body IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ] }\n"
    "}\n";
// Indices shift by one: coordIndex counts points from 0 and OBJ counts vertices from 1, so the
// face 0, 2, 3 is written as "f 1 3 4". The -0 of the last point keeps its sign, since coordinates
// are compared as exact text.
const std::string kObjBody = "o Body\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0.5 0.5 -0\nf 1 2 3\nf 1 3 4\n";

// KORVEL_VERSION has to be a string literal, because it is joined to its neighbours as adjacent
// literals before the first +. The source is the input's last path component, so models/car.iv is
// expected as "car.iv", and "standard input" when the model comes through "-".
std::string Header(const std::string& source) { return "# korvel " KORVEL_VERSION " from " + source + "\n"; }

// A model whose conversion takes a while: `faces` triangles.
std::string BigModel(int faces) {
  // The triangles share the same three points, so the size grows only with the index list. A line
  // of it is 13 bytes, which makes 3000000 faces about 39 MB of text to read.
  std::string model = "#Inventor V2.0 ascii\nSeparator {\n  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                      "  IndexedFaceSet { coordIndex [\n";
  // The comma after the last -1 stays in front of the closing bracket, so the reader has to accept
  // a trailing comma in a list.
  for (int i = 0; i < faces; ++i) model += "0, 1, 2, -1,\n";
  return model + "] }\n}\n";
}

class BatchProcessTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so no test sees another's files. Runs
  // within one test do share the folder, and several tests depend on what an earlier run left
  // there.
  TempDir dir;
};

// The plain success case: status 0, both streams empty and the output named after the input with
// its extension changed. The exited flag is checked beside the status to tell a normal exit from
// death by a signal.
TEST_F(BatchProcessTest, ConvertsNextToTheInputAndSaysNothing) {
  dir.Write("robot.iv", kModel);
  const BatchExit exit = RunBatchProcess(dir, {"robot.iv"});
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.err, "");
  EXPECT_EQ(exit.out, "");
  EXPECT_EQ(dir.Read("robot.obj"), Header("robot.iv") + kObjBody);
  // Comparing the whole listing, and not just looking for the expected file, also catches a
  // temporary file left behind. The names come sorted and joined by spaces, and the contents of
  // subfolders are not in it.
  EXPECT_EQ(Listing(dir), "robot.iv robot.obj");
}

// One table drives the runs in a single shared folder, in order. Statuses fall into three groups:
// 0 for a conversion even with warnings, 1 when an input fails, 2 when the command line itself is
// wrong. Messages are compared byte for byte, so rewording one in the converter means changing it
// here too.
TEST_F(BatchProcessTest, ExitStatusAndMessagesOfEachOutcome) {
  dir.Write("good.iv", kModel);
  // The second point has two numbers where three are needed. Lines and columns count from 1: the
  // '}' found in place of the number is the 36th character of the third line, hence bad.iv:3:36.
  dir.Write("bad.iv", "#Inventor V2.0 ascii\nSeparator {\n  Coordinate3 { point [ 0 0 0, 1 0 } \n}\n");
  // Three Text2 nodes have to fold into one message that carries the place of the first, 3:3. The
  // second face uses index 9 with only 3 points in force: it is skipped with a warning at the
  // index itself, column 52, while the first face still converts and the status stays 0.
  dir.Write("warned.iv",
            "#Inventor V2.0 ascii\nSeparator {\n  Text2 { string \"a\" }\n"
            "  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
            "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 1, 9, -1 ] }\n"
            "  Text2 { string \"b\" }\n  Text2 { string \"c\" }\n}\n");
  // The matrix has zeros in its last column, so w comes out as 0 for a point x y z 1, and dividing
  // by it gives infinity or not-a-number. All three vertices are hit, which is the "3 times" in
  // the message, and 5:3 is the shape that uses them, not the matrix.
  dir.Write("flat.iv", "#Inventor V2.0 ascii\nSeparator {\n"
                      "  MatrixTransform { matrix 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 0 }\n"
                      "  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                      "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n}\n");
  // A folder sits where the output of parts/good.iv would go. Making it creates parts as well,
  // which another case passes as an input.
  std::filesystem::create_directories(dir.Path("parts/good.obj"));
  std::filesystem::create_directory(dir.Path("into"));
  dir.Write("parts/good.iv", kModel);
  // The reason is not compared with anything; it goes into the trace, so that a failed expectation
  // says which case it belongs to.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    const char* reason;
  };
  const Case kCases[] = {
      {{"good.iv", "-v"}, 0, "korvel: good.iv: converted to good.obj: 4 vertices, 2 faces\n", "-v: a line per file"},
      {{"warned.iv"}, 0,
       "korvel: warned.iv:3:3: warning: Text2 node not converted (3 times; first here)\n"
       "korvel: warned.iv:5:52: warning: coordinate index 9 is beyond the 3 points in force; the face is skipped\n",
       "a warning per kind, with a count and the first place"},
      {{"-q", "warned.iv"}, 0, "", "-q: errors only"},
      {{"flat.iv"}, 0,
       "korvel: flat.iv:5:3: warning: vertices are infinite or not a number after their model matrix "
       "(3 times; first here)\n",
       "a w of 0 is said once, at the first shape it placed there"},
      {{"bad.iv"}, 1, "korvel: bad.iv:3:36: error: expected a number in 'point', found '}'\n", "error with place"},
      {{"missing.iv"}, 1, "korvel: missing.iv: error: cannot open: No such file or directory\n", "no place"},
      {{"parts"}, 1, "korvel: parts: error: is a folder; name the .iv files in it\n", "a folder is refused"},
      {{"good.iv", "-o", "into"}, 0, "", "an existing folder without the slash takes the output"},
      {{"parts/good.iv"}, 1,
       "korvel: parts/good.iv: error: output 'parts/good.obj' is a folder; name a file, or end it with '/'\n",
       "an output that is a folder"},
      {{"good.iv", "-o", "nowhere/x.obj"}, 1,
       "korvel: good.iv: error: cannot create a file in 'nowhere': No such file or directory\n",
       "the output's folder must exist"},
      {{"-j1", "missing.iv", "good.iv"}, 1, "korvel: missing.iv: error: cannot open: No such file or directory\n",
       "a failure does not stop the other inputs"},
      {{"--frob", "good.iv"}, 2, "korvel: error: unknown option '--frob'\nTry 'korvel --help' for more information.\n",
       "usage error"},
      {{"-o", "x.obj", "good.iv", "bad.iv"}, 2,
       "korvel: error: -o x.obj names one output for 2 inputs; name a folder ending in '/' instead\n"
       "Try 'korvel --help' for more information.\n",
       "usage error found while planning the outputs"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // Several cases write good.obj. Removing it before each run keeps one case from passing on
    // another's output, and as the last case is a usage error that must write nothing, good.obj is
    // absent from the listing after the loop.
    std::filesystem::remove(dir.Path("good.obj"));
    const BatchExit exit = RunBatchProcess(dir, c.args);
    EXPECT_EQ(exit.status, c.status);
    EXPECT_EQ(exit.err, c.err);
    EXPECT_EQ(exit.out, "");
  }
  // Left over are the outputs of the two inputs that only drew warnings. Neither good.obj nor
  // x.obj may be there, which shows that the last usage error was found before a conversion began.
  EXPECT_EQ(Listing(dir), "bad.iv flat.iv flat.obj good.iv into parts warned.iv warned.obj")
      << "bad.obj must not exist";
  // Here the output of the "-o into" case is read: the folder was given without a slash, and the
  // file in it takes the input's name with the new extension.
  EXPECT_EQ(dir.Read("into/good.obj"), Header("good.iv") + kObjBody);
}

// A name in a File node is resolved against the folder of the file that holds it, not the working
// folder: "wheels.iv" inside models/parts/axle.iv means models/parts/wheels.iv. A file that cannot
// be opened costs a warning and the rest still converts, whereas a file that includes itself, even
// through another, is an error.
TEST_F(BatchProcessTest, FileNodesAreFoundBesideTheFileThatNamesThem) {
  std::filesystem::create_directories(dir.Path("models/parts"));
  dir.Write("models/car.iv", "#Inventor V2.1 ascii\nSeparator {\n  File { name \"parts/axle.iv\" }\n"
                             "  File { name \"parts/gone.iv\" }\n}\n");
  dir.Write("models/parts/axle.iv", "#Inventor V2.1 ascii\nCoordinate3 { point [ 0 0 0, 2 0 0 ] }\n"
                                    "DEF Axle LineSet { }\nFile { name \"wheels.iv\" }\n");
  // No coordinates are given here. The PointSet draws the two points that axle.iv put in force, so
  // state set in an included file carries on into the next one, and the output refers to vertices
  // 1 and 2 again without new v lines.
  dir.Write("models/parts/wheels.iv", "#Inventor V2.1 ascii\nDEF Hubs PointSet { }\n");
  dir.Write("models/loop.iv", "#Inventor V2.1 ascii\nGroup { File { name \"parts/back.iv\" } }\n");
  // The path climbs out of parts again, and the message is expected to show it tidied, as
  // models/loop.iv. The loop has to be recognised although the name is spelled differently from
  // the one on the command line.
  dir.Write("models/parts/back.iv", "#Inventor V2.1 ascii\nFile { name \"../loop.iv\" }\n");
  const BatchExit car = RunBatchProcess(dir, {"models/car.iv"});
  EXPECT_EQ(car.status, 0);
  EXPECT_EQ(car.err, "korvel: models/car.iv:4:3: warning: File node names 'models/parts/gone.iv': cannot open: "
                     "No such file or directory; it draws nothing\n");
  EXPECT_EQ(dir.Read("models/car.obj"),
            Header("car.iv") + "o Axle\nv 0 0 0\nv 2 0 0\nl 1 2\no Hubs\np 1\np 2\n");
  const BatchExit loop = RunBatchProcess(dir, {"models/loop.iv"});
  EXPECT_EQ(loop.status, 1);
  EXPECT_EQ(loop.err, "korvel: models/loop.iv:2:9: error: File node includes 'models/loop.iv', which is already "
                      "being read: models/loop.iv -> models/parts/back.iv -> models/loop.iv\n");
}

TEST_F(BatchProcessTest, HelpAndVersionGoToStandardOutput) {
  const BatchExit help = RunBatchProcess(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  // Only the first line of the help is fixed here, so options can be added or reworded without
  // touching this test; the whole output is printed if it fails.
  EXPECT_TRUE(help.out.starts_with("Usage: korvel [OPTIONS] INPUT...\n")) << help.out;
  const BatchExit version = RunBatchProcess(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  // The commit the build was configured at, or the note that there was none.
  const std::string commit = KORVEL_COMMIT;
  EXPECT_EQ(version.out, commit.empty() ? "korvel " KORVEL_VERSION " (built from a source tree without git history)\n"
                                        : "korvel " KORVEL_VERSION " (commit " + commit + ")\n");
  EXPECT_EQ(version.err, "");
}

TEST_F(BatchProcessTest, FailedConversionKeepsTheOldTargetAndLeavesNoTemporaryFile) {
  // Taking off the last four characters, "}\n}\n", leaves both the IndexedFaceSet and the
  // Separator open, so the input ends in the middle of a node.
  dir.Write("model.iv", kModel.substr(0, kModel.size() - 4));  // cut short
  dir.Write("model.obj", "old bytes");
  chmod(dir.Path("model.obj").c_str(), 0600);
  const BatchExit exit = RunBatchProcess(dir, {"model.iv"});
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(dir.Read("model.obj"), "old bytes");
  EXPECT_EQ(Listing(dir), "model.iv model.obj");
}

TEST_F(BatchProcessTest, ReplacedTargetKeepsItsModeAndNewOneFollowsTheUmask) {
  dir.Write("kept.iv", kModel);
  dir.Write("kept.obj", "old");
  // 0604 is picked so that it cannot come about by chance. A file created with that mode under the
  // umask 027 would end up as 0600, and a normal new one as 0640, so the mode has to be set
  // explicitly on the replacement.
  chmod(dir.Path("kept.obj").c_str(), 0604);
  dir.Write("new.iv", kModel);
  BatchSetup setup;
  setup.umask = 027;
  ASSERT_EQ(RunBatchProcess(dir, {"kept.iv", "new.iv"}, setup).status, 0);
  struct stat kept, fresh;
  ASSERT_EQ(stat(dir.Path("kept.obj").c_str(), &kept), 0);
  ASSERT_EQ(stat(dir.Path("new.obj").c_str(), &fresh), 0);
  // The mask drops the file type bits of st_mode and keeps the permissions with the set-id and
  // sticky bits. For the new file the sum is 0666 without the bits of 027, which is 0640.
  EXPECT_EQ(kept.st_mode & 07777, 0604u);
  EXPECT_EQ(fresh.st_mode & 07777, 0640u) << "0666 less the umask, as a normal new file";
}

// A write can fail after much of the output has gone out. Each block expects status 1 and a
// message that names the output, not the input, with the system's reason.
TEST_F(BatchProcessTest, WriteFailuresAreErrorsOfTheFile) {
  dir.Write("big.iv", BigModel(100000));
  dir.Write("big.obj", "old bytes");
  {
    SCOPED_TRACE("file size limit: EFBIG instead of death by SIGXFSZ");
    BatchSetup setup;
    // The OBJ has 100000 lines of "f 1 2 3", 8 bytes each, so about 800000 bytes run into a limit
    // of 65536 long before the end. The input, larger than the limit as well, was already written
    // by the test, which does not run under it.
    setup.fileSizeLimit = 64 * 1024;
    const BatchExit exit = RunBatchProcess(dir, {"big.iv"}, setup);
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err, "korvel: big.obj: error: cannot write: File too large\n");
    EXPECT_EQ(dir.Read("big.obj"), "old bytes");
    EXPECT_EQ(Listing(dir), "big.iv big.obj");
  }
  {
    SCOPED_TRACE("a pipe nobody reads: EPIPE instead of death by SIGPIPE");
    BatchSetup setup;
    setup.stdoutBrokenPipe = true;
    const BatchExit exit = RunBatchProcess(dir, {"big.iv", "-o", "-"}, setup);
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err, "korvel: <stdout>: error: cannot write: Broken pipe\n");
  }
  {
    SCOPED_TRACE("a full device, written directly");
    // On Linux each write to /dev/full fails with ENOSPC. A device cannot be replaced by a
    // finished temporary file, so the failure comes from writing to the target itself.
    const BatchExit exit = RunBatchProcess(dir, {"big.iv", "-o", "/dev/full"});
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err, "korvel: /dev/full: error: cannot write: No space left on device\n");
  }
}

// A signal arriving in the middle of the work has to end the process through its own exit, after
// cleaning up. The status follows the shell's convention of 128 plus the signal number: 143 for
// SIGTERM, 130 for SIGINT and 129 for SIGHUP.
TEST_F(BatchProcessTest, StopMidConversionLeavesNothingBehind) {
  dir.Write("big.iv", BigModel(3000000));
  // The flag says whether an old big.obj exists before the run, so that both a kept target and an
  // absent one are covered.
  const std::pair<int, bool> kRuns[] = {{SIGTERM, false}, {SIGINT, true}, {SIGHUP, false}};
  for (const auto& [signal, targetExists] : kRuns) {
    SCOPED_TRACE(strsignal(signal));
    if (targetExists) dir.Write("big.obj", "old bytes");
    BatchProcess process(dir, {"big.iv"});
    // Until the temporary file shows up, the process may not yet have set
    // its handlers up.
    const auto temporary = [&] { return Listing(dir).find(".tmp") != std::string::npos; };
    // Polls for at least 2 seconds in all. The model is so large that the conversion should still
    // be going on when the temporary file is seen; with a small one the process could finish
    // before the signal.
    for (int i = 0; i < 20000 && !temporary(); ++i) std::this_thread::sleep_for(100us);
    ASSERT_TRUE(temporary()) << Listing(dir);
    process.Signal(signal);
    const BatchExit exit = process.Wait(10s);
    // A process killed by the signal's default action would fail here: it has to exit by itself,
    // and silently.
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 128 + signal);
    EXPECT_EQ(exit.err, "");
    EXPECT_EQ(Listing(dir), targetExists ? "big.iv big.obj" : "big.iv");
    if (targetExists) {
      EXPECT_EQ(dir.Read("big.obj"), "old bytes");
    }
    // The next run may expect a folder without big.obj, so the old target of this one must go.
    // Removing a file that is not there is no error.
    std::filesystem::remove(dir.Path("big.obj"));
  }
}

TEST_F(BatchProcessTest, StopEndsWaitsForInputAndForAReader) {
  // Reads and opens that wait are interrupted: the stop does not wait for
  // data that may never come, nor for a FIFO's reader.
  const std::string input = dir.Path("in.fifo");
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.Path("out.fifo").c_str(), 0600), 0);
  dir.Write("model.iv", kModel);
  // On Linux, opening a FIFO for reading and writing does not wait for the other end. As long as
  // this descriptor is open the FIFO has a writer, so a read in the process neither gets data nor
  // sees the end of the input.
  const int held = open(input.c_str(), O_RDWR);  // a writer that never writes
  // The output folder exists before the process looks for it.
  std::filesystem::create_directory(dir.Path("out"));
  // The text of a symbolic link is resolved from the folder that holds it, so "../out.fifo" leads
  // from out/ back to the FIFO. Following the link, the job for model.iv opens a FIFO for writing
  // that has no reader, and waits there.
  ASSERT_EQ(symlink("../out.fifo", dir.Path("out/model.obj").c_str()), 0);
  BatchSetup setup;
  setup.stdinPath = input;
  BatchProcess process(dir, {"-j2", "-", "-o", "out/", "model.iv"}, setup);
  // Both job threads running (the handlers come before them): a fixed wait
  // was too short for a sanitized build on a loaded machine.
  const std::string tasks = "/proc/" + std::to_string(process.pid()) + "/task";
  // Linux lists one entry per thread under /proc/<pid>/task. If the folder cannot be read, because
  // the process has gone, the count is 0 and the check after the loop fails instead of the
  // iterator throwing.
  const auto threads = [&] {
    std::error_code error;
    auto entries = std::filesystem::directory_iterator(tasks, error);
    return error ? 0 : std::distance(entries, std::filesystem::directory_iterator());
  };
  for (int i = 0; i < 10000 && threads() < 3; ++i) std::this_thread::sleep_for(1ms);
  // Three means the main thread and the two jobs of -j2: one for standard input, one for model.iv.
  ASSERT_GE(threads(), 3);
  const auto [exit, took] = StopAndWait(process, SIGTERM, 5s);
  // The held end is closed only after the process has ended. Closed earlier, it would give the
  // reading job an end of input, and the test could no longer tell that from a wait broken by the
  // signal.
  close(held);
  EXPECT_LT(took, 1s);
  EXPECT_EQ(exit.status, 128 + SIGTERM);
  EXPECT_EQ(exit.err, "");
  EXPECT_EQ(exit.out, "");
}

// No line of progress may end up in a log: with standard error not on a terminal, even a slow run
// has to leave it empty.
TEST_F(BatchProcessTest, LongRunWithStandardErrorInAFileShowsNoProgress) {
  // Standard input held open for longer than the progress line waits.
  const std::string fifo = dir.Path("slow.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  BatchSetup setup;
  setup.stdinPath = fifo;
  BatchProcess process(dir, {"-"}, setup);
  // Opening a FIFO for writing waits until someone has it open for reading, so the pause below
  // starts only once the process's standard input is connected.
  const int feed = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(feed, 0);
  std::this_thread::sleep_for(800ms);
  // The model is far shorter than the 4096 bytes that Linux writes to a pipe in one piece, so a
  // full count is the only good result.
  ASSERT_EQ(write(feed, kModel.data(), kModel.size()), static_cast<ssize_t>(kModel.size()));
  // The process reads up to the end of its input, which comes when the last writer closes; without
  // this the wait below would not end.
  close(feed);
  const BatchExit exit = process.Wait();
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.out, Header("standard input") + kObjBody);
  EXPECT_EQ(exit.err, "");
}

// Renaming a finished file over model.obj would replace the link and leave real/target.obj old.
// The link has to be resolved first, so that the new content lands in the file it points to and
// the link survives.
TEST_F(BatchProcessTest, SymbolicLinkTargetIsFollowedAndStays) {
  dir.Write("model.iv", kModel);
  std::filesystem::create_directory(dir.Path("real"));
  dir.Write("real/target.obj", "old");
  std::filesystem::create_symlink("real/target.obj", dir.Path("model.obj"));
  ASSERT_EQ(RunBatchProcess(dir, {"model.iv"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("model.obj")));
  EXPECT_EQ(dir.Read("real/target.obj"), Header("model.iv") + kObjBody);
  EXPECT_EQ(Listing(dir), "model.iv model.obj real");
}

TEST_F(BatchProcessTest, FifoTargetIsWrittenDirectly) {
  dir.Write("model.iv", kModel);
  ASSERT_EQ(mkfifo(dir.Path("pipe.obj").c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO waits for its other end, so reader and writer must run at the same time, hence
  // the thread. It returns when the process closes its end, and the join has to come before
  // received is looked at, as both threads use that string.
  std::thread reader([&] { received = ReadFile(dir.Path("pipe.obj")); });
  const BatchExit exit = RunBatchProcess(dir, {"model.iv", "-o", "pipe.obj"});
  reader.join();
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(received, Header("model.iv") + kObjBody);
  struct stat status;
  // lstat looks at the name itself. A regular file here would mean that the output had been
  // renamed over the FIFO.
  ASSERT_EQ(lstat(dir.Path("pipe.obj").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(BatchProcessTest, OutputThatIsTheInputIsRefused) {
  // The input is named .obj on purpose: its default output then has the same name, and converting
  // would destroy the source. What the file holds, not its extension, makes it a model.
  dir.Write("model.obj", kModel);
  // A second name for the same file. Comparing the paths as text would let it through, so the
  // check has to see where the link leads.
  std::filesystem::create_symlink("model.obj", dir.Path("alias.obj"));
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  const Case kCases[] = {
      {{"model.obj"}, "korvel: model.obj: error: output 'model.obj' is the input itself; name another output with -o\n"},
      {{"model.obj", "-o", "alias.obj"},
       "korvel: model.obj: error: output 'alias.obj' is the input itself; name another output with -o\n"},
  };
  for (const Case& c : kCases) {
    const BatchExit exit = RunBatchProcess(dir, c.args);
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err, c.err);
  }
  EXPECT_EQ(dir.Read("model.obj"), kModel);
  EXPECT_EQ(Listing(dir), "alias.obj model.obj");
}

// With "-" as input the output goes to standard output unless -o names a file, and the header says
// "standard input" in both cases, as there is no file name to give. Both runs use the same setup
// and read the model from its start.
TEST_F(BatchProcessTest, StandardInputStreamsToStandardOutput) {
  const std::string input = dir.Write("model.iv", kModel);
  BatchSetup setup;
  setup.stdinPath = input;
  const BatchExit exit = RunBatchProcess(dir, {"-"}, setup);
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.out, Header("standard input") + kObjBody);
  const BatchExit named = RunBatchProcess(dir, {"-", "-o", "named.obj"}, setup);
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(dir.Read("named.obj"), Header("standard input") + kObjBody);
}

TEST_F(BatchProcessTest, CompressedInputIsFoundByItsBytesNotItsName) {
  // A gzip'd model named .iv, a bzip2'd one through standard input, and a
  // File node naming a gzip'd part: each converts as its text would.
  dir.Write("robot.iv", Gzip(kModel));
  BatchSetup setup;
  setup.stdinPath = dir.Write("packed.bz2", Bzip2(kModel));
  const BatchExit piped = RunBatchProcess(dir, {"-"}, setup);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, Header("standard input") + kObjBody);
  dir.Write("part.iv.gz", Gzip(kModel));
  dir.Write("whole.iv", "#Inventor V2.1 ascii\nFile { name \"part.iv.gz\" }\n");
  // Cut off: an error that says how far the text went, and no output.
  const std::string packed = Gzip(kModel);
  // A gzip file ends with a 4-byte checksum and a 4-byte length. Cutting off 4 bytes loses only
  // the length, so the whole text has been unpacked by then and the message is expected to count
  // kModel.size() bytes.
  dir.Write("cut.iv", packed.substr(0, packed.size() - 4));
  // The damaged input sets the status to 1, but the other two must still be converted, and the
  // listing shows no cut.obj.
  const BatchExit exit = RunBatchProcess(dir, {"robot.iv", "whole.iv", "cut.iv"});
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.err, "korvel: cut.iv: error: cannot read the input: the gzip data is cut off after " +
                          std::to_string(kModel.size()) + " bytes of text\n");
  EXPECT_EQ(dir.Read("robot.obj"), Header("robot.iv") + kObjBody);
  EXPECT_EQ(dir.Read("whole.obj"), Header("whole.iv") + kObjBody);
  EXPECT_EQ(Listing(dir), "cut.iv packed.bz2 part.iv.gz robot.iv robot.obj whole.iv whole.obj");
}

TEST_F(BatchProcessTest, TriangulateSplitsPolygons) {
  dir.Write("pentagon.iv",
            "#Inventor V2.0 ascii\nSeparator {\n"
            "  Coordinate3 { point [ 0 0 0, 2 0 0, 3 1 0, 1 2 0, -1 1 0 ] }\n"
            "  DEF P IndexedFaceSet { coordIndex [ 0, 1, 2, 3, 4, -1 ] }\n}\n");
  // The v lines are the same with and without the option; only the f lines differ. The five
  // corners become 5 - 2 = 3 triangles that all start at corner 1: 1 2 3, 1 3 4 and 1 4 5.
  const std::string points = "o P\nv 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 2 0\nv -1 1 0\n";
  EXPECT_EQ(RunBatchProcess(dir, {"pentagon.iv", "-o", "-"}).out, Header("pentagon.iv") + points + "f 1 2 3 4 5\n");
  EXPECT_EQ(RunBatchProcess(dir, {"--triangulate", "pentagon.iv", "-o", "-"}).out,
            Header("pentagon.iv") + points + "f 1 2 3\nf 1 3 4\nf 1 4 5\n");
}

// Three jobs share 20 inputs. Only the last part of an input's path is kept, so in/a/m7.iv becomes
// out/m7.obj. As each header names its own input, comparing the whole files also shows up outputs
// that got mixed between jobs.
TEST_F(BatchProcessTest, ManyInputsIntoOneFolder) {
  std::filesystem::create_directories(dir.Path("in/a"));
  std::filesystem::create_directory(dir.Path("out"));
  for (int i = 0; i < 20; ++i) dir.Write("in/a/m" + std::to_string(i) + ".iv", kModel);
  std::vector<std::string> args{"-j3", "-o", "out/"};
  for (int i = 0; i < 20; ++i) args.push_back("in/a/m" + std::to_string(i) + ".iv");
  const BatchExit exit = RunBatchProcess(dir, args);
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.err, "");
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(dir.Read(std::string("out/m") + std::to_string(i) + ".obj"), Header(std::string("m") + std::to_string(i) + ".iv") + kObjBody);
  }
}

}  // namespace

// A model with a material: its OBJ names model.mtl, which holds it.
const std::string kColouredModel =
    "#Inventor V2.1 ascii\n"
    "Separator {\n"
    "  Material { diffuseColor 1 0 0 }\n"
    "  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
    "  DEF Body FaceSet { }\n"
    "}\n";
// This follows the header line, and the newline in front gives the blank line before the entry. Kd
// repeats the scene's diffuseColor; the scene leaves the other fields of the Material out, so the
// remaining lines rest on defaults.
const std::string kColouredMtl =
    "\nnewmtl material_1\nKa 0.2 0.2 0.2\nKd 1 0 0\nKs 0 0 0\nNs 25.6\nd 1\nillum 1\n";

TEST_F(BatchProcessTest, MaterialsGoToAnMtlFileNextToTheObjUnlessTurnedOff) {
  dir.Write("model.iv", kColouredModel);
  ASSERT_EQ(RunBatchProcess(dir, {"model.iv"}).status, 0);
  EXPECT_EQ(dir.Read("model.obj"),
            Header("model.iv") + "mtllib model.mtl\no Body\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl material_1\nf 1 2 3\n");
  EXPECT_EQ(dir.Read("model.mtl"), Header("model.iv") + kColouredMtl);

  // The trace lasts to the end of the test, not just to the next one, so a failure further down
  // prints this line too; the last trace set is the one that applies.
  SCOPED_TRACE("--no-mtl: no file, no mtllib, no usemtl; an old .mtl is left alone");
  dir.Write("model.mtl", "old bytes");
  ASSERT_EQ(RunBatchProcess(dir, {"--no-mtl", "model.iv", "-o", "plain.obj"}).status, 0);
  EXPECT_EQ(dir.Read("plain.obj"), Header("model.iv") + "o Body\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  // A .mtl for this run would be called plain.mtl, after its OBJ, so its absence shows that the
  // option worked; model.mtl is the one put there beforehand.
  EXPECT_EQ(Listing(dir), "model.iv model.mtl model.obj plain.obj");

  SCOPED_TRACE("standard output has no folder for a .mtl: none, and no mtllib");
  const BatchExit exit = RunBatchProcess(dir, {"model.iv", "-o", "-"});
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.out, Header("model.iv") + "o Body\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  EXPECT_EQ(Listing(dir), "model.iv model.mtl model.obj plain.obj");
}

TEST_F(BatchProcessTest, MaterialNamesAndTheMtllibLineNameWhatIsThere) {
  // A DEF'd Material or BaseColor names its entry; a made name that one
  // took is numbered on; the .mtl of "my model#1.obj" is my_model_1.mtl,
  // so that the mtllib line is one word that names it exactly.
  dir.Write("my model#1.iv",
            "#Inventor V2.1 ascii\n"
            "Separator {\n"
            "  DEF Chrome Material { diffuseColor 1 0 0 }\n"
            "  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
            "  FaceSet { }\n"
            "  DEF material_3 BaseColor { rgb 0 0 1 }\n"
            "  FaceSet { }\n"
            "  Material { diffuseColor 0 1 0 }\n"
            "  FaceSet { }\n"
            "}\n");
  // Three materials are in use. The first two are named by their DEF; the third would be called
  // material_3 after its position, but the BaseColor has that name, so it becomes material_3_2.
  ASSERT_EQ(RunBatchProcess(dir, {"my model#1.iv"}).status, 0);
  EXPECT_EQ(Listing(dir), "my model#1.iv my model#1.obj my_model_1.mtl");
  const std::string obj = dir.Read("my model#1.obj");
  // Takes the text before the first "o " line, which must be just the header and the mtllib line.
  EXPECT_EQ(obj.substr(0, obj.find("\no ")), Header("my model#1.iv") + "mtllib my_model_1.mtl");
  const std::string mtl = dir.Read("my_model_1.mtl");
  std::string names;
  // Collects the names in file order. "newmtl " is 7 characters long, so a name starts at at + 7
  // and runs to the end of its line; each gets a space after it, also the last.
  for (size_t at = mtl.find("newmtl "); at != std::string::npos; at = mtl.find("newmtl ", at + 1)) {
    names += mtl.substr(at + 7, mtl.find('\n', at) - at - 7) + " ";
  }
  EXPECT_EQ(names, "Chrome material_3 material_3_2 ");

  SCOPED_TRACE("a symbolic link: the .mtl goes beside the file the OBJ becomes, and is named after it");
  std::filesystem::create_directory(dir.Path("real"));
  // The link points to a file that does not exist yet. The conversion has to create it in real/,
  // and the .mtl takes both its folder and its name from there: real/target.mtl, not link.mtl.
  std::filesystem::create_symlink("real/target.obj", dir.Path("link.obj"));
  ASSERT_EQ(RunBatchProcess(dir, {"my model#1.iv", "-o", "link.obj"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.obj")));
  EXPECT_NE(dir.Read("real/target.obj").find("mtllib target.mtl\n"), std::string::npos);
  EXPECT_NE(dir.Read("real/target.mtl").find("newmtl Chrome"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("link.mtl")));
}

TEST_F(BatchProcessTest, TextureImagesGoBesideTheMtlOrAreSaidToGoNowhere) {
  // The image is given inline, 1 by 1 pixel with 3 components, so no image file exists that the
  // .mtl could refer to and a PNG has to be written.
  const std::string kTextured =
      "#Inventor V2.1 ascii\nTexture2 { image 1 1 3 0xff0000 }\n"
      "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\nFaceSet { numVertices 3 }\n";
  dir.Write("tex.iv", kTextured);
  ASSERT_EQ(RunBatchProcess(dir, {"tex.iv"}).status, 0);
  EXPECT_EQ(Listing(dir), "tex.iv tex.mtl tex.obj tex_1.png");
  EXPECT_NE(dir.Read("tex.mtl").find("\nmap_Kd tex_1.png\n"), std::string::npos);
  // These 8 bytes are the signature that starts a PNG file.
  EXPECT_EQ(dir.Read("tex_1.png").substr(0, 8), "\x89PNG\r\n\x1a\n");

  SCOPED_TRACE("the .mtl cannot be made: no PNG appears, the old OBJ stays");
  dir.Write("blocked.iv", kTextured);
  dir.Write("blocked.obj", "old obj");
  // A folder under the .mtl's name makes that file impossible to put in place. The listing below
  // then shows no blocked_1.png: images must not appear when the rest of the set fails.
  std::filesystem::create_directory(dir.Path("blocked.mtl"));
  EXPECT_EQ(RunBatchProcess(dir, {"blocked.iv"}).status, 1);
  EXPECT_EQ(dir.Read("blocked.obj"), "old obj");
  EXPECT_EQ(Listing(dir), "blocked.iv blocked.mtl blocked.obj tex.iv tex.mtl tex.obj tex_1.png");

  const std::string kNowhere =
      "korvel: tex.iv: warning: textures not written: the OBJ goes to standard output, a FIFO or a device, "
      "with no folder beside it for a .mtl and its images; name an output file with -o\n";
  SCOPED_TRACE("standard output: no images, and a warning");
  BatchExit exit = RunBatchProcess(dir, {"tex.iv", "-o", "-"});
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.err, kNowhere);
  SCOPED_TRACE("a FIFO: the same");
  ASSERT_EQ(mkfifo(dir.Path("pipe.obj").c_str(), 0600), 0);
  // The text is thrown away, but someone has to read it, or the process would wait for a reader at
  // opening the FIFO.
  std::thread reader([&] { ReadFile(dir.Path("pipe.obj")); });
  exit = RunBatchProcess(dir, {"tex.iv", "-o", "pipe.obj"});
  reader.join();
  EXPECT_EQ(exit.err, kNowhere);
  SCOPED_TRACE("--no-mtl: no images either");
  exit = RunBatchProcess(dir, {"--no-mtl", "tex.iv", "-o", "plain.obj"});
  EXPECT_EQ(exit.err, "korvel: tex.iv: warning: textures not written: --no-mtl writes no .mtl to name them, "
                      "nor their images\n");
  // The FIFO and the --no-mtl run added only their OBJ names: no pipe.mtl, no plain.mtl and no
  // further PNG.
  EXPECT_EQ(Listing(dir), "blocked.iv blocked.mtl blocked.obj pipe.obj plain.obj tex.iv tex.mtl tex.obj tex_1.png");
}

TEST_F(BatchProcessTest, ObjAndMtlAppearTogetherOrNotAtAll) {
  {
    SCOPED_TRACE("a scene cut short: both old files stay, no temporary file");
    // Three characters fewer, "\n}\n", leave the FaceSet complete and only the Separator open. The
    // shape and its material have been read by the time the input turns out to be cut short, and
    // still neither file may be replaced.
    dir.Write("cut.iv", kColouredModel.substr(0, kColouredModel.size() - 3));
    dir.Write("cut.obj", "old obj");
    dir.Write("cut.mtl", "old mtl");
    EXPECT_EQ(RunBatchProcess(dir, {"cut.iv"}).status, 1);
    EXPECT_EQ(dir.Read("cut.obj"), "old obj");
    EXPECT_EQ(dir.Read("cut.mtl"), "old mtl");
  }
  {
    SCOPED_TRACE("the .mtl cannot be made: the OBJ is not replaced either");
    dir.Write("blocked.iv", kColouredModel);
    dir.Write("blocked.obj", "old obj");
    // Replacing the OBJ first and failing on the .mtl afterwards would leave a new OBJ beside
    // materials that do not match it, so the obstacle has to be found before either is replaced.
    std::filesystem::create_directory(dir.Path("blocked.mtl"));
    const BatchExit exit = RunBatchProcess(dir, {"blocked.iv"});
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err,
              "korvel: blocked.obj: error: 'blocked.mtl', where the materials go, is a folder; "
              "move it away, or convert with --no-mtl\n");
    EXPECT_EQ(dir.Read("blocked.obj"), "old obj");
  }
  EXPECT_EQ(Listing(dir), "blocked.iv blocked.mtl blocked.obj cut.iv cut.mtl cut.obj");
}

TEST_F(BatchProcessTest, ColoursPerVertexGoOnTheVertexLinesUnlessTurnedOff) {
  // Face, line and point sets whose material goes per vertex: each corner
  // its own colour, a point in two colours twice, a line set drawn as
  // points (PER_VERTEX counts its vertices); then a plain shape, coloured
  // by its material, so that every v line has a colour.
  dir.Write("colours.iv",
            "#Inventor V2.1 ascii\nSeparator {\n"
            "  Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n"
            "  Material { diffuseColor [ 1 0 0, 0 1 0, 0 0 1 ] }\n"
            "  MaterialBinding { value PER_VERTEX_INDEXED }\n"
            "  DEF F IndexedFaceSet { coordIndex [ 0 1 2 ] materialIndex [ 2 1 2 ] }\n"
            "  DEF L IndexedLineSet { coordIndex [ 0 1 2 ] }\n"
            "  MaterialBinding { value PER_VERTEX }\n"
            "  DEF P PointSet { numPoints 2 }\n"
            "  DrawStyle { style POINTS }\n"
            "  DEF D IndexedLineSet { coordIndex [ 1 2 ] }\n"
            "  MaterialBinding { value OVERALL }\n"
            "  DrawStyle { style FILLED }\n"
            "  DEF Plain FaceSet { }\n"
            "}\n");
  // F takes its colours from materialIndex 2 1 2: blue, green, blue. L has none, so its coordIndex
  // picks them: red, green, blue. In D, PER_VERTEX counts from the shape's first vertex, so
  // coordinate 1 is red, not green. Coloured vertices are written anew for each shape, even (1, 0,
  // 0) in green, which F already has, so the numbers run on to 13; within L the middle vertex 5 is
  // shared.
  EXPECT_EQ(RunBatchProcess(dir, {"colours.iv", "-o", "-"}).out,
            Header("colours.iv") +
                "o F\nv 0 0 0 0 0 1\nv 1 0 0 0 1 0\nv 1 1 0 0 0 1\nf 1 2 3\n"
                "o L\nv 0 0 0 1 0 0\nv 1 0 0 0 1 0\nl 4 5\nv 1 1 0 0 0 1\nl 5 6\n"
                "o P\nv 0 0 0 1 0 0\np 7\nv 1 0 0 0 1 0\np 8\n"
                "o D\nv 1 0 0 1 0 0\np 9\nv 1 1 0 0 1 0\np 10\n"
                "o Plain\nv 0 0 0 1 0 0\nv 1 0 0 1 0 0\nv 1 1 0 1 0 0\nf 11 12 13\n");
  // Without colours a vertex is its position alone, so the three points are written once and all
  // five shapes refer to 1, 2 and 3.
  EXPECT_EQ(RunBatchProcess(dir, {"--no-vertex-colors", "colours.iv", "-o", "-"}).out,
            Header("colours.iv") + "o F\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\no L\nl 1 2\nl 2 3\no P\np 1\np 2\n"
                                   "o D\np 2\np 3\no Plain\nf 1 2 3\n");
}

namespace {

// A shape drawn `copies` times, each under its own translation.
// A DEF'd Separator of three shapes (one in a Separator of its own, one
// moved within it), USE'd `copies` times in all, each under another matrix.
std::string UsedAgain(int copies) {
  std::string model = "#Inventor V2.0 ascii\nSeparator {\n  DEF Leaf Separator {\n"
                      "    Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0, 2 1 0, 2 0 0 ] }\n"
                      "    IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 1, 3, 2, -1, 1, 5, 4, 3, -1 ] }\n"
                      "    DEF Stem Separator { Translation { translation 0 -1 0 } Cube { width 0.2 } }\n"
                      "    Rotation { rotation 0 0 1 0.5 } Sphere { radius 0.3 }\n  }\n";
  // The loop starts at 1 because the DEF itself is drawn as the first copy. The translations stand
  // directly in the outer Separator and add up, so use number i is moved by 3 * i along x; for 100
  // copies the last is at 297.
  for (int i = 1; i < copies; ++i) model += "  Translation { translation 3 0 0 }\n  USE Leaf\n";
  return model + "}\n";
}

size_t Occurrences(const std::string& text, std::string_view part) {
  size_t count = 0;
  // The search goes on one character after each hit, so overlapping matches would be counted too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

TEST_F(BatchProcessTest, GltfIsChosenByTheExtensionOrByFormat) {
  dir.Write("robot.iv", kModel);
  // The capital letters show that the extension is matched without regard to case; the name itself
  // is kept as given.
  ASSERT_EQ(RunBatchProcess(dir, {"robot.iv", "-o", "out.GLB"}).status, 0);
  EXPECT_EQ(dir.Read("out.GLB").substr(0, 4), "glTF");
  ASSERT_EQ(RunBatchProcess(dir, {"--format", "gltf", "robot.iv"}).status, 0);
  EXPECT_EQ(Listing(dir), "out.GLB robot.bin robot.gltf robot.iv");
  const std::string json = dir.Read("robot.gltf");
  // The length in the JSON has to be the real size of the .bin, and the uri a bare name, as the
  // two files lie in the same folder.
  EXPECT_NE(json.find("\"buffers\":[{\"byteLength\":" + std::to_string(dir.Read("robot.bin").size()) +
                      ",\"uri\":\"robot.bin\"}]"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"name\":\"Body\""), std::string::npos);

  const BatchExit toStdout = RunBatchProcess(dir, {"--format=glb", "robot.iv", "-o", "-"});
  EXPECT_EQ(toStdout.status, 0);
  // The bytes must not depend on where they go: the same model to a file and to standard output
  // gives identical files.
  EXPECT_EQ(toStdout.out, dir.Read("out.GLB"));
  const BatchExit gltfToStdout = RunBatchProcess(dir, {"--format=gltf", "robot.iv", "-o", "-"});
  // Status 1 and not 2: the options are valid on their own, and it is the output that cannot take
  // them. A format that does not exist, below, is a usage error.
  EXPECT_EQ(gltfToStdout.status, 1);
  EXPECT_EQ(gltfToStdout.err,
            "korvel: <stdout>: error: a .gltf needs a folder for the .bin beside it; name a file with -o, or "
            "write one binary file with --format glb\n");
  const BatchExit unknown = RunBatchProcess(dir, {"--format=ply", "robot.iv"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("option '--format' takes obj|gltf|glb, not 'ply'"), std::string::npos) << unknown.err;
}

// The JSON inside a .glb is plain text, so its parts can be counted in the raw file. Three shapes
// in 100 uses need 3 meshes and 300 references to them; flattened, the same scene needs 300
// meshes, with the moves worked into the vertices and no matrix left.
TEST_F(BatchProcessTest, ASeparatorUsedAHundredTimesIsWrittenOnceAndReferredToAgain) {
  dir.Write("leaf.iv", UsedAgain(100));
  ASSERT_EQ(RunBatchProcess(dir, {"leaf.iv", "-o", "shared.glb"}).status, 0);
  ASSERT_EQ(RunBatchProcess(dir, {"leaf.iv", "--flatten", "-o", "flat.glb"}).status, 0);
  const std::string shared = dir.Read("shared.glb");
  const std::string flat = dir.Read("flat.glb");
  // Each use is a Leaf node (99 moved from the first) holding a Stem node
  // and the shapes' nodes, which name the same three meshes every time.
  EXPECT_EQ(Occurrences(shared, "{\"name\":\"Leaf\",\"children\":["), 100u);
  EXPECT_EQ(Occurrences(shared, "{\"name\":\"Stem\",\"children\":["), 100u);
  EXPECT_EQ(Occurrences(shared, "\"mesh\":"), 300u);
  EXPECT_EQ(Occurrences(shared, "{\"primitives\""), 3u);
  // glTF stores matrices column by column, which puts the translation in the last four numbers. 99
  // steps of 3 make 297.
  EXPECT_EQ(Occurrences(shared, "\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,297,0,0,1]"), 1u) << "the last Leaf";
  EXPECT_EQ(Occurrences(flat, "{\"primitives\""), 300u);
  EXPECT_EQ(Occurrences(flat, "\"matrix\""), 0u);
  EXPECT_EQ(Occurrences(flat, "\"name\":\"Leaf\""), 0u) << "no groups when flattened";
  // The factor of 10 leaves plenty of room below the hundredfold number of meshes, so small
  // changes in the format do not break the test.
  EXPECT_LT(shared.size() * 10, flat.size());
}

// A verbatim SGI image of 2 x 1 pixels, one channel.
std::string SgiImage(uint8_t bytesPerChannel) {
  // The header goes into the front of a block of 512 zero bytes without changing its length, and
  // the pixels follow it. The size is passed along because the header contains zero bytes, at
  // which a plain C string would end.
  std::string image(512, '\0');
  const uint8_t header[] = {0x01, 0xda, 0, bytesPerChannel, 0, 2, 0, 2, 0, 1, 0, 1};
  image.replace(0, sizeof header, reinterpret_cast<const char*>(header), sizeof header);
  // Two bytes, one for each pixel. With bytesPerChannel 2 they are too few for the image, which
  // the expected warning covers by saying "or damaged".
  return image + "\x10\x20";
}

TEST_F(BatchProcessTest, TextureFilesAreEmbeddedInAGlbWhereGltfCanTakeThem) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a png";
  dir.Write("a.png", png);
  dir.Write("b.jpg", "\xff\xd8\xff\xe0 a jpeg");
  dir.Write("c.rgb", SgiImage(1));
  dir.Write("d.rgb", SgiImage(2));
  dir.Write("e.txt", "no image");
  std::string scene = "#Inventor V2.1 ascii\n";
  for (const char* file : {"a.png", "b.jpg", "c.rgb", "d.rgb", "e.txt", "a.png"}) {
    scene += "Separator { Texture2 { filename \"" + std::string(file) + "\" } Cube {} }\n";
  }
  dir.Write("tex.iv", scene);
  const BatchExit glb = RunBatchProcess(dir, {"tex.iv", "-o", "tex.glb"});
  ASSERT_EQ(glb.status, 0) << glb.err;
  EXPECT_EQ(glb.err,
            "korvel: tex.iv:5:13: warning: Texture2 image 'd.rgb' is an SGI image of 16-bit channels or damaged, "
            "which glTF cannot hold: the .glb refers to it by name\n"
            "korvel: tex.iv:6:13: warning: Texture2 image 'e.txt' is neither PNG, JPEG nor an SGI image, which "
            "glTF cannot hold: the .glb refers to it by name\n");
  const std::string bytes = dir.Read("tex.glb");
  // PNG and JPEG go in unchanged, while the SGI image is turned into a PNG first, which makes two
  // PNGs for three uses. The two files glTF cannot hold stay references by name.
  EXPECT_EQ(Occurrences(bytes, "\"mimeType\":\"image/png\""), 2u) << "a.png once, and c.rgb's pixels";
  EXPECT_EQ(Occurrences(bytes, "\"mimeType\":\"image/jpeg\""), 1u);
  EXPECT_EQ(Occurrences(bytes, png), 1u) << "as it is";
  EXPECT_NE(bytes.find("{\"uri\":\"d.rgb\"},{\"uri\":\"e.txt\"}"), std::string::npos);
  EXPECT_EQ(Listing(dir), "a.png b.jpg c.rgb d.rgb e.txt tex.glb tex.iv");

  SCOPED_TRACE("a .gltf names the files where they are, and writes the SGI image's PNG beside it");
  ASSERT_EQ(RunBatchProcess(dir, {"-q", "tex.iv", "-o", "tex.gltf"}).status, 0);
  const std::string json = dir.Read("tex.gltf");
  // Five entries for six textures, in the order of first use. The SGI image's PNG is numbered 1
  // although it stands third, after two files that did not have to be written.
  EXPECT_NE(json.find("\"images\":[{\"uri\":\"a.png\"},{\"uri\":\"b.jpg\"},{\"uri\":\"tex_1.png\"},"
                      "{\"uri\":\"d.rgb\"},{\"uri\":\"e.txt\"}]"),
            std::string::npos)
      << json;
  EXPECT_EQ(dir.Read("tex_1.png").substr(0, 8), png.substr(0, 8));
}

TEST_F(BatchProcessTest, GltfAndItsBinAppearTogetherOrNotAtAll) {
  {
    SCOPED_TRACE("a scene cut short: the old files stay, no temporary file");
    // As with the OBJ, the shape is complete and only the Separator is left open, so the failure
    // comes after there was something to write.
    dir.Write("cut.iv", kModel.substr(0, kModel.size() - 3));
    dir.Write("cut.gltf", "old gltf");
    dir.Write("cut.bin", "old bin");
    EXPECT_EQ(RunBatchProcess(dir, {"cut.iv", "-o", "cut.gltf"}).status, 1);
    EXPECT_EQ(dir.Read("cut.gltf"), "old gltf");
    EXPECT_EQ(dir.Read("cut.bin"), "old bin");
  }
  {
    SCOPED_TRACE("the .bin cannot be made: the .gltf is not replaced either");
    dir.Write("blocked.iv", kModel);
    dir.Write("blocked.gltf", "old gltf");
    std::filesystem::create_directory(dir.Path("blocked.bin"));
    const BatchExit exit = RunBatchProcess(dir, {"blocked.iv", "-o", "blocked.gltf"});
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err,
              "korvel: blocked.gltf: error: 'blocked.bin', where the buffer goes, is a folder; move it away, or "
              "write a .glb\n");
    EXPECT_EQ(dir.Read("blocked.gltf"), "old gltf");
  }
  {
    SCOPED_TRACE("a file size limit: the .glb is the file's error, the old one stays");
    dir.Write("big.iv", BigModel(100000));
    dir.Write("big.glb", "old glb");
    BatchSetup setup;
    // 100000 triangles have 300000 corners; even at one byte for each index that is well over the
    // limit of 65536.
    setup.fileSizeLimit = 64 * 1024;
    const BatchExit exit = RunBatchProcess(dir, {"big.iv", "-o", "big.glb"}, setup);
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.err, "korvel: big.glb: error: cannot write: File too large\n");
    EXPECT_EQ(dir.Read("big.glb"), "old glb");
  }
  EXPECT_EQ(Listing(dir), "big.glb big.iv blocked.bin blocked.gltf blocked.iv cut.bin cut.gltf cut.iv");
}

TEST_F(BatchProcessTest, StopMidGltfConversionLeavesNothingBehind) {
  dir.Write("big.iv", BigModel(3000000));
  // The .gltf run has two files to clean up, itself and its .bin, and the .glb run one. A
  // temporary file left by the first would also end the second's wait too early, so the listing at
  // the end of each round matters to the next.
  for (const char* target : {"big.glb", "big.gltf"}) {
    SCOPED_TRACE(target);
    BatchProcess process(dir, {"big.iv", "-o", target});
    const auto temporary = [&] { return Listing(dir).find(".tmp") != std::string::npos; };
    for (int i = 0; i < 20000 && !temporary(); ++i) std::this_thread::sleep_for(100us);
    ASSERT_TRUE(temporary()) << Listing(dir);
    process.Signal(SIGTERM);
    const BatchExit exit = process.Wait(10s);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 128 + SIGTERM);
    EXPECT_EQ(exit.err, "");
    EXPECT_EQ(Listing(dir), "big.iv");
  }
}
