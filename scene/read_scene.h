// scene/read_scene.h - reads an Inventor scene and draws it into a sink.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "scene/diagnostics.h"
#include "scene/geometry_sink.h"
#include "scene/glyph_outlines.h"

// Where the reader's bytes come from: a file, standard input, memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `data`. Returns the count read, 0 at the
  // end of the input, or -errno when the read failed (-ECANCELED when the
  // caller asked the work to stop); the reader then stops with an error.
  virtual long Read(char* data, size_t size) = 0;
  // Reads up to `size` bytes at input offset `offset` without moving the
  // read position: how the reader looks ahead to the end of a node before
  // drawing it. -ESPIPE (the default) for a source that cannot, such as a
  // pipe; the reader then holds in memory what it would have drawn while
  // reading.
  virtual long ReadAt(uint64_t /*offset*/, char* /*data*/, size_t /*size*/) { return -ESPIPE; }
  // Words for a failure that Read returned; the reader puts them after
  // "cannot read the input: ". A source whose data itself can be bad (a
  // compressed stream) says what is wrong with it.
  virtual std::string FailureText(long error) const {
    return error == -ECANCELED ? "the read was cancelled" : std::strerror(int(-error));
  }
  // What tells this file from every other whatever the path that reached it
  // ("loop/loop/a.iv" and "a.iv" are one file): device and inode for a file,
  // empty when there is none; File nodes then compare names.
  virtual std::string Identity() const { return {}; }
};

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

// Reads the whole scene from `input`, handing every shape it draws to `sink`
// as it goes; memory grows with the coordinate list in force, with DEF'd
// nodes and with the files File nodes include (each read once, kept, and
// drawn wherever it is named, as a USE is), not with the file (a shape
// whose fields come in an order that cannot stream, or read from a source
// that cannot be read ahead, is held until its end: scene_reader.h). Fields
// may come in any order. Returns the error that stopped the read, if any;
// the sink may then have been given part of the scene. Things skipped are
// added to `warnings`.
//
// Drawn: Separator, Group, TransformSeparator, Switch (and Blinker, as a
// Switch), LOD, LevelOfDetail, Array, MultipleCopy, File (the file it names,
// through options.openFile), the transform nodes (Rotor, Pendulum and
// Shuttle as they stand at time zero), Units, Coordinate3, Coordinate4,
// VertexProperty, ShapeHints (faceType, creaseAngle, vertexOrdering), Normal, TextureCoordinate2,
// Material, BaseColor and their bindings (vertex_attributes.h),
// Text3 and AsciiText in the Font or FontStyle in force (text_shapes.h),
// IndexedFaceSet, FaceSet,
// IndexedTriangleStripSet and TriangleStripSet, and as lines and points
// IndexedLineSet, LineSet, IndexedPointSet and PointSet. Other known nodes
// are read whole and dropped: quietly when they change no geometry, with a
// warning per kind when they do (primitives, text, NURBS, ...). Unknown nodes
// are read by their `fields [...]` declaration (in binary files, their field
// descriptions), or stepped over by their braces in ASCII, and warned about.
// A shape that has no faces is never begun.
//
// ASCII and binary files (V1.0 to V2.5) are read alike, included files too;
// the header line alone says which. Errors in a binary file name their byte:
// "at byte 1234: the file ends where ... should be", with no line in their
// place.
//
// Errors: a header that is not Inventor, bad grammar, an unknown field in a
// known node, a USE of a name not yet defined or of a node inside its own
// definition, an integer beyond 32 bits, nesting past 1000 levels, a
// vertexProperty with vertices after a coordIndex already drawn, a File
// node that includes a file being read (a cycle), one that does not read
// or one that openFile refuses, a token or string over 1 MiB, more drawing
// than options.limits allow, and a failed read of `input`; in binary files
// also a file cut off, a string over 10240 bytes, and a type neither built
// in nor described. A File node whose file cannot be opened is a warning,
// as in the reference. An error about an included file that is not an
// Inventor file quotes none of its bytes: it may be anyone's file.
std::optional<ReadError> ReadScene(ByteSource& input, const ReadOptions& options, GeometrySink& sink,
                                   Warnings& warnings);
