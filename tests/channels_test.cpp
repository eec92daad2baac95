// Channels on real files in a temporary directory; failures of the OS are
// injected through a FileSystem that fails a chosen call.
#include "runtime/channels.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "runtime/failures.h"
#include "tests/support/console_fixtures.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/scripted_failures.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int32_t kChannel = 7;

// Reads the channel as the conversion does: a line, then the end test at the
// bottom of each cycle. Stops at the first failure.
std::vector<std::string> ReadAll(Channels& channels, TestFailures& t, int32_t channel) {
  std::vector<std::string> lines;
  FixedField field(80);
  // The first read happens before any end test, so an empty file raises 62 here rather than giving
  // no lines. An end test that raises a failure returns 0, and the next round then breaks on it.
  // The failure stays pending for the caller to take, and the bound of 1000 lines ends the loop if
  // the end is never reported.
  do {
    channels.ReadLine(t.failures, channel, field);
    if (t.failures.FailurePending()) break;
    lines.emplace_back(field.text());
  } while (channels.AtEndOfInput(t.failures, channel) == 0 && lines.size() < 1000);
  return lines;
}

// Serves, in place of the contents of whatever file is opened, one line of
// `lineBytes` bytes 'x' ended by CR LF, then "last". Nothing of it is ever
// held in memory as a whole.
class GeneratedFileSystem final : public FileSystem {
 public:
  explicit GeneratedFileSystem(size_t lineBytes) : lineBytes_(lineBytes) {}

