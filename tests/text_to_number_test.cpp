// The number at the start of a text: the scanner's record, the value rounded
// to the extended format, the prefixed integer forms, and the fast path
// checked bit for bit against the exact one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "runtime/decimal_to_extended.h"
#include "runtime/number_scan.h"
#include "runtime/text_to_number.h"
#include "tests/support/scripted_failures.h"

namespace {

// The ends of the extended range, all positive; the tables negate them for the negative side.
constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
constexpr long double kLargest = std::numeric_limits<long double>::max();     // 0x1.fffffffffffffffep+16383
constexpr long double kSmallest = std::numeric_limits<long double>::denorm_min();  // 0x1p-16445
constexpr long double kSmallestNormal = std::numeric_limits<long double>::min();   // 0x1p-16382

// The 80 bits that make the value: 64 of significand, then sign and exponent.
struct ExtendedBits {
  uint64_t significand = 0;
  uint16_t signAndExponent = 0;
  bool operator==(const ExtendedBits&) const = default;
};

// Copies only the ten bytes that hold the value, because a long double takes more storage than
// that on x86 and the padding has no defined content. Comparing bits also tells -0.0 from 0.0,
// which the == of floating-point values treats as equal.
ExtendedBits BitsOf(long double value) {
  ExtendedBits bits;
  std::memcpy(&bits.significand, &value, sizeof bits.significand);
  // In the little-endian layout the sign and the 15 exponent bits follow the eight significand
  // bytes. For 1.0L this gives 3fff, for -1.0L bfff.
  std::memcpy(&bits.signAndExponent, reinterpret_cast<const char*>(&value) + 8,
              sizeof bits.signAndExponent);
  return bits;
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; 1.0L prints
// as 3fff:8000000000000000.
void PrintTo(const ExtendedBits& bits, std::ostream* out) {
  char text[64];
  std::snprintf(text, sizeof text, "%04x:%016" PRIx64, bits.signAndExponent, bits.significand);
  *out << text;
}

// One text with its expected value. The sign of a zero in expected matters, as the tables are
// compared by bits.
struct Case {
  const char* text;
  long double expected;
  const char* why;
};

// Converts with a failure service of its own, so a failure pending from one text cannot show up
// under the next. Texts that are meant to fail must call TextToNumber directly, because this
// expects code 0.
long double Convert(std::string_view text) {
  TestFailures t;
  const long double value = TextToNumber(t.failures, text);
  EXPECT_EQ(t.TakeFailure(), 0u) << "only an overlong prefixed form fails";
  return value;
}

// Takes a pair of pointers so that tables of different lengths share one loop. Each text is
// converted twice, bare and with blanks around it, and both must give the same bits.
void ExpectConversions(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string("\"") + c->text + "\": " + c->why);
    EXPECT_EQ(BitsOf(Convert(c->text)), BitsOf(c->expected));
    // As the line splitter hands it over: blanks before, one blank after.
    EXPECT_EQ(BitsOf(Convert(std::string("  ") + c->text + " ")), BitsOf(c->expected));
  }
}

