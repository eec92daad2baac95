// batch/conversion_settings.h - what one conversion is told, and how it is
// stopped and watched: the two plain structs every job is handed.
//
// The command line fills ConversionSettings once (command_line.h) and every
// job reads the same one; each job has a JobControl of its own, owned by the
// job pool's caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "batch/file_calls.h"
#include "batch/output_formats.h"
#include "scene/read_options.h"

// 16 GiB: many times the largest real model, and a fraction of a minute of
// reading /dev/zero.
inline constexpr uint64_t kDefaultMaxInputBytes = uint64_t{16} << 30;

struct ConversionSettings {
  // --format: the format of every output; else each output's extension says (output_formats.h).
  std::optional<OutputFormat> format;
  // --flatten: glTF with every shape in world space, as in the OBJ, with no mesh shared.
  bool flatten = false;
  // --triangulate: polygons split into triangles as the reference does.
  bool triangulate = false;
  // --no-mtl turns this off. Write the scene's materials to a .mtl file
  // next to the OBJ (the OBJ's name with the extension .mtl). Never for an
  // OBJ that goes to standard output, a device or a FIFO: there is no
  // folder to put it in.
  bool materials = true;
  // --no-vertex-colors turns this off: colours on the v lines of shapes
  // whose material goes per vertex.
  bool vertexColors = true;
  NormalSource normals = NormalSource::kCoin;  // --normals=none|given|coin: which normals the output carries
  // --max-faces, --max-nodes: how much drawing one file may do (read_options.h).
  WorkLimits limits;
  // --restrict-includes: File nodes may name only files inside the folder of the file naming them.
  bool restrictIncludes = false;
  // --max-input: the most bytes read from an input whose size is not known
  // in advance (a device, a pipe, standard input); /dev/zero never ends.
  uint64_t maxInputBytes = kDefaultMaxInputBytes;
  // Not from the command line: descriptor 1 was closed at start, so an
  // output to standard output would go nowhere; it is an error rather than
  // a conversion reported done.
  bool standardOutputClosed = false;
};

// How the work of one job is stopped and watched, and the calls its files
// go through.
struct JobControl {
  const std::atomic<int>* stop = nullptr;  // non-zero once a stop signal arrived
  std::atomic<uint64_t> bytesRead{0};      // of the input, so far
  std::atomic<uint64_t> inputSize{0};      // known when the input is a regular file; else 0
  // The calls that make the output files (tests make them fail).
  FileCalls* fileCalls = &SystemFileCalls();
};
