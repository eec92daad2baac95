// Inventor numbers scanned from text: the forms the format allows, the ones
// it does not, and correct rounding to binary32.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scene/reading/memory_source.h"
#include "scene/reading/number_scan.h"
#include "scene/reading/token_reader.h"

namespace {

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

struct FloatCase {
  std::string_view text;
  uint32_t bits;
  size_t length;  // bytes taken
  NumberStatus status;
};

TEST(SceneNumberScanTest, FloatsTakeEveryFormAndRoundCorrectly) {
  const FloatCase kCases[] = {
      {"1", 0x3f800000, 1, NumberStatus::kOk},             // plain integer
      {"-2.", 0xc0000000, 3, NumberStatus::kOk},           // a point with no fraction
      {".5", 0x3f000000, 2, NumberStatus::kOk},            // a fraction with no integer part
      {"+3", 0x40400000, 2, NumberStatus::kOk},            // a plus sign
      {"1E-1", 0x3dcccccd, 4, NumberStatus::kOk},          // capital exponent, 0.1 rounded to nearest
      {"010", 0x41200000, 3, NumberStatus::kOk},           // floats are never octal
      {"-12.5,", 0xc1480000, 5, NumberStatus::kOk},        // stops at the comma
      {"16777217", 0x4b800000, 8, NumberStatus::kOk},      // 2^24 + 1: the tie rounds to even
      {"16777219", 0x4b800002, 8, NumberStatus::kOk},      // 2^24 + 3: the tie rounds up to even
      {"3.4028235e38", 0x7f7fffff, 12, NumberStatus::kOk}, // the largest binary32
      {"1.4e-45", 0x00000001, 7, NumberStatus::kOk},       // the smallest subnormal
      {"1e-50", 0x00000000, 5, NumberStatus::kOk},         // underflow is a quiet zero
      {"-1e-50", 0x80000000, 6, NumberStatus::kOk},        // with its sign
      {"0.1000000000000000055511151231257827", 0x3dcccccd, 36, NumberStatus::kOk},  // more digits than fit
      {"1e999", 0, 5, NumberStatus::kNonFinite},           // too large: 0, as the reference gives
      {"3.5e38", 0, 6, NumberStatus::kNonFinite},          // beyond binary32, though a double holds it
      {"e5", 0, 0, NumberStatus::kNotANumber},             // no mantissa digits
      {"1e", 0, 0, NumberStatus::kNotANumber},             // an exponent letter needs digits
      {"-", 0, 0, NumberStatus::kNotANumber},              // a sign alone
      {".", 0, 0, NumberStatus::kNotANumber},              // a point alone
  };
  for (const FloatCase& c : kCases) {
    SCOPED_TRACE(c.text);
    ScannedFloat scanned = ScanFloat(c.text.data(), c.text.data() + c.text.size());
    EXPECT_EQ(scanned.status, c.status);
    EXPECT_EQ(size_t(scanned.end - c.text.data()), c.length);
    if (c.status != NumberStatus::kNotANumber) {
      EXPECT_EQ(Bits(scanned.value), c.bits);
    }
  }
}

TEST(SceneNumberScanTest, FastPathAgreesWithCorrectRoundingNearItsLimits) {
  // Mantissas just under 2^24 with powers of ten up to 10^10 take one float
  // operation; the rest go to from_chars. Both must agree with strtof.
  const char* kTexts[] = {"16777215e10", "16777215e-10", "16777216e-10", "1677721.5", "9999999e-7",
                          "0.3", "123456789012", "7e-11", "8388607.5"};
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    ScannedFloat scanned = ScanFloat(text, text + std::strlen(text));
    EXPECT_EQ(Bits(scanned.value), Bits(std::strtof(text, nullptr)));
  }
}