TEST(TextToNumberTest, DecimalTextsGiveTheirNearestValue) {
  // Fractions without an exact binary form are expected as hexadecimal literals, so the check does
  // not rest on the compiler's own decimal conversion. The significand has 63 bits after the
  // point, so the last of 16 hexadecimal digits is even: 0.1 ends in a. 1e27 is exact because
  // 5^27, about 7.5e18, fits in 64 bits; 5^28, about 3.7e19, does not.
  const Case kCases[] = {
      {"", 0.0L, "empty text"},
      {"12", 12.0L, "plain whole number"},
      {"-7", -7.0L, "minus sign"},
      {"+2", 2.0L, "plus sign"},
      {"007", 7.0L, "leading zeros dropped"},
      {".5", 0.5L, "no whole part"},
      {"-.25", -0.25L, "sign then point"},
      {"5.", 5.0L, "point without fraction"},
      {"1.5e-3", 0x1.89374bc6a7ef9db2p-10L, "nearest to 0.0015"},
      {"1.5E3", 1500.0L, "upper-case E"},
      {"1.5D3", 1500.0L, "D marks an exponent"},
      {"1.5d+3", 1500.0L, "d and an exponent sign"},
      {"1E-2", 0x1.47ae147ae147ae14p-7L, "nearest to 0.01"},
      {"0.1", 0x1.999999999999999ap-4L, "nearest to 0.1, rounded up"},
      {"2e", 2.0L, "exponent letter without digits"},
      {"2e+", 2.0L, "exponent sign without digits"},
      {"e5", 0.0L, "exponent without mantissa"},
      {"-0", 0.0L, "no significant digit is +0 whatever the sign"},
      {"-0.000", 0.0L, "zeros only"},
      {"-", 0.0L, "a sign alone"},
      {"- 5", -5.0L, "blank between sign and digit skipped"},
      {"1 2", 12.0L, "blank inside the digits skipped"},
      {"1\t2 . 5 e - 1", 1.25L, "TABs and blanks skipped in every state"},
      {"1.2.3", 0x1.3333333333333334p+0L, "second point ends the scan"},
      {"1e2e3", 100.0L, "second exponent letter ends the scan"},
      {"1-2", 1.0L, "sign after digits ends the scan"},
      {"--1", 0.0L, "second sign ends the scan before any digit"},
      {"+-1", 0.0L, "sign after sign"},
      {"abc", 0.0L, "not a number"},
      {"12abc", 12.0L, "letters end the scan"},
      {"1;2", 1.0L, "semicolon ends the scan"},
      {"1e0000000000000000000000005", 1e5L, "zeros before the exponent digits dropped"},
      {"1E5000", kInfinity, "beyond the format"},
      {"-1E5000", -kInfinity, "beyond the format, negative"},
      {"1E-5000", 0.0L, "below the format"},
      {"-1E-5000", -0.0L, "below the format keeps its sign"},
      {"99999999999999999999", 1e20L, "twenty nines round up to 10^20"},
      {"18446744073709551615", 0x1.fffffffffffffffep+63L, "2^64 - 1 is exact"},
      {"-9223372036854775808", -0x1p+63L, "-2^63 is exact"},
      {"1e27", 1e27L, "largest exact power of ten"},
      {"1e28", 0x1.027e72f1f1281308p+93L, "first inexact power of ten"},
      {"0.001953125", 0x1p-9L, "2^-9 is exact"},
      {"3.14159", 0x1.921f9f01b866e43ap+1L, "everyday coordinate"},
  };
  ExpectConversions(std::begin(kCases), std::end(kCases));
}

TEST(TextToNumberTest, RangeEndsOverflowAndUnderflowGradually) {
  // The largest value is (2^64 - 1) x 2^16320, and half a step more gives the threshold named
  // below. At the low end the step stays 2^-16445, so precision shrinks: 1e-4940 is 0x663278e62
  // steps, only 35 significant bits. 1e-4951 is about 0.27 of a step and so rounds to zero.
  const Case kCases[] = {
      // Overflow starts half an ulp above the largest finite value, at
      // (2^65 - 1) x 2^16319 = 1.18973149535723176505351158982948...e4932.
      {"1.18973149535723176502e4932", kLargest, "largest finite, as usually printed"},
      {"1.18973149535723176505351158982e4932", kLargest, "just below the overflow threshold"},
      {"1.18973149535723176505351158983e4932", kInfinity, "just above it"},
      {"-1.18973149535723176505351158983e4932", -kInfinity, "negative side"},
      {"3.36210314311209350626e-4932", kSmallestNormal, "smallest normal"},
      {"3.64519953188247460253e-4951", kSmallest, "smallest subnormal"},
      {"1e-4940", 0x663278e62p-16445L, "subnormal keeps fewer digits"},
      // Half the smallest subnormal is 2^-16446 = 1.82259976594123730126420296680970...e-4951.
      {"1.82259976594123730126420296680e-4951", 0.0L, "just below half the smallest subnormal"},
      {"1.82259976594123730126420296681e-4951", kSmallest, "just above it"},
      {"-1.82259976594123730126420296680e-4951", -0.0L, "underflow to zero keeps the sign"},
      {"-2e-4951", -kSmallest, "negative subnormal"},
      {"1e-4951", 0.0L, "0.27 of the smallest subnormal"},
      {"1e123456789012345678", kInfinity, "18-digit exponent"},
      {"1e-1234567890123456789", 0.0L, "19th exponent digit ends the scan"},
  };
  ExpectConversions(std::begin(kCases), std::end(kCases));
}

