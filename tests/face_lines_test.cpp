// Lines of a face index section: up to two triangles each.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/conversion_fixture.h"

namespace {

class FaceLineTest : public ::testing::Test {
 protected:
  void SetUp() override { f.s.inIndexSection = 1; }

  void Handle(const std::string& line) {
    f.SetLine(line);
    HandleFaceLine(f.c);
  }

  ConversionFixture f;
};

TEST_F(FaceLineTest, LinesAndTheFaceLinesTheyGive) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> obj;
  };
  const Case cases[] = {
      {{"0, 1, 2, -1, 2, 3, 0, -1,"}, {"f 1 2 3", "f 3 4 1"}},
      {{"0, 1, 2, -1,"}, {"f 1 2 3"}},
      {{"0 1 2 7 3 4 5 9"}, {"f 1 2 3", "f 4 5 6"}},  // the closing numbers are never examined
      {{"]"}, {}},
      {{""}, {}},
      {{"0, 1, 999, -1,"}, {"f 1 2 1000"}},  // not checked against the vertices written
      // Three numbers after a full line: the corners still held, then the
      // earlier line's second triangle, still in its slots.
      {{"5, 6, 7, -1, 8, 9, 10, -1,", "0, 1, 2"}, {"f 6 7 8", "f 9 10 11", "f 9 10 11", "f 9 10 11"}},
      {{"7 7 7"}, {"f 0 0 0", "f 1 1 1"}},  // before any triangle was loaded
      {{"-0.5, 0, 1, -1,"}, {"f .5 1 2"}},  // passes the first triangle's test
      {{"1e20, 0, 1, -1,"}, {"f 100000002004087734272 1 2"}},  // a whole float above 2^64
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    ConversionFixture fresh;
    fresh.s.inIndexSection = 1;
    for (const std::string& line : c.lines) {
      fresh.SetLine(line);
      HandleFaceLine(fresh.c);
    }
    EXPECT_EQ(fresh.Obj(), CrLfLines(c.obj));
    EXPECT_EQ(fresh.s.facetCount, static_cast<int32_t>(c.obj.size()));
    EXPECT_EQ(fresh.s.elementCount, static_cast<int32_t>(c.obj.size()));
  }
}

TEST_F(FaceLineTest, NegativeFirstTriangleIsReportedAndTheSecondWritten) {
  Handle("-1, 0, 1, -1, 2, 3, 4, -1,");
  EXPECT_EQ(f.Obj(), CrLfLines({"f 3 4 5"}));
  const std::vector<std::string> rows = {" ERROR NEGATIVE INDEX ", "-1 ", " 0 ", " 1 ", "-1 ", " 2 ", " 3 ", " 4 ",
                                         "-1 ", "-1, 0, 1, -1, 2, 3, 4, -1,", "-1  0  1  -1  2  3  4  -1"};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(f.ConsoleRow(static_cast<int>(i) + 1), Field80(rows[i])) << i;
}

TEST_F(FaceLineTest, NegativeSecondTriangleIsReportedAfterTheFirst) {
  Handle("0, 1, 2, -1, 3, -4, 5, -1,");
  EXPECT_EQ(f.Obj(), CrLfLines({"f 1 2 3"}));
  EXPECT_EQ(f.ConsoleRow(1), Field80(" ERROR NEGATIVE INDEX "));
  EXPECT_EQ(f.s.facetCount, 1);
}

TEST_F(FaceLineTest, FractionBetweenMinusOneAndZeroFailsOnlyTheSecondTest) {
  Handle("0, 1, 2, -1, -0.5, 0, 1, -1,");
  EXPECT_EQ(f.Obj(), CrLfLines({"f 1 2 3"}));
  EXPECT_EQ(f.ConsoleRow(1), Field80(" ERROR NEGATIVE INDEX "));
  EXPECT_EQ(f.ConsoleRow(6), Field80("-.5 "));
}

