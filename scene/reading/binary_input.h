// scene/reading/binary_input.h - the words of a binary Inventor file, read within bounds.
//
// After its header line a binary Inventor file is a run of 4-byte
// big-endian words and padded strings. BinaryInput pulls blocks from a
// ByteSource into one buffer and hands out words from it. Every read says
// whether its bytes were there: nothing is read past what the source gave,
// and the input offset of every byte is known for messages. Its memory is
// one block plus the longest string a file may hold, whatever counts the
// file claims.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/reading/look_ahead.h"
#include "scene/byte_source.h"

// The word at `bytes`, which are in file (big-endian) order.
inline uint32_t BigEndianWord(const unsigned char* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
  return word;
}

class BinaryInput {
 public:
  static constexpr size_t kDefaultBlockBytes = 256 * 1024;
  // The reference library takes a longer string for a sign of corruption.
  static constexpr size_t kMaxStringBytes = 10240;

  // Reads on from `source`, whose first bytes, at input offset `offset`,
  // were already read by someone else and are handed over in `buffered`.
  BinaryInput(ByteSource& source, std::string_view buffered, uint64_t offset,
              size_t blockBytes = kDefaultBlockBytes);

  // The input offset of the next byte.
  uint64_t Offset() const { return base_ + pos_; }
  // The bytes from the next one on, to look at without taking them.
  LookAhead Ahead() {
    return LookAhead(source_, std::string_view(reinterpret_cast<const char*>(buffer_.data()) + pos_, end_ - pos_),
                     base_ + end_);
  }
  // True when no byte is left.
  bool AtEnd() { return pos_ == end_ && !Fill(1); }

  // One word; false when fewer than 4 bytes are left.
  bool ReadWord(uint32_t& word) {
    if (end_ - pos_ >= 4) [[likely]] {
      word = BigEndianWord(buffer_.data() + pos_);
      pos_ += 4;
      return true;
    }
    return ReadWordSlowly(word);
  }
  // Up to `maxWords` whole words at hand, taken, as bytes in file order;
  // empty when fewer than 4 bytes are left. Valid until the next call.
  std::span<const unsigned char> TakeWords(size_t maxWords);
  // `count` bytes (at most kMaxStringBytes + 3) appended to `text`; false
  // when the input ends first.
  bool ReadBytes(size_t count, std::string& text);
  // Steps over `count` bytes; false when the input ends first.
  bool Skip(uint64_t count);

  // Set when the source reported an error; the input then looks ended.
  const std::optional<ReadError>& failure() const { return failure_; }

 private:
  bool ReadWordSlowly(uint32_t& word);
  // Makes at least `wanted` bytes (at most the buffer's size) available
  // from pos_; false when the input ends first.
  bool Fill(size_t wanted);

  ByteSource& source_;
  std::vector<unsigned char> buffer_;  // bytes [0, end_) of the input from base_ on
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t base_;
  bool atEnd_ = false;
  std::optional<ReadError> failure_;
};
