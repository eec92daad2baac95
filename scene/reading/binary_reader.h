// scene/reading/binary_reader.h - the binary Inventor grammar, read and drawn in one pass.
//
// A binary file holds the same nodes as an ASCII one, spelled as words:
//
//   node   := ["DEF" name] Type [nodeflags] [fieldword [descriptions]] field* [childcount node*]
//           | "USE" name
//   field  := name value fieldflags [source-node source-field]
//
// where every name is a padded string and every number a big-endian word
// (SFDouble and SFTime: two). Which words are there depends on the header's
// version: V2.1 and later write node flags; V2.0 writes no field word for a
// plain Group, V1.0 none for any group. Counts come before the values they
// count, so a group's child count is known before its first child: a
// Switch that inherits its choice picks its child as it goes.
//
// Nodes mean what they mean in ASCII: both readers go through one
// ReadContext. As there, a group's children are drawn one at a time as
// read, a shape's coordIndex goes to the sink while it is read when no
// later field record of its node can change it (the look ahead steps over
// the records' values by their counts), and only DEF'd nodes are kept.
//
// A file cut off or corrupt stops the read with an error that says at
// which byte ("at byte 1234: ..."). No count from the file is trusted: lists
// grow as their values arrive, so a false count only makes the file end
// too early. Strings longer than 10240 bytes are taken for corruption, as
// the reference library takes them. A built-in type this reader does not
// know cannot be stepped over, since only its field types say how long its
// values are; a type the file describes itself (NOTBUILTIN) is read by its
// descriptions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "scene/drawing/traversal_state.h"
#include "scene/reading/binary_input.h"
#include "scene/diagnostics.h"
#include "scene/reading/read_context.h"
#include "scene/scene_node.h"

class BinaryReader {
 public:
  // `version` from the header: 10, 20, 21, 24 or 25.
  BinaryReader(BinaryInput& input, ReadContext& context, int version)
      : input_(input), context_(context), drawer_(context.drawer()), version_(version) {}

  // Reads nodes until the input ends, drawing them into `state` at
  // `depth`; the error that stopped the read, if any.
  std::optional<ReadError> ReadInto(TraversalState& state, int depth);
  // Reads nodes until the input ends, keeping them as `scene`'s children.
  std::optional<ReadError> ReadTree(SceneNode& scene, int depth);

 private:
  // The error that stopped the read: the input's, the grammar's or the drawer's.
  std::optional<ReadError> Outcome() const;
  // One node record: as SceneReader::ReadNode. `nullAllowed` for SFNode
  // values, where the name NULL stands for no node.
  bool ReadNode(TraversalState* state, bool keep, int depth, std::shared_ptr<SceneNode>* result,
                bool nullAllowed = false);
  bool ReadUse(TraversalState* state, bool keep, int depth, std::shared_ptr<SceneNode>* result);
  // The field word of a node of `typeName` and its descriptions; `kind`
  // becomes the declared kind when the type is not built in.
  bool ReadFieldWord(std::string_view typeName, const NodeKind*& kind, uint32_t& fieldCount);
  // The `type` a SelectOne, Gate or Concatenate writes first; `kind`
  // becomes the engine with inputs of that type.
  bool ReadEngineType(const NodeKind*& kind);
  bool ReadDescriptions(std::string_view typeName, uint32_t count, const NodeKind*& kind);
  bool ReadBody(SceneNode& node, uint32_t fieldCount, bool readsChildren, TraversalState* state, bool keep,
                int depth);
  // One field record; `fieldsLeft` more follow it in the node.
  bool ReadField(SceneNode& node, TraversalState* state, bool keep, int depth, bool& streamed, uint32_t fieldsLeft);
  // As SceneReader::StreamsCoordIndex; the look ahead steps over the
  // node's remaining field records instead of scanning for its brace.
  bool StreamsCoordIndex(const SceneNode& node, const FieldSpec& spec, const TraversalState* state, bool keep,
                         uint32_t fieldsLeft);
  bool ReadValue(const FieldSpec& spec, FieldValue* out, int depth);
  bool ReadOneValue(const FieldSpec& spec, FieldValue* out, int depth);
  // `count` values of a numeric field: kept in `out` (as points for a
  // `list` of vectors: a coordinate list) or stepped over.
  bool ReadNumbers(const FieldSpec& spec, uint64_t count, FieldValue* out, bool list);
  bool ReadPoints(const FieldSpec& spec, uint64_t count, PointList& points);
  bool StreamCoordIndex(SceneNode& node, const TraversalState& state);
  bool ReadImage(std::string_view fieldName, FieldValue* out);
  bool ReadConnection(FieldValue* out, std::string_view fieldName, int depth);

  // An MF field's count: a word that must not be negative.
  bool ReadCount(uint64_t& count, std::string_view fieldName);
  bool ReadWord(uint32_t& word, std::string_view what);
  bool ReadFloat(float& value, const FieldSpec& spec);
  // A padded string; `what` names it for messages when the file ends first.
  bool ReadString(std::string& text, std::string_view what);

  // A float word as a number: non-finite ones are read as 0 with a
  // warning, as the ASCII reader reads "1e99".
  float FiniteFloat(uint32_t bits);

  // Stops the read with "at byte N: message"; always false.
  bool Fail(uint64_t offset, std::string message);
  // The input ended (or failed) where `what` should have been.
  bool FailEnded(uint64_t offset, std::string_view what);

  BinaryInput& input_;
  ReadContext& context_;
  SceneDrawer& drawer_;
  int version_;
  std::optional<ReadError> error_;
};
