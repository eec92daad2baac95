// batch/obj_numbers.cpp - coordinates as the shortest decimal that reads
// back (one scaled multiplication per bound, no loop over digits), vertex
// numbers two digits at a time or, for repeated ones, eight in a word.
#include "batch/obj_numbers.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 Uint128;

// Digits are made in a 64-bit word whose lowest byte is the first in
// memory (EightDigits, Store8).
static_assert(std::endian::native == std::endian::little, "the digit words assume a little-endian machine");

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

// The count of decimal digits of `value` (1 for 0), from its bit length
// rather than a loop over the powers: 1233 / 4096 is log10(2) within
// 5e-6, so for every bit length up to 64 the estimate is the digit count
// or one less (the length test's boundaries check it), and one comparison
// tells which. `value | 1` spells 0 as one digit; it changes no other
// comparison, as every power of ten from 10 on is even.
size_t DecimalLength(uint64_t value) {
  const size_t estimate = (size_t(std::bit_width(value | 1)) * 1233) >> 12;
  return estimate + 1 - size_t((value | 1) < kPowersOfTen[estimate]);
}

// ---- The shortest decimal of a binary32 value ----------------------------
//
// A finite nonzero float is c 2^q (c < 2^24). Every decimal strictly
// between the midpoints to its neighbours reads back as it, and so do the
// midpoints themselves when c is even (reading rounds ties to even). With
// 10^k the largest power of ten not above the float's spacing 2^q, that
// interval is 1 to 10 units of 10^k wide, so it holds at most one multiple
// of 10^(k+1) and, around v, at least one of s = floor(v / 10^k) and s + 1.
// The multiple of 10^(k+1) is the shortest decimal when there is one (any
// shorter one is a multiple of it); otherwise s or s + 1 is, the nearer of
// the two when both read back, the even one on a tie.
//
// v / 10^k, its bounds and s are compared as multiples of 1/4 unit: the
// bounds are (4c -+ 2) 2^q, or 4c - 1 below when c is the smallest
// mantissa of its binade (the float below is half as far). Each is
// multiplied by g, 10^-k rounded up to 63 bits, and the product's high
// part rounded to odd: an inexact quotient lands strictly between the
// integers around it, which keeps every comparison with a whole number of
// quarters exact as long as g's own rounding never carries the quotient
// across one; that it does not, for every c and q a binary32 has, is what
// bench/coordinate_text_sweep.sh checks over all 2^32 patterns.

constexpr int kMinDecimalExponent = -45;  // k of the smallest subnormal
constexpr int kMaxDecimalExponent = 31;   // k of the largest float

// g for 10^-k, k = -45 ... 31: 10^-k = b 2^r with 2^125 <= b < 2^126, the
// top 63 bits of floor(b) + 1, plus one (so that g overestimates 10^-k's
// scaled value for every k).
constexpr std::array<uint64_t, kMaxDecimalExponent - kMinDecimalExponent + 1> kScaledPowersOfTen = {
    0x59aedfc10d7279c6, 0x47bf19673df52e38, 0x72cb5bd86321e38d, 0x5bd5e313828182d7, 0x4977e8dc68679be0,
    0x758ca7c70d7292ff, 0x5e0a1fd271287599, 0x4b3b4ca85a86c47b, 0x785ee10d5da46d91, 0x604be73de4838ada,
    0x4d0985cb1d3608af, 0x7b426fab61f00de4, 0x629b8c891b267183, 0x4ee2d6d415b85acf, 0x7e37be2022c0914c,
    0x64f964e68233a770, 0x50c783eb9b5c85f3, 0x409f9cbc7c4a04c3, 0x6765c793fa10079e, 0x52b7d2dcc80cd2e5,
    0x422ca8b0a00a4251, 0x69e10de76676d081, 0x54b40b1f852bda01, 0x43c33c1937564801, 0x6c6b935b8bbd4001,
    0x56bc75e2d6310001, 0x4563918244f40001, 0x6f05b59d3b200001, 0x58d15e1762800001, 0x470de4df82000001,
    0x71afd498d0000001, 0x5af3107a40000001, 0x48c2739500000001, 0x746a528800000001, 0x5d21dba000000001,
    0x4a817c8000000001, 0x7735940000000001, 0x5f5e100000000001, 0x4c4b400000000001, 0x7a12000000000001,
    0x61a8000000000001, 0x4e20000000000001, 0x7d00000000000001, 0x6400000000000001, 0x5000000000000001,
    0x4000000000000001, 0x6666666666666667, 0x51eb851eb851eb86, 0x4189374bc6a7ef9e, 0x68db8bac710cb296,
    0x53e2d6238da3c212, 0x431bde82d7b634db, 0x6b5fca6af2bd215f, 0x55e63b88c230e77f, 0x44b82fa09b5a52cc,
    0x6df37f675ef6eae0, 0x57f5ff85e5925580, 0x465e6604b7a84466, 0x709709a125da070a, 0x5a126e1a84ae6c08,
    0x480ebe7b9d58566d, 0x734aca5f6226f0ae, 0x5c3bd5191b525a25, 0x49c97747490eae84, 0x760f253edb4ab0d3,
    0x5e72843249088d76, 0x4b8ed0283a6d3df8, 0x78e480405d7b9659, 0x60b6cd004ac94514, 0x4d5f0a66a23a9daa,
    0x7bcb43d769f762a9, 0x63090312bb2c4eee, 0x4f3a68dbc8f03f25, 0x7ec3daf941806507, 0x65697bfa9acd1da0,
    0x51212ffbaf0a7e19, 0x40e7599625a1fe7b,
};

