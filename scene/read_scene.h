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
};

struct ReadOptions {
  // Split every polygon into triangles as the reference library does;
  // otherwise a face set's polygons stay whole.
  bool triangulate = false;
  // The folder of the file being read, for names that File nodes give.
  std::filesystem::path folder;
  // The file being read, when it is one: a File node that names it again,
  // directly or through other files, is a cycle.
  std::filesystem::path file;
  // Opens a file a File node names (already joined to the including file's
  // folder), or returns null and says why in `why`. Without it, File nodes
  // are skipped with a warning.
  std::function<std::unique_ptr<ByteSource>(const std::filesystem::path& path, std::string& why)> openFile;
  // A read stops with an error once DEF'd nodes have been drawn this many
  // times: a file of a few hundred bytes can nest USEs to draw 2^100 copies.
  uint64_t maxKeptNodeDraws = uint64_t{1} << 28;
  // Asked now and then while the scene is drawn (stop_check.h says how
  // often); true ends the read soon, with the error kStoppedMessage and
  // nothing more handed to the sink. Reading is stopped by the ByteSource
  // instead (-ECANCELED), so this serves the work that reads nothing: kept
  // nodes drawn again and again, long faces cut into triangles.
  std::function<bool()> stopRequested;
};

// The message of a read that stopped because stopRequested said so.
inline constexpr const char* kStoppedMessage = "stopped";

// Reads the whole scene from `input`, handing every shape it draws to `sink`
// as it goes; memory grows with the coordinate list in force and with DEF'd
// nodes, not with the file (a shape whose fields come in an order that
// cannot stream, or read from a source that cannot be read ahead, is held
// until its end: scene_reader.h). Fields may come in any order. Returns the error that stopped the read, if any;
// the sink may then have been given part of the scene. Things skipped are
// added to `warnings`.
//
// Drawn: Separator, Group, TransformSeparator, Switch (and Blinker, as a
// Switch), LOD, LevelOfDetail, Array, MultipleCopy, File (the file it names,
// through options.openFile), the transform nodes (Rotor, Pendulum and
// Shuttle as they stand at time zero), Units, Coordinate3, Coordinate4,
// VertexProperty, ShapeHints' faceType, Normal, TextureCoordinate2,
// Material, BaseColor and their bindings (vertex_attributes.h),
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
// definition, an integer beyond 32 bits, nesting past 1000 levels, a File
// node that includes a file being read (a cycle) or one that does not read,
// and a failed read of `input`; in binary files also a file cut off, a
// string over 10240 bytes, and a type neither built in nor described. A
// File node whose file cannot be opened is a warning, as in the reference.
std::optional<ReadError> ReadScene(ByteSource& input, const ReadOptions& options, GeometrySink& sink,
                                   Warnings& warnings);
