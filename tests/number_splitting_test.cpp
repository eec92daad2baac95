// Splitting a line of a section into its numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/conversion_fixture.h"

namespace {

// Feeds single lines to SplitNumbers and checks the state it leaves behind: the numbers from slot
// 1 up, numberCount and the cleaned parseLine. Slots above the count keep what an earlier line
// stored. The last tests go past the tenth slot, where the answer to the report decides whether
// the split goes on.
TEST(SplitNumbersTest, SeparatorsAndRuns) {
  struct Case {
    std::string line;
    int16_t count;
    std::vector<float> numbers;
  };
  const Case cases[] = {
      {"", 0, {}},
      {"7", 1, {7}},  // one character: its run ends in the blank column behind it
      {"      ", 0, {}},
      {"]", 0, {}},
      {"0.5 1.25 -3", 3, {0.5f, 1.25f, -3}},
      {"1,2,3", 3, {1, 2, 3}},
      {"1,,2", 2, {1, 2}},
      {"[ 0, 1, 2, -1, 3, 4, 5, -1 ]", 8, {0, 1, 2, -1, 3, 4, 5, -1}},
      {"1\t2", 2, {1, 2}},
      {"1.5e-3", 1, {0.0015f}},
      {"+2 .5", 2, {2, 0.5f}},
      {"point [ 1 2 3 ],", 4, {0, 1, 2, 3}},       // a word is a number of value 0
      {"0 0 0 # comment", 5, {0, 0, 0, 0, 0}},
      {"1;2", 1, {1}},                             // the number stops at the semicolon
      {"1-2", 1, {1}},                             // and at a second sign
      {"1e39 -1e39", 2, {INFINITY, -INFINITY}},    // beyond the float range
      {std::string(79, 'x').append("7"), 1, {0}},  // a run that fills all 80 columns
      {std::string(78, ' ').append("42"), 1, {42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ConversionFixture f;
    // The 99 marks slots that were not written, so a store beyond the count shows up below.
    f.s.numbers.fill(99);
    Assign(f.s.parseLine, c.line);
    SplitNumbers(f.c);
    EXPECT_EQ(f.s.numberCount, c.count);
    for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_EQ(f.s.numbers[i + 1], c.numbers[i]) << i;
    EXPECT_EQ(f.s.numbers[c.numbers.size() + 1], 99) << "the slot after the count is left alone";
    EXPECT_EQ(f.Reports(), "");
  }
}

// -0 and 0 compare equal, so only the sign bit can tell them apart.
TEST(SplitNumbersTest, NegativeZeroIsStoredAsPositiveZero) {
  ConversionFixture f;
  Assign(f.s.parseLine, "-0");
  SplitNumbers(f.c);
  EXPECT_FALSE(std::signbit(f.s.numbers[1]));
}

// Brackets, comma and tab each become a blank and the line is then shifted left. The comma and the
// tab leave two blanks between 1 and 2, which are not merged.
TEST(SplitNumbersTest, LeavesTheCleanedLineLeftAligned) {
  ConversionFixture f;
  Assign(f.s.parseLine, "   [ 1,\t2 ]   ");
  SplitNumbers(f.c);
  EXPECT_EQ(f.s.parseLine.text(), Field80("1  2"));
}

// The second line fills slots 1 to 3, and 4 to 8 still hold the first line's numbers. A short face
// line relies on this when it writes its second triangle from slots 5 to 7.
TEST(SplitNumbersTest, SlotsAboveTheCountKeepEarlierNumbers) {
  ConversionFixture f;
  Assign(f.s.parseLine, "1 2 3 4 5 6 7 8");
  SplitNumbers(f.c);
  Assign(f.s.parseLine, "9 9 9");
  SplitNumbers(f.c);
  EXPECT_EQ(f.s.numberCount, 3);
  EXPECT_EQ(f.s.numbers[4], 4);
  EXPECT_EQ(f.s.numbers[8], 8);
}

// Slots 1 to 10 are stored. Numbers 11 and 12 raise one report each, and after Yes both still
// count, so numberCount can exceed the slots.
TEST(SplitNumbersTest, EleventhAndLaterNumbersAreReported) {
  ConversionFixture f;
  Assign(f.s.parseLine, "1 2 3 4 5 6 7 8 9 10 11 12");
  SplitNumbers(f.c);
  EXPECT_EQ(f.Reports(), "9@312 9@312");
  EXPECT_EQ(f.s.numberCount, 12);
  EXPECT_EQ(f.s.numbers[10], 10);
}

TEST(SplitNumbersTest, NoAtTheEleventhNumberStops) {
  ConversionFixture f;
  f.t.script.answers = {false};
  Assign(f.s.parseLine, "1 2 3 4 5 6 7 8 9 10 11");
  EXPECT_THROW(SplitNumbers(f.c), ProgramStopped);
  EXPECT_EQ(f.Reports(), "9@312");
}

// The first number fails to convert. The eleventh fails to convert and also has no slot, but the
// conversion comes first and the first failure of a statement wins, so the report is 6 and not 9.
TEST(SplitNumbersTest, OverlongPrefixedNumberIsReportedBeforeTheSlot) {
  ConversionFixture f;
  Assign(f.s.parseLine, "&H10000000000000000 1 2 3 4 5 6 7 8 9 &H10000000000000000");
  SplitNumbers(f.c);
  EXPECT_EQ(f.Reports(), "6@312 6@312");
  EXPECT_EQ(f.s.numbers[1], 0);  // the failed conversion still stores its 0
  EXPECT_EQ(f.s.numberCount, 11);
}

}  // namespace
