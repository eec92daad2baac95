// scene/reading/number_scan.h - Inventor numbers read straight from text.
//
// Both scanners read from `p` and stop at the first byte that cannot continue
// the number; they never read past `end`, and the caller decides whether what
// follows may end a number. Neither allocates.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

enum class NumberStatus : uint8_t {
  kOk,
  kNotANumber,     // no digits where the number should start, or "1e" with no exponent digits
  kNonFinite,      // a float too large for binary32; value is 0, as the reference library gives
  kOctalStopped,   // a leading-0 integer holds an 8 or 9; value is the octal digits before it
  kOutOfRange,     // an integer beyond 64 bits
};

struct ScannedFloat {
  const char* end;  // just past the number (== p when not a number)
  float value;
  NumberStatus status;
};

struct ScannedInteger {
  const char* end;
  int64_t value;
  NumberStatus status;
};

// [+|-] (digits [. [digits]] | . digits) [(e|E) [+|-] digits], rounded
// correctly to the nearest binary32 (ties to even). Hex, inf and nan are not
// numbers here. A value that underflows becomes a signed zero, quietly.
ScannedFloat ScanFloat(const char* p, const char* end);

// [+|-] (0x hexdigits | 0 octdigits | decdigits). The hex mark is a lower-case
// x only. Octal digits are collected as decimal digits, so "09" is one number
// whose value stops at the 9 (kOctalStopped, value 0).
ScannedInteger ScanInteger(const char* p, const char* end);

// mantissa * 10^exponent rounded correctly to binary32, when one floating
// operation on exact operands gives it; nothing otherwise, and the caller
// takes the general path. Both scanners use it, as most numbers in large
// files are short decimals ("-12.5", "-49.900002").
//
// Why it is exact: below 2^24 every integer is a float, and 10^k up to 10^10
// too (5^10 < 2^24), so one float multiply or divide rounds once. Longer
// mantissas (below 2^53) with 10^k up to 10^22 (5^22 < 2^53) are exact as
// doubles, so one double operation gives the double nearest the true value;
// narrowing that to float rounds a second time, which can only go wrong when
// the double landed exactly halfway between two floats: those go to the
// general path. Every result lies between 10^-22 and 2^53 * 10^22, among the
// normal floats, where halfway has one bit pattern.
inline std::optional<float> FloatFromShortDecimal(uint64_t mantissa, int exponent) {
  static constexpr float kFloatPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  static constexpr double kDoublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (mantissa < (uint64_t{1} << 24) && exponent >= -10 && exponent <= 10) {
    float value = float(mantissa);
    return exponent >= 0 ? value * kFloatPowers[exponent] : value / kFloatPowers[-exponent];
  }
  if (mantissa >= (uint64_t{1} << 53) || exponent < -22 || exponent > 22) return std::nullopt;
  double value = double(mantissa);
  value = exponent >= 0 ? value * kDoublePowers[exponent] : value / kDoublePowers[-exponent];
  // A double has 29 fraction bits more than a float: halfway is 1 then 28 zeros.
  constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;
  if ((std::bit_cast<uint64_t>(value) & kBelowFloat) == uint64_t{1} << 28) return std::nullopt;
  return float(value);
}
