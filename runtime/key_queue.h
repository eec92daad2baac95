// runtime/key_queue.h - keystrokes waiting to be read.
//
// A ring of 16 two-byte slots (character code, scan code). One slot always
// stays free, so at most 15 keys wait; a key that arrives while 15 wait is
// dropped. The window side puts keys in from its own thread; the program
// thread takes them.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

struct Key {
  uint8_t code;  // character code; 0 for keys without a character
  uint8_t scan;  // PC scan code; 0 for plain bytes
};

// Codes of the keys the program reacts to.
constexpr uint8_t kKeyBell = 7;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;

class KeyQueue {
 public:
  static constexpr int kSlots = 16;

  // False when the key was dropped because 15 keys wait.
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
