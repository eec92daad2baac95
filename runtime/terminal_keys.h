// runtime/terminal_keys.h - what one key read from the terminal means.
//
// The window thread reads the keyboard with the curses library's wget_wch,
// which gives a status (OK for a character, KEY_CODE_YES for a key the
// terminal reports by a code) and the character or code. This turns the pair
// into what the program sees: a key in the PC's form, a stop or pause
// request, or a change of the terminal's size. Pure: no curses state.
#pragma once

#include <cwchar>

#include "runtime/key_queue.h"

enum class TerminalInputKind {
  kIgnored,  // nothing the program has a code for
  kKey,      // `key` goes to the program (or the report box)
  kStop,     // Ctrl+C, the PC's Ctrl+Break: a stop request, served at once
  kPause,    // Ctrl+S, the Pause key's stand-in
  kResize,   // the terminal changed its size
};

struct TerminalInput {
  TerminalInputKind kind = TerminalInputKind::kIgnored;
  Key key{0, 0};
};

// Enter is CR, LF (Ctrl+J) or the keypad's Enter; Backspace is byte 8, the
// Delete byte 127 or the Backspace code. ASCII characters are their byte; a
// character beyond ASCII becomes the code page 437 byte with that glyph, so
// the screen shows what was typed (one the code page lacks is ignored).
// Keys without a character (arrows, Home, F1, Shift+Tab, ...) give code 0
// and the PC scan code.
TerminalInput TranslateTerminalInput(int status, wint_t input);
