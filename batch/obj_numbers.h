// batch/obj_numbers.h - numbers as the OBJ writer puts them in a line.
//
// Both functions write into a buffer the caller has made large enough and
// return the end of what they wrote; neither allocates, locks or checks.
// Bytes past that end but within the room may be overwritten.
#pragma once

#include <cstddef>
#include <cstdint>

// Room a coordinate's writer may touch: its text is at most 15 bytes
// ("-1.1754942e-38" is 14: a sign, nine significant digits, a point and a
// four-byte exponent are the most any shortest form needs), but the digits
// go out as 8-byte stores, the last of which may end 18 bytes on.
inline constexpr size_t kCoordinateRoom = 18;
// Room a vertex number may take: 2^64 - 1 has 20 digits.
inline constexpr size_t kIndexRoom = 20;

// The shortest text that reads back as the same binary32 value, exponent
// form only where it is the shorter: 0.5 -> "0.5", -0.0 -> "-0",
// 1e-08 -> "1e-08", 15000000 -> "1.5e+07", 1e-45 -> "1e-45". There is always
// a digit on each side of a point ("0.5", never ".5" or "5."). Infinities
// and NaNs come out as "inf", "-inf", "nan", "-nan".
char* WriteCoordinate(char* out, float value);

// `value` in decimal digits, no sign, no leading zeros ("0" for zero).
char* WriteIndex(char* out, uint64_t value);

// Vertex numbers below this have their digits in one word (ShortIndexText).
inline constexpr uint64_t kShortIndexLimit = 100000000;

// The digits of a vertex number from 1 to kShortIndexLimit - 1 as the
// first `length` bytes of `text` (the first digit lowest, as stored), for a
// writer that puts the same number in a line more than once: eight bytes
// stored where the number goes, the rest of them overwritten by what
// follows within the room.
struct ShortIndexText {
  uint64_t text;
  size_t length;
};
ShortIndexText ShortIndexDigits(uint64_t value);
