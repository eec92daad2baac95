// batch/progress_line.h - the text of the progress line a long run shows on
// a terminal (ErrorStream draws it, error_stream.h):
//   robot.iv  42%  3/200 files  85.3 MB/s
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The progress text, cut to `width` bytes. `percent` < 0: unknown (an
// input of unknown size).
std::string ProgressText(std::string_view file, int percent, size_t filesDone, size_t files, double megabytesPerSecond,
                         size_t width);
