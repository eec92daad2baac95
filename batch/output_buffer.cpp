// batch/output_buffer.cpp - whole-buffer writes with retries on short writes.
#include "batch/output_buffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

OutputBuffer::OutputBuffer(int fd, const std::atomic<int>* stop, FileCalls& calls)
    : fd_(fd), stop_(stop), calls_(calls), data_(new char[kCapacity]) {}

void OutputBuffer::Append(std::string_view text) {
  while (!text.empty()) {
    const size_t piece = std::min(text.size(), kCapacity);
    char* at = Room(piece);
    std::memcpy(at, text.data(), piece);
    Advance(at + piece);
    text.remove_prefix(piece);
  }
}

bool OutputBuffer::Flush() {
  Drain();
  return error_ == 0;
}

void OutputBuffer::Drain() {
  // Asked once per MiB: a stop need not wait for the end of the scene.
  if (stop_ != nullptr && stop_->load(std::memory_order_relaxed) != 0 && error_ == 0) error_ = ECANCELED;
  size_t done = 0;
  while (error_ == 0 && done < used_) {
    const ssize_t count = calls_.Write(fd_, data_.get() + done, used_ - done);
    if (count > 0) {
      done += static_cast<size_t>(count);
      written_ += static_cast<uint64_t>(count);
    } else if (count < 0 && errno == EINTR) {
      if (stop_ != nullptr && stop_->load(std::memory_order_relaxed) != 0) error_ = ECANCELED;
    } else {
      // write(2) returns 0 for a non-empty buffer only on odd devices; no
      // progress is a failure all the same.
      error_ = count < 0 ? errno : EIO;
    }
  }
  used_ = 0;
}
