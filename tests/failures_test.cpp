// The failure service: first failure wins, reports, Yes and No, criticals.
#include <gtest/gtest.h>

#include "runtime/failures.h"
#include "tests/support/scripted_failures.h"

namespace {

using Lines = std::vector<std::string>;

TEST(FailuresTest, ReportNamesCodeStatementAndDescription) {
  TestFailures t;
  t.failures.RaiseFailure(53);
  t.failures.AfterStatement(55);
  ASSERT_EQ(t.script.reports.size(), 1u);
  EXPECT_EQ(t.script.reports[0].title, "Unhandled Error #53");
  EXPECT_EQ(t.script.reports[0].lines, (Lines{"Line:55", "File not found", "Continue?"}));
  EXPECT_FALSE(t.script.reports[0].critical);
  EXPECT_FALSE(t.failures.FailurePending());
}

// Both codes are raised before the boundary at 70, and the one report names 52. The later 62 is
// dropped, not queued, because it is usually a consequence of the first.
TEST(FailuresTest, FirstFailureOfAStatementWins) {
  TestFailures t;
  t.failures.RaiseFailure(52);
  t.failures.RaiseFailure(62);
  t.failures.AfterStatement(70);
  ASSERT_EQ(t.script.reports.size(), 1u);
  EXPECT_EQ(t.script.reports[0].title, "Unhandled Error #52");
}

// The code is replaced before its description is looked up, so both 0 and -3 give the title and
// the text of 5.
TEST(FailuresTest, CodesAtOrBelowZeroBecomeFive) {
  for (int32_t code : {0, -3}) {
    TestFailures t;
    t.failures.RaiseFailure(code);
    t.failures.AfterStatement(7);
    ASSERT_EQ(t.script.reports.size(), 1u);
    EXPECT_EQ(t.script.reports[0].title, "Unhandled Error #5");
    EXPECT_EQ(t.script.reports[0].lines[1], "Illegal function call");
  }
}

// A code without a text of its own falls back to "Unprintable error". That includes 11 here,
// although raising 11 shows "Division by zero": the critical path brings its own text and does not
// use this table.
TEST(FailuresTest, DescriptionsOfTheTable) {
  const std::pair<int32_t, std::string_view> cases[] = {
      {1, "NEXT without FOR"},        {9, "Subscript out of range"},
      {62, "Input past end of file"}, {75, "Path/File access error"},
      {76, "Path not found"},         {258, "Invalid handle"},
      {313, "Source and destination memory have been freed"},
      {15, "Unprintable error"},      {11, "Unprintable error"},
      {77, "Unprintable error"},      {1000, "Unprintable error"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(FailureDescription(code), text) << code;
}

// A scripted false is the answer No. It leaves AfterStatement as a ProgramStopped exception, so no
// code after the failed statement runs, and the stop is counted once.
TEST(FailuresTest, NoStopsTheProgram) {
  TestFailures t;
  t.script.answers = {false};
  t.failures.RaiseFailure(53);
  EXPECT_THROW(t.failures.AfterStatement(55), ProgramStopped);
  EXPECT_EQ(t.script.stops, 1);
}

TEST(FailuresTest, NothingHappensAtABoundaryWithoutEvents) {
  TestFailures t;
  t.failures.AfterStatement(12);
  EXPECT_TRUE(t.script.reports.empty());
}

// With nothing pending, Test hands back the condition it was given. With a failure pending it
// first reports it under its own statement number, 253, and after Yes returns true even for a
// false condition, so the caller enters the guarded branch.
TEST(FailuresTest, FailedTestCountsAsSatisfied) {
  TestFailures t;
  EXPECT_FALSE(t.failures.Test(253, false));
  t.failures.RaiseFailure(52);
  EXPECT_TRUE(t.failures.Test(253, false));
  EXPECT_EQ(t.script.reports.at(0).lines[0], "Line:253");
}

// These codes throw from RaiseFailure itself, without waiting for a boundary. The titles number
// the places where memory runs out: 257 is #1, and from 502 on the number is the code less 500, so
// 518 gives #18. Code 11 has no number.
TEST(FailuresTest, CriticalCodesStopAtOnce) {
  const struct {
    int32_t code;
    std::string_view title, text;
  } cases[] = {
      {11, "Critical Error", "Division by zero"},
      {257, "Critical Error #1", "Out of memory"},
      {502, "Critical Error #2", "Out of memory"},
      {504, "Critical Error #4", "Out of memory"},
      {518, "Critical Error #18", "Out of memory"},
  };
  for (const auto& c : cases) {
    TestFailures t;
    t.failures.RaiseFailure(52);  // a pending failure does not hold a critical one back
    EXPECT_THROW(t.failures.RaiseFailure(c.code), ProgramStopped) << c.code;
    ASSERT_EQ(t.script.reports.size(), 1u);
    EXPECT_EQ(t.script.reports[0].title, c.title);
    // The description is the only line: no statement number is known yet at the raise, and no
    // "Continue?" is asked because the program stops in any case.
    EXPECT_EQ(t.script.reports[0].lines, (Lines{std::string(c.text)}));
    EXPECT_TRUE(t.script.reports[0].critical);
  }
}

// Unlike the codes that stop at once, 305 is recorded first and turns critical at the boundary.
// Its report therefore has a "Line:" entry, keeps the whole code in the title and still asks
// nothing.
TEST(FailuresTest, MemoryRegionCodesAreCriticalWhenReported) {
  TestFailures t;
  t.failures.RaiseFailure(305);
  EXPECT_TRUE(t.script.reports.empty());
  EXPECT_THROW(t.failures.AfterStatement(9), ProgramStopped);
  ASSERT_EQ(t.script.reports.size(), 1u);
  EXPECT_EQ(t.script.reports[0].title, "Critical Error #305");
  EXPECT_EQ(t.script.reports[0].lines, (Lines{"Line:9", "Source memory has been freed"}));
}

TEST(FailuresTest, CriticalRangesEndWhereTheyShould) {
  const struct {
    int32_t code;
    bool atOnce;          // shown as it is raised
    bool whenReported;    // recorded, then shown as critical at the boundary
    const char* reason;
  } kCases[] = {
      {299, false, false, "below the memory-region codes"},
      {300, false, true, "the first memory-region code"},
      {313, false, true, "the last memory-region code"},
      {314, false, false, "above the memory-region codes"},
      {501, false, false, "below the places where memory runs out"},
      {502, true, false, "the first such place, Critical Error #2"},
      {518, true, false, "the last such place, Critical Error #18"},
      {519, false, false, "above the places where memory runs out"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    TestFailures t;
    // Rows that stop at once are finished here, since there is no pending code and no boundary
    // left to check.
    if (c.atOnce) {
      EXPECT_THROW(t.failures.RaiseFailure(c.code), ProgramStopped);
      ASSERT_EQ(t.script.reports.size(), 1u);
      EXPECT_TRUE(t.script.reports[0].critical);
      continue;
    }
    t.failures.RaiseFailure(c.code);
    EXPECT_TRUE(t.script.reports.empty());
    EXPECT_EQ(t.failures.pendingFailure(), c.code);
    if (c.whenReported) {
      EXPECT_THROW(t.failures.AfterStatement(9), ProgramStopped);
    } else {
      t.failures.AfterStatement(9);
    }
    ASSERT_EQ(t.script.reports.size(), 1u);
    EXPECT_EQ(t.script.reports[0].critical, c.whenReported);
    // Both kinds of report made at a boundary show the code unchanged: 299 gives "Unhandled Error
    // #299" and 300 gives "Critical Error #300".
    EXPECT_EQ(t.script.reports[0].title,
              (c.whenReported ? "Critical Error #" : "Unhandled Error #") + std::to_string(c.code));
  }
}

// PostCritical must return normally, since only the AfterStatement call is expected to throw. The
// title is the same as when 11 is raised directly.
TEST(FailuresTest, PostedCriticalIsRaisedAtTheNextBoundary) {
  TestFailures t;
  t.failures.PostCritical(11);
  EXPECT_THROW(t.failures.AfterStatement(70), ProgramStopped);
  EXPECT_EQ(t.script.reports.at(0).title, "Critical Error");
}

}  // namespace
