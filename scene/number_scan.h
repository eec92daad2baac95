// scene/number_scan.h - Inventor numbers read straight from text.
//
// Both scanners read from `p` and stop at the first byte that cannot continue
// the number; they never read past `end`, and the caller decides whether what
// follows may end a number. Neither allocates.
#pragma once

#include <cstdint>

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
