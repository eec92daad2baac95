// batch/progress_line.cpp - messages and the progress line on standard error.
#include "batch/progress_line.h"

#include "scene/shown_text.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Back to the line's start, then clear to its end: the line vanishes.
constexpr std::string_view kEraseLine = "\r\x1b[K";
constexpr size_t kDefaultWidth = 80;

}  // namespace

std::string ProgressText(std::string_view file, int percent, size_t filesDone, size_t files, double megabytesPerSecond,
                         size_t width) {
  char figures[96];
  const int length =
      percent >= 0
          ? std::snprintf(figures, sizeof figures, "  %3d%%  %zu/%zu files  %.1f MB/s", percent, filesDone, files,
                          megabytesPerSecond)
          : std::snprintf(figures, sizeof figures, "  %zu/%zu files  %.1f MB/s", filesDone, files, megabytesPerSecond);
  const std::string_view tail(figures, static_cast<size_t>(length > 0 ? length : 0));
  // The name as messages show it (no raw bytes reach the terminal); the
  // figures matter more than the whole of it: a long name loses its start,
  // which is mostly folders.
  const std::string shownFile = ShownText(file, SIZE_MAX);
  file = shownFile;
  std::string text;
  if (width > tail.size() + 4 && file.size() > width - tail.size()) {
    text = "...";
    text += file.substr(file.size() - (width - tail.size() - 3));
  } else {
    text = file;
  }
  text += tail;
  if (text.size() > width) text.resize(width);
  return text;
}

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
