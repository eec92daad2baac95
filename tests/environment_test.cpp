// The float model every other test relies on.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "runtime/number_formats.h"

TEST(EnvironmentTest, LongDoubleIsTheExtendedFormat) {
  EXPECT_EQ(std::numeric_limits<long double>::digits, 64);
  EXPECT_EQ(std::numeric_limits<long double>::max_exponent, 16384);
  EXPECT_EQ(std::numeric_limits<long double>::denorm_min(), 0x1p-16445L);
}

TEST(EnvironmentTest, ExtendedArithmeticRoundsToNearestEven) {
  // 2^64 + 1 is half way between two neighbours; the even one is 2^64.
  volatile long double big = 0x1p64L;
  EXPECT_EQ(big + 1.0L, 0x1p64L);
  EXPECT_EQ(big + 3.0L, 0x1p64L + 4.0L);
  EXPECT_EQ(FLT_EVAL_METHOD, 0) << "float arithmetic must not carry hidden precision";
}
