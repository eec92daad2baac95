// runtime/text_to_number.h - the number at the start of a text.
//
// Lenient: blanks and TABs are skipped wherever they stand; an optional sign,
// digits, a point and an exponent after D, E, d or e are read; the scan ends
// quietly at the first byte that cannot continue the number. No significant
// digit gives +0. "&H" and "&O" introduce hexadecimal and octal integers; too
// many significant digits there raise failure 6 and give 0.
// The result is the decimal value correctly rounded to the 80-bit extended
// format (ties to even, overflow to infinity, gradual underflow).
#pragma once

#include <string_view>

class Failures;

long double TextToNumber(Failures& failures, std::string_view text);