  // Any name opens /dev/null, which gives a real descriptor for Fstat and Close without a file of
  // that size on disk.
  int Open(const char*, int, mode_t) override { return real_.Open("/dev/null", O_RDONLY, 0); }
  // served_ is the position in the generated stream and the descriptor is ignored, so one object
  // serves one reader, once.
  ssize_t Read(int, void* buffer, size_t count) override {
    static constexpr std::string_view kTail = "\r\nlast";
    char* out = static_cast<char*>(buffer);
    size_t put = 0;
    // One read may cover both parts: with 10 bytes of the line left and room for 64, it puts 10
    // 'x' and the 6 bytes of the tail and returns 16. The read after that returns 0, which means
    // end of file.
    if (served_ < lineBytes_) {
      put = std::min(count, lineBytes_ - served_);
      std::memset(out, 'x', put);
      served_ += put;
    }
    while (put < count && served_ < lineBytes_ + kTail.size()) out[put++] = kTail[served_++ - lineBytes_];
    return static_cast<ssize_t>(put);
  }
  ssize_t Write(int, const void*, size_t) override { return -1; }
  int Truncate(int fd) override { return real_.Truncate(fd); }
  bool ReadyForWrite(int fd) override { return real_.ReadyForWrite(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Fstat(int fd, struct stat* status) override { return real_.Fstat(fd, status); }
  int Stat(const char* path, struct stat* status) override { return real_.Stat(path, status); }

 private:
  size_t lineBytes_;
  size_t served_ = 0;
  PosixFileSystem real_;
};

// ---------------------------------------------------------------- reading

// A channel test starts from a fresh directory and fresh channels over a
// file system that fails nothing until told to; tests of a table of cases
// make their own for each case.
class ChannelTest : public ::testing::Test {
 protected:
  TempDir dir;
  FaultyFileSystem faulty;
  TestFailures t;
  // Declared after faulty because it works over it: tests set faults on faulty after this
  // construction and the channels meet them, and the channels are destroyed first.
  Channels channels{faulty};
};
class ChannelFailureTest : public ChannelTest {};
class ChannelOpenTest : public ChannelTest {};
class ChannelReadTest : public ChannelTest {};
class ChannelWriteTest : public ChannelTest {};

TEST(ChannelReadTableTest, LineEndsOfEveryKindEndOneLineEach) {
  struct Case {
    std::string_view bytes;
    std::vector<std::string_view> lines;
    const char* reason;
  };
  using namespace std::string_view_literals;
  // Line ends pair from left to right, and only two different bytes make a pair: LF CR LF is LF CR
  // and then LF, so an empty line lies between. The literal breaks after \x1a because a hex escape
  // would take in the following 'b' as a digit. The sv suffix keeps a byte 0 that a plain literal
  // would end at.
  const Case kCases[] = {
      {"a\r\nb\r\n", {"a", "b"}, "CR LF is one line end"},
      {"a\nb\n", {"a", "b"}, "LF alone"},
      {"a\rb\r", {"a", "b"}, "CR alone"},
      {"a\n\rb\n\r", {"a", "b"}, "LF CR is one line end"},
      {"a\r\r\nb", {"a", "", "b"}, "CR CR LF: a lone CR, then CR LF"},
      {"a\n\nb", {"a", "", "b"}, "LF LF ends two lines"},
      {"a\r\rb", {"a", "", "b"}, "CR CR ends two lines"},
      {"a\n\r\nb", {"a", "", "b"}, "LF CR LF: a pair, then a lone LF"},
      {"a\r\n\rb", {"a", "", "b"}, "CR LF CR: a pair, then a lone CR"},
      {"a\r\nb\nc\rd\n\re\r\n", {"a", "b", "c", "d", "e"}, "mixed line ends"},
      {"\r\n", {""}, "only a line end: one empty line"},
      {"a\r\n\r\n", {"a", ""}, "an empty last line"},
      {"one\r\nlast", {"one", "last"}, "the last line without a line end"},
      {"a\x1a" "b\r\n", {"a"}, "a byte 26 inside a line ends it and the input"},
      {"a\r\n\x1azz", {"a"}, "a byte 26 right after a pair is noticed at once"},
      {"a\n\x1a", {"a"}, "a byte 26 right after a lone line end"},
      {"a\0b\xff\x80\r\n"sv, {"a\0b\xff\x80"sv}, "codes 0 and 128-255 stay in the line"},
      {"\tx \r\n", {"\tx "}, "tabs and blanks are kept as they are"},
  };
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    WriteFile(dir / "in", c.bytes);
    TestFailures t;
    Channels channels;
    channels.OpenInputChannel(t.failures, kChannel, dir / "in");
    ASSERT_EQ(t.TakeFailure(), 0u);
    std::vector<std::string> expected;
    for (std::string_view line : c.lines) expected.push_back(Field80(line));
    EXPECT_EQ(ReadAll(channels, t, kChannel), expected);
    EXPECT_EQ(t.TakeFailure(), 0u);
    EXPECT_EQ(channels.AtEndOfInput(t.failures, kChannel), -1);
  }
}

// Of 100 characters the field takes the first 80. The 20 'b' must not come back as a line of their
// own, so the second read has to start at "abc".
TEST_F(ChannelReadTest, LongLineIsCutAndItsRestSkipped) {
  const std::string longLine = std::string(80, 'a') + std::string(20, 'b');
  WriteFile(dir / "in", longLine + "\r\nabc\r\n");
  channels.OpenInputChannel(t.failures, kChannel, dir / "in");
  FixedField field(80);
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(field.text(), std::string(80, 'a'));
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(field.text(), "abc" + std::string(77, ' '));  // padded with blanks
  EXPECT_EQ(channels.AtEndOfInput(t.failures, kChannel), -1);
  EXPECT_EQ(t.TakeFailure(), 0u);
}

TEST_F(ChannelReadTest, LineOfSeveralMegabytesIsSkippedAcrossBuffers) {
  std::string big(5'000'000, 'y');
  big[0] = 'A';
  big[79] = 'Z';
  big[80] = '!';  // the first byte cut off
  // The LF CR after the skipped part must still count as one line end; taken as two, it would put
  // an empty line before "next" and give three lines.
  WriteFile(dir / "in", big + "\n\rnext");
  channels.OpenInputChannel(t.failures, kChannel, dir / "in");
  const std::vector<std::string> lines = ReadAll(channels, t, kChannel);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], big.substr(0, 80));
  EXPECT_EQ(lines[1], Field80("next"));
  EXPECT_EQ(t.TakeFailure(), 0u);
}

