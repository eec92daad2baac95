/*
 * Sorts one curses read into a key, stop, pause, resize or nothing. The status picks the route:
 * key codes go through FunctionKey and its scan code table, characters through a chain of tests
 * ending in a search of code page 437. What matches nowhere returns the default, kIgnored.
 */
#include "runtime/terminal_keys.h"

#include <array>

#include "runtime/cp437.h"

// Both must precede the include, as curses.h reads them; the second stops macros with common names
// such as erase.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace {

// Keys without a character arrive as two bytes, 0 and the PC scan code.
struct ScanKey {
  int curses;
  uint8_t scan;
};
// Searched by curses code, first match wins; scan codes may repeat, as 71 does.
constexpr std::array kScanKeys{
    ScanKey{KEY_HOME, 71},  ScanKey{KEY_UP, 72},     ScanKey{KEY_PPAGE, 73}, ScanKey{KEY_LEFT, 75},
    ScanKey{KEY_RIGHT, 77}, ScanKey{KEY_END, 79},    ScanKey{KEY_DOWN, 80},  ScanKey{KEY_NPAGE, 81},
    ScanKey{KEY_IC, 82},    ScanKey{KEY_DC, 83},     ScanKey{KEY_BTAB, kScanShiftTab},
    // The keypad's corners, as some terminals report them.
    ScanKey{KEY_A1, 71},    ScanKey{KEY_A3, 73},     ScanKey{KEY_C1, 79},    ScanKey{KEY_C3, 81},
    ScanKey{KEY_FIND, 71},  ScanKey{KEY_SELECT, 79},
    // F1 to F10 are 59 to 68; F11 and F12 came later and got 133 and 134.
    ScanKey{KEY_F(1), 59},  ScanKey{KEY_F(2), 60},   ScanKey{KEY_F(3), 61},  ScanKey{KEY_F(4), 62},
    ScanKey{KEY_F(5), 63},  ScanKey{KEY_F(6), 64},   ScanKey{KEY_F(7), 65},  ScanKey{KEY_F(8), 66},
    ScanKey{KEY_F(9), 67},  ScanKey{KEY_F(10), 68},  ScanKey{KEY_F(11), 133}, ScanKey{KEY_F(12), 134},
};

TerminalInput KeyInput(uint8_t code, uint8_t scan = 0) { return {TerminalInputKind::kKey, Key{code, scan}}; }

TerminalInput FunctionKey(wint_t code) {
  if (code == KEY_RESIZE) return {TerminalInputKind::kResize, {}};
  // Enter and Backspace carry a character, so they cannot be table rows, which all give code 0.
  if (code == KEY_ENTER) return KeyInput(kKeyEnter);
  if (code == KEY_BACKSPACE) return KeyInput(kKeyBackspace);
  for (const ScanKey& key : kScanKeys) {
    if (key.curses == static_cast<int>(code)) return KeyInput(0, key.scan);
  }
  return {};
}

}  // namespace

TerminalInput TranslateTerminalInput(int status, wint_t input) {
  // Key codes and characters overlap in number: 258 is KEY_DOWN or U+0102.
  if (status == KEY_CODE_YES) return FunctionKey(input);
  if (status != OK) return {};
  if (input == kKeyCtrlC) return {TerminalInputKind::kStop, {}};
  if (input == kKeyCtrlS) return {TerminalInputKind::kPause, {}};
  if (input == kKeyLineFeed || input == kKeyEnter) return KeyInput(kKeyEnter);
  if (input == kKeyDelete) return KeyInput(kKeyBackspace);  // what most terminals send for Backspace
  // The control keys above are below 128 too, so they must be tested first.
  if (input < 128) return KeyInput(static_cast<uint8_t>(input));
  // The lowest matching byte wins: é (U+00E9) gives 130.
  for (int byte = 128; byte < 256; ++byte) {
    if (Cp437Glyph(static_cast<uint8_t>(byte)) == static_cast<char32_t>(input)) {
      return KeyInput(static_cast<uint8_t>(byte));
    }
  }
  return {};
}
