// scene/reading/look_ahead.cpp - reading ahead, and the scan of an ASCII node's rest.
#include "scene/reading/look_ahead.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t kBlockBytes = 64 * 1024;

bool IsIdentifierStart(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierPart(int c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }
// A letter after one of these is inside a number or a name ("1e5", "0x1F"), not a word.
bool ContinuesWord(int c) { return IsIdentifierPart(c) || c == '.' || c == '+' || c == '-'; }

// The bytes the scan need not look at one by one: those of numbers and
// lists, and with them every byte below '@' but the quote and the comment
// mark. Of these the scan keeps only the last (a letter after a digit,
// point or sign is not a word), so taking a run of them at once changes
// nothing; the letters, '_', braces, quotes and '#' it looks at closely.
constexpr auto kListBytes = [] {
  struct Table {
    bool taken[256] = {};
  } table;
  for (int c = 0; c < '@'; ++c) table.taken[c] = c != '"' && c != '#';
  table.taken[static_cast<unsigned char>('[')] = table.taken[static_cast<unsigned char>(']')] = true;
  return table;
}();

// True when the eight bytes at `bytes` are all list bytes below '@'.
// Eight at a time, as an index list is most of a large node's text.
bool AllListBytesBelowAt(const char* bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHigh = kOnes * 0x80;
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if ((word & kOnes * 0xC0) != 0) return false;  // a byte at or above '@'
  // '"' (0x22) and '#' (0x23) differ in the lowest bit alone: with that bit
  // set, both are 0x23 and no other byte is. A byte of `x` is zero where
  // one of them was; a byte below 0x80 plus 0x7F sets the high bit unless
  // it is zero, and carries into no other byte.
  const uint64_t x = (word | kOnes) ^ (kOnes * '#');
  return ((x + kOnes * 0x7F) & kHigh) == kHigh;
}

}  // namespace

bool LookAhead::Refill() {
  if (block_.empty()) block_.resize(kBlockBytes);
  for (;;) {
    long count = source_.ReadAt(offset_, block_.data(), block_.size());
    if (count == -EINTR) continue;
    if (count <= 0) return false;
    bytes_ = std::string_view(block_.data(), size_t(count));
    pos_ = 0;
    offset_ += uint64_t(count);
    return true;
  }
}

int LookAhead::SkipListBytes(int last) {
  for (;;) {
    const size_t start = pos_;
    for (;;) {
      while (bytes_.size() - pos_ >= 8 && AllListBytesBelowAt(bytes_.data() + pos_)) pos_ += 8;
      // A byte the eight-byte test does not take (a bracket), or the run's
      // end within the next eight.
      if (pos_ == bytes_.size() || !kListBytes.taken[static_cast<unsigned char>(bytes_[pos_])]) break;
      ++pos_;
    }
    if (pos_ > start) last = static_cast<unsigned char>(bytes_[pos_ - 1]);
    if (pos_ < bytes_.size() || !Refill()) return last;
  }
}

void LookAhead::Skip(uint64_t count) {
  size_t here = size_t(std::min<uint64_t>(count, bytes_.size() - pos_));
  pos_ += here;
  offset_ += count - here;
}

bool LookAhead::ReadWord(uint32_t& word) {
  word = 0;
  for (int i = 0; i < 4; ++i) {
    int byte = Next();
    if (byte < 0) return false;
    word = word << 8 | uint32_t(byte);
  }
  return true;
}

bool AsciiBodyLacksFields(LookAhead& bytes, std::span<const std::string_view> fieldNames) {
  size_t longest = 0;
  for (std::string_view name : fieldNames) longest = std::max(longest, name.size());
  int depth = 0;
  int previous = ' ';
  int c = bytes.Next();
  while (c >= 0) {
    if (kListBytes.taken[c]) {
      previous = bytes.SkipListBytes(c);
      c = bytes.Next();
      continue;
    }
    if (c == '#') {
      while (c >= 0 && c != '\n' && c != '\r') c = bytes.Next();
      previous = ' ';
      continue;
    }
    if (c == '"') {
      for (c = bytes.Next(); c >= 0 && c != '"'; c = bytes.Next()) {
        if (c == '\\') c = bytes.Next();
        if (c < 0) return false;
      }
      if (c < 0) return false;
      previous = '"';
      c = bytes.Next();
      continue;
    }
    if (IsIdentifierStart(c) && !ContinuesWord(previous)) {
      std::string word;
      for (; c >= 0 && IsIdentifierPart(c); c = bytes.Next()) {
        if (word.size() <= longest) word += char(c);
      }
      if (depth == 0 && std::find(fieldNames.begin(), fieldNames.end(), word) != fieldNames.end()) return false;
      previous = 'a';
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && depth-- == 0) return true;
    previous = c;
    c = bytes.Next();
  }
  return false;
}
