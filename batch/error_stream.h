// batch/error_stream.h - standard error shared by the jobs, with an
// optional self-erasing progress line.
//
// On a terminal, a long run shows one line, redrawn in place (its text is
// ProgressText's, progress_line.h). Messages always go out whole and alone:
// the progress line is erased before them and redrawn at the next tick, and
// erased for good by Finish, so the terminal is left as if it had never been
// there. When standard error is not a terminal there is never a progress
// line.
#pragma once

#include <cstddef>
#include <mutex>
#include <string_view>

class ErrorStream {
 public:
  // Writes to `fd`; `showProgress` when it is a terminal.
  ErrorStream(int fd, bool showProgress) : fd_(fd), showProgress_(showProgress) {}

  // Writes `text` (whole lines) under the lock, after erasing the progress line.
  void Print(std::string_view text);
  // Draws `line` as the progress line, replacing the one shown.
  void ShowProgress(std::string_view line);
  // Erases the progress line, if shown.
  void Finish();

  bool showsProgress() const { return showProgress_; }
  // The terminal's width, for ProgressText (80 when unknown).
  size_t Width() const;

 private:
  void EraseLocked();
  void WriteAll(std::string_view bytes);

  const int fd_;
  const bool showProgress_;
  std::mutex mutex_;
  bool shown_ = false;  // a progress line is on the screen
};
