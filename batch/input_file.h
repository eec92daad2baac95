// batch/input_file.h - the bytes of one input, for the scene reader.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>

#include "batch/endpoint.h"
#include "scene/byte_source.h"

struct InputFailure {
  std::string message;  // "No such file or directory", "is a folder; name the .iv files in it"
};

// An open input: a file, or standard input. Closed with the object
// (standard input stays open).
class InputFile {
 public:
  static std::variant<InputFile, InputFailure> Open(const Endpoint& input);

  InputFile(InputFile&& other) noexcept : fd_(other.fd_), status_(other.status_) { other.fd_ = -1; }
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  ~InputFile();

  int fd() const { return fd_; }
  const struct stat& status() const { return status_; }
  // The size in bytes when known in advance (a regular file), else 0.
  uint64_t size() const { return S_ISREG(status_.st_mode) ? static_cast<uint64_t>(status_.st_size) : 0; }

 private:
  InputFile(int fd, const struct stat& status) : fd_(fd), status_(status) {}
  int fd_ = -1;
  struct stat status_ {};
};

// Reads a file descriptor for the scene reader. Before each read, and when a
// signal interrupts one, it asks whether to go on: a stop makes it return
// -ECANCELED, a failed output the output's -errno, so that the reader stops
// soon after either. Counts the bytes read for the progress line. Past
// `limit` bytes it fails with -EFBIG and overLimit() says so: a device such
// as /dev/zero never ends by itself.
//
// A regular file is also read ahead at offsets (pread), which leaves the
// position alone; those bytes are not counted, as they are read again.
class FdSource final : public ByteSource {
 public:
  FdSource(int fd, const std::atomic<int>& stop, const int& outputError, std::atomic<uint64_t>& bytesRead,
           uint64_t limit = UINT64_MAX);
  long Read(char* data, size_t size) override;
  long ReadAt(uint64_t offset, char* data, size_t size) override;
  bool overLimit() const { return overLimit_; }

 private:
  long Interruption() const;

  int fd_;
  // Where the input started in the file (standard input may be handed over
  // part read), or -1 when it cannot be read at offsets.
  off_t start_ = -1;
  const std::atomic<int>& stop_;
  const int& outputError_;
  std::atomic<uint64_t>& bytesRead_;
  uint64_t limit_;
  uint64_t read_ = 0;  // by this source
  bool overLimit_ = false;
};
