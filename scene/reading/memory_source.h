// scene/reading/memory_source.h - a ByteSource over bytes in memory.
//
// Hands out at most `blockBytes` per read, so a test can cut the input at
// every possible place and see tokens carried across block ends.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "scene/byte_source.h"

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, size_t blockBytes = SIZE_MAX)
      : bytes_(bytes), blockBytes_(std::max<size_t>(blockBytes, 1)) {}

  long Read(char* data, size_t size) override {
    size_t count = std::min({size, blockBytes_, bytes_.size() - offset_});
    if (count > 0) std::memcpy(data, bytes_.data() + offset_, count);
    offset_ += count;
    return long(count);
  }
  long ReadAt(uint64_t offset, char* data, size_t size) override {
    if (offset >= bytes_.size()) return 0;
    size_t count = std::min({size, blockBytes_, bytes_.size() - size_t(offset)});
    std::memcpy(data, bytes_.data() + offset, count);
    return long(count);
  }

 private:
  std::string_view bytes_;
  size_t blockBytes_;
  size_t offset_ = 0;
};
