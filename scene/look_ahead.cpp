// scene/look_ahead.cpp - reading ahead, and the scan of an ASCII node's rest.
#include "scene/look_ahead.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

// Feeds a forward scan from two places through one window, bytes_ with pos_ and offset_: first the
// bytes the caller handed over, then blocks fetched into block_. Next and SkipWhile call Refill
// when the window runs out, while Skip moves pos_ and offset_ instead of reading.
// AsciiBodyLacksFields sits on top and takes bytes from Next and SkipWhile, tracking braces and
// words until it can answer.
constexpr size_t kBlockBytes = 64 * 1024;

bool IsIdentifierStart(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierPart(int c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }
// A letter after one of these is inside a number or a name ("1e5", "0x1F"), not a word.
bool ContinuesWord(int c) { return IsIdentifierPart(c) || c == '.' || c == '+' || c == '-'; }

// The bytes of numbers and lists, which the scan need not look at one by one.
constexpr auto kListBytes = [] {
  struct Table {
    bool taken[256] = {};
  } table;
  for (const char c : std::string_view("0123456789 ,-+.[]\t\n\r")) table.taken[static_cast<unsigned char>(c)] = true;
  return table;
}();

}  // namespace

bool LookAhead::Refill() {
  if (block_.empty()) block_.resize(kBlockBytes);
  for (;;) {
    long count = source_.ReadAt(offset_, block_.data(), block_.size());
    if (count == -EINTR) continue;
    // End of input and errors look alike here. The window stays used up, so a later Next tries
    // again at the same offset.
    if (count <= 0) return false;
    bytes_ = std::string_view(block_.data(), size_t(count));
    pos_ = 0;
    offset_ += uint64_t(count);
    return true;
  }
}

int LookAhead::SkipWhile(const bool (&taken)[256], int last) {
  for (;;) {
    const size_t start = pos_;
    while (pos_ < bytes_.size() && taken[static_cast<unsigned char>(bytes_[pos_])]) ++pos_;
    if (pos_ > start) last = static_cast<unsigned char>(bytes_[pos_ - 1]);
    if (pos_ < bytes_.size() || !Refill()) return last;
  }
}

void LookAhead::Skip(uint64_t count) {
  size_t here = size_t(std::min<uint64_t>(count, bytes_.size() - pos_));
  pos_ += here;
  // A step beyond the window uses it up fully, so the following Next refills at the new offset: 10
  // bytes left and a count of 100 add 90.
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
      // The last byte of the run decides whether a letter after it starts a word: in "1e5" the 1
      // keeps e from counting, while a space lets it.
      previous = bytes.SkipWhile(kListBytes.taken, c);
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
        // Kept to at most one character more than the longest name, so a longer word can't match
        // by being cut short, and memory stays bounded.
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
