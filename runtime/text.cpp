/*
 * Writes, joins and trims byte strings. The field writers change bytes in place and keep the
 * width. The trimmers copy nothing, so their results last only as long as the bytes they were
 * given.
 */
#include "runtime/text.h"

#include <algorithm>
#include <cstring>

#include "runtime/failures.h"

void Assign(FixedField& field, std::string_view source) {
  const size_t width = static_cast<size_t>(field.width());
  const size_t copied = std::min(width, source.size());
  // memmove: the source may be a substring or trimmed view of the field itself.
  if (copied != 0) std::memmove(field.data(), source.data(), copied);
  std::memset(field.data() + copied, ' ', width - copied);
}

Text Concat(std::string_view a, std::string_view b) {
  Text joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

void Overwrite(FixedField& field, int32_t start, int32_t length, std::string_view replacement) {
  // 64-bit arithmetic, so that a start near the int32_t minimum cannot overflow below.
  const int64_t width = field.width();
  const int64_t replacementSize = static_cast<int64_t>(replacement.size());
  int64_t first = start;
  int64_t count = length;
  int64_t skip = 0;
  // Start -1 with length 5 leaves count 3 and skip 2: "ABCDE" puts "CDE" at positions 1 to 3.
  if (first <= 0) {
    count += first - 1;
    skip = 1 - first;
    first = 1;
  }
  if (count <= 0 || first > width) return;
  count = std::min(count, width - first + 1);
  // Must come before the subtraction below: a negative count would become a huge size_t.
  if (replacementSize <= skip) return;
  count = std::min(count, replacementSize - skip);
  std::memmove(field.data() + (first - 1), replacement.data() + skip, static_cast<size_t>(count));
}

std::string_view TrimLeft(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? s.substr(s.size()) : s.substr(first);
}

std::string_view TrimRight(std::string_view s) {
  // Fields are mostly blanks behind their text: skip them eight at a time.
  constexpr uint64_t kEightBlanks = 0x2020202020202020u;
  size_t size = s.size();
  while (size >= 8) {
    uint64_t word;
    // memcpy, because these eight bytes may not be aligned for a uint64_t.
    std::memcpy(&word, s.data() + size - 8, 8);
    if (word != kEightBlanks) break;
    size -= 8;
  }
  while (size > 0 && s[size - 1] == ' ') --size;
  return s.substr(0, size);
}

void RaiseIllegalFunctionCall(Failures& failures) { failures.RaiseFailure(FailureCode::kIllegalFunctionCall); }