// Halfway values must go to the neighbour whose last significand bit is 0. In the last two rows
// the step is 4: (2^64 + 9) x 2 is 2^65 + 18, between 2^65 + 16 and 2^65 + 20, and the first wins
// because 16 / 4 is even. 2^65 + 38 goes up to 2^65 + 40 for the same reason.
TEST(TextToNumberTest, TiesRoundToEven) {
  const Case kCases[] = {
      // At 2^64 neighbours are 2 apart; 2^64 + 1 and + 3 are half way.
      {"18446744073709551617", 0x1p+64L, "2^64 + 1: tie, 2^64 is even"},
      {"18446744073709551619", 0x1.0000000000000004p+64L, "2^64 + 3: tie, 2^64 + 4 is even"},
      {"18446744073709551617.000000000000000000001", 0x1.0000000000000002p+64L,
       "just above the tie rounds up"},
      {"18446744073709551616.999999999999999999999", 0x1p+64L, "just below the tie"},
      // 1 + 2^-64 lies half way between 1 and the next value, 1 + 2^-63.
      {"1.0000000000000000000542101086242752217003726400434970855712890625", 1.0L,
       "1 + 2^-64: tie, 1 is even"},
      // These two stay within 19 digits and 10^1, so the fast path rounds
      // them: 3689348814741910325 x 5 = 2^64 + 9, an odd 65-bit product.
      {"36893488147419103250", 0x1.0000000000000008p+65L, "(2^64 + 9) x 2: tie to 2^64 + 8"},
      {"36893488147419103270", 0x1.0000000000000014p+65L, "(2^64 + 19) x 2: tie to 2^64 + 20"},
  };
  ExpectConversions(std::begin(kCases), std::end(kCases));
}

// Uses the tie 1 + 2^-64 because there the smallest dropped digit decides the result: with nothing
// but zeros behind it the value rounds down to 1, with anything else it rounds up.
TEST(TextToNumberTest, DigitsBeyondTheRoomStillCountAndRound) {
  const std::string tie = "1.0000000000000000000542101086242752217003726400434970855712890625";
  // The tie has 65 digits, so 191 zeros fill the room exactly and each digit appended afterwards
  // is one that no longer fits.
  const std::string padded = tie + std::string(NumberScan::kMaxDigits - 65, '0');  // 256 digits
  EXPECT_EQ(BitsOf(Convert(padded + "000")), BitsOf(1.0L)) << "zeros past the room: still a tie";
  EXPECT_EQ(BitsOf(Convert(padded + "001")), BitsOf(0x1.0000000000000002p+0L))
      << "a dropped digit other than 0 lifts the value above the tie";
  // The same digits with the point 20 places on and an exponent that moves it back.
  const std::string digits = std::string("1") + padded.substr(2);
  // With 20 digits before the point the value is 10^19 times too large, which e-19 undoes. The 7
  // is the 257th digit, so it is dropped but must still lift the size above the tie.
  EXPECT_EQ(BitsOf(Convert(std::string("-") + digits.substr(0, 20) + "." + digits.substr(20) + "7e-19")),
            BitsOf(-0x1.0000000000000002p+0L))
      << "with sign, places and exponent";
  // This is 10^299: 44 of its 300 digits do not fit, yet each must still raise the power of ten.
  EXPECT_EQ(BitsOf(Convert(std::string("1") + std::string(299, '0'))), BitsOf(0x1.31cfd3999f7afb7cp+993L))
      << "whole digits past the room still count their places";
  // The 300 zeros after the point alone outnumber the room, so storing them would lose the final
  // 1; the value is 10^-301.
  EXPECT_EQ(BitsOf(Convert("0." + std::string(300, '0') + "1")), BitsOf(0x1.124e63593f5e0adep-1000L))
      << "zeros before the first significant digit take no room";
}

TEST(TextToNumberTest, LeavesErrnoAlone) {
  // Cleared first because library functions set errno on an error but do not reset it on success.
  // A conversion through strtold would leave ERANGE here for such texts.
  errno = 0;
  EXPECT_EQ(Convert(" 1e99999 "), kInfinity);
  EXPECT_EQ(Convert(" 1e-99999 "), 0.0L);
  EXPECT_EQ(errno, 0);
}