// The most memory the process has held so far, in KiB.
long PeakKibibytes() {
  struct rusage usage;
  // The value is a high-water mark that never falls, so the difference of two calls shows only
  // growth beyond the earlier peak.
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(GeneratedInputTest, HundredMegabyteLineReadsInConstantMemory) {
  GeneratedFileSystem generated(100'000'000);
  TestFailures t;
  Channels channels(generated);
  channels.OpenInputChannel(t.failures, kChannel, "generated");
  FixedField field(80);
  const long before = PeakKibibytes();
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(field.text(), std::string(80, 'x'));
  // 20,000 KiB is about a fifth of the 100,000,000 bytes of the line, so a line held whole would
  // go well past it.
  EXPECT_LT(PeakKibibytes() - before, 20'000) << "only the kept part of the line may be held";
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(field.text(), Field80("last"));
  EXPECT_EQ(channels.AtEndOfInput(t.failures, kChannel), -1);
  EXPECT_EQ(t.TakeFailure(), 0u);
}

TEST_F(ChannelReadTest, EmptyFileIsAtItsEndAndReadingGivesBlanksAnd62) {
  WriteFile(dir / "in", "");
  channels.OpenInputChannel(t.failures, kChannel, dir / "in");
  // Opening already looks at the file, so the end is known before any ReadLine. Reading there
  // raises 62 and still assigns the field, unlike a read that the OS fails, which leaves it alone.
  EXPECT_EQ(channels.AtEndOfInput(t.failures, kChannel), -1);
  FixedField field(80);  // holds bytes 0 until assigned
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(t.TakeFailure(), 62u);
  EXPECT_EQ(field.text(), std::string(80, ' '));
}

TEST_F(ChannelReadTest, ByteTwentySixIsMetAgainOnEveryLaterRead) {
  WriteFile(dir / "in", "line\x1a" "after\r\n");
  channels.OpenInputChannel(t.failures, kChannel, dir / "in");
  FixedField field(80);
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(field.text(), Field80("line"));
  EXPECT_EQ(channels.AtEndOfInput(t.failures, kChannel), -1);
  for (int again = 0; again < 2; ++again) {
    // The old text shows that each read past the end overwrites the field with blanks; the text
    // after the byte 26 is not delivered.
    Assign(field, "old");
    channels.ReadLine(t.failures, kChannel, field);
    EXPECT_EQ(t.TakeFailure(), 62u);
    EXPECT_EQ(field.text(), std::string(80, ' '));
  }
}

TEST_F(ChannelReadTest, FirstByteTwentySixPutsTheChannelAtItsEnd) {
  WriteFile(dir / "in", "\x1a" "text\r\n");
  channels.OpenInputChannel(t.failures, kChannel, dir / "in");
  // No line precedes the byte 26, so opening alone reaches the end, and the read below raises 62
  // instead of delivering an empty line.
  EXPECT_EQ(channels.AtEndOfInput(t.failures, kChannel), -1);
  FixedField field(80);
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(t.TakeFailure(), 62u);
}

TEST_F(ChannelReadTest, FifoIsReadToItsEnd) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  // The writer's open waits for the reader's and the other way round.
  std::thread writer([&] { WriteFile(fifo, "a\r\nb"); });
  channels.OpenInputChannel(t.failures, kChannel, fifo);
  const std::vector<std::string> lines = ReadAll(channels, t, kChannel);
  // A std::thread destroyed while still joinable ends the program, so the writer has to be joined
  // before the test returns.
  writer.join();
  EXPECT_EQ(lines, (std::vector<std::string>{Field80("a"), Field80("b")}));
  EXPECT_EQ(t.TakeFailure(), 0u);
}

// ---------------------------------------------------------------- writing

TEST_F(ChannelWriteTest, ItemsReachTheFileExactlyAndAtOnce) {
  channels.OpenOutputChannel(t.failures, kChannel, dir / "out");
  channels.WriteItem(t.failures, kChannel, "v", false);
  EXPECT_EQ(ReadFile(dir / "out"), "v") << "nothing may wait in memory";
  channels.WriteItem(t.failures, kChannel, " 1\n2", true);  // no translation inside the text
  channels.WriteItem(t.failures, kChannel, "", true);       // an empty line
  // Only the line-end flag adds CR LF, so the LF inside the text stays single and the empty item
  // with the flag gives a bare CR LF.
  EXPECT_EQ(ReadFile(dir / "out"), "v 1\n2\r\n\r\n");
  EXPECT_EQ(t.TakeFailure(), 0u);
}

TEST_F(ChannelWriteTest, OutputEmptiesAnExistingFileAtItsFirstWriteAndCreatesAMissingOne) {
  WriteFile(dir / "old", std::string(1000, 'o'));
  // Opening creates a missing file but leaves the bytes of an old one; the emptying waits for the
  // first write that carries something. An empty item without a line end does not count as one,
  // and "w" must not empty the file again.
  channels.OpenOutputChannel(t.failures, 1, dir / "old");
  channels.OpenOutputChannel(t.failures, 2, dir / "new");
  EXPECT_EQ(t.TakeFailure(), 0u);
  EXPECT_EQ(std::filesystem::file_size(dir / "old"), 1000u) << "kept until something is written";
  // An assertion, since file_size throws for a missing file.
  ASSERT_TRUE(std::filesystem::exists(dir / "new"));
  EXPECT_EQ(std::filesystem::file_size(dir / "new"), 0u);
  channels.WriteItem(t.failures, 1, "", false);
  EXPECT_EQ(std::filesystem::file_size(dir / "old"), 1000u) << "a write of nothing writes nothing";
  channels.WriteItem(t.failures, 1, "v", true);
  channels.WriteItem(t.failures, 1, "w", true);
  EXPECT_EQ(t.TakeFailure(), 0u);
  EXPECT_EQ(ReadFile(dir / "old"), "v\r\nw\r\n") << "emptied once, at the first write";
}

TEST_F(ChannelWriteTest, FullDeviceGives75) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // /dev/full opens normally and fails each write with ENOSPC, so the failure belongs to WriteItem
  // and not to the opening.
  channels.OpenOutputChannel(t.failures, kChannel, "/dev/full");
  ASSERT_EQ(t.TakeFailure(), 0u);
  channels.WriteItem(t.failures, kChannel, "text", true);
  EXPECT_EQ(t.TakeFailure(), 75u);  // ENOSPC
}

