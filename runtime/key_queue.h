// runtime/key_queue.h - keystrokes waiting to be read.
//
// A ring of 16 two-byte slots (character code, scan code). One slot always
// stays free, so at most 15 keys wait; a key put while 15 wait is refused. The window side puts keys in from its own thread; the program
// thread takes them.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "runtime/control_bytes.h"

struct Key {
  uint8_t code;  // character code; 0 for keys without a character
  uint8_t scan;  // PC scan code; 0 for plain bytes
};

// Codes of the keys the program reacts to, as the PC keyboard gives them.
constexpr uint8_t kKeyCtrlC = kCtrlC;  // a stop request
constexpr uint8_t kKeyBell = kBell;
constexpr uint8_t kKeyBackspace = kBackspace;
constexpr uint8_t kKeyTab = kTab;
constexpr uint8_t kKeyLineFeed = kLineFeed;  // Ctrl+J; in a typed line, ignored
constexpr uint8_t kKeyHome = kHome;          // ignored in a typed line
constexpr uint8_t kKeyFormFeed = kFormFeed;  // ignored in a typed line
constexpr uint8_t kKeyEnter = kCarriageReturn;
constexpr uint8_t kKeyCtrlS = kCtrlS;  // a pause request
constexpr uint8_t kKeyEscape = kEscape;
// The cursor moves, right to down, are ignored in a typed line.
constexpr uint8_t kKeyCursorRight = kCursorRight;
constexpr uint8_t kKeyCursorDown = kCursorDown;
constexpr uint8_t kKeyDelete = kDelete;

// Scan codes of keys without a character that a report box reacts to.
constexpr uint8_t kScanShiftTab = 15;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;

class KeyQueue {
 public:
  static constexpr int kSlots = 16;

  // False when the key was refused because 15 keys wait.
  bool Put(Key key);

  // The empty text when no key waits; one byte, the character code, when it
  // is not 0 or the scan code is 0; else the two bytes 0 and the scan code.
  std::string Take();

  void Clear();

 private:
  std::mutex mutex_;
  std::array<Key, kSlots> slots_{};
  int head_ = 0;  // next slot to take
  int tail_ = 0;  // next slot to fill; head_ == tail_: empty
};
