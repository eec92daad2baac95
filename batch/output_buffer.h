// batch/output_buffer.h - the 1 MiB buffer between the OBJ writer and a file.
//
// The writer asks for room, formats straight into it and says where its text
// ends; the buffer goes to the file descriptor in writes of 1 MiB (the last
// one shorter). The first failed write is kept as an errno value; from then
// on text is dropped unwritten, so the writer runs on without checking every
// line, and the caller asks error() once at the end (or between reads, to
// stop early).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "batch/file_calls.h"

class OutputBuffer {
 public:
  static constexpr size_t kCapacity = size_t{1} << 20;

  // Writes to `fd`, which stays the caller's. A write that a signal
  // interrupts is tried again, unless `stop` (when given) is then non-zero:
  // the buffer then fails with ECANCELED, as it does when `stop` is found
  // non-zero before a write.
  explicit OutputBuffer(int fd, const std::atomic<int>* stop = nullptr, FileCalls& calls = SystemFileCalls());
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Where to write the next `size` bytes (at most kCapacity); the caller
  // then calls Advance with the end of what it wrote.
  char* Room(size_t size) {
    if (kCapacity - used_ < size) Drain();
    return data_.get() + used_;
  }
  void Advance(char* end) { used_ = static_cast<size_t>(end - data_.get()); }
  void Append(std::string_view text);

  // Writes out what is buffered. False when any write so far failed.
  bool Flush();
  // 0, or the errno of the first write that failed (ENOSPC, EPIPE, ...).
  int error() const { return error_; }
  // The same, to be watched from elsewhere on this thread (the input side
  // stops reading once the output has failed).
  const int& errorRef() const { return error_; }
  // Bytes handed to the file so far.
  uint64_t written() const { return written_; }

 private:
  void Drain();

  int fd_;
  const std::atomic<int>* stop_;
  FileCalls& calls_;
  std::unique_ptr<char[]> data_;
  size_t used_ = 0;
  uint64_t written_ = 0;
  int error_ = 0;
};