// The digits fill a 64-bit pattern that is then read as signed, so sixteen F give -1 and not 2^64
// - 1. Every such integer is exact in the result, as its magnitude fits the 64-bit significand.
TEST(TextToNumberTest, PrefixedFormsAreTwosComplementIntegers) {
  const Case kCases[] = {
      {"&H1F", 31.0L, "hexadecimal"},
      {"&hff", 255.0L, "lower-case letter and digits"},
      {"&O17", 15.0L, "octal"},
      {"&o17", 15.0L, "lower-case octal letter"},
      {"&H", 0.0L, "fewer than two bytes after the &"},
      {"&", 0.0L, "nothing after the &"},
      {"&H1", 1.0L, "one digit is enough"},
      {"&B101", 0.0L, "binary is not a form"},
      {"&HG", 0.0L, "no digit of the form"},
      {"&H1F G", 31.0L, "blank ends the digits"},
      {"&H 1F", 0.0L, "no blank skipped after the letter"},
      {"&O19", 1.0L, "9 is not an octal digit"},
      {"\t&H10", 16.0L, "blanks and TABs before the & are skipped"},
      {"&HFFFFFFFFFFFFFFFF", -1.0L, "16 digits with the top bit set are negative"},
      {"&H8000000000000000", -0x1p+63L, "most negative"},
      {"&H7FFFFFFFFFFFFFFF", 0x1.fffffffffffffffcp+62L, "most positive, exact"},
      {"&H00000000000000000000001", 1.0L, "leading zeros are not counted"},
      {"&O777777777777777777777", 0x1.fffffffffffffffcp+62L, "21 octal digits: 2^63 - 1"},
      {"&O1777777777777777777777", -1.0L, "22 octal digits starting with 1 fill 64 bits"},
      {"&O1000000000000000000000", -0x1p+63L, "8^21 = 2^63 is negative"},
      {"&O0001777777777777777777777", -1.0L, "leading zeros are not counted"},
      {"-&H10", 0.0L, "no sign before the form"},
      {"1&H5", 1.0L, "& after a digit ends the scan"},
  };
  ExpectConversions(std::begin(kCases), std::end(kCases));
}

// Sixteen hexadecimal digits fill 64 bits. In octal, 21 digits take 63 bits, so a 22nd fits only
// when the first digit is 1; a leading 2 would need 65 bits. Such a text gives +0 and leaves
// failure code 6 pending.
TEST(TextToNumberTest, OverlongPrefixedFormRaisesOverflow) {
  const char* const kTexts[] = {
      "&H10000000000000000",       // 17th significant hexadecimal digit
      "&HFFFFFFFFFFFFFFFFF",       // 17 digits, all set
      "&O2000000000000000000000",  // 22nd octal digit when the first is 2
      "&O17777777777777777777770", // 23rd octal digit
      "&H00010000000000000000 ",   // counted from the first digit that is not 0
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    TestFailures t;
    EXPECT_EQ(BitsOf(TextToNumber(t.failures, text)), BitsOf(0.0L));
    EXPECT_EQ(t.TakeFailure(), 6u);
  }
}

// The expected record of one scan. The digits stand for 0.DIGITS x 10^(placeCount + exponent):
// "123400" with place count 2 is 12.34, and "125" with place count -2 is 0.00125.
struct ScanCase {
  const char* text;
  bool negative;
  const char* digits;
  int64_t placeCount;
  int64_t exponent;
};

TEST(NumberScanTest, RecordsDigitsPlacesAndExponent) {
  // The exponent keeps at most 18 digits: of 1e1000000000000000000, a 1 and eighteen zeros, the
  // last zero is not taken and 10^17 remains. In "7d-5x9" the x ends the scan, so the 9 is not
  // read.
  const ScanCase kCases[] = {
      {" -0012.3400 ", true, "123400", 2, 0},      // leading zeros dropped, trailing kept
      {"0.00125", false, "125", -2, 0},            // zeros after the point lower the place count
      {".000", false, "", -3, 0},                  // no significant digit
      {"1 2 . 5 e - 1 0", false, "125", 2, -10},   // blanks skipped everywhere
      {"1e0000000000000000000000123", false, "1", 1, 123},
      {"1e1234567890123456789", false, "1", 1, 123456789012345678},  // 19th digit ends
      {"1e1000000000000000000", false, "1", 1, 100000000000000000},  // zeros inside count
      {"7d-5x9", false, "7", 1, -5},
  };
  for (const ScanCase& c : kCases) {
    SCOPED_TRACE(c.text);
    const NumberScan scan = ScanNumber(c.text);
    EXPECT_EQ(scan.form, NumberForm::kDecimal);
    EXPECT_EQ(scan.negative, c.negative);
    // Built from the digit count, so the check does not need a terminator after the digits.
    EXPECT_EQ(std::string(scan.digits, static_cast<size_t>(scan.digitCount)), c.digits);
    EXPECT_EQ(scan.placeCount, c.placeCount);
    EXPECT_EQ(scan.exponent, c.exponent);
    // These texts are far shorter than the room, so no digit can have been dropped.
    EXPECT_FALSE(scan.truncated);
  }
}

