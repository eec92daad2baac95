// The program as a process: stops by signal at any moment, inputs that never
// end, very long lines, and inputs that change while they are read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <random>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/models.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

class ProcessTest : public ::testing::Test {
 protected:
  // Starts korvel on `input` with output model.obj; `more` follows the two
  // names on standard input.
  std::unique_ptr<ChildProcess> Start(const std::string& input, const std::string& more = "") {
    dir.Write("keys", input + "\n" + dir.Path("model.obj") + "\n" + more);
    return std::make_unique<ChildProcess>(dir.Path("keys"), dir.Path("screen"), dir.Path("reports"));
  }

  // The final screen: exactly 25 lines.
  void ExpectFinalScreen() {
    const std::string screen = dir.Read("screen");
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
  }

  TempDir dir;
};

TEST_F(ProcessTest, StopAtAnyMomentLeavesAPrefixOfTheOutput) {
  const std::string input = dir.Write("model.iv", CanonicalModel(20000));
  auto whole = Start(input);
  ASSERT_TRUE(whole->started()) << KorvelBinary();
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(whole->Wait(60s).status, 0);
  const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
  const std::string complete = dir.Read("model.obj");
  ASSERT_NE(complete.find(" elements \r\n"), std::string::npos);

  std::mt19937 random(20261215);
  const int signals[] = {SIGTERM, SIGHUP, SIGINT};
  for (int run = 0; run < 12; ++run) {
    const auto delay = std::chrono::microseconds(random() % static_cast<uint64_t>(duration.count() + 1));
    SCOPED_TRACE(testing::Message() << "stopped after " << delay.count() << " us");
    std::filesystem::remove(dir.Path("model.obj"));
    auto child = Start(input);
    // Measured from the moment the OBJ file exists: before that the process
    // is still being loaded, and no code of the program runs yet.
    for (int wait = 0; wait < 50000 && !dir.Exists("model.obj"); ++wait) std::this_thread::sleep_for(100us);
    std::this_thread::sleep_for(delay);
    child->Signal(signals[run % 3]);
    const ChildExit exit = child->Wait(5s);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 0);
    const std::string written = dir.Read("model.obj");
    EXPECT_EQ(complete.compare(0, written.size(), written), 0) << "not a prefix: " << written.size() << " bytes";
    ExpectFinalScreen();
  }
}

TEST_F(ProcessTest, EndlessInputStopsOnRequest) {
  auto child = Start("/dev/zero");
  // Twice the memory allowed read first: a line kept whole would show.
  constexpr uint64_t kEnough = uint64_t{128} << 20;
  ASSERT_TRUE(WaitUntil([&] { return BytesRead(child->pid()) >= kEnough; })) << BytesRead(child->pid());
  const auto [exit, took] = StopAndWait(*child, SIGTERM, 5s);
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 0);
  EXPECT_LT(took, 1s);
  EXPECT_LT(exit.peakKiB, 64 * 1024) << "memory grew with the line";
  EXPECT_EQ(dir.Read("reports"), "");
  ExpectFinalScreen();
}

TEST_F(ProcessTest, FifoFedForeverStopsOnRequest) {
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);  // the feeder learns of the reader's end by EPIPE
  std::atomic<bool> feeding{true};
  std::atomic<uint64_t> fed{0};
  std::thread feeder([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    const std::string line = "1 2 3\n";
    while (feeding && write(fd, line.data(), line.size()) > 0) fed += line.size();
    close(fd);
  });
  auto child = Start(fifo);
  // More fed than the FIFO holds: the program is reading it.
  EXPECT_TRUE(WaitUntil([&] { return fed.load() > (1u << 20); })) << fed.load();
  const auto [exit, took] = StopAndWait(*child, SIGTERM, 5s);
  feeding = false;
  feeder.join();
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 0);
  EXPECT_LT(took, 1s);
}

TEST_F(ProcessTest, HundredMegabyteLineInFlatMemory) {
  const std::string input = dir.Path("long.iv");
  {
    std::ofstream out(input, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) out << block;
  }
  auto child = Start(input);
  const ChildExit exit = child->Wait(60s);
  EXPECT_EQ(exit.status, 0);
  EXPECT_LT(exit.peakKiB, 64 * 1024);
  EXPECT_NE(dir.Read("screen").find("Total number of points & facets: 0 -1  0"), std::string::npos);
}

TEST_F(ProcessTest, InputTruncatedOrRemovedWhileReadEndsNormally) {
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "truncated");
    const std::string input = dir.Write("model.iv", CanonicalModel(40000));
    std::filesystem::remove(dir.Path("model.obj"));
    auto child = Start(input);
    // While it is read: once the conversion has written its first lines (a
    // fixed delay would be too short for a slow start, a sanitized build).
    ASSERT_TRUE(WaitUntil([&] { return dir.Exists("model.obj") && dir.Read("model.obj").size() >= 200; }));
    if (removed) {
      std::filesystem::remove(input);
    } else {
      std::filesystem::resize_file(input, 0);
    }
    const ChildExit exit = child->Wait(60s);
    EXPECT_EQ(exit.status, 0);
    const std::string obj = dir.Read("model.obj");
    EXPECT_TRUE(obj.ends_with(" elements \r\n")) << obj.substr(obj.size() - std::min<size_t>(obj.size(), 40));
  }
}

TEST_F(ProcessTest, ArithmeticTrapSignalEndsWithTheCriticalReport) {
  const std::string fifo = dir.Path("keys-fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string input = dir.Write("model.iv", "hello\n");
  // The keys come through a FIFO kept open, so the program waits at the end.
  // Opened for reading and writing, it does not wait for the other side.
  const int keys = open(fifo.c_str(), O_RDWR);
  ChildProcess child(fifo, dir.Path("screen"), dir.Path("reports"));
  const std::string names = input + "\n" + dir.Path("model.obj") + "\n";
  ASSERT_EQ(write(keys, names.data(), names.size()), static_cast<ssize_t>(names.size()));
  // Converted, and waiting for the key that ends the run.
  ASSERT_TRUE(WaitUntil([&] { return dir.Read("model.obj").find("elements") != std::string::npos; }));
  ASSERT_TRUE(WaitUntil([&] { return WaitsInCall(child.pid(), SYS_read, 0); }));
  child.Signal(SIGFPE);
  const ChildExit exit = child.Wait(5s);
  close(keys);
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(dir.Read("reports"), "Critical Error\nDivision by zero\n[OK]\n");
  EXPECT_NE(dir.Read("screen").find("Press any key to continue"), std::string::npos);
}

}  // namespace
