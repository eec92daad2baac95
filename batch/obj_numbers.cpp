// batch/obj_numbers.cpp - coordinates through std::to_chars, vertex numbers
// two digits at a time.
#include "batch/obj_numbers.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#include <system_error>

namespace {

// "00" "01" ... "99": one table lookup yields two digits, which halves the
// divisions of a vertex number (most have 5 to 8 digits).
constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

}  // namespace

char* WriteCoordinate(char* out, float value) {
  // The plain overload is the shortest round-trip form, choosing fixed or
  // exponent form by length; it never omits the digit before a point.
  const std::to_chars_result result = std::to_chars(out, out + kCoordinateRoom, value);
  assert(result.ec == std::errc());
  return result.ptr;
}

char* WriteIndex(char* out, uint64_t value) {
  char digits[kIndexRoom];
  char* start = digits + kIndexRoom;
  while (value >= 100) {
    const uint64_t pair = value % 100;
    value /= 100;
    start -= 2;
    std::memcpy(start, &kDigitPairs[pair * 2], 2);
  }
  if (value >= 10) {
    start -= 2;
    std::memcpy(start, &kDigitPairs[value * 2], 2);
  } else {
    *--start = static_cast<char>('0' + value);
  }
  const size_t length = static_cast<size_t>(digits + kIndexRoom - start);
  std::memcpy(out, start, length);
  return out + length;
}
