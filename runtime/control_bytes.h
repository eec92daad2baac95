// runtime/control_bytes.h - the control bytes, each named once.
//
// One byte plays several parts: typed, it is a key (key_queue.h names the
// keys the program reacts to after these); printed, the screen acts on it
// instead of showing its glyph (console_screen.h); in a file, CR and LF end a
// line and byte 26 ends the input (channels.h).
#pragma once

#include <cstdint>

constexpr uint8_t kCtrlC = 3;            // Ctrl+Break's stand-in on a terminal
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;        // also Ctrl+J
constexpr uint8_t kHome = 11;            // the cursor to row 1, column 1
constexpr uint8_t kFormFeed = 12;        // clears the screen
constexpr uint8_t kCarriageReturn = 13;  // also Enter
constexpr uint8_t kCtrlS = 19;           // the Pause key's stand-in
constexpr uint8_t kEndOfText = 26;       // ends the input wherever it stands
constexpr uint8_t kEscape = 27;
constexpr uint8_t kCursorRight = 28;
constexpr uint8_t kCursorLeft = 29;
constexpr uint8_t kCursorUp = 30;
constexpr uint8_t kCursorDown = 31;
constexpr uint8_t kDelete = 127;         // what most terminals send for Backspace
