// runtime/number_formats.h - facts about the two binary floating-point formats.
//
// Model numbers are IEEE binary32; every intermediate result is the x86
// 80-bit extended format (`long double`): 64-bit significand with an explicit
// integer bit, 15-bit exponent, rounding to nearest with ties to even.
#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>

struct Binary32 {
  static constexpr int kFractionBits = 23;
  static constexpr int kExponentBits = 8;
  static constexpr int kBias = 127;
  static constexpr uint32_t kSignMask = 0x80000000u;
  static constexpr uint32_t kExponentMask = 0x7f800000u;  // all ones: infinity or NaN
};

struct Extended80 {
  static constexpr int kFractionBits = 63;  // after the explicit integer bit
  static constexpr int kSignificandBits = 64;
  static constexpr int kBias = 16383;
  static constexpr int kMinExponent = 1 - kBias;  // of the smallest normal value
};

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "model numbers are IEEE binary32");
static_assert(std::numeric_limits<long double>::digits == Extended80::kSignificandBits &&
                  std::numeric_limits<long double>::max_exponent == Extended80::kBias + 1,
              "intermediate results need the 80-bit extended format");
// float arithmetic must not carry hidden precision: every store of a float
// result is its binary32 rounding.
static_assert(FLT_EVAL_METHOD == 0, "float expressions are evaluated in float");
