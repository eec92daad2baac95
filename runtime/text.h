// runtime/text.h - byte texts and fixed-width text fields.
//
// A variable-length text is a std::string (owned) or a std::string_view
// (borrowed): any byte value, zero included, no terminator, no character set.
// A FixedField always holds exactly its width in bytes; a new field holds zero
// bytes until first assigned. Positions are 1-based. The comparisons yield -1
// for true and 0 for false, so that & and | combine them as logical AND and OR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Failures;

using Text = std::string;

class FixedField {
 public:
  explicit FixedField(int width) : bytes_(static_cast<size_t>(width), '\0') {}

  int width() const { return static_cast<int>(bytes_.size()); }
  // All bytes of the field, trailing blanks included.
  std::string_view text() const { return bytes_; }
  char* data() { return bytes_.data(); }

 private:
  std::string bytes_;
};

// The field takes the first width bytes of source, then blanks up to its
// width. source may be a view into the field itself.
void Assign(FixedField& field, std::string_view source);

Text Concat(std::string_view a, std::string_view b);

// The bytes of s from position start for length bytes, clamped to s: a start
// at or below 0 shortens the length by the positions before 1; a length at or
// below 0 or a start past the end gives the empty text. The result is a view
// into s. Inline: the converter takes one-byte substrings of every column of
// every line.
inline std::string_view Substring(std::string_view s, int32_t start, int32_t length) {
  const int64_t size = static_cast<int64_t>(s.size());
  int64_t first = start;
  int64_t count = length;
  if (first <= 0) {
    count += first - 1;
    first = 1;
  }
  if (count <= 0 || first > size) return s.substr(0, 0);
  if (count > size - first + 1) count = size - first + 1;
  return std::string_view(s.data() + (first - 1), static_cast<size_t>(count));
}

// Replaces length bytes of the field from position start by the bytes of
// replacement, clamped to the field and to the replacement; positions before
// 1 skip as many replacement bytes. The width never changes.
void Overwrite(FixedField& field, int32_t start, int32_t length, std::string_view replacement);

// Only blanks (byte 32) are removed; tabs stay. The results are views into s.
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);

// Raises failure 5, for FirstCode of an empty text.
void RaiseIllegalFunctionCall(Failures& failures);

// The code 0 to 255 of the first byte. An empty text raises failure 5 and
// gives 0.
inline int32_t FirstCode(Failures& failures, std::string_view s) {
  if (s.empty()) {
    RaiseIllegalFunctionCall(failures);
    return 0;
  }
  return static_cast<unsigned char>(s.front());
}

inline int32_t TextEqual(std::string_view a, std::string_view b) { return a == b ? -1 : 0; }
inline int32_t TextNotEqual(std::string_view a, std::string_view b) { return a == b ? 0 : -1; }
