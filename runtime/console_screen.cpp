/*
 * Turns printed bytes into cells, cursor moves and scrolling on one shared image. PrintText takes
 * the mutex and sends each byte to a control action or to PutCharacter; the private helpers that
 * touch the image expect the mutex to be held and must not lock it again. A filled row may leave
 * the cursor held, with its new line still owed, and the next print, fit or cursor move settles
 * what becomes of it. Operations that change the image raise the version before releasing the
 * mutex.
 */
#include "runtime/console_screen.h"

#include <thread>

#include "runtime/control_bytes.h"

namespace {

constexpr int kForeground = 7;  // light grey
constexpr int kBackground = 0;  // black

// Blink bit from foreground 16 up, background in the upper nibble.
constexpr uint8_t TextAttribute(int foreground, int background) {
  // Foreground 20 on background 1 gives 4 + 16 + 128 = 148; the default 7 on 0 gives 7.
  return static_cast<uint8_t>((foreground & 15) + (background & 7) * 16 + (foreground & 16) * 8);
}

}  // namespace

ConsoleScreen::ConsoleScreen() : attribute_(TextAttribute(kForeground, kBackground)) {
  for (auto& row : image_.cells) row.fill(Cell{' ', attribute_});
}

void ConsoleScreen::PrintText(std::string_view text, bool endLine) {
  std::unique_lock lock(mutex_);
  PrintLocked(text, endLine);
  Changed();
}

void ConsoleScreen::PrintLocked(std::string_view text, bool endLine) {
  CursorState& cursor = image_.cursor;
  // Any byte, even a control byte, first pays the owed new line. An empty text with endLine
  // cancels the debt instead, because the line end at the bottom makes that one move; an empty
  // text without endLine leaves it owed.
  if (cursor.held) {
    if (!text.empty()) {
      cursor.held = false;
      NewLineLocked();
    } else if (endLine) {
      cursor.held = false;
    }
  }
  bool lineEnded = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const bool lastByte = i + 1 == text.size();
    switch (byte) {
      case kBell:
        // The pause is the bell; the cells are left as they are meanwhile.
        mutex_.unlock();
        std::this_thread::sleep_for(bellPause);
        // The caller's unique_lock still counts the mutex as its own, so it must be locked again
        // before returning. Readers can take the image during the sleep.
        mutex_.lock();
        break;
      case kTab: Tab(lastByte, endLine, lineEnded); break;
      case kLineFeed:
      // Each of the two bytes is a full new line, so CR LF in a text moves two rows.
      case kCarriageReturn: NewLineLocked(); break;
      case kHome:
        cursor.row = scrollTop_;
        cursor.column = 1;
        break;
      case kFormFeed:
        for (int row = scrollTop_; row <= scrollBottom_; ++row) BlankRow(row);
        // Row 25 lies outside the usual scrolling area, so the loop misses it.
        BlankRow(kScreenRows);
        cursor.row = scrollTop_;
        cursor.column = 1;
        break;
      case kCursorRight: CursorRight(); break;
      case kCursorLeft: CursorLeft(); break;
      case kCursorUp:
        // On row 25, below the usual area, neither up nor down moves the cursor.
        if (scrollTop_ < cursor.row && cursor.row <= scrollBottom_) --cursor.row;
        break;
      case kCursorDown:
        if (scrollTop_ <= cursor.row && cursor.row < scrollBottom_) ++cursor.row;
        break;
      default: PutCharacter(byte, lastByte, endLine, lineEnded); break;
    }
  }
  if (endLine && !lineEnded) NewLineLocked();
}

void ConsoleScreen::PutCharacter(uint8_t character, bool lastByte, bool endLine, bool& lineEnded) {
  CursorState& cursor = image_.cursor;
  CellRef(cursor.row, cursor.column) = Cell{character, attribute_};
  if (++cursor.column <= kScreenColumns) return;
  if (!lastByte || endLine) {
    NewLineLocked();
    if (lastByte) lineEnded = true;
  } else {
    // The last byte of the text filled the row: the new line is owed until
    // something more is printed, so an 80-byte line never leaves an empty row.
    cursor.column = kScreenColumns;
    cursor.held = true;
  }
}

