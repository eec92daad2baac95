// Lines of a coordinate section: one vertex line each, reports for the rest.
#include <gtest/gtest.h>

#include "tests/support/conversion_fixture.h"

namespace {

// Checks how one line of a coordinate section becomes a vertex line of the OBJ text, and what is
// shown when it does not hold three numbers. SetUp switches the section on, Handle puts a line in
// place and runs the handler on it, and the tests read output, console rows and counters from the
// fixture. State carries over between Handle calls, so the order of the lines matters.
class PointLineTest : public ::testing::Test {
 protected:
  void SetUp() override { f.s.inPointSection = 1; }

  void Handle(const std::string& line) {
    f.SetLine(line);
    HandlePointLine(f.c);
  }

  ConversionFixture f;
};

TEST_F(PointLineTest, ThreeNumbersGiveAVertex) {
  Handle(" 0.5 1 -2,");
  // The leading zero is dropped, so 0.5 becomes .5, and the comma at the end adds no fourth
  // number.
  EXPECT_EQ(f.Obj(), CrLfLines({"v .5 1 -2"}));
  EXPECT_EQ(f.s.pointCount, 1);
  EXPECT_EQ(f.s.elementCount, 1);
  EXPECT_EQ(f.ConsoleRow(1), Field80(""));
}

TEST_F(PointLineTest, OtherCountsAreReportedAndRepeatTheHeldPoint) {
  Handle("]");  // before any good line: the point held is the origin
  Handle("1 2 3");
  Handle("4 5 6 7");
  Handle("");
  EXPECT_EQ(f.Obj(), CrLfLines({"v 0 0 0", "v 1 2 3", "v 1 2 3", "v 1 2 3"}));
  EXPECT_EQ(f.ConsoleRow(1), Field80(" ERROR POINTS LINE <> 3.  0 "));
  EXPECT_EQ(f.ConsoleRow(2), Field80("]"));
  EXPECT_EQ(f.ConsoleRow(3), Field80(""));  // the work copy, its bracket blanked
  EXPECT_EQ(f.ConsoleRow(4), Field80(" ERROR POINTS LINE <> 3.  4 "));
  EXPECT_EQ(f.ConsoleRow(5), Field80("4 5 6 7"));
  EXPECT_EQ(f.ConsoleRow(6), Field80("4 5 6 7"));
  EXPECT_EQ(f.ConsoleRow(7), Field80(" ERROR POINTS LINE <> 3.  0 "));
  // A reported line still writes a vertex and counts, so four calls give 4 although one line was
  // good.
  EXPECT_EQ(f.s.pointCount, 4);
  EXPECT_EQ(f.s.elementCount, 4);
}

TEST_F(PointLineTest, OneNumberIsReportedWithItsCount) {
  Handle("5");
  EXPECT_EQ(f.ConsoleRow(1), Field80(" ERROR POINTS LINE <> 3.  1 "));
  EXPECT_EQ(f.ConsoleRow(2), Field80("5"));
  EXPECT_EQ(f.Obj(), CrLfLines({"v 0 0 0"}));
}

TEST_F(PointLineTest, CountShowsOnRowTwentyTwoEveryTenPoints) {
  for (int i = 1; i <= 9; ++i) Handle("1 1 1");
  EXPECT_EQ(f.ConsoleRow(22), Field80(""));
  Handle("1 1 1");
  EXPECT_EQ(f.ConsoleRow(22), Field80("Number of points: 10 "));
  for (int i = 11; i <= 19; ++i) Handle("1 1 1");
  // The row is written again at multiples of ten, so at 19 points it still shows 10.
  EXPECT_EQ(f.ConsoleRow(22), Field80("Number of points: 10 "));
  Handle("1 1 1");
  EXPECT_EQ(f.ConsoleRow(22), Field80("Number of points: 20 "));
}

TEST_F(PointLineTest, NothingOutsideACoordinateSection) {
  f.s.inPointSection = 0;
  Handle("1 2 3");
  EXPECT_EQ(f.Obj(), "");
  EXPECT_EQ(f.s.pointCount, 0);
}

TEST_F(PointLineTest, ABadLineAfterAFaceLineRepeatsTheFaceWorkValue) {
  Handle("1 2 3");
  f.s.inPointSection = 0;
  f.s.inIndexSection = 1;
  f.SetLine("0, 1, 2, -1,");
  HandleFaceLine(f.c);
  f.s.inIndexSection = 0;
  f.s.inPointSection = 1;
  Handle("bad");
  // HandleFaceLine has changed the first held coordinate from 1 to 9; the 2 and 3 of the last good
  // line are still there.
  EXPECT_EQ(f.Obj(), CrLfLines({"v 1 2 3", "f 1 2 3", "v 9 2 3"}));
}

TEST_F(PointLineTest, WriteFailureStillCountsTheElement) {
  f.channels.CloseChannel(OUTPUT_CHANNEL);
  Handle("1 2 3");
  EXPECT_EQ(f.Reports(), "52@132");
  EXPECT_EQ(f.s.elementCount, 1);
}

}  // namespace