TEST(NumberScanTest, KeepsTheFirst256DigitsAndNotesTheRest) {
  // 301 digits, 300 of them before the point. The zeros past the 256th are dropped but counted in
  // placeCount; only the final 5 sets truncated.
  const NumberScan zeros = ScanNumber("9" + std::string(299, '0') + ".5");
  EXPECT_EQ(zeros.digitCount, NumberScan::kMaxDigits);
  EXPECT_EQ(zeros.placeCount, 300);
  EXPECT_TRUE(zeros.truncated) << "the 5 after the point was dropped";

  // The same number without the 5: dropping zeros loses nothing of the value once their places are
  // counted, so truncated must stay false.
  const NumberScan exact = ScanNumber("9" + std::string(299, '0'));
  EXPECT_FALSE(exact.truncated) << "only zeros were dropped";
}

// Checks only which texts the fast path accepts; that its results are right is checked against the
// exact path further down. A return of false means that the text needs the exact path, not that it
// is malformed.
TEST(DecimalToExtendedTest, FastPathTakesEverydayTexts) {
  // These stay within 19 significant digits, which always fit in 64 bits, and powers of ten up to
  // 10^27, which are exact. The last text has 27 digits, but without its trailing zeros it is a
  // 19-digit number times 10^8.
  const char* const kFast[] = {" -12.5 ", " 0.001953125 ", " 3.14159 ", " 1.5e-3 ", " 0 ",
                               " 12345 ", " -1 ", "9999999999999999999", "1e27",
                               "123456789012345678900000000"};  // trailing zeros left out
  for (const char* text : kFast) {
    long double value = 0.0L;
    EXPECT_TRUE(FastDecimalToExtended(ScanNumber(text), value)) << text;
  }
  // Each goes past one of those limits: 2^64 + 1 has 20 digits, and 10^28 is no longer exact,
  // whether it multiplies or divides.
  const char* const kExact[] = {"18446744073709551617", "1e28", "1e-28", "1.0000000000000000001"};
  for (const char* text : kExact) {
    long double value = 0.0L;
    EXPECT_FALSE(FastDecimalToExtended(ScanNumber(text), value)) << text;
  }
}

// Random decimal texts from a fixed seed, each built together with a plain
// rendering ("-123.45e-6") that the C library reads directly. The fast path
// must agree bit for bit with the exact one wherever it applies, and the
// whole conversion with the library's reading of the plain rendering.
class RandomDecimalText {
 public:
  explicit RandomDecimalText(uint64_t seed) : random_(seed) {}

  // Builds the next pair of texts and the two digit counts, replacing the previous ones. Each call
  // of Below moves the generator on, so adding, removing or reordering one changes all the texts
  // that follow.
  void Next() {
    text_.clear();
    plain_.clear();
    significant_ = 0;
    exponentDigits_ = 0;
    Blanks();
    // A quarter of the texts get a minus, a quarter a plus, and half no sign.
    const uint64_t sign = Below(4);
    if (sign == 0) Put("-");
    if (sign == 1) Put("+");
    // One text in twenty may get up to 299 random digits on each side of the point, enough to
    // overrun the 256-digit room.
    const bool longMantissa = Below(20) == 0;
    Digits(Below(4) == 0 ? Below(4) : 0, '0');  // leading zeros
    // Up to 21 digits, so that lengths fall on both sides of the fast path's 19. No digits at all
    // is possible too, which gives texts without a mantissa.
    Digits(longMantissa ? Below(300) : Below(22), 0);
    if (Below(2) == 0) {
      Put(".");
      Digits(Below(4) == 0 ? Below(30) : 0, '0');
      Digits(longMantissa ? Below(300) : Below(22), 0);
    }
    if (Below(3) != 0) {
      static constexpr char kLetters[] = "DEde";
      // Written to each text separately because they differ: the scanner takes D and d as exponent
      // letters, while strtold knows only e and E.
      text_ += kLetters[Below(4)];
      plain_ += 'e';
      const uint64_t exponentSign = Below(3);
      if (exponentSign == 0) Put("-");
      if (exponentSign == 1) Put("+");
      const uint64_t kind = Below(10);
      // Six in ten exponents are below 40, around the reach of the fast path; three in ten are
      // below 5100, which passes the ends of the format near 4932 and -4951. The rest run up to
      // about 1.8e18, whose 19 digits exceed the scanner's limit of 18.
      const uint64_t exponent = kind < 6 ? Below(40) : kind < 9 ? Below(5100) : Below(UINT64_MAX / 10);
      const std::string digits = std::to_string(exponent);
      exponentDigits_ = static_cast<int>(digits.size());
      Put(digits);
    }
    Blanks();
    // Goes only into the displayed text: the scan must stop at the x, so the plain rendering has
    // nothing to match it.
    if (Below(4) == 0) text_ += "x1";  // ends the scan
  }

