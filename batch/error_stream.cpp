// batch/error_stream.cpp - messages and the progress line on standard error.
#include "batch/error_stream.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Back to the line's start, then clear to its end: the line vanishes.
constexpr std::string_view kEraseLine = "\r\x1b[K";
constexpr size_t kDefaultWidth = 80;

}  // namespace

void ErrorStream::Print(std::string_view text) {
  if (text.empty()) return;
  std::lock_guard lock(mutex_);
  EraseLocked();
  WriteAll(text);
}

void ErrorStream::ShowProgress(std::string_view line) {
  if (!showProgress_) return;
  std::lock_guard lock(mutex_);
  std::string bytes(kEraseLine);
  bytes += line;
  WriteAll(bytes);
  shown_ = true;
}

void ErrorStream::Finish() {
  std::lock_guard lock(mutex_);
  EraseLocked();
}

size_t ErrorStream::Width() const {
  struct winsize size {};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) {
    return size.ws_col - 1u;  // the last column would wrap on some terminals
  }
  return kDefaultWidth - 1;
}

void ErrorStream::EraseLocked() {
  if (!shown_) return;
  WriteAll(kEraseLine);
  shown_ = false;
}

void ErrorStream::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;  // nowhere left to say anything
    bytes.remove_prefix(static_cast<size_t>(count));
  }
}
