// Number text forms: exact texts for the cases that fix the format, then
// FloatText against the two-pass snprintf reference over classes of values.
#include "runtime/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/float_text_reference.h"

namespace {

// Fixes the text of numbers in two ways. Tables of written-out texts are checked against FloatText
// and FloatTextReference alike, which catches an error the two might share. Large sets of bit
// patterns then compare the two functions with each other, gathered where rounding, the exponent
// or the choice of form could be off by one. Integer texts have tables of their own and a
// comparison with snprintf.
struct FloatCase {
  float value;
  const char* text;
  const char* reason;
};

// Holding the reference to the same texts proves it on known cases before the differential tests
// use it as the expected value.
void ExpectTexts(const FloatCase* begin, const FloatCase* end) {
  for (const FloatCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->reason);
    EXPECT_EQ(FloatText(c->value), c->text);
    EXPECT_EQ(FloatTextReference(c->value), c->text);
  }
}

// The first position is a blank or a minus, and at most seven significant digits follow. Fixed
// form is used while the rounded value needs no more than seven digits before the point and seven
// places after it. So .0123456 stays fixed with seven places, while .01234567 would need eight and
// becomes 1.234567E-02.
TEST(FloatTextTest, FormsOfTypicalValues) {
  const FloatCase kCases[] = {
      {0.0f, " 0", "zero"},
      {-0.0f, " 0", "negative zero shows no sign"},
      {1.0f, " 1", "whole number"},
      {-1.0f, "-1", "minus takes the sign position"},
      {0.5f, " .5", "no 0 before the point"},
      {-0.25f, "-.25", "no 0 before the point after a minus"},
      {0.1f, " .1", "stored 0.100000001490116..."},
      {0.01f, " .01", "stored 0.00999999977...: the rounding carries into the exponent"},
      {1.0f / 3.0f, " .3333333", "seven significant digits"},
      {2.5f, " 2.5", "trailing zeros dropped"},
      {123.456f, " 123.456", "stored 123.456001281738..."},
      {-1234.5678f, "-1234.568", "stored -1234.5677490234375"},
      {123456.7f, " 123456.7", "stored 123456.703125"},
      {1000000.0f, " 1000000", "zeros before the point stay"},
      {9999999.0f, " 9999999", "largest value in fixed form with seven digits"},
      {10000000.0f, " 1E+07", "eight digits before the point switch to exponent form"},
      {12345678.0f, " 1.234568E+07", "exponent form keeps seven digits"},
      {16777217.0f, " 1.677722E+07", "stored 16777216"},
      {1E+20f, " 1E+20", "stored 100000002004087734272"},
      {FLT_MAX, " 3.402823E+38", "largest finite"},
      {0.0000001f, " .0000001", "seven places after the point"},
      {0.00000001f, " 1E-08", "stored 9.99999994E-09 rounds up to eight places"},
      {-0.000001f, "-.000001", "stored -9.99999997E-07"},
      {0.0000123f, " .0000123", "seven places, three digits"},
      {0.00000123f, " 1.23E-06", "eight places would be needed"},
      {0.0123456f, " .0123456", "six digits fit in seven places"},
      {0.01234567f, " 1.234567E-02", "seven digits would need eight places"},
      {1.5E-08f, " 1.5E-08", "small exponent keeps two digits"},
      {1.5E-07f, " 1.5E-07", "one digit too many for seven places"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45", "smallest positive"},
      {std::numeric_limits<float>::min(), " 1.175494E-38", "smallest normal"},
  };
  ExpectTexts(std::begin(kCases), std::end(kCases));
}

// A tie exists only if the stored binary value is exactly half way. 2^-11 is 4.8828125E-04, so the
// eighth digit is a final 5 and the even 2 before it stays: 4.882812E-04. 1048577.5 has an odd 7
// before the half and goes up to 1048578.
TEST(FloatTextTest, TiesRoundToEven) {
  // Exact binary values whose eighth significant digit is a final 5.
  const FloatCase kCases[] = {
      {1048576.5f, " 1048576", "tie in the units, even digit kept"},
      {1048577.5f, " 1048578", "tie in the units, odd digit rounds up"},
      {5592406.5f, " 5592406", "face arithmetic half below the odd 5592407"},
      {8388606.5f, " 8388606", "half below the odd 8388607"},
      {8388607.5f, " 8388608", "odd digit rounds up"},
      {100.0000534f, " 100.0001", "100 + 7 * 2^-17: a 5 with more digits after it is above the tie"},
      {131072.25f, " 131072.2", "tie in the first decimal"},
      {131072.75f, " 131072.8", "tie in the first decimal, odd digit"},
      {10000005.0f, " 1E+07", "tie in exponent form, even digit kept"},
      {16777215.0f, " 1.677722E+07", "tie in exponent form, odd digit"},
      {0x1p-11f, " 4.882812E-04", "0.00048828125"},
      {-0x1p-11f, "-4.882812E-04", "ties are symmetric"},
  };
  ExpectTexts(std::begin(kCases), std::end(kCases));
}

// A pattern with all exponent bits set is infinity when the fraction is zero and NaN otherwise.
// 0x7f800001 is therefore the NaN right next to infinity, and a wrong comparison by one would show
// it as INF.
TEST(FloatTextTest, NonFiniteValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FloatCase kCases[] = {
      {inf, " INF", "positive infinity"},
      {-inf, "-INF", "negative infinity"},
      {nan, " NAN", "not a number"},
      {-nan, " NAN", "the sign of a NaN is not shown"},
      {std::bit_cast<float>(0x7f800001u), " NAN", "signalling NaN"},
  };
  ExpectTexts(std::begin(kCases), std::end(kCases));
}

struct IntCase {
  int32_t value;
  const char* text;
};

TEST(IntTextTest, SignPositionThenDigits) {
  const IntCase kInt32Cases[] = {
      {0, " 0"},           {10, " 10"},          {-3, "-3"},
      {12345678, " 12345678"},  // counters never switch to exponent form
      {std::numeric_limits<int32_t>::min(), "-2147483648"},
      {std::numeric_limits<int32_t>::max(), " 2147483647"},
  };
  for (const IntCase& c : kInt32Cases) EXPECT_EQ(Int32Text(c.value), c.text);

  const IntCase kInt16Cases[] = {{0, " 0"}, {2, " 2"}, {-32768, "-32768"}, {32767, " 32767"}};
  // The table holds 32-bit values for both widths. The cast keeps them unchanged because each one
  // lies within the int16_t range.
  for (const IntCase& c : kInt16Cases) EXPECT_EQ(Int16Text(static_cast<int16_t>(c.value)), c.text);
}

// The blank flag of "% i" puts a blank where a minus would stand, which is the form Int32Text must
// give. The fixed seed repeats the same values in each run.
TEST(IntTextTest, MatchesSpaceFlagConversion) {
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) {
    // The shift by 0 to 31 places spreads the values over all lengths, down to 0 and -1 at 31.
    // Without it nearly all would have nine or ten digits.
    const int32_t value = static_cast<int32_t>(random()) >> (random() % 32);  // all sizes, both signs
    char expected[16];
    std::snprintf(expected, sizeof expected, "% i", value);
    ASSERT_EQ(Int32Text(value), expected);
  }
}