  const std::string& text() const { return text_; }
  const std::string& plain() const { return plain_; }
  int significant() const { return significant_; }       // mantissa digits from the first nonzero
  int exponentDigits() const { return exponentDigits_; }  // 0 without an exponent

 private:
  // Uses the remainder instead of a standard distribution, whose results may differ between
  // libraries. The generator's own sequence is fixed by the standard, so a seed gives the same
  // texts everywhere.
  uint64_t Below(uint64_t bound) { return random_() % bound; }

  void Blanks() {
    for (uint64_t n = Below(3); n > 0; --n) text_ += Below(2) == 0 ? ' ' : '\t';
  }

  // Appends to both texts; the displayed text sometimes gets a blank first.
  void Put(const std::string& s) {
    for (const char c : s) {
      // About one character in sixteen gets a blank before it, even inside the digits or the
      // exponent. strtold would stop there, which is why the plain text leaves it out.
      if (Below(16) == 0) text_ += ' ';
      text_ += c;
      plain_ += c;
    }
  }

  // `count` digits, all `only` when it is not 0.
  void Digits(uint64_t count, char only) {
    std::string digits;
    for (; count > 0; --count) {
      const char digit = only != 0 ? only : static_cast<char>('0' + Below(10));
      // Counts from the first digit that is not 0, across the point, as the scanner does: 0.0105
      // has three. Next resets the count for each text.
      if (digit != '0' || significant_ > 0) ++significant_;
      digits += digit;
    }
    Put(digits);
  }

  std::mt19937_64 random_;
  std::string text_;
  std::string plain_;  // sign, digits, point, "e", exponent: no blanks
  int significant_ = 0;
  int exponentDigits_ = 0;
};

// Makes three comparisons per text: fast path with exact path, whole conversion with exact path,
// and whole conversion with strtold. The first two catch the paths disagreeing, the third an error
// that both share.
TEST(DecimalToExtendedTest, FastPathMatchesExactPathBitForBit) {
  RandomDecimalText generator(20240611);
  int fastCount = 0;
  constexpr int kTexts = 60000;
  for (int i = 0; i < kTexts; ++i) {
    generator.Next();
    const NumberScan scan = ScanNumber(generator.text());
    ASSERT_EQ(scan.form, NumberForm::kDecimal);
    const long double exact = ExactDecimalToExtended(scan);
    // Read only when the fast path reports that it took the text.
    long double fast = 0.0L;
    if (FastDecimalToExtended(scan, fast)) {
      ++fastCount;
      ASSERT_EQ(BitsOf(fast), BitsOf(exact)) << '"' << generator.text() << '"';
    }

    const long double whole = Convert(generator.text());
    ASSERT_EQ(BitsOf(whole), BitsOf(exact)) << '"' << generator.text() << '"';
    // The library reads exponents of any length, so only the 18-digit limit
    // and the 256-digit room can make the two differ.
    const bool comparable =
        generator.significant() <= NumberScan::kMaxDigits && generator.exponentDigits() <= 18;
    if (comparable) {
      // Without a significant digit the conversion gives +0 whatever the sign, while strtold gives
      // -0 for "-0", so the expected value is set by hand.
      const long double reference =
          generator.significant() == 0 ? 0.0L : std::strtold(generator.plain().c_str(), nullptr);
      ASSERT_EQ(BitsOf(whole), BitsOf(reference))
          << '"' << generator.text() << "\" read as \"" << generator.plain() << '"';
    }
  }
  // Without a fair share of fast cases this test would check nothing.
  EXPECT_GT(fastCount, kTexts / 4);
}

}  // namespace