TEST_F(ChannelWriteTest, SameFileUnderTwoSpellingsIsRecognised) {
  WriteFile(dir / "a", "x");
  WriteFile(dir / "b", "x");
  // A hard link has another name but the same device and inode numbers, so comparing spellings
  // would miss it.
  ASSERT_EQ(link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
  EXPECT_TRUE(channels.NameSameExistingFile(dir / "a", dir.path() + "/./a"));
  EXPECT_TRUE(channels.NameSameExistingFile(dir / "a", dir / "hard"));
  EXPECT_FALSE(channels.NameSameExistingFile(dir / "a", dir / "b"));
  // Two equal names do not match when no file exists. The name holding a byte 0 must not match
  // either, though cut there it would read "a".
  EXPECT_FALSE(channels.NameSameExistingFile(dir / "missing", dir / "missing"));
  EXPECT_FALSE(channels.NameSameExistingFile(dir / "a", dir / std::string("a\0b", 3)));
}

// ---------------------------------------------------------------- opening

TEST(ChannelOpenTableTest, FailuresOfOpeningGiveTheirCodes) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
  struct Case {
    std::string name;
    bool input;
    uint32_t code;
    const char* reason;
  };
  // Explicit lengths keep the byte 0 inside the names. Cut there, "file\0x" would open the
  // existing "file" and raise nothing, so the case would fail. A relative name is looked up from
  // the working directory, and its missing folder gives 76 as well.
  const Case kCases[] = {
      {dir / "missing", true, 53, "input never creates a file"},
      {dir / "nodir/out", false, 76, "a directory part is missing (output)"},
      {dir / "nodir/in", true, 76, "a directory part is missing (input)"},
      {"nodir-korvel/in", true, 76, "a relative name's directory part is missing"},
      {dir / "file/in", true, 76, "a directory part is a file"},
      {dir / "sub", false, 70, "a directory cannot be written"},
      {dir / "sub", true, 70, "a directory cannot be read as a file"},
      {dir / std::string("file\0x", 6), true, 53, "a byte 0 cannot reach the OS"},
      {dir / std::string("new\0x", 5), false, 53, "a byte 0 in an output name"},
      {"", true, 53, "an empty name"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    TestFailures t;
    Channels channels;
    if (c.input) {
      channels.OpenInputChannel(t.failures, kChannel, c.name);
    } else {
      channels.OpenOutputChannel(t.failures, kChannel, c.name);
    }
    EXPECT_EQ(t.TakeFailure(), c.code);
    // 52 is the code of a number that is not open, so this shows that a failed opening of either
    // kind did not take the channel.
    channels.WriteItem(t.failures, kChannel, "x", false);
    EXPECT_EQ(t.TakeFailure(), 52u) << "the channel must stay free";
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "new")) << "nothing created by a name cut at its byte 0";
}

