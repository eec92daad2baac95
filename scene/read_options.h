// scene/read_options.h - what a read is asked to do, and how far it may go.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "scene/byte_source.h"
#include "scene/glyph_outlines.h"

// How much drawing one read may do. A file of a few hundred bytes can ask
// for 2^40 copies of a shape (USEs of USEs, an Array, files including files
// twice), so both counts are checked before a kept node is drawn (from what
// it holds) and while shapes are drawn; the defaults are far beyond real
// models.
struct WorkLimits {
  // Faces drawn: a polygon counts its triangles, a line its segments, a point one.
  uint64_t faces = 1'000'000'000;
  // Nodes drawn again: through USE, Array and MultipleCopy copies, and File nodes.
  uint64_t nodes = 10'000'000;
};

// What opening a file a File node names gave: the bytes, or why not.
struct IncludedFile {
  std::unique_ptr<ByteSource> source;  // null when the file is not read
  std::string why;                     // then: why not
  // The file may not be read at all (a device, a FIFO, a place outside
  // the folder allowed): an error, where a missing file is a warning.
  bool refused = false;
};

// Which normals shapes carry: none at all, only those the scene gives, or
// also those the reference library makes where the scene gives none and
// its shading is not flat (smooth face sets, curved primitives, QuadMesh).
enum class NormalSource : uint8_t { kNone, kGiven, kCoin };

struct ReadOptions {
  // Split every polygon into triangles as the reference library does;
  // otherwise a face set's polygons stay whole.
  bool triangulate = false;
  // The folder of the file being read, for names that File nodes give.
  std::filesystem::path folder;
  // The file being read, when it is one: a File node that names it again,
  // directly or through other files, is a cycle.
  std::filesystem::path file;
  // Opens a file a File node names: `path` is already joined to the
  // including file's folder, `includingFolder`. Without it, File nodes are
  // skipped with a warning.
  std::function<IncludedFile(const std::filesystem::path& path, const std::filesystem::path& includingFolder)>
      openFile;
  WorkLimits limits;
  // Asked now and then while the scene is drawn (stop_check.h says how
  // often); true ends the read soon, with the error kStoppedMessage and
  // nothing more handed to the sink. Reading is stopped by the ByteSource
  // instead (-ECANCELED), so this serves the work that reads nothing: kept
  // nodes drawn again and again, long faces cut into triangles.
  std::function<bool()> stopRequested;
  NormalSource normals = NormalSource::kCoin;
  // Where Text3 and AsciiText get their letters (glyph_outlines.h). Without
  // it, text is skipped with a warning.
  std::shared_ptr<FontSource> fonts;
};

// The message of a read that stopped because stopRequested said so.
inline constexpr const char* kStoppedMessage = "stopped";
