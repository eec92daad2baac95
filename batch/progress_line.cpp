// batch/progress_line.cpp - the text of the progress line.
#include "batch/progress_line.h"

#include "scene/shown_text.h"

#include <cstdio>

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
