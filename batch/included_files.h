// batch/included_files.h - opening the files that File nodes name.
//
// A File node names any path it likes, and a file converted may come from
// anyone: so only regular files are read (a device, FIFO or socket could
// block or never end), and with `restricted` only those inside the folder
// of the file that names them, symbolic links resolved (--restrict-includes).
#pragma once

#include <atomic>
#include <filesystem>

#include "scene/read_options.h"

struct IncludeRules {
  bool restricted = false;            // --restrict-includes
  const std::atomic<int>* stop = nullptr;  // reads end once a stop arrives
  const int* outputError = nullptr;        // or once the output failed
};

// Opens `path` (already joined to `includingFolder`) for the reader. A
// missing or unreadable file says why; a file that is not regular, or lies
// outside `includingFolder` under the restriction, is refused.
IncludedFile OpenIncludedFile(const std::filesystem::path& path, const std::filesystem::path& includingFolder,
                              const IncludeRules& rules);