// floor(q log10 2), floor(q log10 (3/4 2^q)) and floor(e log2 10), exact
// for every exponent a binary32 value has (checked against exact
// arithmetic over a wider range).
constexpr int FloorLog10Pow2(int q) { return static_cast<int>((int64_t{q} * 661971961083) >> 41); }
constexpr int FloorLog10ThreeQuartersPow2(int q) {
  return static_cast<int>((int64_t{q} * 661971961083 - 274743187321) >> 41);
}
constexpr int FloorLog2Pow10(int e) { return static_cast<int>((int64_t{e} * 913124641741) >> 38); }

// (g cp) / 2^95, rounded to odd.
uint32_t ScaledRoundedToOdd(uint64_t g, uint64_t cp) {
  const auto high = static_cast<uint64_t>((static_cast<Uint128>(g) * cp) >> 64);
  return static_cast<uint32_t>((high >> 31) | (((high & 0xFFFFFFFF) + 0xFFFFFFFF) >> 32));
}

// `yes` when `condition`, else `no`, without a branch.
uint32_t Select(bool condition, uint32_t yes, uint32_t no) {
  return no ^ ((yes ^ no) & (0u - static_cast<uint32_t>(condition)));
}

// digits 10^exponent; digits may end in zeros.
struct Decimal {
  uint32_t digits;
  int exponent;
};

Decimal ShortestDecimal(uint32_t c, int q, bool lowerIsCloser) {
  const uint32_t open = c & 1;  // an odd c does not own its midpoints
  const uint64_t quarters = uint64_t{c} << 2;
  const uint64_t upperQuarters = quarters + 2;
  const uint64_t lowerQuarters = lowerIsCloser ? quarters - 1 : quarters - 2;
  const int k = lowerIsCloser ? FloorLog10ThreeQuartersPow2(q) : FloorLog10Pow2(q);
  const int shift = q + FloorLog2Pow10(-k) + 33;
  const uint64_t g = kScaledPowersOfTen[static_cast<size_t>(k - kMinDecimalExponent)];
  const uint32_t middle = ScaledRoundedToOdd(g, quarters << shift);
  const uint32_t lower = ScaledRoundedToOdd(g, lowerQuarters << shift) + open;
  const uint32_t upper = ScaledRoundedToOdd(g, upperQuarters << shift) - open;

  // The candidates are chosen by masks, not branches: which of them reads
  // back depends on the value's last bits, which no predictor learns.
  const uint32_t s = middle >> 2;
  const uint32_t t = s + 1;
  const uint32_t tensBelow = s / 10 * 10;
  const uint32_t tensAbove = tensBelow + 10;
  const bool belowReads = lower <= tensBelow << 2;
  const bool aboveReads = tensAbove << 2 <= upper;
  const bool sReads = lower <= s << 2;
  const bool tReads = t << 2 <= upper;
  const auto fromMiddle = static_cast<int32_t>(middle - ((s + t) << 1));
  // Bitwise, not short-circuit, operators: each && or || would be a branch.
  const bool sNearer = (fromMiddle < 0) | ((fromMiddle == 0) & ((s & 1) == 0));
  const uint32_t tens = Select(belowReads, tensBelow, tensAbove);
  const uint32_t unit = Select(sReads & (!tReads | sNearer), s, t);
  return {Select(belowReads != aboveReads, tens, unit), k};
}

// ---- Spelling -------------------------------------------------------------

// The eight decimal digits of `value` (< 10^8) as byte values 0-9, the
// first digit in the lowest byte (the first in memory): four digits per
// 32-bit half, then two per 16 bits, then one per byte, each step a
// multiplication by a scaled reciprocal that is exact in its range.
uint64_t EightDigits(uint32_t value) {
  const uint64_t fours = (value / 10000) | (uint64_t{value % 10000} << 32);
  const uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007F;
  const uint64_t twos = ((fours - hundreds * 100) << 16) | hundreds;
  const uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000F;
  return ((twos - tens * 10) << 8) | tens;
}

