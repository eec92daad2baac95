// scene/read_scene.h - reads an Inventor scene and draws it into a sink.
//
// The front door of scene/: the bytes come through a ByteSource
// (byte_source.h), what the read may do is in ReadOptions (read_options.h).
#pragma once

#include <optional>

#include "scene/byte_source.h"
#include "scene/diagnostics.h"
#include "scene/geometry_sink.h"
#include "scene/read_options.h"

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
// Drawn: the groups (Separator, Group, TransformSeparator, Switch and
// Blinker as a Switch, LOD, LevelOfDetail, Array, MultipleCopy, and the node
// kits, each in its own part order), File (the file it names, through
// options.openFile), the transforms (Rotor, Pendulum and Shuttle as they
// stand at time zero, ResetTransform, AntiSquish, Units), the coordinates,
// normals, texture coordinates, materials and their bindings
// (vertex_attributes.h), ShapeHints, DrawStyle, LightModel, Complexity,
// Texture2, and the shapes: the face, strip, line and point sets, indexed
// or counted, QuadMesh, Cube, Cone, Cylinder, Sphere, and the NURBS
// surfaces (trimmed by their profiles) and curves, Text3 and AsciiText in
// the Font or FontStyle in force (text_shapes.h). Other known nodes are
// read whole and dropped: quietly when they change no geometry, with a
// warning per kind when they do (those node_kinds.cpp marks kNotConverted).
// Unknown nodes are read by their `fields [...]` declaration (in binary
// files, their field descriptions), or stepped over by their braces in
// ASCII, and warned about.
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
// node that includes a file being read (a cycle), one that does not read
// or one that openFile refuses, a token or string over 1 MiB, more drawing
// than options.limits allow, and a failed read of `input`; in binary files
// also a file cut off, a string over 10240 bytes, and a type neither built
// in nor described. A File node whose file cannot be opened is a warning,
// as in the reference. An error about an included file that is not an
// Inventor file quotes none of its bytes: it may be anyone's file.
std::optional<ReadError> ReadScene(ByteSource& input, const ReadOptions& options, GeometrySink& sink,
                                   Warnings& warnings);
