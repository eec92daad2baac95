// scene/reading/look_ahead.h - the bytes after a reader's buffer, seen without taking them.
//
// A shape's coordIndex is drawn while it is read only when no later field
// of the same node can change how it draws: a vertexProperty written after
// it brings the coordinates and attributes its faces use. The readers look
// ahead to the node's end to make sure. LookAhead hands out the bytes from
// a reader's position on: first those it has buffered, then blocks read at
// their offsets (ByteSource::ReadAt), which leaves the reader's own position
// and buffer untouched. Its memory is one block, however far it looks.
//
// Where the source cannot read ahead (a pipe, a decompressed stream), or
// fails, the bytes end early: the look proves nothing, and the reader holds
// the node until its end instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "scene/byte_source.h"

class LookAhead {
 public:
  // `buffered` are the reader's bytes not yet taken; the input goes on at
  // `offset` after them.
  LookAhead(ByteSource& source, std::string_view buffered, uint64_t offset)
      : source_(source), bytes_(buffered), offset_(offset) {}

  // The next byte (0-255), or -1 where the bytes end (see above).
  int Next() {
    if (pos_ == bytes_.size() && !Refill()) return -1;
    return static_cast<unsigned char>(bytes_[pos_++]);
  }
  // Takes the bytes of numbers and lists (digits, signs, points, commas,
  // brackets, blanks, line ends, and other punctuation below '@' but '"'
  // and '#'); the last one taken, or `last` when none was. The scan's inner
  // loop: lists of numbers are most of a large node.
  int SkipListBytes(int last);
  // Steps over `count` bytes without reading them.
  void Skip(uint64_t count);
  // A big-endian word (binary files); false where the bytes end.
  bool ReadWord(uint32_t& word);

 private:
  bool Refill();

  ByteSource& source_;
  std::string_view bytes_;  // at hand: the reader's, then a block of ours
  size_t pos_ = 0;
  uint64_t offset_;         // input offset just after bytes_
  std::vector<char> block_;
};

// The fields that change how a coordIndex already read would draw: a
// vertexProperty brings the coordinates and attributes its faces use, and
// a second coordIndex replaces the first.
inline constexpr std::string_view kRedrawingFields[] = {"vertexProperty", "coordIndex"};
// The same and the index fields in which an indexed shape's normals,
// texture coordinates and materials are looked up: when none of these
// follows a coordIndex, the shape can be drawn as it is read even though
// its attributes are indexed (the usual case: per-vertex normals and
// texture coordinates indexed by coordIndex itself).
inline constexpr std::string_view kRedrawingAndIndexFields[] = {"vertexProperty", "coordIndex", "normalIndex",
                                                                "textureCoordIndex", "materialIndex"};

// True when the rest of an ASCII node body, from a point between or within
// its field values up to the brace that closes it, surely names none of
// `fieldNames`. False when it does, or may: the body does not end in the
// bytes at hand. Strings, comments and nested nodes' bodies are stepped
// over; any word spelled like a field at the body's own level counts (a
// USE of a node DEF'd with that name too), so a false answer costs only
// memory, never a wrong drawing.
bool AsciiBodyLacksFields(LookAhead& bytes, std::span<const std::string_view> fieldNames);
