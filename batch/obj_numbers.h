// batch/obj_numbers.h - numbers as the OBJ writer puts them in a line.
//
// Both functions write into a buffer the caller has made large enough and
// return the end of what they wrote; neither allocates, locks or checks.
#pragma once

#include <cstddef>
#include <cstdint>

// Room a coordinate may take: "-1.1754942e-38" is 14 bytes; a sign, nine
// significant digits, a point and a four-byte exponent are the most any
// shortest form of a binary32 value needs (15).
inline constexpr size_t kCoordinateRoom = 16;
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
