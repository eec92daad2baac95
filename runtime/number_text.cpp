// Numbers as text. The float form is built from the stored value rounded once
// to seven significant digits with exact integer arithmetic; see FloatText.
#include "runtime/number_text.h"

#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>

#include "runtime/number_formats.h"

namespace {

__extension__ typedef unsigned __int128 Uint128;

// 5^0 .. 5^55: 5^55 < 2^128 is the largest power that fits. The smallest
// positive value, 1.4E-45, needs 5^51 (scale by 10^(6 + 45)).
constexpr int kPow5Count = 56;
constexpr std::array<Uint128, kPow5Count> kPow5 = [] {
  std::array<Uint128, kPow5Count> powers{};
  powers[0] = 1;
  for (int i = 1; i < kPow5Count; ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

constexpr uint64_t kSevenDigitsMin = 1'000'000;
constexpr uint64_t kSevenDigitsEnd = 10'000'000;

// Where the part dropped by a truncation lies, in units of the last kept digit.
enum class Dropped { kNothing, kBelowHalf, kHalf, kAboveHalf };

template <typename Unsigned>
Dropped Classify(Unsigned rest, Unsigned unit) {
  if (rest == 0) return Dropped::kNothing;
  const Unsigned twice = rest * 2;  // every unit here is at most half the type's range
  return twice < unit ? Dropped::kBelowHalf : twice == unit ? Dropped::kHalf : Dropped::kAboveHalf;
}

// floor(v / 10^q) and what that floor dropped.
struct Scaled {
  uint64_t whole;
  Dropped dropped;
};

// Scales v = m * 2^k by 10^(6 - e) so that a value whose decimal exponent is e
// gets seven digits before the point. Everything is exact: v times 10^(6 - e)
// is m * 5^s * 2^(k + s) with s = 6 - e, and v / 10^q is (m * 2^k) / 10^q.
Scaled ScaleToSevenDigits(uint32_t m, int k, int e) {
  const int q = e - 6;
  if (q <= 0) {
    const int s = -q;
    const int shift = -(k + s);  // k + s <= 0 because v < 2^24 here
    assert(s < kPow5Count && shift >= 0 && shift <= 126);
    if (s <= 17 && shift < 63) {  // m * 5^17 < 2^24 * 2^40: most of 1E-11 .. 1E+07
      const uint64_t product = m * static_cast<uint64_t>(kPow5[s]);
      const uint64_t unit = uint64_t{1} << shift;
      return {product >> shift, Classify(product & (unit - 1), unit)};
    }
    // the largest product, for the largest subnormals (s = 45), is below 2^127.5
    assert(kPow5[s] <= ~Uint128{0} / m);
    const Uint128 product = Uint128{m} * kPow5[s];
    const Uint128 unit = Uint128{1} << shift;
    return {static_cast<uint64_t>(product >> shift), Classify(product & (unit - 1), unit)};
  }
  // Only values of 10^7 and more get here; their m * 2^k is a whole number
  // below 2^128 (FLT_MAX < 2^128) and k >= 0.
  assert(k >= 0 && q < kPow5Count);
  const Uint128 value = Uint128{m} << k;
  const Uint128 divisor = kPow5[q] << q;
  if (value >> 64 == 0) {  // up to about 1.8E+19: cheaper 64-bit division
    const auto narrow = static_cast<uint64_t>(value);
    const auto narrowDivisor = static_cast<uint64_t>(divisor);
    return {narrow / narrowDivisor, Classify(narrow % narrowDivisor, narrowDivisor)};
  }
  return {static_cast<uint64_t>(value / divisor), Classify(value % divisor, divisor)};
}

// Drops the last digit of an eight-digit scaled value, updating what is dropped.
Scaled DropOneDigit(Scaled scaled) {
  const uint64_t digit = scaled.whole % 10;
  Dropped dropped = Dropped::kBelowHalf;
  if (digit > 5 || (digit == 5 && scaled.dropped != Dropped::kNothing)) {
    dropped = Dropped::kAboveHalf;
  } else if (digit == 5) {
    dropped = Dropped::kHalf;
  } else if (digit == 0 && scaled.dropped == Dropped::kNothing) {
    dropped = Dropped::kNothing;
  }
  return {scaled.whole / 10, dropped};
}

// A positive finite value rounded to seven significant digits, ties to even:
// digits * 10^(exponent - 6) with digits from 1000000 to 9999999.
struct SevenDigits {
  uint32_t digits;
  int exponent;
};

SevenDigits RoundToSevenDigits(uint32_t bits) {
  const uint32_t fraction = bits & ((1u << Binary32::kFractionBits) - 1);
  const auto biased = static_cast<int>((bits & Binary32::kExponentMask) >> Binary32::kFractionBits);
  // v = m * 2^k; a subnormal has no implicit bit and the exponent of biased 1
  const uint32_t m = biased == 0 ? fraction : fraction | (1u << Binary32::kFractionBits);
  const int k = (biased == 0 ? 1 : biased) - Binary32::kBias - Binary32::kFractionBits;
  assert(m != 0);

  // 2^top <= v < 2^(top + 1), so the decimal exponent is floor(top * log10 2)
  // or one more. 78913 / 2^18 is within 8E-7 of log10 2, close enough to give
  // the exact floor(top * log10 2) for every top from -149 to 127; >> floors
  // negative products too.
  const int top = std::bit_width(m) - 1 + k;
  int exponent = (top * 78913) >> 18;
  Scaled scaled = ScaleToSevenDigits(m, k, exponent);
  if (scaled.whole >= kSevenDigitsEnd) {  // the exponent is one more
    scaled = DropOneDigit(scaled);
    ++exponent;
  }
  assert(scaled.whole >= kSevenDigitsMin && scaled.whole < kSevenDigitsEnd);

  auto digits = static_cast<uint32_t>(scaled.whole);
  if (scaled.dropped == Dropped::kAboveHalf || (scaled.dropped == Dropped::kHalf && digits % 2 == 1)) ++digits;
  if (digits == kSevenDigitsEnd) {  // 9999999.5 carries into a new leading digit
    digits = kSevenDigitsMin;
    ++exponent;
  }
  return {digits, exponent};
}

// Moves up to seven digits with one fixed eight-byte copy, which compiles to
// a single move; both buffers have room for the surplus bytes.
char* WriteDigits(char* out, const char* digits, int count) {
  assert(count >= 0 && count <= 8);
  std::memcpy(out, digits, 8);
  return out + count;
}

}  // namespace

Text Int32Text(int32_t value) {
  char out[12];  // sign position and up to ten digits
  out[0] = value < 0 ? '-' : ' ';
  // the magnitude of -2147483648 only fits unsigned
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const std::to_chars_result end = std::to_chars(out + 1, out + sizeof out, magnitude);
  return Text(out, end.ptr);
}

Text Int16Text(int16_t value) { return Int32Text(value); }

// The text is the one that two formatted-output passes give: "% .6E" of the
// value widened to double, then, for the fixed form, "% .*f" with exactly the
// decimals that the significant digits of the first pass need. The second pass
// never shows other digits than the first: it rounds the same exact value at
// the first pass's last significant digit or at a coarser place (the units
// when all digits are before the point), and the first pass's result is a
// multiple of that place lying within half the first pass's unit of the
// value. So both passes agree whenever ties go to even in both, and one
// rounding to seven digits serves both forms.
Text FloatText(float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  const bool negative = (bits & Binary32::kSignMask) != 0;
  if ((bits & Binary32::kExponentMask) == Binary32::kExponentMask) {
    if ((bits & ~(Binary32::kSignMask | Binary32::kExponentMask)) != 0) return " NAN";
    return negative ? "-INF" : " INF";
  }
  if ((bits & ~Binary32::kSignMask) == 0) return " 0";  // both zeros

  const SevenDigits rounded = RoundToSevenDigits(bits & ~Binary32::kSignMask);
  char digits[16] = {};  // seven digits, then room for WriteDigits
  int count = 7;         // significant digits: the trailing zeros go
  uint32_t rest = rounded.digits;
  while (rest % 10 == 0) {
    rest /= 10;
    --count;
  }
  for (int i = count - 1; i >= 0; --i, rest /= 10) digits[i] = static_cast<char>('0' + rest % 10);
  for (int i = count; i < 7; ++i) digits[i] = '0';
  const int e = rounded.exponent;

  char text[24];  // at most 13: "-1.234567E-45", then room for WriteDigits
  char* out = text;
  *out++ = negative ? '-' : ' ';
  if (e <= 6 && e - count >= -8) {
    // Fixed form: decimals exactly for the significant digits, no "0" before
    // the point. With e >= 0 the integer part is the first e + 1 digits, its
    // zeros included (1000000 has e = 6 and one significant digit).
    if (e >= 0) {
      out = WriteDigits(out, digits, e + 1);
      if (count > e + 1) {
        *out++ = '.';
        out = WriteDigits(out, digits + e + 1, count - e - 1);
      }
    } else {
      *out++ = '.';
      out = WriteDigits(out, "0000000", -e - 1);  // e >= -7 here
      out = WriteDigits(out, digits, count);
    }
  } else {
    // Exponent form: one digit before the point, a signed exponent of two
    // digits; binary32 magnitudes stay within 1E-45 .. 3.4E+38.
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      out = WriteDigits(out, digits + 1, count - 1);
    }
    *out++ = 'E';
    *out++ = e < 0 ? '-' : '+';
    const int magnitude = e < 0 ? -e : e;
    assert(magnitude < 100);
    *out++ = static_cast<char>('0' + magnitude / 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
  }
  return Text(text, out);
}