TEST_F(ChannelOpenTest, ErrnoMapsToCodes) {
  struct Case {
    int error;
    bool directoryPartMissing;
    int32_t open;
    int32_t transfer;
    const char* reason;
  };
  // ENOENT alone does not tell a missing file from a missing folder, so the caller passes that in:
  // 53 or 76. ENOTDIR gives 76 with the flag unset. Of the errors listed, only EACCES and EPERM
  // give 70 in a transfer; EROFS, for example, is 70 at opening and 75 later.
  const Case kCases[] = {
      {ENOENT, false, 53, 75, "the file itself is missing"},
      {ENOENT, true, 76, 75, "a directory of the path is missing"},
      {ENOTDIR, false, 76, 75, "a directory of the path is a file"},
      {EACCES, false, 70, 70, "no permission"},
      {EPERM, false, 70, 70, "operation not permitted"},
      {EROFS, false, 70, 75, "write-protected medium"},
      {ETXTBSY, false, 70, 75, "held by a running program"},
      {EISDIR, false, 70, 75, "a directory"},
      {EMFILE, false, 53, 75, "too many open files"},
      {ENAMETOOLONG, false, 53, 75, "a malformed name"},
      {ELOOP, false, 53, 75, "a loop of links"},
      {ENOSPC, false, 53, 75, "disk full"},
      {EIO, false, 53, 75, "device fault"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(OpenFailureCode(c.error, c.directoryPartMissing), c.open);
    EXPECT_EQ(TransferFailureCode(c.error), c.transfer);
  }
}

TEST(ChannelOpenTableTest, RefusedAccessGives70) {
  TempDir dir;
  // The errors are injected at the first open, so the result does not hang on the rights of the
  // user running the tests; root would pass a check of file modes.
  for (int error : {EACCES, EROFS, ETXTBSY}) {
    SCOPED_TRACE(error);
    FaultyFileSystem faulty;
    faulty.failingOpen = 1;
    faulty.openError = error;
    TestFailures t;
    Channels channels(faulty);
    channels.OpenOutputChannel(t.failures, kChannel, dir / "out");
    EXPECT_EQ(t.TakeFailure(), 70u);
  }
}

TEST_F(ChannelOpenTest, MisusedNumbersGive52And55) {
  WriteFile(dir / "in", "a\r\n");
  for (int32_t bad : {0, -1}) {
    channels.OpenOutputChannel(t.failures, bad, dir / "out");
    EXPECT_EQ(t.TakeFailure(), 52u);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  channels.OpenInputChannel(t.failures, kChannel, dir / "in");
  // A number in use gives 55 and keeps its first file. The check comes before the file is touched,
  // so the new name is not created.
  channels.OpenOutputChannel(t.failures, kChannel, dir / "out");
  EXPECT_EQ(t.TakeFailure(), 55u);
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  FixedField field(80);
  channels.ReadLine(t.failures, kChannel, field);  // the first file is still there
  EXPECT_EQ(field.text(), Field80("a"));
  EXPECT_EQ(t.TakeFailure(), 0u);
}

TEST_F(ChannelOpenTest, WrongKindAndFreeNumbersAreRefused) {
  WriteFile(dir / "in", "a\r\n");
  channels.OpenInputChannel(t.failures, 1, dir / "in");
  channels.OpenOutputChannel(t.failures, 2, dir / "out");
  FixedField field(80);
  Assign(field, "kept");

  // Each kind of misuse has its own code, and a refused read leaves the field alone. The end test
  // on an output channel answers -1 without a failure; on a free number it answers 0 and raises
  // 52.
  channels.WriteItem(t.failures, 1, "x", true);
  EXPECT_EQ(t.TakeFailure(), 54u) << "writing to an input channel";
  channels.ReadLine(t.failures, 2, field);
  EXPECT_EQ(t.TakeFailure(), 75u) << "reading from an output channel";
  EXPECT_EQ(field.text(), Field80("kept"));
  EXPECT_EQ(channels.AtEndOfInput(t.failures, 2), -1) << "an output channel is at its end";

  channels.WriteItem(t.failures, 3, "x", true);
  EXPECT_EQ(t.TakeFailure(), 52u);
  channels.ReadLine(t.failures, 3, field);
  EXPECT_EQ(t.TakeFailure(), 52u);
  EXPECT_EQ(field.text(), Field80("kept"));
  EXPECT_EQ(channels.AtEndOfInput(t.failures, 3), 0);
  EXPECT_EQ(t.TakeFailure(), 52u);
  EXPECT_EQ(ReadFile(dir / "in"), "a\r\n");
}

TEST_F(ChannelOpenTest, ClosedNumberCanBeClosedAgainAndReopened) {
  channels.OpenOutputChannel(t.failures, kChannel, dir / "out");
  channels.WriteItem(t.failures, kChannel, "first", true);
  channels.CloseChannel(kChannel);
  // CloseChannel is given no failures to raise into, so closing a closed or never opened number
  // has to do nothing.
  channels.CloseChannel(kChannel);
  channels.CloseChannel(99);  // never opened
  channels.OpenOutputChannel(t.failures, kChannel, dir / "out");
  channels.WriteItem(t.failures, kChannel, "second", true);
  EXPECT_EQ(ReadFile(dir / "out"), "second\r\n") << "reopening for output empties the file again";
  channels.CloseAllChannels();
  // The number is free again, so the write raises 52, and the single line read back below shows
  // that "third" did not reach the file.
  channels.WriteItem(t.failures, kChannel, "third", true);
  EXPECT_EQ(t.TakeFailure(), 52u);
  channels.OpenInputChannel(t.failures, kChannel, dir / "out");
  EXPECT_EQ(ReadAll(channels, t, kChannel), std::vector<std::string>{Field80("second")});
  EXPECT_EQ(t.TakeFailure(), 0u);
}

TEST_F(ChannelOpenTest, PendingFailureMakesEveryOperationDoNothing) {
  WriteFile(dir / "in", "a\r\n");
  channels.OpenOutputChannel(t.failures, 1, dir / "out");
  channels.OpenInputChannel(t.failures, 2, dir / "in");
  // With 9 pending, the calls below must not have the effects or codes they would otherwise have:
  // channel 5 is free (52) and "missing" does not exist (53).
  t.failures.RaiseFailure(9);

  channels.OpenOutputChannel(t.failures, 3, dir / "other");
  channels.OpenInputChannel(t.failures, 4, dir / "missing");
  channels.WriteItem(t.failures, 1, "x", true);
  channels.WriteItem(t.failures, 5, "x", true);
  FixedField field(80);
  Assign(field, "kept");
  channels.ReadLine(t.failures, 2, field);
  channels.ReadLine(t.failures, 5, field);
  EXPECT_EQ(channels.AtEndOfInput(t.failures, 5), 0);
  // TakeFailure also clears the failure, so the calls after it work again.
  EXPECT_EQ(t.TakeFailure(), 9u) << "no operation may raise its own code";

  EXPECT_FALSE(std::filesystem::exists(dir / "other"));
  EXPECT_EQ(ReadFile(dir / "out"), "");
  EXPECT_EQ(field.text(), Field80("kept"));
  channels.ReadLine(t.failures, 2, field);  // the line was not consumed
  EXPECT_EQ(field.text(), Field80("a"));
  channels.WriteItem(t.failures, 3, "x", true);
  EXPECT_EQ(t.TakeFailure(), 52u) << "channel 3 was not opened";
}

// ---------------------------------------------------------------- failures of the OS

TEST(ChannelFailureTableTest, FailedWritesGiveTheirCodes) {
  struct Case {
    int failingWrite;
    int error;  // 0: a short write
    uint32_t code;
    std::string_view file;
    const char* reason;
  };
  // Writes: 1 "head" 2 CR LF, 3 "tail" 4 CR LF
  const Case kCases[] = {
      {3, ENOSPC, 75, "head\r\n", "disk full; the line end is not written"},
      {3, EIO, 75, "head\r\n", "device fault"},
      {3, EACCES, 70, "head\r\n", "access refused"},
      {3, 0, 75, "head\r\nta", "a short write keeps its bytes, no line end"},
      {4, 0, 75, "head\r\ntail\r", "a short line end"},
      {2, ENOSPC, 75, "headtail\r\n", "the line end itself fails; the next item goes on"},
  };
  // One directory serves all cases, because the first write of each empties the file the case
  // before left.
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    FaultyFileSystem faulty;
    // Writes are counted from 1, and an item with a line end makes two, the text and the CR LF. A
    // short write is a failure with 75 and is not continued, so "tail" leaves "ta" and no line end
    // follows.
    faulty.failingWrite = c.failingWrite;
    faulty.writeError = c.error;
    TestFailures t;
    Channels channels(faulty);
    channels.OpenOutputChannel(t.failures, kChannel, dir / "out");
    channels.WriteItem(t.failures, kChannel, "head", true);
    // Writes 1 and 2 belong to "head"; a fault set for 3 or 4 must leave this item without a
    // failure. After a fault in write 2 the channel still works, which gives "headtail\r\n".
    EXPECT_EQ(t.TakeFailure(), c.failingWrite <= 2 ? c.code : 0u);
    channels.WriteItem(t.failures, kChannel, "tail", true);
    if (c.failingWrite > 2) {
      EXPECT_EQ(t.TakeFailure(), c.code);
    }
    EXPECT_EQ(ReadFile(dir / "out"), c.file);
  }
}

TEST(ChannelFailureTableTest, FailedReadsGiveTheirCodes) {
  struct Case {
    std::string_view bytes;
    int failingRead;  // read 1 is the first look at opening
    int error;
    uint32_t openCode;
    uint32_t readCode;
    std::string_view field;  // after the ReadLine
    const char* reason;
  };
  // "abc" without a line end makes ReadLine ask for more, and a failure there leaves the field
  // unassigned. After a CR the line is complete, so it is delivered even though the look for an LF
  // fails and 75 is raised; the same holds for the look after a full pair.
  const Case kCases[] = {
      {"abc\r\n", 1, EIO, 75, 0, "abc", "the first look fails; the next read tries again"},
      {"abc\r\n", 1, EACCES, 70, 0, "abc", "the first look is refused"},
      {"abc", 2, EIO, 0, 75, "kept", "failing in the middle of a line: field unchanged"},
      {"abc", 2, EPERM, 0, 70, "kept", "refused in the middle of a line"},
      {"abc\r", 2, EIO, 0, 75, "abc", "failing while looking for the partner: line delivered"},
      {"abc\r\n", 2, EIO, 0, 75, "abc", "failing at the look after a pair: line delivered"},
  };
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    WriteFile(dir / "in", c.bytes);
    FaultyFileSystem faulty;
    faulty.failingRead = c.failingRead;
    faulty.readError = c.error;
    TestFailures t;
    Channels channels(faulty);
    channels.OpenInputChannel(t.failures, kChannel, dir / "in");
    // A failed first look raises its code but leaves the channel open, unlike a failed opening:
    // the ReadLine below delivers "abc".
    EXPECT_EQ(t.TakeFailure(), c.openCode);
    FixedField field(80);
    Assign(field, "kept");
    channels.ReadLine(t.failures, kChannel, field);
    EXPECT_EQ(t.TakeFailure(), c.readCode);
    EXPECT_EQ(field.text(), Field80(c.field));
  }
}

