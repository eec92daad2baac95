// runtime/number_scan.h - the number at the start of a text, read but not yet
// converted.
//
// ScanNumber reads the text once, left to right, and records what it found in
// a NumberScan; the converters in runtime/decimal_to_extended.h work from that
// record alone and never look at the text again.
//
// Decimal form. Blanks and TABs are skipped wherever they stand. An optional
// sign, digits, one point and an exponent introduced by D, E, d or e are read;
// the first byte that cannot continue the number ends the scan quietly:
//   "12abc" -> 12, "1.2.3" -> 1.2, "1e2e3" -> 1e2, "1-2" -> 1, "--1" -> none,
//   "- 5" -> -5, "1 2" -> 12, "2e+" -> 2, "e5" -> none.
// Zeros before the first significant mantissa digit are dropped; every later
// digit is kept, trailing zeros included. The value read is
//   0.d1 d2 ... dn  x  10^(placeCount + exponent).
// Zeros before the first significant exponent digit are dropped too; at most
// 18 significant exponent digits are taken, and a 19th ends the scan.
//
// Room for 256 significant mantissa digits. Beyond that a digit is not kept,
// but a digit before the point still counts its place, and a dropped digit
// other than 0 sets `truncated`. The converters then round as though one more
// digit 1 followed the kept ones: exact, unless a rounding boundary lies
// between the kept digits and the full text, which needs a boundary whose
// decimal expansion is longer than 256 digits and agrees with all 256.
// (Every text this program hands over has at most 81 bytes.)
//
// Prefixed form, read only when "&" is the first byte that is not a blank or
// TAB: "&H"/"&h" then hexadecimal digits, "&O"/"&o" then octal digits, up to
// the first byte that is not a digit of the form; nothing is skipped there.
// Digits are counted from the first one that is not 0. Hexadecimal takes at
// most 16; octal takes 21, and a 22nd only when the first counted digit is 1
// (the 64 bits are full then). One more gives kPrefixedTooLong. The 64 bits
// are a two's-complement integer: "&HFFFFFFFFFFFFFFFF" -> -1. Fewer than two
// bytes after the "&", any other letter ("&B101") or no digit give 0.
#pragma once

#include <cstdint>
#include <string_view>

enum class NumberForm : uint8_t {
  kDecimal,          // negative, digits, placeCount, exponent hold the number
  kPrefixed,         // integer holds the number
  kPrefixedTooLong,  // too many significant digits after "&H" or "&O"
};

struct NumberScan {
  static constexpr int kMaxDigits = 256;
  static constexpr int kLeadingDigits = 19;

  NumberForm form = NumberForm::kDecimal;
  bool negative = false;      // a "-" stood before the mantissa
  bool truncated = false;     // a digit other than 0 after the 256th was dropped
  int digitCount = 0;         // significant digits kept in `digits`, 0 to 256;
                              // 0: the text held none and the number is +0
  int64_t placeCount = 0;     // significant digits before the point, less one
                              // for every 0 between the point and the first one
  int64_t exponent = 0;       // signed value of the exponent after D/E/d/e
  uint64_t leadingValue = 0;  // the first min(digitCount, 19) digits as one
                              // integer (10^19 - 1 < 2^64), for the fast path
  int64_t integer = 0;        // the value of a prefixed form
  char digits[kMaxDigits];    // '0' to '9', the first never '0'; only the first
                              // digitCount are set
};

NumberScan ScanNumber(std::string_view text);
