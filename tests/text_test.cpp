// Fixed-width fields and the text operations: filling, cutting, clamping.
#include <gtest/gtest.h>

#include <string>

#include "runtime/text.h"
#include "tests/support/scripted_failures.h"

namespace {

std::string Repeat(char byte, size_t count) { return std::string(count, byte); }

TEST(FixedFieldTest, NewFieldHoldsZeroBytes) {
  FixedField field(80);
  EXPECT_EQ(field.text(), std::string(80, '\0'));
}

TEST(FixedFieldTest, AssignPadsWithBlanksAndCutsAtTheWidth) {
  FixedField field(80);
  Assign(field, "");
  EXPECT_EQ(field.text(), Repeat(' ', 80));
  Assign(field, "abc");
  EXPECT_EQ(field.text(), "abc" + Repeat(' ', 77));
  // Built by appending: GCC 12 takes `std::string + literal` for an
  // overlapping copy here (-Warray-bounds).
  std::string hundred = Repeat('x', 79);
  hundred += "yz";
  hundred += Repeat('w', 19);
  Assign(field, hundred);
  EXPECT_EQ(field.text(), hundred.substr(0, 80));
}

TEST(FixedFieldTest, AssignKeepsEveryByte) {
  FixedField field(4);
  Assign(field, std::string("\0\t\xff", 3));
  EXPECT_EQ(field.text(), std::string("\0\t\xff ", 4));
}

TEST(FixedFieldTest, AssignFromAViewOfTheSameField) {
  FixedField field(10);
  Assign(field, "  ab cd   ");
  Assign(field, TrimLeft(TrimRight(field.text())));
  EXPECT_EQ(field.text(), "ab cd     ");
  Assign(field, Substring(field.text(), 2, 9));
  EXPECT_EQ(field.text(), "b cd      ");
  FixedField lead(1);
  Assign(lead, field.text());
  EXPECT_EQ(lead.text(), "b");
}

TEST(SubstringTest, ClampsToTheText) {
  std::string eighty = Repeat('a', 79);
  eighty += 'z';
  struct Case {
    int32_t start, length;
    std::string_view expected;
  };
  const Case cases[] = {
      {81, 1, ""},       // past the end
      {80, 1, "z"},      // the last character
      {80, 5, "z"},      // length cut at the end
      {0, 3, "aa"},      // start 0 costs one character
      {-2, 5, "aa"},     // start -2 costs three
      {3, 0, ""},        // zero length
      {3, -1, ""},       // negative length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.length);
    EXPECT_EQ(Substring(eighty, c.start, c.length), c.expected);
  }
  EXPECT_EQ(Substring(eighty, 6, 75), eighty.substr(5));
  EXPECT_EQ(Substring("", 1, 1), "");
}

TEST(OverwriteTest, ClampsToFieldAndReplacement) {
  struct Case {
    int32_t start, length;
    std::string_view replacement;
    std::string_view expected;
  };
  const Case cases[] = {
      {1, 1, " ", " bcde"},      // one character
      {5, 1, "Z", "abcdZ"},      // the last column
      {6, 1, " ", "abcde"},      // past the width: nothing
      {2, 3, "XY", "aXYde"},     // length cut to the replacement
      {4, 5, "XYZ", "abcXY"},    // length cut to the field
      {0, 3, "XYZ", "YZcde"},    // start 0 skips one replacement byte
      {-1, 3, "XYZ", "Zbcde"},   // start -1 skips two
      {-2, 5, "XY", "abcde"},    // every replacement byte skipped
      {2, 0, "X", "abcde"},      // zero length
      {2, 1, "", "abcde"},       // empty replacement
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.length << "," << c.replacement);
    FixedField field(5);
    Assign(field, "abcde");
    Overwrite(field, c.start, c.length, c.replacement);
    EXPECT_EQ(field.text(), c.expected);
  }
}

TEST(TrimTest, RemovesOnlyBlanks) {
  EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
  EXPECT_EQ(TrimRight("  a b  "), "  a b");
  EXPECT_EQ(TrimLeft("\t a"), "\t a");
  EXPECT_EQ(TrimRight("a\t"), "a\t");
  EXPECT_EQ(TrimLeft("    "), "");
  EXPECT_EQ(TrimRight("    "), "");
}

TEST(ConcatTest, JoinsBytes) {
  EXPECT_EQ(Concat("ab", ""), "ab");
  EXPECT_EQ(Concat("", "cd"), "cd");
  EXPECT_EQ(Concat(std::string("a\0", 2), " "), std::string("a\0 ", 3));
}

TEST(CompareTest, YieldsMinusOneOrZero) {
  EXPECT_EQ(TextEqual("", ""), -1);
  EXPECT_EQ(TextEqual("coord", "Coord"), 0);
  EXPECT_EQ(TextEqual("a", "a "), 0);
  EXPECT_EQ(TextNotEqual("a", "a "), -1);
  EXPECT_EQ(TextNotEqual("}", "}"), 0);
  // The converter combines the results bitwise.
  EXPECT_EQ(TextEqual("a", "a") & TextNotEqual("b", "c"), -1);
}

TEST(FirstCodeTest, GivesTheByteOrFailsOnEmptyText) {
  TestFailures t;
  EXPECT_EQ(FirstCode(t.failures, "\t"), 9);
  EXPECT_EQ(FirstCode(t.failures, "\xff"), 255);
  EXPECT_EQ(t.TakeFailure(), 0u);
  EXPECT_EQ(FirstCode(t.failures, ""), 0);
  EXPECT_EQ(t.TakeFailure(), 5u);
}

}  // namespace
