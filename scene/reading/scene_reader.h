// scene/reading/scene_reader.h - the Inventor grammar, read and drawn in one pass.
//
// SceneReader walks the file node by node and draws as it goes: a group's
// children are read, drawn and forgotten one at a time; an IndexedFaceSet's
// coordIndex goes to the sink face by face while it is read. Only DEF'd
// nodes are kept (with all they hold), for a later USE.
//
// A Switch that inherits a choice (whichChild -2) is one exception: the
// choice wraps around its child count, so its children are kept until its
// end and drawn then.
//
// A shape's coordIndex goes to the sink while it is read only when nothing
// later in the node can change how it draws. Fields may come in any order,
// so the reader first looks ahead to the node's closing brace
// (look_ahead.h). A vertexProperty or a second coordIndex after it, a
// source that cannot be read ahead (a pipe), or attributes looked up in
// index fields (normalIndex and the like, which may follow coordIndex),
// and the coordIndex is kept and the shape drawn at its end. So the order
// every writer uses (vertexProperty, coordIndex, then the index fields)
// streams from a file, and any other order draws the same shape, with
// memory that grows with that node alone.
//
// scene_reader.cpp reads the header, nodes and fields; field_values.cpp the
// values inside fields. A binary header hands the rest of the file to
// BinaryReader (binary_reader.h), which shares this reader's ReadContext.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scene/byte_source.h"
#include "scene/diagnostics.h"
#include "scene/drawing/traversal_state.h"
#include "scene/geometry_sink.h"
#include "scene/reading/read_context.h"
#include "scene/read_options.h"
#include "scene/drawing/scene_drawer.h"
#include "scene/scene_node.h"
#include "scene/reading/token_reader.h"

// Reads an included file whole into `scene`'s children, with the reader its
// header asks for (defined in read_scene.cpp, beside ReadScene, so both
// choose the same way): the ReadIncludedFunction the drawer is given.
std::optional<ReadError> ReadIncludedScene(ByteSource& input, SceneDrawer& drawer, Warnings& warnings,
                                           SceneNode& scene, int depth);

class SceneReader {
 public:
  SceneReader(ByteSource& input, const ReadOptions& options, GeometrySink& sink, Warnings& warnings,
              size_t blockBytes = TokenReader::kDefaultBlockBytes);
  // A file a File node includes: read for the including file's drawer, so
  // that names, lists, included files and the draw limits go on across
  // files. DEF names are the file's own. Its bytes may be anyone's file, so
  // an error quotes none of them unless the header says it is Inventor.
  SceneReader(ByteSource& input, SceneDrawer& drawer, Warnings& warnings);

  std::optional<ReadError> Read();
  // The whole file, its top-level nodes drawn into `state` at `depth`.
  std::optional<ReadError> ReadInto(TraversalState& state, int depth);
  // The whole file, its top-level nodes kept as `scene`'s children.
  std::optional<ReadError> ReadTree(SceneNode& scene, int depth);

 private:
  // The header's version: 10, 20, 21, 24 or 25, and whether the file is binary.
  struct Header {
    int version = 0;
    bool binary = false;
  };
  std::optional<Header> ReadHeader();
  // Draws into `state`, or keeps the nodes in `scene`: one is null.
  std::optional<ReadError> ReadFile(TraversalState* state, SceneNode* scene, int depth);
  // One node statement: DEF, USE or a type name. Draws into `state` unless
  // it is null; builds the node in memory when `keep`. `result` (if given)
  // gets the node when it was kept, DEF'd or USEd.
  bool ReadNode(TraversalState* state, bool keep, int depth, std::shared_ptr<SceneNode>* result);
  bool ReadBody(SceneNode& node, TraversalState* state, bool keep, int depth);
  bool ReadFieldDeclarations(std::string_view typeName, const NodeKind*& kind);
  // The `type` a SelectOne, Gate or Concatenate writes first; `kind`
  // becomes the engine with inputs of that type.
  bool ReadEngineType(const NodeKind*& kind);
  bool SkipBracedBody();
  // What a kept group holds for a node stepped over by its braces.
  static std::shared_ptr<SceneNode> SkippedNode(Place place);
  bool ReadField(SceneNode& node, int index, TraversalState* state, bool keep, int depth, bool& streamed);
  // True when the field about to be read is a coordIndex to draw while it
  // is read: the shape is drawn here (not kept), its attributes look up no
  // index field that may come later, and a look ahead to the node's
  // closing brace finds no field that would redraw it (look_ahead.h).
  bool StreamsCoordIndex(const SceneNode& node, const FieldSpec& spec, const TraversalState* state, bool keep);
  template <class Take>
  bool ReadIntegers(std::string_view fieldName, Take take);
  bool StreamCoordIndex(SceneNode& node, const TraversalState& state, std::string_view fieldName);
  bool ReadValue(const FieldSpec& spec, FieldValue* out, int depth);
  // An enum or bit mask the conversion uses may hold only its own names.
  bool CheckEnumNames(const FieldSpec& spec, const FieldValue& value, Place place);
  bool ReadOneValue(const FieldSpec& spec, FieldValue* out, PointList* points, int depth);
  // One point of a used MFVec3f or MFVec4f (a coordinate list).
  bool ReadPoint(const FieldSpec& spec, PointList& points);
  bool ReadConnection(FieldValue* out, std::string_view fieldName, int depth);
  // Inline for the common forms, which are most of a large file's text;
  // every other spelling, and the warnings and errors, out of line.
  bool ReadFloatNumber(float& value, std::string_view fieldName) {
    if (std::optional<float> number = tokens_.ReadCommonFloat()) [[likely]] {
      value = *number;
      return true;
    }
    return ReadAnyFloatNumber(value, fieldName);
  }
  bool ReadIntegerNumber(int32_t& value, std::string_view fieldName) {
    if (std::optional<int32_t> number = tokens_.ReadCommonInteger()) [[likely]] {
      value = *number;
      return true;
    }
    return ReadAnyIntegerNumber(value, fieldName);
  }
  bool ReadAnyFloatNumber(float& value, std::string_view fieldName);
  bool ReadAnyIntegerNumber(int32_t& value, std::string_view fieldName);
  bool ReadWord(std::string& word, std::string_view what, std::string_view fieldName);
  // Takes `c`, or fails with "expected 'c' <where>, found ...".
  bool Expect(char c, std::string_view where);
  // Stops the read with an error at `place`; always false.
  bool Fail(Place place, std::string message);
  // "expected X in 'field', found Y" at the next token.
  bool FailExpected(std::string_view what, std::string_view fieldName);

  ByteSource& input_;
  TokenReader tokens_;
  Warnings& warnings_;
  std::optional<SceneDrawer> ownDrawer_;  // the outermost file's
  SceneDrawer& drawer_;
  ReadContext context_;  // this file's DEF names and declared types
  std::optional<ReadError> error_;
  bool included_ = false;  // a file a File node names
};
