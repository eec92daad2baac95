// scene/diagnostics.h - where the reader found something, and what.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A place in the input: line and column, both 1-based, the column counted in
// bytes. Line 0 means the input as a whole (an empty file, a failed read).
struct Place {
  uint64_t line = 0;
  uint64_t column = 0;
};

// The reason a read stopped: the input is not an Inventor scene this reader
// can draw, or the bytes could not be read.
struct ReadError {
  Place place;
  std::string message;  // "expected a number in 'point', found '}'"
};

// Things the reader went past without stopping. Every kind is said once per
// file: with the place of its first occurrence and a count of them all.
struct Warning {
  std::string kind;     // what groups occurrences: "node:Text3", "index-range"
  std::string message;  // said of the first one: "Text3 node not converted"
  Place first;
  uint64_t count = 0;
};

class Warnings {
 public:
  // Counts one occurrence of `kind`; the first one's place and message stay.
  void Add(std::string_view kind, Place place, std::string_view message);
  // In the order their kinds first occurred.
  const std::vector<Warning>& all() const { return warnings_; }

 private:
  std::vector<Warning> warnings_;
  // Each kind's place in warnings_: a file may hold many kinds (one per
  // unknown node type), and each occurrence must find its kind quickly.
  struct KindHash {
    using is_transparent = void;
    size_t operator()(std::string_view kind) const { return std::hash<std::string_view>{}(kind); }
  };
  std::unordered_map<std::string, size_t, KindHash, std::equal_to<>> positions_;
};
