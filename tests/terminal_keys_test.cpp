// What one key read from the terminal means to the program.
#include "runtime/terminal_keys.h"

#include <gtest/gtest.h>

// Both macros must stand before the include of curses.h, which reads them: the first turns on the
// wide-character declarations, the second keeps curses from defining function-like macros over
// ordinary names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace {

TEST(TerminalKeysTest, EachInputMeansItsKeyOrRequest) {
  using Kind = TerminalInputKind;
  // One row per input. The status is needed beside the input because a function key's code and a
  // character share one number range: KEY_CODE_YES marks a key code, OK a character.
  const struct {
    int status;
    wint_t input;
    Kind kind;
    uint8_t code;
    uint8_t scan;
    const char* reason;
  } kCases[] = {
      {OK, 'a', Kind::kKey, 'a', 0, "an ASCII character is its byte"},
      {OK, 13, Kind::kKey, kKeyEnter, 0, "CR is Enter"},
      {OK, 10, Kind::kKey, kKeyEnter, 0, "LF (Ctrl+J) is Enter too"},
      {KEY_CODE_YES, KEY_ENTER, Kind::kKey, kKeyEnter, 0, "the keypad's Enter"},
      {OK, 127, Kind::kKey, kKeyBackspace, 0, "Delete, where the terminal's Backspace is ^H"},
      {OK, 8, Kind::kKey, kKeyBackspace, 0, "Ctrl+H is Backspace's own byte"},
      {KEY_CODE_YES, KEY_BACKSPACE, Kind::kKey, kKeyBackspace, 0, "the Backspace code"},
      {OK, 9, Kind::kKey, kKeyTab, 0, "Tab"},
      {OK, 27, Kind::kKey, kKeyEscape, 0, "Esc"},
      {OK, 3, Kind::kStop, 0, 0, "Ctrl+C is Ctrl+Break: a stop request"},
      {OK, 19, Kind::kPause, 0, 0, "Ctrl+S stands in for the Pause key"},
      {KEY_CODE_YES, KEY_RESIZE, Kind::kResize, 0, 0, "the terminal changed its size"},
      {KEY_CODE_YES, KEY_LEFT, Kind::kKey, 0, kScanLeft, "an arrow: 0 and its scan code"},
      {KEY_CODE_YES, KEY_RIGHT, Kind::kKey, 0, kScanRight, "the other arrow"},
      {KEY_CODE_YES, KEY_BTAB, Kind::kKey, 0, kScanShiftTab, "Shift+Tab"},
      {KEY_CODE_YES, KEY_HOME, Kind::kKey, 0, 71, "Home"},
      {KEY_CODE_YES, KEY_F(1), Kind::kKey, 0, 59, "F1"},
      {KEY_CODE_YES, KEY_F(12), Kind::kKey, 0, 134, "F12 came later than F10 and got 134"},
      {KEY_CODE_YES, KEY_MOUSE, Kind::kIgnored, 0, 0, "a code the program has no key for"},
      {OK, 0xE8, Kind::kKey, 138, 0, "e with grave accent: its code page 437 byte"},
      {OK, 0x2502, Kind::kKey, 179, 0, "a box-drawing line: its code page 437 byte"},
      {OK, 0x20AC, Kind::kIgnored, 0, 0, "the euro sign: not in code page 437"},
      {ERR, 0, Kind::kIgnored, 0, 0, "no key"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    const TerminalInput input = TranslateTerminalInput(c.status, c.input);
    // Cast to int so that a mismatch prints as two numbers.
    EXPECT_EQ(static_cast<int>(input.kind), static_cast<int>(c.kind));
    // Only a key carries a code and a scan value to compare; in rows of the other kinds the two
    // zeros merely fill the columns. In key rows both are checked, so an arrow must give code 0
    // together with its scan code.
    if (c.kind != Kind::kKey) continue;
    EXPECT_EQ(input.key.code, c.code);
    EXPECT_EQ(input.key.scan, c.scan);
  }
}

}  // namespace
