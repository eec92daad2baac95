// runtime/decimal_to_extended.h - a scanned decimal number rounded to the
// 80-bit extended format.
//
// Both functions take a NumberScan of form kDecimal and give the decimal
// value correctly rounded to the nearest `long double`, ties to even: a value
// beyond the largest finite one gives an infinity of its sign, a value below
// the smallest normal one a subnormal or a zero of its sign. A scan without a
// significant digit gives +0, whatever its sign. For the same scan the two
// give the same bits wherever the fast one applies.
#pragma once

#include "runtime/number_scan.h"

// The fast path for everyday texts. Applies when the digits, trailing zeros
// left out, are at most 19 and the power of ten that scales them to an
// integer lies within -27 to 27: then both the integer and the power are
// exact `long double` values and one multiplication or division, rounded
// once, gives the result. Returns false and leaves `result` alone otherwise.
// Needs the x87 unit set to a 64-bit significand and rounding to nearest
// (the process default on Linux): see ExtendedArithmeticInForce.
bool FastDecimalToExtended(const NumberScan& scan, long double& result);

// Whether the arithmetic the conversion relies on is in force: rounding to
// nearest, and on x86 the x87 unit computing with a 64-bit significand. The
// program checks it once at start and refuses to run without it.
bool ExtendedArithmeticInForce();

// The general path, for every scan: the kept digits are rounded exactly by
// the C library's decimal reader, whatever the exponent. errno is left as it
// was, and the locale plays no part.
long double ExactDecimalToExtended(const NumberScan& scan);