// Decimals of 8 to 15 digits take one double operation and a narrowing to
// float: two roundings, which agree with one except where the double lands
// exactly halfway between two floats. Both the scanner and the token
// reader's inline path must give strtof's bits for those halfway values,
// for their near neighbours, and for a sweep of such decimals.
TEST(SceneNumberScanTest, LongDecimalsRoundOnceThoughTheyTakeADouble) {
  std::vector<std::string> texts = {
      "33554434",          // 2^25 + 2: halfway, the tie rounds down to even
      "33554438",          // 2^25 + 6: halfway, the tie rounds up to even
      "1073741888",        // halfway between floats 128 apart
      "1073741888.00001",  // just above halfway: up
      "1073741887.99999",  // just below halfway: down
      "-1073741888.0",     // halfway with a sign and a point
      "1073741.888e3",     // halfway reached through an exponent
      "-49.900002", "0.62473959", "123456789012345", "0.000000000000001",
  };
  std::mt19937_64 random(20261216);
  for (int i = 0; i < 20000; ++i) {
    int digits = 8 + int(random() % 8);
    std::string text = random() % 2 ? "-" : "";
    size_t point = random() % size_t(digits + 1);
    for (int d = 0; d < digits; ++d) {
      if (size_t(d) == point) text += '.';
      text += char('0' + random() % 10);
    }
    texts.push_back(text);
  }
  std::string joined;
  for (const std::string& text : texts) joined += text + ' ';
  MemorySource source(joined);
  TokenReader tokens(source);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    uint32_t expected = Bits(std::strtof(text.c_str(), nullptr));
    EXPECT_EQ(Bits(ScanFloat(text.data(), text.data() + text.size()).value), expected);
    ASSERT_NE(tokens.PeekToken(), TokenReader::kEnd);
    ScannedFloat read = tokens.ReadFloat();
    EXPECT_EQ(read.status, NumberStatus::kOk);
    EXPECT_EQ(Bits(read.value), expected);
  }
}

struct IntegerCase {
  std::string_view text;
  int64_t value;
  size_t length;
  NumberStatus status;
};

TEST(SceneNumberScanTest, IntegersTakeHexOctalAndSigns) {
  const IntegerCase kCases[] = {
      {"123", 123, 3, NumberStatus::kOk},
      {"+2", 2, 2, NumberStatus::kOk},                  // a plus sign
      {"-1,", -1, 2, NumberStatus::kOk},                // stops at the comma
      {"0x1F", 31, 4, NumberStatus::kOk},               // hex, digits of either case
      {"0xff0000ff", 0xff0000ff, 10, NumberStatus::kOk},  // a packed colour
      {"-0x2", -2, 4, NumberStatus::kOk},               // a negative hex number
      {"010", 8, 3, NumberStatus::kOk},                 // a leading 0 means octal
      {"017", 15, 3, NumberStatus::kOk},
      {"0", 0, 1, NumberStatus::kOk},
      {"08", 0, 2, NumberStatus::kOctalStopped},        // the value stops at the 8, the number does not
      {"018", 1, 3, NumberStatus::kOctalStopped},
      {"0X1F", 0, 1, NumberStatus::kOk},                // only a lower-case x makes hex: "0", then "X1F"
      {"0x", 0, 0, NumberStatus::kNotANumber},          // hex needs a digit
      {"x1", 0, 0, NumberStatus::kNotANumber},
      {"99999999999999999999", 0, 20, NumberStatus::kOutOfRange},  // beyond 64 bits
  };
  for (const IntegerCase& c : kCases) {
    SCOPED_TRACE(c.text);
    ScannedInteger scanned = ScanInteger(c.text.data(), c.text.data() + c.text.size());
    EXPECT_EQ(scanned.status, c.status);
    EXPECT_EQ(size_t(scanned.end - c.text.data()), c.length);
    if (c.status == NumberStatus::kOk || c.status == NumberStatus::kOctalStopped) {
      EXPECT_EQ(scanned.value, c.value);
    }
  }
}

}  // namespace