void ConsoleScreen::Tab(bool lastByte, bool endLine, bool& lineEnded) {
  // Blanks up to the next multiple of 8, then one more: the cursor ends on
  // column 9, 17, 25, ... Only that last blank can reach column 81.
  while (image_.cursor.column % 8 != 0) PutCharacter(' ', false, endLine, lineEnded);
  // From column 3 the loop prints 5 blanks to reach column 8 and this one ends on 9; from column
  // 80 the loop prints none and this one fills the row.
  PutCharacter(' ', lastByte, endLine, lineEnded);
}

void ConsoleScreen::CursorRight() {
  CursorState& cursor = image_.cursor;
  // Never scrolls: column 80 of row 23 leads to row 24, but on rows 24 and 25 the cursor stays.
  if (cursor.row >= scrollBottom_ && cursor.column >= kScreenColumns) return;
  if (++cursor.column > kScreenColumns) {
    cursor.column = 1;
    ++cursor.row;
  }
}

void ConsoleScreen::CursorLeft() {
  CursorState& cursor = image_.cursor;
  const bool insideBelowTop = cursor.row > scrollTop_ && cursor.row <= scrollBottom_;
  if (cursor.column == 1 && !insideBelowTop) return;
  if (--cursor.column < 1) {
    cursor.column = kScreenColumns;
    --cursor.row;
  }
}

void ConsoleScreen::NewLineLocked() {
  CursorState& cursor = image_.cursor;
  cursor.column = 1;
  // From row 25 with the area ending at 24, the row becomes 26, so rows 1 to 24 scroll and the
  // cursor lands on row 24. When row 25 is the whole area, the copy loop does nothing and the row
  // is just blanked.
  if (++cursor.row <= scrollBottom_) return;
  for (int row = scrollTop_; row < scrollBottom_; ++row) {
    image_.cells[row - 1] = image_.cells[row];
  }
  BlankRow(scrollBottom_);
  cursor.row = scrollBottom_;
}

void ConsoleScreen::FitText(std::string_view text) {
  std::lock_guard lock(mutex_);
  const CursorState& cursor = image_.cursor;
  if (cursor.held || cursor.column == 1) return;
  // At column 75 a text of 6 bytes ends on column 80 and stays; 7 bytes would reach 81 and move.
  // Control bytes count as one column each.
  if (cursor.column + static_cast<int64_t>(text.size()) - 1 > kScreenColumns) {
    NewLineLocked();
    Changed();
  }
}

bool ConsoleScreen::MoveCursor(int row, int column) {
  std::lock_guard lock(mutex_);
  // Row 25 is allowed although it does not scroll. Checking first keeps the narrowing to int16_t
  // below within range.
  if (row < scrollTop_ || row > kScreenRows || column < 1 || column > kScreenColumns) return false;
  image_.cursor = {static_cast<int16_t>(row), static_cast<int16_t>(column), false};
  Changed();
  return true;
}

void ConsoleScreen::SetCursorVisible(bool visible) {
  std::lock_guard lock(mutex_);
  image_.cursorVisible = visible;
  Changed();
}

void ConsoleScreen::ScrollRowTwentyFiveOnly() {
  std::lock_guard lock(mutex_);
  // The cells keep their contents; only later printing is confined to row 25.
  scrollTop_ = scrollBottom_ = kScreenRows;
  image_.cursor = {kScreenRows, 1, false};
  Changed();
}

void ConsoleScreen::BlankRow(int row) { image_.cells[row - 1].fill(Cell{' ', attribute_}); }

ScreenImage ConsoleScreen::Image() const {
  std::lock_guard lock(mutex_);
  return image_;
}

void ConsoleScreen::Restore(const ScreenImage& image) {
  std::lock_guard lock(mutex_);
  // cursorVisible is left alone, so a repaint during line editing does not hide the cursor.
  image_.cells = image.cells;
  image_.cursor = image.cursor;
  Changed();
}

Cell ConsoleScreen::CellAt(int row, int column) const {
  std::lock_guard lock(mutex_);
  // The position is not checked: callers must pass rows 1 to 25 and columns 1 to 80.
  return image_.cells[row - 1][column - 1];
}

CursorState ConsoleScreen::cursor() const {
  std::lock_guard lock(mutex_);
  return image_.cursor;
}
