// Typed lines, the final wait and the stream console's exact behaviour.
#include <gtest/gtest.h>

#include <string>

#include "runtime/console.h"
#include "runtime/stream_console.h"
#include "tests/support/console_fixtures.h"

namespace {

// Reads one typed line from `keys` after the prompt "? ".
std::string TypeLine(const std::string& keys) {
  ScriptedConsole console;
  TestFailures t;
  console.Type(keys);
  console.PrintText(t.failures, "? ", false);
  // Starts with a value so that a read which leaves it untouched shows up as "old". The keys must
  // include an Enter, or the read throws ProgramStopped.
  Text value = "old";
  console.ReadTypedLine(t.failures, value);
  return value;
}

// A typed line read from scripted keys, with a failure service of its own.
class TypedLineTest : public ::testing::Test {
 protected:
  ScriptedConsole console;
  TestFailures t;
};

TEST_F(TypedLineTest, EditingRules) {
  struct Case {
    const char* name;
    std::string keys;
    std::string value;
  };
  // Tabs are counted from the length of the typed text, not from the screen column: after 5 bytes
  // 3 blanks reach 8, although the prompt takes two columns more. The literal before "b" is split
  // because the hex escape \x1f would otherwise take in the b as another digit.
  const Case cases[] = {
      {"a comma is refused", "ab,c\r", "abc"},
      {"a comma inside quotes is kept", "\"a,b\"\r", "a,b"},
      {"nothing may follow the closing quote", "\"ab\"c\r", "ab"},
      {"blanks are kept at both ends", " x \r", " x "},
      {"a quote after the first byte is ordinary", "a\"\r", "a\""},
      {"an unclosed quote runs to the end", "\"ab\r", "ab"},
      {"backspace removes the last byte", "abX\bc\r", "abc"},
      {"backspace on an empty line does nothing", "\b\b\r", ""},
      {"tab after 5 bytes adds 3 blanks", "abcde\t\r", "abcde   "},
      {"tab after 8 bytes adds 8 blanks", "abcdefgh\t\r", "abcdefgh        "},
      {"cursor and page bytes are ignored", "a\n\x0b\x0c\x1c\x1d\x1e\x1f" "b\r", "ab"},
      {"enter on an empty line", "\r", ""},
      {"a 256th byte is ignored", std::string(256, 'q') + "\r", std::string(255, 'q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypeLine(c.keys), c.value);
  }
}

TEST_F(TypedLineTest, KeysWithoutACharacterAreDropped) {
  // What drops a key is its zero character, not its second number: a, b and Enter carry one too
  // and still count.
  console.script = {Key{'a', 30}, Key{0, 72}, Key{0, 75}, Key{'b', 48}, Key{13, 28}};
  Text value;
  console.ReadTypedLine(t.failures, value);
  EXPECT_EQ(value, "ab");
}

TEST_F(TypedLineTest, ShowsTheTextAndEndsTheLine) {
  console.Type("in.iv\r");
  console.PrintText(t.failures, "? ", false);
  Text value;
  console.ReadTypedLine(t.failures, value);
  EXPECT_EQ(RowText(console.screen(), 1), Field80("? in.iv"));
  EXPECT_EQ(console.screen().cursor().row, 2);
  EXPECT_FALSE(console.screen().Image().cursorVisible);
}

TEST_F(TypedLineTest, BackspaceRedisplaysAcrossARowBoundary) {
  // From column 79, a and b fill the row and c goes to column 1 of the next. The two backspaces
  // remove c and then b, so the erasing has to go back over the row boundary.
  console.screen().MoveCursor(1, 79);
  console.Type("abc\b\b\r");
  Text value;
  console.ReadTypedLine(t.failures, value);
  EXPECT_EQ(value, "a");
  EXPECT_EQ(RowText(console.screen(), 1), Field80(std::string(78, ' ') + "a"));
  EXPECT_EQ(RowText(console.screen(), 2), Field80(""));
}

TEST_F(TypedLineTest, RefusedKeystrokeLeavesNoTrace) {
  console.Type("a,\r");
  Text value;
  console.ReadTypedLine(t.failures, value);
  EXPECT_EQ(RowText(console.screen(), 1), Field80("a"));
}

TEST_F(TypedLineTest, NoMoreKeysStopsWithoutANewLine) {
  console.Type("ab");
  Text value;
  // The keys run out before an Enter, so the read cannot return a line; the cursor staying on row
  // 1 shows that no line end was printed.
  EXPECT_THROW(console.ReadTypedLine(t.failures, value), ProgramStopped);
  EXPECT_TRUE(console.stopRequested());
  EXPECT_EQ(console.screen().cursor().row, 1);
}

TEST_F(TypedLineTest, DoesNothingWhileAFailureIsPending) {
  console.Type("ab\r");
  t.failures.RaiseFailure(52);
  Text value = "kept";
  console.ReadTypedLine(t.failures, value);
  EXPECT_EQ(value, "kept");
  // All three keys, Enter included, are still waiting, so the read returned before taking one.
  EXPECT_EQ(console.script.size(), 3u);
}

TEST(ConsoleTest, PrintLineSkipsTheRestOnceAFailureIsPending) {
  ScriptedConsole console;
  TestFailures t;
  console.PrintLine(t.failures, {"Number of points:", " 10 "});
  EXPECT_EQ(RowText(console.screen(), 1), Field80("Number of points: 10 "));
  // Row 0 is off the screen, which raises failure 5 and leaves it pending for the PrintLine below.
  console.MoveCursor(t.failures, 0, 1);
  EXPECT_EQ(t.failures.pendingFailure(), 5);
  console.PrintLine(t.failures, {"skipped"});
  EXPECT_EQ(RowText(console.screen(), 2), Field80(""));
}

TEST(ConsoleTest, PauseWaitsForTheNextKeyWhichIsNotQueued) {
  ScriptedConsole console;
  console.RequestPause();
  // This key is used up by ending the pause. If it were queued as well, the line read below would
  // be "xy".
  console.DeliverKey(Key{'x', 0});  // ends the pause
  console.ServiceRequests();        // returns at once
  console.Type("y\r");
  TestFailures t;
  Text value;
  console.ReadTypedLine(t.failures, value);
  EXPECT_EQ(value, "y");
}

TEST(EndProgramTest, DiscardsWaitingKeysShowsThePromptAndStops) {
  ScriptedConsole console;
  TestFailures t;
  console.DeliverKey(Key{'k', 0});  // typed during the conversion
  // The wait has to take this key and not the earlier k. If k ended the wait, the script would
  // still hold the arrow key, and the last check would fail.
  console.script = {Key{0, 72}};     // an arrow key ends the wait
  console.screen().PrintText("Done", true);
  EXPECT_THROW(console.EndProgram(), ProgramStopped);
  EXPECT_EQ(RowText(console.screen(), 25), Field80("Press any key to continue"));
  EXPECT_EQ(RowText(console.screen(), 1), Field80("Done"));
  EXPECT_TRUE(console.script.empty());
}

TEST(StreamConsoleTest, LineFeedIsEnterExceptAfterCarriageReturn) {
  // The line feed after a's carriage return is skipped, while those after b and c each end a line.
  // The carriage return after c's line feed is an Enter of its own and gives the empty line, so
  // there are five lines in all.
  MemoryStreams streams("a\r\nb\nc\n\rd\r");
  StreamConsole console(streams.input(), streams.screen(), streams.reports());
  TestFailures t;
  std::string values;
  for (int i = 0; i < 5; ++i) {
    Text value;
    console.ReadTypedLine(t.failures, value);
    values += "[" + value + "]";
  }
  EXPECT_EQ(values, "[a][b][c][][d]");
}

TEST(StreamConsoleTest, ReportsAnswerFromTheFirstDecidingKey) {
  // Keys that decide nothing are passed over, so "xq y" answers Yes at its fourth key. Enter
  // counts as Yes in both its forms.
  const struct {
    std::string keys;
    bool yes;
    std::string answer;
  } cases[] = {
      {"y", true, "[Yes]"},  {"Y", true, "[Yes]"},  {"\r", true, "[Yes]"}, {"\n", true, "[Yes]"},
      {"n", false, "[No]"},  {"N", false, "[No]"},  {"\x1b", false, "[No]"},
      {"xq y", true, "[Yes]"}, {"", false, "[No]"},  // the end of the input answers No
  };
  const FailureReport report = BuildReport(53, 55);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    MemoryStreams streams(c.keys);
    StreamConsole console(streams.input(), streams.screen(), streams.reports());
    EXPECT_EQ(console.AskToContinue(report), c.yes);
    EXPECT_EQ(streams.ReportText(),
              "Unhandled Error #53\nLine:55\nFile not found\nContinue?\n" + c.answer + "\n");
  }
}

TEST(StreamConsoleTest, CriticalReportIsAcknowledged) {
  // With no input at all the report must still finish and print its [OK].
  MemoryStreams streams("");
  StreamConsole console(streams.input(), streams.screen(), streams.reports());
  console.ShowCritical(FailureReport{"Critical Error", {"Division by zero"}, true});
  EXPECT_EQ(streams.ReportText(), "Critical Error\nDivision by zero\n[OK]\n");
}

TEST(StreamConsoleTest, FinalScreenIsTwentyFiveRowsOfGlyphs) {
  MemoryStreams streams("");
  StreamConsole console(streams.input(), streams.screen(), streams.reports());
  TestFailures t;
  // Bytes above 127 and control codes with a glyph come out as Unicode characters. The blanks and
  // the zero byte at the end of the row are trimmed, but the \xff before them is kept as a
  // no-break space.
  console.PrintLine(t.failures, {std::string("a\x01\xb0\xe1\xff  ") + std::string("\0", 1) + "  "});
  console.MoveCursor(t.failures, 25, 1);
  console.PrintText(t.failures, "end", false);
  console.Finish();
  std::string expected = "a\u263a\u2591\u00df\u00a0\n";
  for (int row = 2; row <= 24; ++row) expected += "\n";
  expected += "end\n";
  EXPECT_EQ(streams.ScreenText(), expected);
}

}  // namespace
