// runtime/console_screen.h - the 80 x 25 text screen the program prints on.
//
// The cells are the truth: the window side draws from them at its own pace,
// and tests read them back. Rows 1 to 24 form the scrolling area; row 25 lies
// outside it, so scrolling never moves or clears it. Every operation is
// stated on the character grid; positions are 1-based.
//
// The program thread owns the screen; the window side only reads it through
// Image(). A mutex keeps those two apart.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

struct Cell {
  uint8_t character = ' ';  // drawn with its code page 437 glyph
  uint8_t attribute = 7;    // light grey on black
};

struct CursorState {
  int16_t row = 1;          // where the next character goes, 1-25
  int16_t column = 1;       // 1-80
  bool held = false;        // column 80 was filled; the move to the next row is owed
};

// Everything the window side needs to draw one frame.
struct ScreenImage {
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells;
  CursorState cursor;
  bool cursorVisible = false;
};

class ConsoleScreen {
 public:
  ConsoleScreen();

  // Prints the bytes of `text` at the cursor, wrapping at column 80; control
  // bytes act instead of showing. With `endLine`, ends the line afterwards.
  // An 80-byte text printed from column 1 with endLine takes exactly one row.
  void PrintText(std::string_view text, bool endLine);
  // Moves to a new line first when `text` would not fit in the current row.
  void FitText(std::string_view text);
  // False, and the cursor stays, for a position outside the screen.
  bool MoveCursor(int row, int column);

  void SetCursorVisible(bool visible);
  // Makes row 25 the whole scrolling area, for the final prompt.
  void ScrollRowTwentyFiveOnly();

  ScreenImage Image() const;
  void Restore(const ScreenImage& image);  // cells and cursor state
  Cell CellAt(int row, int column) const;
  CursorState cursor() const;
  // Rises with every change; the window side redraws when it moved.
  uint64_t version() const { return version_.load(std::memory_order_acquire); }

  // The pause of the bell byte 7; tests set it to zero.
  std::chrono::milliseconds bellPause{250};

 private:
  void PrintLocked(std::string_view text, bool endLine);
  void PutCharacter(uint8_t character, bool lastByte, bool endLine, bool& lineEnded);
  void NewLineLocked();
  void Tab(bool lastByte, bool endLine, bool& lineEnded);
  void CursorRight();
  void CursorLeft();
  void BlankRow(int row);
  Cell& CellRef(int row, int column) { return image_.cells[row - 1][column - 1]; }
  void Changed() { version_.fetch_add(1, std::memory_order_release); }

  mutable std::mutex mutex_;
  ScreenImage image_;
  int16_t scrollTop_ = 1;
  int16_t scrollBottom_ = 24;
  uint8_t attribute_;
  std::atomic<uint64_t> version_{0};
};