TEST_F(ChannelFailureTest, FailedReadAtLineStartKeepsTheFieldAndIsRetried) {
  WriteFile(dir / "in", "abc\n");
  faulty.failingRead = 3;  // 1 first look, 2 the look after LF finds the end
  faulty.readError = EIO;
  channels.OpenInputChannel(t.failures, kChannel, dir / "in");
  FixedField field(80);
  channels.ReadLine(t.failures, kChannel, field);
  // Answered from the end already met. Had it read the file, it would have used up the failing
  // read 3 that the next ReadLine has to meet.
  EXPECT_EQ(channels.AtEndOfInput(t.failures, kChannel), -1);
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(t.TakeFailure(), 75u);
  EXPECT_EQ(field.text(), Field80("abc")) << "a failed read leaves the field as it was";
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(t.TakeFailure(), 62u);
}

TEST_F(ChannelFailureTest, FailedReadInEndTestIsRaisedThere) {
  WriteFile(dir / "in", "abc");
  channels.OpenInputChannel(t.failures, kChannel, dir / "in");
  FixedField field(80);
  // A read failing after "abc" leaves the channel with no byte in hand and
  // no end met, so the end test has to ask the file.
  faulty.failingRead = 2;
  faulty.readError = EIO;
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(t.TakeFailure(), 75u);
  // That read fails too: raised by the end test itself, so that a read that
  // always fails cannot make every cycle end "not at the end" unreported.
  faulty.failingRead = 3;
  EXPECT_EQ(channels.AtEndOfInput(t.failures, kChannel), 0);
  EXPECT_EQ(t.TakeFailure(), 75u);
  // The failed ReadLine had already taken "abc" from the file, so this one finds the end and gives
  // 62.
  channels.ReadLine(t.failures, kChannel, field);
  EXPECT_EQ(t.TakeFailure(), 62u);
  EXPECT_EQ(channels.AtEndOfInput(t.failures, kChannel), -1);
}

