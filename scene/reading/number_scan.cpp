// scene/reading/number_scan.cpp - decimal, octal and hex text to binary numbers.
#include "scene/reading/number_scan.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits beyond this many are dropped from the mantissa (only counted).
constexpr uint64_t kMantissaCap = 100000000000000000ULL;  // 10^17
// An exponent this large already lies far outside binary32.
constexpr int kExponentCap = 100000;

}  // namespace

ScannedFloat ScanFloat(const char* p, const char* end) {
  const char* start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint64_t mantissa = 0;
  int exponent = 0;       // value = mantissa · 10^exponent, before the written exponent
  bool inexact = false;   // a nonzero digit was dropped from the mantissa
  bool anyDigit = false;
  for (; p < end && IsDigit(*p); ++p) {
    anyDigit = true;
    if (mantissa < kMantissaCap) {
      mantissa = mantissa * 10 + uint64_t(*p - '0');
    } else {
      ++exponent;
      inexact |= *p != '0';
    }
  }
  if (p < end && *p == '.') {
    ++p;
    for (; p < end && IsDigit(*p); ++p) {
      anyDigit = true;
      if (mantissa < kMantissaCap) {
        mantissa = mantissa * 10 + uint64_t(*p - '0');
        --exponent;
      } else {
        inexact |= *p != '0';
      }
    }
  }
  if (!anyDigit) return {start, 0, NumberStatus::kNotANumber};
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negativeExponent = false;
    if (q < end && (*q == '+' || *q == '-')) negativeExponent = *q++ == '-';
    if (q == end || !IsDigit(*q)) return {start, 0, NumberStatus::kNotANumber};
    int written = 0;
    for (; q < end && IsDigit(*q); ++q) {
      if (written < kExponentCap) written = written * 10 + (*q - '0');
    }
    exponent += negativeExponent ? -written : written;
    p = q;
  }
  if (mantissa == 0) return {p, negative ? -0.0f : 0.0f, NumberStatus::kOk};
  if (!inexact) {
    if (std::optional<float> value = FloatFromShortDecimal(mantissa, exponent)) {
      return {p, negative ? -*value : *value, NumberStatus::kOk};
    }
  }
  const char* text = start;
  if (*text == '+') ++text;  // from_chars takes no plus sign
  float value = 0;
  std::from_chars_result result = std::from_chars(text, p, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Far beyond the range either way: the magnitude's sign tells which way.
    bool overflow = std::log10(double(mantissa)) + exponent > 0;
    if (overflow) return {p, 0.0f, NumberStatus::kNonFinite};
    return {p, negative ? -0.0f : 0.0f, NumberStatus::kOk};
  }
  if (result.ec != std::errc() || result.ptr != p) return {start, 0, NumberStatus::kNotANumber};
  return {p, value, NumberStatus::kOk};
}

ScannedInteger ScanInteger(const char* p, const char* end) {
  const char* start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end || !IsDigit(*p)) return {start, 0, NumberStatus::kNotANumber};
  uint64_t magnitude = 0;
  bool overflow = false;
  NumberStatus status = NumberStatus::kOk;
  if (*p == '0' && p + 1 < end && p[1] == 'x') {
    p += 2;
    if (p == end || HexDigit(*p) < 0) return {start, 0, NumberStatus::kNotANumber};
    for (; p < end && HexDigit(*p) >= 0; ++p) {
      overflow |= magnitude >> 60 != 0;
      magnitude = magnitude << 4 | uint64_t(HexDigit(*p));
    }
  } else if (*p == '0') {
    // Like strtol with base 0: the value ends at the first 8 or 9, but the
    // reference library takes every decimal digit as part of the number.
    bool stopped = false;
    for (++p; p < end && IsDigit(*p); ++p) {
      if (*p >= '8') stopped = true;
      if (stopped) continue;
      overflow |= magnitude >> 61 != 0;
      magnitude = magnitude << 3 | uint64_t(*p - '0');
    }
    if (stopped) status = NumberStatus::kOctalStopped;
  } else {
    for (; p < end && IsDigit(*p); ++p) {
      overflow |= magnitude > (UINT64_MAX - 9) / 10;
      magnitude = magnitude * 10 + uint64_t(*p - '0');
    }
  }
  if (overflow || magnitude > uint64_t(INT64_MAX)) return {p, 0, NumberStatus::kOutOfRange};
  int64_t value = int64_t(magnitude);
  return {p, negative ? -value : value, status};
}