// Differential checks: FloatText must equal the reference for every pattern.
// Failures list the first few patterns only.
void ExpectSameAsReference(const std::vector<uint32_t>& patterns) {
  int mismatches = 0;
  for (uint32_t bits : patterns) {
    const float value = std::bit_cast<float>(bits);
    const Text fast = FloatText(value);
    const Text reference = FloatTextReference(value);
    // The count goes up for every difference, also after the tenth, so the final check gives the
    // true total.
    if (fast != reference && ++mismatches <= 10) {
      ADD_FAILURE() << std::hex << "pattern 0x" << bits << ": \"" << fast << "\" but reference \""
                    << reference << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << patterns.size() << " patterns";
}

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// The pattern of value and the n patterns on each side of it.
void AddNeighbours(std::vector<uint32_t>& patterns, float value, int n) {
  const uint32_t bits = Bits(value);
  // Neighbouring patterns of one sign are neighbouring floats, so this adds 2n + 1 of them. Close
  // to zero the unsigned sum wraps: pattern 1 less 3 is 0xfffffffe, a NaN, which is still a valid
  // pattern to compare.
  for (int delta = -n; delta <= n; ++delta) patterns.push_back(bits + static_cast<uint32_t>(delta));
}

// Patterns are drawn instead of values, so every exponent is equally likely and NaNs turn up as
// well. The fixed seed makes a failure repeatable.
TEST(FloatTextTest, MatchesReferenceOnRandomPatterns) {
  std::mt19937 random(20240611);
  std::vector<uint32_t> patterns(500'000);  // the opt-in sweep covers all 2^32
  for (uint32_t& bits : patterns) bits = static_cast<uint32_t>(random());
  ExpectSameAsReference(patterns);
}

TEST(FloatTextTest, MatchesReferenceNearPowersOfTenAndTwo) {
  std::vector<uint32_t> patterns;
  // Powers of ten and their neighbours: carries, the thresholds 1E+07 and
  // 1E-08 (and 1E-07 for the seven places), both signs.
  for (int exponent = -45; exponent <= 38; ++exponent) {
    // strtof gives the float nearest to each power, whereas repeated multiplication by ten would
    // gather rounding errors. 1E-45 becomes the smallest subnormal, pattern 1.
    const float power = std::strtof(("1E" + std::to_string(exponent)).c_str(), nullptr);
    AddNeighbours(patterns, power, 64);
    AddNeighbours(patterns, -power, 64);
  }
  for (float threshold : {1E+07f, 1E-07f, 1E-08f}) AddNeighbours(patterns, threshold, 20000);
  // Every binary exponent, subnormal ones included, at both ends of its range:
  // the smallest and largest significands meet the decimal exponent estimate.
  for (uint32_t biased = 0; biased < 255; ++biased) {
    // The shift places the biased exponent in its field. 0 gives zero and the subnormals, and 255
    // is left out because it holds only infinities and NaNs.
    const uint32_t base = biased << 23;
    for (uint32_t low = 0; low < 64; ++low) patterns.push_back(base | low);
    // 0x7fffc0 to 0x7fffff are the 64 largest fractions, matching the 64 smallest above.
    for (uint32_t high = 0x7fffc0; high <= 0x7fffff; ++high) patterns.push_back(base | high);
  }
  // The single bit moves from 1 up to 0x400000. The next step, 0x800000, would be the smallest
  // normal number.
  for (uint32_t fraction = 1; fraction < 0x800000; fraction <<= 1) {  // subnormal leading bits
    AddNeighbours(patterns, std::bit_cast<float>(fraction), 3);
  }
  ExpectSameAsReference(patterns);
}

TEST(FloatTextTest, MatchesReferenceOnWholeAndHalfNumbers) {
  std::vector<uint32_t> patterns;
  // Face numbers are whole; the face arithmetic can leave a half.
  for (int n = 0; n <= 200000; ++n) patterns.push_back(Bits(static_cast<float>(n)));
  // From here a sample is enough. The odd step of 97 keeps the last digit changing, and 2^24 is
  // the end of the range in which every whole number is a float.
  for (int n = 200000; n <= 1 << 24; n += 97) patterns.push_back(Bits(static_cast<float>(n)));
  // Floats between 2^22 and 2^23 are half a unit apart, so one pattern to each side of n is
  // exactly n - 0.5 and n + 0.5, both ties in the seventh digit.
  for (int n = 5592000; n <= 5593000; ++n) AddNeighbours(patterns, static_cast<float>(n), 1);
  // This range ends at 2^23, where the spacing changes: the pattern below 8388608 is half a unit
  // away, the one above a whole unit.
  for (int n = 8388000; n <= 8388608; ++n) AddNeighbours(patterns, static_cast<float>(n), 1);
  // Here the spacing is one unit and the numbers have eight digits, so these cases test rounding
  // in exponent form.
  for (int n = (1 << 24) - 1000; n <= 1 << 24; ++n) AddNeighbours(patterns, static_cast<float>(n), 1);
  ExpectSameAsReference(patterns);
}

}  // namespace
