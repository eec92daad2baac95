// fuzz/channel_reader_fuzz.cpp - any bytes in a file, read line by line to
// the end through an input channel.
//
// Input: the first byte sets the most bytes one read of the file system may
// give (1 to 128, as a pipe gives them; 129 and above: no limit), which moves
// the reader's block boundaries into the short texts a fuzzer makes; the
// other bytes are the file.
//
// Invariants: with the file's bytes cut at the first byte 26, and split by a
// plain model of the line ends (CR LF, LF CR, a lone CR and a lone LF each
// end one line; a last line without a line end counts), ReadLine delivers
// exactly the model's lines, each cut to 80 bytes and filled with blanks;
// AtEndOfInput yields 0 before each of them and -1 after the last (before the
// first read for a file without lines); nothing is raised on the way, and a
// read after the end sets the field to blanks and raises 62.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "conversion/file_channels.h"
#include "runtime/channels.h"
#include "runtime/failures.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_failures.h"

namespace {

constexpr int kFieldWidth = 80;
constexpr uint32_t kInputPastEnd = 62;
constexpr size_t kMaxShortRead = 128;

// The real file system, with reads cut to at most `readLimit` bytes.
class ShortReadFileSystem final : public FileSystem {
 public:
  size_t readLimit = 0;  // 0: reads as asked

  int Open(const char* path, int flags, mode_t mode) override { return system_.Open(path, flags, mode); }
  ssize_t Read(int fd, void* buffer, size_t count) override {
    return system_.Read(fd, buffer, readLimit == 0 ? count : std::min(count, readLimit));
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override { return system_.Write(fd, buffer, count); }
  int Truncate(int fd) override { return system_.Truncate(fd); }
  bool ReadyForWrite(int fd) override { return system_.ReadyForWrite(fd); }
  int Close(int fd) override { return system_.Close(fd); }
  int Fstat(int fd, struct stat* status) override { return system_.Fstat(fd, status); }
  int Stat(const char* path, struct stat* status) override { return system_.Stat(path, status); }

 private:
  FileSystem& system_ = SystemFileSystem();
};

// The lines of `bytes` as the model splits them, each as the 80-byte field
// holds it.
std::vector<std::string> ModelFields(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> fields;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    std::string field(bytes.substr(start, std::min<size_t>(end - start, kFieldWidth)));
    field.resize(kFieldWidth, ' ');
    fields.push_back(std::move(field));
    if (end == bytes.size()) break;
    const char partner = bytes[end] == '\r' ? '\n' : '\r';
    start = end + 1;
    if (start < bytes.size() && bytes[start] == partner) ++start;
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  static const TempDir directory;
  static ShortReadFileSystem fileSystem;
  fileSystem.readLimit = data[0] < kMaxShortRead ? data[0] + 1u : 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string path = directory.Write("input", std::string(bytes));
  const std::string shown = Escaped(bytes.substr(0, 200)) + (bytes.size() > 200 ? "..." : "") +
                            " read at most " + std::to_string(fileSystem.readLimit) + " at a time";
  const std::vector<std::string> expected = ModelFields(bytes);

  TestFailures t;
  {
    Channels channels(fileSystem);
    channels.OpenInputChannel(t.failures, INPUT_CHANNEL, path);
    if (t.failures.FailurePending()) {
      InvariantBroken("opening raised " + std::to_string(t.failures.pendingFailure()) + " for " + shown);
    }

    FixedField field(kFieldWidth);
    size_t reads = 0;
    for (;;) {
      const int32_t atEnd = channels.AtEndOfInput(t.failures, INPUT_CHANNEL);
      if (t.failures.FailurePending()) {
        InvariantBroken("AtEndOfInput raised " + std::to_string(t.failures.pendingFailure()) + " for " + shown);
      }
      if (atEnd != 0 && atEnd != -1) InvariantBroken("AtEndOfInput yielded " + std::to_string(atEnd));
      if (atEnd == -1) break;
      if (reads == expected.size() || reads > bytes.size() + 1) {
        InvariantBroken("not at the end after " + std::to_string(reads) + " lines for " + shown);
      }
      Assign(field, std::string(kFieldWidth, '\x7f'));  // shows a field left as it was
      channels.ReadLine(t.failures, INPUT_CHANNEL, field);
      if (t.failures.FailurePending()) {
        InvariantBroken("ReadLine " + std::to_string(reads + 1) + " raised " +
                        std::to_string(t.failures.pendingFailure()) + " for " + shown);
      }
      if (field.text() != expected[reads]) {
        InvariantBroken("line " + std::to_string(reads + 1) + " is " + Escaped(field.text()) + ", expected " +
                        Escaped(expected[reads]) + " for " + shown);
      }
      ++reads;
    }
    if (reads != expected.size()) {
      InvariantBroken("at the end after " + std::to_string(reads) + " of " + std::to_string(expected.size()) +
                      " lines for " + shown);
    }

    // Past the end: blanks and 62, and the end stays.
    channels.ReadLine(t.failures, INPUT_CHANNEL, field);
    if (t.TakeFailure() != kInputPastEnd || field.text() != std::string(kFieldWidth, ' ')) {
      InvariantBroken("a read past the end gave " + Escaped(field.text()) + " for " + shown);
    }
    if (channels.AtEndOfInput(t.failures, INPUT_CHANNEL) != -1) InvariantBroken("the end did not stay for " + shown);
  }
  std::filesystem::remove(path);
  return 0;
}