// A call that a signal interrupts (EINTR) is made again; once a stop is
// requested, the operation gives up instead, raising nothing of its own, so
// that the program stops at its next statement boundary. Each case makes the
// first call of one kind fail with EINTR once.
TEST(ChannelFailureTableTest, InterruptedCallsAreMadeAgainUnlessAStopIsRequested) {
  enum class Call { kOpen, kRead, kWrite };
  const struct {
    Call call;
    bool stop;
    std::string obj;    // the output file afterwards
    std::string field;  // the field after one ReadLine
    uint32_t failure;   // the first failure raised
    const char* reason;
  } kCases[] = {
      {Call::kOpen, false, "v\r\n", "abc", 0, "an open interrupted by a signal that is not a stop"},
      {Call::kOpen, true, "", "kept", 52, "a stop ends the wait of an open: the channel stays free"},
      {Call::kRead, false, "v\r\n", "abc", 0, "a read interrupted by a signal that is not a stop"},
      {Call::kRead, true, "v\r\n", "kept", 0, "a stop ends the wait of a read: the field is left as it was"},
      {Call::kWrite, false, "v\r\n", "abc", 0, "a write interrupted by a signal that is not a stop"},
      {Call::kWrite, true, "", "kept", 0, "a stop ends the wait of a write: nothing more is written"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    TempDir dir;
    WriteFile(dir / "in", "abc\n");
    FaultyFileSystem faulty;
    (c.call == Call::kOpen ? faulty.failingOpen : c.call == Call::kRead ? faulty.failingRead : faulty.failingWrite) = 1;
    faulty.openError = faulty.readError = faulty.writeError = EINTR;
    // Set from the start, the stop does not hold back calls that are not interrupted: in the read
    // case "v" is still written. The flag is passed by address, so it is declared before channels
    // and outlives them.
    std::atomic<bool> stop{c.stop};
    TestFailures t;
    Channels channels(faulty);
    channels.InterruptWaitsWhen(&stop);
    // In the open case with a stop, this opening gives up and channel 1 stays free. The write then
    // raises 52, and with that pending the input is neither opened nor read, which keeps the
    // field.
    channels.OpenOutputChannel(t.failures, 1, dir / "out");
    channels.WriteItem(t.failures, 1, "v", true);
    channels.OpenInputChannel(t.failures, kChannel, dir / "in");
    FixedField field(80);
    Assign(field, "kept");
    // After a write gave up, this read leaves the field alone too, although no failure is pending
    // and its own calls are not interrupted.
    channels.ReadLine(t.failures, kChannel, field);
    EXPECT_EQ(t.TakeFailure(), c.failure);
    EXPECT_EQ(ReadFile(dir / "out"), c.obj);
    EXPECT_EQ(field.text(), Field80(c.field));
  }
}

}  // namespace