// Digits of `value` (1 <= value < 10^9): from its bit length, corrected by
// one comparison.
int DecimalLength(uint32_t value) {
  static constexpr uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  const int guess = (std::bit_width(value) * 1233) >> 12;
  return guess + (value >= kPowers[guess] ? 1 : 0);
}

void Store8(char* at, uint64_t bytes) { std::memcpy(at, &bytes, 8); }

// Exact digits of a value of 2^24 or more written in fixed form: every
// integer of the interval is as short there, and the nearest is the value.
char* WriteWholeValue(char* out, uint32_t c, int q) {
  assert(q > 0 && q < 40);
  return WriteIndex(out, uint64_t{c} << q);
}

// The digits are scaled to nine, so that the first is never zero: it goes
// out alone and the other eight as one word, each form's text made by
// stores of those two and of shifts of the word, never read back.
char* WriteDecimal(char* out, Decimal decimal, uint32_t c, int q) {
  static constexpr uint32_t kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  const int digitCount = DecimalLength(decimal.digits);
  const uint32_t nine = decimal.digits * kScales[9 - digitCount];
  const uint32_t first = nine / 100000000;
  const uint64_t rest = EightDigits(nine - first * 100000000);
  const int count = 9 - std::countl_zero(rest) / 8;     // significant digits (rest == 0: one)
  const int point = digitCount - 1 + decimal.exponent;  // the first digit's power of ten
  const char firstText = static_cast<char>('0' + first);
  const uint64_t restText = rest + 0x3030303030303030;

  // printf's %e and %f lengths; the shorter wins, %f on a tie. The exponent
  // of a binary32 value has two digits.
  const int exponentLength = count + (count > 1 ? 1 : 0) + 4;
  const int wholeDigits = point >= 0 ? point + 1 : 1;
  const int fractionDigits = count - point - 1 > 0 ? count - point - 1 : 0;
  const int fixedLength = wholeDigits + (fractionDigits > 0 ? 1 : 0) + fractionDigits;
  if (fixedLength <= exponentLength) {
    if (point < 0) {
      Store8(out, 0x3030303030302E30);  // "0.000000"
      out[1 - point] = firstText;
      Store8(out + 2 - point, restText);
      return out + fixedLength;
    }
    // A whole number below 2^24 is its digits; only larger ones have
    // digits of their own past the shortest form's (q > 0 exactly there).
    if (fractionDigits == 0 && q > 0) return WriteWholeValue(out, c, q);
    // The digits, then the point after the whole ones and the rest of
    // the digits after it (nothing past the end for a whole number).
    out[0] = firstText;
    Store8(out + 1, restText);
    Store8(out + wholeDigits + 1, restText >> (8 * point));
    out[wholeDigits] = '.';
    return out + fixedLength;
  }
  out[0] = firstText;
  out[1] = '.';
  Store8(out + 2, restText);
  char* const at = out + count + (count > 1 ? 1 : 0);
  const int magnitude = point < 0 ? -point : point;
  at[0] = 'e';
  at[1] = point < 0 ? '-' : '+';
  std::memcpy(at + 2, &kDigitPairs[static_cast<size_t>(2 * magnitude)], 2);
  return at + 4;
}

char* WriteUnusual(char* out, uint32_t bits) {
  const bool negative = (bits >> 31) != 0;
  const bool nan = (bits & 0x7FFFFF) != 0 && ((bits >> 23) & 0xFF) == 0xFF;
  const char* const word = nan ? "nan" : ((bits >> 23) & 0xFF) == 0xFF ? "inf" : "0";
  const size_t length = std::strlen(word);
  *out = '-';
  out += negative ? 1 : 0;
  std::memcpy(out, word, length);
  return out + length;
}

}  // namespace

ShortIndexText ShortIndexDigits(uint64_t value) {
  assert(value >= 1 && value < kShortIndexLimit);
  // The length from the value's bit length, not from its digits, so that
  // where the next number goes is known before them.
  const int length = DecimalLength(static_cast<uint32_t>(value));
  const uint64_t digits = EightDigits(static_cast<uint32_t>(value)) + 0x3030303030303030;
  return {digits >> (8 * (8 - length)), static_cast<size_t>(length)};
}

char* WriteCoordinate(char* out, float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  const uint32_t biased = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0xFF || (bits << 1) == 0) return WriteUnusual(out, bits);
  *out = '-';
  out += bits >> 31;
  // c 2^q; a subnormal's c has no hidden bit, and its q is the smallest
  // normal's. One path for both keeps the work in one piece.
  const uint32_t c = biased == 0 ? fraction : fraction | 0x800000;
  const int q = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  return WriteDecimal(out, ShortestDecimal(c, q, fraction == 0 && biased > 1), c, q);
}

char* WriteIndex(char* out, uint64_t value) {
  // The length first, so that the digits go straight to their place: a copy
  // from a scratch buffer has a length known only at run time, which makes
  // it a call to memmove.
  const size_t length = DecimalLength(value);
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
