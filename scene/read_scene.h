// scene/read_scene.h - reads an Inventor scene and draws it into a sink.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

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
};

struct ReadOptions {
  // Split every polygon into triangles as the reference library does;
  // otherwise a face set's polygons stay whole.
  bool triangulate = false;
  // The folder of the file being read, for names that File nodes give.
  std::filesystem::path folder;
  // A read stops with an error once DEF'd nodes have been drawn this many
  // times: a file of a few hundred bytes can nest USEs to draw 2^100 copies.
  uint64_t maxKeptNodeDraws = uint64_t{1} << 28;
};

// Reads the whole scene from `input`, handing every shape it draws to `sink`
// as it goes; memory grows with the coordinate list in force and with DEF'd
// nodes, not with the file. Returns the error that stopped the read, if any;
// the sink may then have been given part of the scene. Things skipped are
// added to `warnings`.
//
// Drawn: Separator, Group, TransformSeparator, Switch (and Blinker, as a
// Switch), the transform nodes (Rotor, Pendulum and Shuttle as they stand
// at time zero), Units, Coordinate3, Coordinate4, VertexProperty, ShapeHints'
// faceType, Normal, TextureCoordinate2, Material, BaseColor and their
// bindings (vertex_attributes.h), and IndexedFaceSet, FaceSet,
// IndexedTriangleStripSet and TriangleStripSet. Other known nodes are read whole and dropped: quietly
// when they change no geometry, with a warning per kind when they do
// (primitives, line and point sets, Array, LOD, File, ...). Unknown nodes
// are read by their `fields [...]` declaration, or stepped over by their
// braces, and warned about. A shape that has no faces is never begun.
//
// Errors: a header that is not ASCII Inventor (binary ones have their own
// message), bad grammar, an unknown field in a known node, a USE of a name
// not yet defined or of a node inside its own definition, an integer beyond
// 32 bits, nesting past 1000 levels, a vertexProperty with vertices,
// normals, texture coordinates or colours after a coordIndex already drawn,
// a binding name the reference does not know, and a failed read of `input`.
std::optional<ReadError> ReadScene(ByteSource& input, const ReadOptions& options, GeometrySink& sink,
                                   Warnings& warnings);