TEST_F(FaceLineTest, CountReportShowsTheCountAndBothFields) {
  Handle("1 2 3");
  EXPECT_EQ(f.ConsoleRow(1), Field80(" ERROR INDEX POINTS LIST <> 8.  3 "));
  EXPECT_EQ(f.ConsoleRow(2), Field80("1 2 3"));
  EXPECT_EQ(f.ConsoleRow(3), Field80("1 2 3"));
}

TEST_F(FaceLineTest, OneNumberIsReportedAndStillHandled) {
  Handle("7");
  EXPECT_EQ(f.ConsoleRow(1), Field80(" ERROR INDEX POINTS LIST <> 8.  1 "));
  EXPECT_EQ(f.ConsoleRow(2), Field80("7"));
  // The corners still held (none yet), then the second triangle of slots
  // 5 to 7, untouched.
  EXPECT_EQ(f.Obj(), CrLfLines({"f 0 0 0", "f 1 1 1"}));
}

TEST_F(FaceLineTest, CountShowsOnRowTwentyThreeEveryTenTriangles) {
  for (int i = 0; i < 4; ++i) Handle("0 1 2 -1 0 1 2 -1");
  Handle("0 1 2 -1");
  EXPECT_EQ(f.ConsoleRow(23), Field80(""));  // 9 triangles
  Handle("0 1 2 -1");
  EXPECT_EQ(f.ConsoleRow(23), Field80("Number of facets: 10 "));
  for (int i = 0; i < 4; ++i) Handle("0 1 2 -1 0 1 2 -1");
  EXPECT_EQ(f.ConsoleRow(23), Field80("Number of facets: 10 "));  // 18
  Handle("0 1 2 -1 0 1 2 -1");
  EXPECT_EQ(f.ConsoleRow(23), Field80("Number of facets: 20 "));
}

TEST_F(FaceLineTest, VertexXHoldsThreeTimesTheLastCorner) {
  Handle("0, 1, 2, -1,");
  EXPECT_EQ(f.s.vertexX, 9);
}

TEST_F(FaceLineTest, WholeVertexNumbersAreWrittenExactly) {
  // The corner arithmetic is exact up to 5592406; from 10000000 the float
  // text would switch to exponent form. Whole numbers are written as digits.
  Handle("5592405, 5592406, 9999998, -1, 9999999, 16777215, 0, -1");
  EXPECT_EQ(f.Obj(), CrLfLines({"f 5592406 5592407 9999999", "f 10000000 16777216 1"}));
  // The arithmetic still runs: vertexX holds the chain's value for 1.
  EXPECT_EQ(f.s.vertexX, 3);
}

TEST_F(FaceLineTest, ElevenNumbersAfterYesTakeTheCountReport) {
  Handle("0 1 2 -1 3 4 5 -1 6 7 8");
  EXPECT_EQ(f.Reports(), "9@312");
  EXPECT_EQ(f.ConsoleRow(1), Field80(" ERROR INDEX POINTS LIST <> 8.  11 "));
  EXPECT_EQ(f.Obj(), CrLfLines({"f 0 0 0", "f 4 5 6"}));
}

TEST_F(FaceLineTest, ListingAboveTheTenthSlotRaisesForEachPrint) {
  // Twelve numbers take the count report; the stale corners are written and
  // the second triangle, with a negative number, is reported.
  Handle("0 1 2 -1 -3 4 5 -1 6 7 8 9");
  EXPECT_EQ(f.Reports(), "9@312 9@312 9@205 9@205");
  EXPECT_EQ(f.Obj(), CrLfLines({"f 0 0 0"}));
  EXPECT_EQ(f.ConsoleRow(1), Field80(" ERROR INDEX POINTS LIST <> 8.  12 "));
  EXPECT_EQ(f.ConsoleRow(4), Field80(" ERROR NEGATIVE INDEX "));
  EXPECT_EQ(f.ConsoleRow(13), Field80(" 6 "));
  EXPECT_EQ(f.ConsoleRow(14), Field80(" 7 "));  // the tenth slot, the last listed
  EXPECT_EQ(f.ConsoleRow(15), Field80("0 1 2 -1 -3 4 5 -1 6 7 8 9"));
}

}  // namespace
