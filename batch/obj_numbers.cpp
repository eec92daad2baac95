// batch/obj_numbers.cpp - coordinates through std::to_chars, vertex numbers
// two digits at a time.
#include "batch/obj_numbers.h"

#include <array>
#include <bit>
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

// 10^0 ... 10^19: a number of n digits is below kPowersOfTen[n].
constexpr std::array<uint64_t, kIndexRoom> kPowersOfTen = [] {
  std::array<uint64_t, kIndexRoom> powers{};
  uint64_t power = 1;
  for (size_t i = 0; i < kIndexRoom; ++i, power *= 10) powers[i] = power;
  return powers;
}();

uint64_t EightDigits(uint32_t value) {
  const uint64_t fours = (value / 10000) | (uint64_t{value % 10000} << 32);
  const uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007F;
  const uint64_t twos = ((fours - hundreds * 100) << 16) | hundreds;
  const uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000F;
  return ((twos - tens * 10) << 8) | tens;
}

}  // namespace

ShortIndexText ShortIndexDigits(uint64_t value) {
  assert(value >= 1 && value < kShortIndexLimit);
  const uint64_t digits = EightDigits(static_cast<uint32_t>(value));
  // The leading zeros are the low bytes that are zero; there is a digit
  // that is not, as value >= 1.
  const int zeros = std::countr_zero(digits) / 8;
  return {(digits + 0x3030303030303030) >> (8 * zeros), static_cast<size_t>(8 - zeros)};
}

char* WriteCoordinate(char* out, float value) {
  // The plain overload is the shortest round-trip form, choosing fixed or
  // exponent form by length; it never omits the digit before a point.
  const std::to_chars_result result = std::to_chars(out, out + kCoordinateRoom, value);
  assert(result.ec == std::errc());
  return result.ptr;
}

char* WriteIndex(char* out, uint64_t value) {
  // The length first, so that the digits go straight to their place: a copy
  // from a scratch buffer has a length known only at run time, which makes
  // it a call to memmove.
  size_t length = 1;
  while (length < kIndexRoom && value >= kPowersOfTen[length]) ++length;
  char* const end = out + length;
  char* at = end;
  while (value >= 100) {
    const uint64_t pair = value % 100;
    value /= 100;
    at -= 2;
    std::memcpy(at, &kDigitPairs[pair * 2], 2);
  }
  if (value >= 10) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[value * 2], 2);
  } else {
    *--at = static_cast<char>('0' + value);
  }
  return end;
}
