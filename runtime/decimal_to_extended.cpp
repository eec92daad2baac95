#include "runtime/decimal_to_extended.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cfenv>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "runtime/number_formats.h"

namespace {

// 19 decimal digits always fit a uint64_t (10^19 - 1 < 2^64), and every
// uint64_t is an exact long double because the significand has 64 bits.
constexpr int kMaxFastDigits = NumberScan::kLeadingDigits;
static_assert(kMaxFastDigits == 19);
static_assert(Extended80::kSignificandBits >= 64);

// 10^k = 2^k x 5^k is exact while 5^k fits the 64-bit significand:
// 5^27 = 7450580596923828125 < 2^64 < 5^28.
constexpr int kMaxFastPower = 27;
constexpr uint64_t FivePower(int k) {
  uint64_t power = 1;
  for (; k > 0; --k) power *= 5;
  return power;
}
static_assert(FivePower(kMaxFastPower) > UINT64_MAX / 5, "5^28 does not fit 64 bits");

constexpr std::array<long double, kMaxFastPower + 1> MakePowersOfTen() {
  std::array<long double, kMaxFastPower + 1> powers{};
  long double power = 1.0L;
  for (long double& p : powers) {
    p = power;
    power *= 10.0L;
  }
  return powers;
}
constexpr std::array<long double, kMaxFastPower + 1> kPowersOfTen = MakePowersOfTen();
static_assert(kPowersOfTen[kMaxFastPower] == 1e27L);

// A power of ten beyond these bounds decides the result on its own: with at
// most 257 digits the value is at least 10^10000 (far above the largest
// finite long double, about 1.19e4932) or below 10^(257 - 10000) (far below
// half the smallest subnormal, about 1.8e-4951). Clamping keeps the text the
// C library reads short and its arithmetic bounded.
constexpr int64_t kPowerClamp = 10000;

}  // namespace

bool FastDecimalToExtended(const NumberScan& scan, long double& result) {
  assert(scan.form == NumberForm::kDecimal);
  if (scan.digitCount == 0) {
    result = 0.0L;
    return true;
  }
  // The leading value is the mantissa as an integer when nothing but zeros
  // follows its 19 digits; those zeros only move the power.
  int count = scan.digitCount;
  if (count > kMaxFastDigits) {
    if (scan.truncated) return false;
    for (int i = kMaxFastDigits; i < count; ++i) {
      if (scan.digits[i] != '0') return false;
    }
    count = kMaxFastDigits;
  }
  const int64_t power = scan.placeCount + scan.exponent - count;
  if (power < -kMaxFastPower || power > kMaxFastPower) return false;

  // Both operands are exact, so the one rounding of the operation is the
  // only one: the result is the correctly rounded quotient or product.
  long double value = static_cast<long double>(scan.leadingValue);
  if (power < 0) {
    value /= kPowersOfTen[static_cast<size_t>(-power)];
  } else if (power > 0) {
    value *= kPowersOfTen[static_cast<size_t>(power)];
  }
  result = scan.negative ? -value : value;
  return true;
}

long double ExactDecimalToExtended(const NumberScan& scan) {
  assert(scan.form == NumberForm::kDecimal);
  if (scan.digitCount == 0) return 0.0L;

  // "-ddd...de-xxxx": the digits as an integer and a power of ten. No radix
  // character, so the locale's decimal point cannot change the reading.
  // sign, digits, the stand-in digit, "e-", at most 5 exponent digits, NUL
  char text[1 + NumberScan::kMaxDigits + 1 + 2 + 5 + 1];
  char* out = text;
  if (scan.negative) *out++ = '-';
  out = std::copy(scan.digits, scan.digits + scan.digitCount, out);
  int64_t power = scan.placeCount + scan.exponent - scan.digitCount;
  if (scan.truncated) {
    // Stands for the dropped digits: just above the kept ones, never on them.
    *out++ = '1';
    --power;
  }
  power = std::clamp(power, -kPowerClamp, kPowerClamp);
  *out++ = 'e';
  if (power < 0) *out++ = '-';
  char reversed[5];
  int length = 0;
  uint64_t magnitude = static_cast<uint64_t>(power < 0 ? -power : power);
  do {
    reversed[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (length > 0) *out++ = reversed[--length];
  *out = '\0';

  // The reader sets ERANGE on overflow and underflow; callers see no trace.
  const int savedErrno = errno;
  const long double value = std::strtold(text, nullptr);
  errno = savedErrno;
  return value;
}

bool ExtendedArithmeticInForce() {
  if (std::fegetround() != FE_TONEAREST) return false;
#if defined(__x86_64__) || defined(__i386__)
  // x87 control word: bits 8-9 precision (11 = 64-bit significand), bits
  // 10-11 rounding (00 = to nearest, ties to even).
  uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return (control & 0x0f00) == 0x0300;
#else
  return true;
#endif
}
