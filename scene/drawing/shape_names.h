// scene/drawing/shape_names.h - a name for every shape drawn, unique within a file.
//
// A shape is named by its own DEF name; else by its nearest DEF'd
// ancestor's name with a number (Arm_1, Arm_2); else by its node type with a
// number (IndexedFaceSet_1). Numbers count per name from 1. A name already
// given (a DEF'd shape drawn twice, or a DEF name that looks like a numbered
// one) gets the next free number instead. In DEF names, blanks, '#',
// control bytes and DEL become '_' (a binary file may hold any byte there),
// so a name is one word that no reader cuts short.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

class ShapeNames {
 public:
  // `own` and `ancestor` are empty when there is no such name.
  std::string Next(std::string_view own, std::string_view ancestor, std::string_view kind);

 private:
  std::string Numbered(std::string_view base);
  // True when `name` was given before, as a DEF name or a numbered one.
  bool Given(const std::string& name) const;

  // Only DEF names are remembered, not every name given: a file of 10^6
  // shapes must not hold 10^6 names. A numbered name BASE_K is given when K
  // is at most BASE's counter (each number up to it went out, or was
  // skipped because a DEF name had it), and two numbered names never meet:
  // the digits after the last '_' say which base and number made them.
  std::unordered_set<std::string> ownGiven_;
  std::unordered_map<std::string, uint64_t> counters_;
};

// `name` with blanks, '#', control bytes and DEL turned into '_': OBJ and
// MTL readers cut a name at a blank or a '#', so shape, material and file
// names are made this way.
std::string ReadableName(std::string_view name);

// True for the names SGI's writer gives shared nodes ("+0", "+17"), which
// the reference library does not keep as names.
bool IsWriterSharingName(std::string_view name);
