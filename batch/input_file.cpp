// batch/input_file.cpp - opening inputs and reading them for the reader.
#include "batch/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::variant<InputFile, InputFailure> InputFile::Open(const Endpoint& input) {
  struct stat status {};
  if (input.standard()) {
    // Standard input is described but not opened here; the destructor's test on the number leaves
    // it open.
    if (fstat(STDIN_FILENO, &status) != 0) return InputFailure{std::string("cannot read: ") + std::strerror(errno)};
    return InputFile(STDIN_FILENO, status);
  }
  const std::string& name = input.path();
  // Checked before open: opening a folder works, reading it does not.
  if (stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return InputFailure{"is a folder; name the .iv files in it"};
  }
  const int fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return InputFailure{std::string("cannot open: ") + std::strerror(errno)};
  // Asked of the descriptor, so type and size belong to the file really opened, even if the name
  // came to mean another one after the check above.
  if (fstat(fd, &status) != 0) {
    // Kept first, as close may overwrite errno.
    const int error = errno;
    close(fd);
    return InputFailure{std::string("cannot read: ") + std::strerror(error)};
  }
  return InputFile(fd, status);
}

InputFile::~InputFile() {
  // Also passes over the -1 that a move leaves behind, so one descriptor is closed once.
  if (fd_ > STDERR_FILENO) close(fd_);
}

FdSource::FdSource(int fd, const std::atomic<int>& stop, const int& outputError, std::atomic<uint64_t>& bytesRead,
                   uint64_t limit)
    : fd_(fd), stop_(stop), outputError_(outputError), bytesRead_(bytesRead), limit_(limit) {
  struct stat status {};
  // With 100 bytes already consumed start_ is 100, and ReadAt(20) reads from byte 120; for a pipe
  // it stays -1 and ReadAt answers -ESPIPE.
  if (fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) start_ = lseek(fd_, 0, SEEK_CUR);
}

long FdSource::ReadAt(uint64_t offset, char* data, size_t size) {
  if (start_ < 0) return -ESPIPE;
  if (const long interruption = Interruption()) return interruption;
  const ssize_t count = pread(fd_, data, size, start_ + static_cast<off_t>(offset));
  return count >= 0 ? count : -errno;
}

// 0 to go on, else a negative error for the caller to return; a stop wins over a failed output.
long FdSource::Interruption() const {
  if (stop_.load(std::memory_order_relaxed) != 0) return -ECANCELED;
  if (outputError_ != 0) return -outputError_;
  return 0;
}

long FdSource::Read(char* data, size_t size) {
  // At the limit one byte more is asked for: an input that ends exactly
  // there is whole, one that goes on is over.
  const bool atLimit = read_ >= limit_;
  // With a limit of 10 and 8 bytes read, a request for 100 shrinks to 2; the next call asks for 1
  // byte, where 0 means a clean end and 1 means -EFBIG.
  if (!atLimit) size = static_cast<size_t>(std::min<uint64_t>(size, limit_ - read_));
  if (atLimit && size > 0) size = 1;
  for (;;) {
    // Inside the loop, so a read broken off by a signal (EINTR) sees the stop flag before it tries
    // again.
    if (const long interruption = Interruption()) return interruption;
    const ssize_t count = read(fd_, data, size);
    if (count > 0 && atLimit) {
      overLimit_ = true;
      return -EFBIG;
    }
    if (count >= 0) {
      read_ += static_cast<uint64_t>(count);
      bytesRead_.fetch_add(static_cast<uint64_t>(count), std::memory_order_relaxed);
      return count;
    }
    if (errno != EINTR) return -errno;
  }
}
