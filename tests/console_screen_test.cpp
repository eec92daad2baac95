// The screen model: printing, wrapping, control bytes, scrolling, fitting.
#include <gtest/gtest.h>

#include <string>

#include "runtime/console_screen.h"
#include "tests/support/console_fixtures.h"

namespace {

// A cursor state to expect, with rows and columns counted from 1. While held is true, column 80
// has been filled and the step to the next row is still owed; it is taken when more text comes.
struct Position {
  int row, column;
  bool held;
};

// The checks are not fatal, so one failure reports all the fields that are wrong.
void ExpectCursor(const ConsoleScreen& screen, Position expected) {
  const CursorState cursor = screen.cursor();
  EXPECT_EQ(cursor.row, expected.row);
  EXPECT_EQ(cursor.column, expected.column);
  EXPECT_EQ(cursor.held, expected.held);
}

TEST(ConsoleScreenTest, StartsBlankWithAttributeSeven) {
  ConsoleScreen screen;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(screen, row), Field80(""));
    EXPECT_EQ(screen.CellAt(row, 80).attribute, 7);
  }
  ExpectCursor(screen, {1, 1, false});
}

TEST(ConsoleScreenTest, WrapsAtEightyColumns) {
  const std::string eighty(80, 'a');
  struct Case {
    const char* name;
    std::string text;
    bool endLine;
    Position cursor;
    std::string row2;
  };
  // A line end after exactly 80 bytes must use up the owed step and not add a second one, or an
  // empty row would follow each full row. The 81st byte takes that step first, lands in column 1
  // and leaves the cursor in column 2.
  const Case cases[] = {
      {"80 bytes with the line ended take one row", eighty, true, {2, 1, false}, Field80("")},
      {"80 bytes without a line end hold the cursor", eighty, false, {1, 80, true}, Field80("")},
      {"the 81st byte goes to column 1 of the next row", eighty + "b", false, {2, 2, false}, Field80("b")},
      {"79 bytes and a line end", std::string(79, 'a'), true, {2, 1, false}, Field80("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleScreen screen;
    screen.PrintText(c.text, c.endLine);
    EXPECT_EQ(RowText(screen, 1), Field80(c.text.substr(0, 80)));
    EXPECT_EQ(RowText(screen, 2), c.row2);
    ExpectCursor(screen, c.cursor);
  }
}

TEST(ConsoleScreenTest, HeldCursorMovesOnlyForMoreText) {
  ConsoleScreen screen;
  screen.PrintText(std::string(80, 'a'), false);
  screen.PrintText("", true);  // ends the owed line, leaves no empty row
  ExpectCursor(screen, {2, 1, false});
  screen.PrintText(std::string(80, 'b'), false);
  // The cursor is held at the end of row 2, so this byte first moves to row 3 and is shown there.
  screen.PrintText("c", false);
  EXPECT_EQ(RowText(screen, 3), Field80("c"));
  ExpectCursor(screen, {3, 2, false});
}

TEST(ConsoleScreenTest, TabExpandsToTheNextStopAfterAMultipleOfEight) {
  struct Case {
    int startColumn;
    int endColumn;
  };
  // Stops are columns 9, 17, 25 and so on, and a tab fills at least one column. From column 8 it
  // writes one blank and x lands in 9; from column 9 it writes eight and x lands in 17.
  const Case cases[] = {{1, 9}, {7, 9}, {8, 9}, {9, 17}, {16, 17}, {65, 73}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startColumn);
    ConsoleScreen screen;
    screen.MoveCursor(1, c.startColumn);
    screen.PrintText("\tx", false);
    EXPECT_EQ(screen.CellAt(1, c.endColumn).character, 'x');
  }
  ConsoleScreen wrapped;
  wrapped.MoveCursor(1, 73);
  wrapped.PrintText("\tx", false);  // blanks to column 80, one more: the row is full
  EXPECT_EQ(wrapped.CellAt(2, 1).character, 'x');
  ConsoleScreen screen;
  screen.MoveCursor(1, 80);
  screen.PrintText("\t", false);  // one blank fills column 80: held
  ExpectCursor(screen, {1, 80, true});
}

TEST(ConsoleScreenTest, ControlBytesActInsteadOfShowing) {
  struct Case {
    const char* name;
    std::string text;
    Position cursor;
  };
  // Every case starts at row 3, column 5. In the line feed row "ab" fills columns 5 and 6, the
  // control byte goes to column 1 of row 4, and "cd" leaves the cursor in column 3. Carriage
  // return alone does the same here.
  const Case cases[] = {
      {"line feed", "ab\ncd", {4, 3, false}},
      {"carriage return", "ab\rcd", {4, 3, false}},
      {"home", "ab\x0b", {1, 1, false}},
      {"right", "\x1c\x1c", {3, 7, false}},
      {"left", "\x1d", {3, 4, false}},
      {"up", "\x1e", {2, 5, false}},
      {"down", "\x1f", {4, 5, false}},
      {"bell", "\a", {3, 5, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleScreen screen;
    // Without this the bell case would spend real time on the pause.
    screen.bellPause = std::chrono::milliseconds(0);
    screen.MoveCursor(3, 5);
    screen.PrintText(c.text, false);
    ExpectCursor(screen, c.cursor);
  }
}

TEST(ConsoleScreenTest, CursorMovesStopAtTheEdges) {
  ConsoleScreen screen;
  screen.PrintText("\x1d\x1e", false);  // left and up at the home position
  ExpectCursor(screen, {1, 1, false});
  screen.MoveCursor(2, 1);
  screen.PrintText("\x1d", false);  // left from column 1 goes to the end of the row above
  ExpectCursor(screen, {1, 80, false});
  screen.PrintText("\x1c", false);  // right from column 80 goes to the next row
  ExpectCursor(screen, {2, 1, false});
  screen.MoveCursor(24, 80);
  // Neither byte may move the cursor: row 25 lies outside the scrolling area, and a cursor move
  // does not scroll.
  screen.PrintText("\x1c\x1f", false);  // the last cell of the scrolling area
  ExpectCursor(screen, {24, 80, false});
}

TEST(ConsoleScreenTest, FormFeedClearsEveryRowAndHomes) {
  ConsoleScreen screen;
  screen.MoveCursor(25, 1);
  screen.PrintText("bottom", false);
  screen.MoveCursor(10, 1);
  // Printed from row 10, the form feed must still clear row 25, which scrolling leaves alone.
  screen.PrintText("middle\x0c", false);
  EXPECT_EQ(RowText(screen, 25), Field80(""));
  EXPECT_EQ(RowText(screen, 10), Field80(""));
  ExpectCursor(screen, {1, 1, false});
}

TEST(ConsoleScreenTest, ScrollingNeverTouchesRowTwentyFive) {
  ConsoleScreen screen;
  screen.MoveCursor(25, 1);
  screen.PrintText("status", false);
  screen.MoveCursor(1, 1);
  for (int line = 1; line <= 25; ++line) screen.PrintText("line " + std::to_string(line), true);
  EXPECT_EQ(RowText(screen, 1), Field80("line 3"));
  EXPECT_EQ(RowText(screen, 23), Field80("line 25"));
  EXPECT_EQ(RowText(screen, 24), Field80(""));
  EXPECT_EQ(RowText(screen, 25), Field80("status"));
  ExpectCursor(screen, {24, 1, false});
}

TEST(ConsoleScreenTest, LineEndedOnRowTwentyFiveScrollsTheArea) {
  ConsoleScreen screen;
  screen.PrintText("top", true);
  screen.MoveCursor(25, 1);
  // Row 25 keeps its text while rows 1 to 24 move up, which pushes "top" off the screen; the
  // cursor goes back into the area, to row 24.
  screen.PrintText("last", true);
  EXPECT_EQ(RowText(screen, 1), Field80(""));
  EXPECT_EQ(RowText(screen, 25), Field80("last"));
  ExpectCursor(screen, {24, 1, false});
}

TEST(ConsoleScreenTest, FitTextStartsANewRowOnlyWhenNeeded) {
  ConsoleScreen screen;
  screen.MoveCursor(5, 70);
  // FitText only places the cursor and prints nothing, as the checks show. From column 70, 17
  // bytes would end in column 86, so it goes to the next row; from column 64 they end in column 80
  // and it stays.
  screen.FitText("Number of points:");  // 17 bytes from column 70 do not fit
  ExpectCursor(screen, {6, 1, false});
  screen.FitText(std::string(90, 'x'));  // column 1: printed in place, it wraps
  ExpectCursor(screen, {6, 1, false});
  screen.MoveCursor(5, 64);
  screen.FitText(std::string(17, 'x'));  // ends exactly on column 80
  ExpectCursor(screen, {5, 64, false});
}

TEST(ConsoleScreenTest, MoveCursorRefusesPositionsOffTheScreen) {
  ConsoleScreen screen;
  // Each pair is one step outside one edge of the 25 by 80 screen. A refused move must leave the
  // cursor where it was.
  for (auto [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    EXPECT_FALSE(screen.MoveCursor(row, column));
  }
  ExpectCursor(screen, {1, 1, false});
  EXPECT_TRUE(screen.MoveCursor(25, 80));
}

TEST(KeyQueueTest, FifteenKeysWaitAndTheSixteenthIsDropped) {
  KeyQueue queue;
  for (uint8_t i = 0; i < 15; ++i) EXPECT_TRUE(queue.Put(Key{static_cast<uint8_t>('a' + i), 0}));
  // The refused key must leave no trace: z appears once in the rest, from the second Put, which
  // succeeds because Take has freed a place.
  EXPECT_FALSE(queue.Put(Key{'z', 0}));
  EXPECT_EQ(queue.Take(), "a");
  EXPECT_TRUE(queue.Put(Key{'z', 0}));
  std::string rest;
  // An empty string means an empty queue, and that ends the loop.
  for (std::string key = queue.Take(); !key.empty(); key = queue.Take()) rest += key;
  EXPECT_EQ(rest, "bcdefghijklmnoz");
}

TEST(KeyQueueTest, KeysWithoutACharacterGiveTwoBytes) {
  KeyQueue queue;
  queue.Put(Key{0, 72});   // arrow up
  queue.Put(Key{'a', 30});  // a character with its scan code
  queue.Put(Key{0, 0});     // byte 0 typed as such
  // The result is byte 0 followed by the key's second number, 72 or 0x48. The explicit length is
  // needed because a plain literal would end at its first zero byte. With both numbers 0, a single
  // zero byte comes back.
  EXPECT_EQ(queue.Take(), std::string("\0\x48", 2));
  EXPECT_EQ(queue.Take(), "a");
  EXPECT_EQ(queue.Take(), std::string("\0", 1));
  EXPECT_EQ(queue.Take(), "");
}

}  // namespace
