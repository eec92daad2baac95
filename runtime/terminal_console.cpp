#include "runtime/terminal_console.h"

#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "runtime/cp437.h"

// The wide-character interface (cchar_t, wget_wch), and functions instead of
// the macros named erase, clear, move and timeout that would clash with C++.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNeededColumns = kScreenColumns;
constexpr int kNeededRows = kScreenRows;
// Keys are looked at this often; it also bounds how late a redraw starts.
constexpr int kKeyPollMilliseconds = 10;
// At most one frame per this time, however fast the program prints.
constexpr auto kFramePeriod = std::chrono::milliseconds(30);
// How long a lone Esc waits for the rest of an escape sequence.
constexpr int kEscapeDelayMilliseconds = 25;
constexpr short kCellPair = 1;  // light grey on black

constexpr int kCtrlC = 3;   // Ctrl+Break on a PC keyboard: a stop request
constexpr int kCtrlS = 19;  // the Pause key's stand-in: a pause request
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
constexpr int kDelete = 127;  // what most terminals send for Backspace

// Keys without a character arrive as two bytes, 0 and the PC scan code.
struct ScanKey {
  int curses;
  uint8_t scan;
};
constexpr std::array kScanKeys{
    ScanKey{KEY_HOME, 71},  ScanKey{KEY_UP, 72},     ScanKey{KEY_PPAGE, 73}, ScanKey{KEY_LEFT, 75},
    ScanKey{KEY_RIGHT, 77}, ScanKey{KEY_END, 79},    ScanKey{KEY_DOWN, 80},  ScanKey{KEY_NPAGE, 81},
    ScanKey{KEY_IC, 82},    ScanKey{KEY_DC, 83},     ScanKey{KEY_BTAB, 15},  // Shift+Tab
    // The keypad's corners, as some terminals report them.
    ScanKey{KEY_A1, 71},    ScanKey{KEY_A3, 73},     ScanKey{KEY_C1, 79},    ScanKey{KEY_C3, 81},
    ScanKey{KEY_FIND, 71},  ScanKey{KEY_SELECT, 79},
    // F1 to F10 are 59 to 68; F11 and F12 came later and got 133 and 134.
    ScanKey{KEY_F(1), 59},  ScanKey{KEY_F(2), 60},   ScanKey{KEY_F(3), 61},  ScanKey{KEY_F(4), 62},
    ScanKey{KEY_F(5), 63},  ScanKey{KEY_F(6), 64},   ScanKey{KEY_F(7), 65},  ScanKey{KEY_F(8), 66},
    ScanKey{KEY_F(9), 67},  ScanKey{KEY_F(10), 68},  ScanKey{KEY_F(11), 133}, ScanKey{KEY_F(12), 134},
};
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanShiftTab = 15;

std::string SizeMessage(int columns, int rows) {
  return "korvel: the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
         "; it needs at least " + std::to_string(kNeededColumns) + " x " + std::to_string(kNeededRows);
}

// What RestoreTerminalFromSignal needs, prepared when the terminal is opened:
// a signal handler may only copy bytes and make plain system calls.
struct SignalRestore {
  termios modes{};              // the terminal's modes as found
  std::array<char, 512> bytes;  // keypad off, attributes off, cursor shown, main screen back
  size_t length = 0;
};
SignalRestore gRestore;
std::atomic<bool> gRestoreReady{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in signal handlers");

void AppendCapability(std::string& out, const char* name) {
  const char* value = tigetstr(name);
  // Absent: nullptr; not a string capability: (char*)-1.
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) out += value;
}

void PrepareSignalRestore(const termios& found) {
  std::string bytes;
  AppendCapability(bytes, "rmkx");
  AppendCapability(bytes, "sgr0");
  AppendCapability(bytes, "cnorm");
  AppendCapability(bytes, "rmcup");
  gRestore.modes = found;
  gRestore.length = std::min(bytes.size(), gRestore.bytes.size());
  std::memcpy(gRestore.bytes.data(), bytes.data(), gRestore.length);
  gRestoreReady.store(true);
}

}  // namespace

// The window side. While the window is open, everything that talks to the
// terminal runs on its thread, because the curses library is not safe to call
// from two threads; Open sets the terminal up before the thread starts and
// Finish puts it back after the thread has ended.
struct TerminalConsole::Window {
  Window(TerminalConsole& owner, SCREEN* opened, const termios& found);
  void Start() { thread = std::thread([this] { Run(); }); }
  void Stop();

  // Program thread: posts a report and waits for the answer.
  bool Ask(const FailureReport& report);

  // Window thread.
  void Run();
  void HandleInput(int status, wint_t input);
  void HandleKey(Key key);
  void HandleBoxKey(Key key);
  void AnswerBox(bool yes);
  void TakePostedReport();
  void CheckTerminalGone(Clock::duration waited);
  void Resized();
  void DrawFrame();
  void DrawBox();
  void DrawNotice();

  TerminalConsole& console;
  SCREEN* terminal;
  termios foundModes;  // restored exactly at the end
  sigset_t programSignals{};  // the program thread's signal mask before the window opened
  std::thread thread;
  std::atomic<bool> quit{false};
  std::atomic<bool> terminalGone{false};  // hung up: nothing can be shown or typed
  bool finished = false;                  // program thread: Finish has run

  // The frame, window thread only.
  std::array<cchar_t, 256> glyphs{};  // each cell byte's glyph in light grey on black
  uint64_t drawnVersion = 0;
  bool redrawOwed = true;  // a frame must be drawn even if the cells did not change
  bool tooSmall = false;
  Clock::time_point lastFrame{};

  // The report exchange between the program thread and the window thread.
  std::mutex reportMutex;
  std::condition_variable reportAnswered;
  const FailureReport* posted = nullptr;  // waiting to be shown and answered
  bool answered = false;
  bool answerYes = false;

  // The box on screen, window thread only.
  std::optional<FailureReport> box;
  int selection = 0;  // 0: Yes (or OK), 1: No
};

TerminalConsole::Window::Window(TerminalConsole& owner, SCREEN* opened, const termios& found)
    : console(owner), terminal(opened), foundModes(found) {
  const bool colours = has_colors();
  if (colours) {
    start_color();
    init_pair(kCellPair, COLOR_WHITE, COLOR_BLACK);  // colour 7 is the PC's light grey
  }
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    // A glyph the terminal's character set cannot show one cell wide would
    // shift the rest of the row.
    if (wcwidth(static_cast<wchar_t>(glyph)) != 1) glyph = U'?';
    const wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
    setcchar(&glyphs[static_cast<size_t>(byte)], text, A_NORMAL, colours ? kCellPair : 0, nullptr);
  }
  const int rows = getmaxy(stdscr);
  const int columns = getmaxx(stdscr);
  tooSmall = rows < kNeededRows || columns < kNeededColumns;
}

void TerminalConsole::Window::Stop() {
  quit.store(true);
  if (thread.joinable()) thread.join();
}

bool TerminalConsole::Window::Ask(const FailureReport& report) {
  std::unique_lock lock(reportMutex);
  if (!thread.joinable() || quit.load() || terminalGone.load()) return false;
  posted = &report;
  answered = false;
  reportAnswered.wait(lock, [this] { return answered; });
  return answerYes;
}

void TerminalConsole::Window::Run() {
  wtimeout(stdscr, kKeyPollMilliseconds);
  while (!quit.load()) {
    if (terminalGone.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kKeyPollMilliseconds));
      continue;
    }
    const Clock::time_point before = Clock::now();
    wint_t input = 0;
    const int status = wget_wch(stdscr, &input);
    if (status == ERR) {
      CheckTerminalGone(Clock::now() - before);
    } else {
      HandleInput(status, input);
    }
    TakePostedReport();
    DrawFrame();
  }
}

// A terminal that hung up answers every read at once with nothing; a stop is
// then the only way on, and a report nobody can see is answered No.
void TerminalConsole::Window::CheckTerminalGone(Clock::duration waited) {
  if (waited >= std::chrono::milliseconds(kKeyPollMilliseconds / 2)) return;
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0 || errno == EINTR) return;
  terminalGone.store(true);
  console.RequestStop();
  if (box) AnswerBox(false);
  std::lock_guard lock(reportMutex);
  if (posted != nullptr) {
    posted = nullptr;
    answered = true;
    answerYes = false;
    reportAnswered.notify_all();
  }
}

void TerminalConsole::Window::HandleInput(int status, wint_t input) {
  if (status == KEY_CODE_YES) {
    if (input == KEY_RESIZE) return Resized();
    if (input == KEY_ENTER) return HandleKey(Key{kKeyEnter, 0});
    if (input == KEY_BACKSPACE) return HandleKey(Key{kKeyBackspace, 0});
    for (const ScanKey& key : kScanKeys) {
      if (key.curses == static_cast<int>(input)) return HandleKey(Key{0, key.scan});
    }
    return;  // a key the program has no code for
  }
  if (input == kCtrlC) return console.RequestStop();
  if (input == kCtrlS) {
    // A pause under an open box would swallow the key that answers it.
    if (!box) console.RequestPause();
    return;
  }
  if (input == kLineFeed || input == kCarriageReturn) return HandleKey(Key{kKeyEnter, 0});
  if (input == kDelete) return HandleKey(Key{kKeyBackspace, 0});
  if (input < 128) return HandleKey(Key{static_cast<uint8_t>(input), 0});
  // A character typed beyond ASCII becomes the byte whose glyph it is, so the
  // screen shows what was typed; one the code page lacks is ignored.
  for (int byte = 128; byte < 256; ++byte) {
    if (Cp437Glyph(static_cast<uint8_t>(byte)) == static_cast<char32_t>(input)) {
      return HandleKey(Key{static_cast<uint8_t>(byte), 0});
    }
  }
}

void TerminalConsole::Window::HandleKey(Key key) {
  if (box) return HandleBoxKey(key);
  console.DeliverKey(key);
}

void TerminalConsole::Window::HandleBoxKey(Key key) {
  const bool critical = box->critical;
  if (key.code == kKeyEnter || key.code == ' ') return AnswerBox(critical || selection == 0);
  if (critical) {
    if (key.code == kKeyEscape || key.code == 'o' || key.code == 'O') AnswerBox(true);
    return;
  }
  if (key.code == 'y' || key.code == 'Y') return AnswerBox(true);
  if (key.code == 'n' || key.code == 'N' || key.code == kKeyEscape) return AnswerBox(false);
  const bool moves = key.code == kKeyTab ||
                     (key.code == 0 && (key.scan == kScanLeft || key.scan == kScanRight || key.scan == kScanShiftTab));
  if (moves) {
    selection = 1 - selection;
    redrawOwed = true;
  }
}

void TerminalConsole::Window::AnswerBox(bool yes) {
  box.reset();
  redrawOwed = true;  // the cells come back from under the box
  std::lock_guard lock(reportMutex);
  posted = nullptr;
  answered = true;
  answerYes = yes;
  reportAnswered.notify_all();
}

void TerminalConsole::Window::TakePostedReport() {
  if (box) return;
  std::lock_guard lock(reportMutex);
  if (posted == nullptr || answered) return;
  box = *posted;
  selection = 0;
  redrawOwed = true;
}

void TerminalConsole::Window::Resized() {
  tooSmall = getmaxy(stdscr) < kNeededRows || getmaxx(stdscr) < kNeededColumns;
  werase(stdscr);
  redrawOwed = true;
  if (tooSmall) DrawNotice();
}

void TerminalConsole::Window::DrawNotice() {
  static constexpr char kNotice[] = "Please enlarge the terminal to 80 x 25";
  curs_set(0);
  const int columns = getmaxx(stdscr);
  const int length = static_cast<int>(sizeof kNotice - 1);
  mvwaddnstr(stdscr, getmaxy(stdscr) / 2, std::max(0, (columns - length) / 2), kNotice, columns);
  wrefresh(stdscr);
}

void TerminalConsole::Window::DrawFrame() {
  if (tooSmall) return;
  const Clock::time_point now = Clock::now();
  // Read before the image: a change made while copying is drawn next time.
  const uint64_t version = console.screen().version();
  if (!redrawOwed && version == drawnVersion) return;
  if (!redrawOwed && now - lastFrame < kFramePeriod) return;
  const ScreenImage image = console.screen().Image();
  std::array<cchar_t, kScreenColumns> row;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      row[static_cast<size_t>(c)] = glyphs[image.cells[static_cast<size_t>(r)][static_cast<size_t>(c)].character];
    }
    mvwadd_wchnstr(stdscr, r, 0, row.data(), kScreenColumns);
  }
  if (box) DrawBox();
  if (image.cursorVisible && !box) {
    wmove(stdscr, image.cursor.row - 1, image.cursor.column - 1);
    curs_set(1);
  } else {
    curs_set(0);
  }
  wrefresh(stdscr);
  drawnVersion = version;
  redrawOwed = false;
  lastFrame = now;
}

// A box in the middle of the 80 x 25 cells, dark on light like a dialog:
// the title in the top border, the text lines, a blank line and the buttons.
void TerminalConsole::Window::DrawBox() {
  const bool critical = box->critical;
  const std::string yes = critical ? "[ OK ]" : "[ Yes ]";
  const std::string no = "[ No ]";
  const int buttonsWidth = static_cast<int>(critical ? yes.size() : yes.size() + 3 + no.size());
  int inner = std::max(buttonsWidth, static_cast<int>(box->title.size()) + 2);
  for (const std::string& line : box->lines) inner = std::max(inner, static_cast<int>(line.size()));
  inner = std::min(inner + 4, kScreenColumns - 2);  // two blanks each side
  const int width = inner + 2;
  const int height = static_cast<int>(box->lines.size()) + 4;
  const int top = std::max(0, (kScreenRows - height) / 2);
  const int left = (kScreenColumns - width) / 2;
  const short pair = has_colors() ? kCellPair : 0;

  // Cells put one by one take the window's attributes; lines drawn whole
  // might not.
  wattr_set(stdscr, A_REVERSE, pair, nullptr);
  cchar_t blank;
  setcchar(&blank, L" ", A_NORMAL, 0, nullptr);
  const int right = left + width - 1;
  const int bottom = top + height - 1;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const cchar_t* piece = &blank;
      if (r == top || r == bottom) piece = WACS_HLINE;
      if (c == left || c == right) piece = WACS_VLINE;
      if (r == top && c == left) piece = WACS_ULCORNER;
      if (r == top && c == right) piece = WACS_URCORNER;
      if (r == bottom && c == left) piece = WACS_LLCORNER;
      if (r == bottom && c == right) piece = WACS_LRCORNER;
      mvwadd_wch(stdscr, r, c, piece);
    }
  }

  const std::string title = " " + box->title + " ";
  mvwaddnstr(stdscr, top, left + (width - static_cast<int>(title.size())) / 2, title.c_str(), inner);
  for (size_t i = 0; i < box->lines.size(); ++i) {
    mvwaddnstr(stdscr, top + 1 + static_cast<int>(i), left + 3, box->lines[i].c_str(), inner - 4);
  }
  const int buttonRow = top + height - 2;
  const int buttonLeft = left + (width - buttonsWidth) / 2;
  // The selected button stands out in the screen's own colours.
  wattr_set(stdscr, selection == 0 ? A_NORMAL : A_REVERSE, pair, nullptr);
  mvwaddstr(stdscr, buttonRow, buttonLeft, yes.c_str());
  if (!critical) {
    wattr_set(stdscr, selection == 1 ? A_NORMAL : A_REVERSE, pair, nullptr);
    mvwaddstr(stdscr, buttonRow, buttonLeft + static_cast<int>(yes.size()) + 3, no.c_str());
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

TerminalConsole::TerminalConsole() = default;

TerminalConsole::~TerminalConsole() { Finish(); }

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string& why) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    why = "korvel: standard input and output are not both a terminal";
    return nullptr;
  }
  // Measured first, so that a small terminal is not flashed into full screen.
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      (size.ws_col < kNeededColumns || size.ws_row < kNeededRows)) {
    why = SizeMessage(size.ws_col, size.ws_row);
    return nullptr;
  }
  termios found{};
  if (tcgetattr(STDIN_FILENO, &found) != 0) {
    why = std::string("korvel: cannot read the terminal's modes: ") + std::strerror(errno);
    return nullptr;
  }
  // The glyphs go out in the character set the user's locale names.
  std::setlocale(LC_CTYPE, "");
  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) {
    const char* type = std::getenv("TERM");
    why = std::string("korvel: cannot open the terminal of type \"") + (type != nullptr ? type : "") + "\"";
    return nullptr;
  }
  if (LINES < kNeededRows || COLS < kNeededColumns) {
    const int columns = COLS;
    const int rows = LINES;
    endwin();
    delscreen(terminal);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &found);
    why = SizeMessage(columns, rows);
    return nullptr;
  }
  // raw: Ctrl+C and Ctrl+S arrive as keys, not as a signal and flow control.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kEscapeDelayMilliseconds);
  curs_set(0);
  PrepareSignalRestore(found);

  std::unique_ptr<TerminalConsole> console(new TerminalConsole());
  console->window_ = std::make_unique<Window>(*console, terminal, found);
  Window& window = *console->window_;
  window.Start();
  // The resize signal goes to the window thread, whose wait for keys it
  // wakes at once; the program thread's calls are never interrupted by it.
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &resize, &window.programSignals);
  return console;
}

KeySupply TerminalConsole::AwaitKeys(std::chrono::milliseconds poll) {
  if (window_->terminalGone.load()) return KeySupply::kClosed;
  // The window thread fills the queue meanwhile.
  std::this_thread::sleep_for(poll);
  return KeySupply::kOpen;
}

bool TerminalConsole::AskToContinue(const FailureReport& report) { return window_->Ask(report); }

void TerminalConsole::ShowCritical(const FailureReport& report) { window_->Ask(report); }

void TerminalConsole::Finish() {
  if (!window_ || window_->finished) return;
  window_->finished = true;
  window_->Stop();
  // The window thread has ended: the curses calls below cannot overlap it.
  curs_set(1);
  endwin();
  delscreen(window_->terminal);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &window_->foundModes);
  gRestoreReady.store(false);
  pthread_sigmask(SIG_SETMASK, &window_->programSignals, nullptr);
}

void TerminalConsole::RestoreTerminalFromSignal() {
  if (!gRestoreReady.load()) return;
  const int savedErrno = errno;
  size_t written = 0;
  while (written < gRestore.length) {
    const ssize_t n = write(STDOUT_FILENO, gRestore.bytes.data() + written, gRestore.length - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &gRestore.modes);
  errno = savedErrno;
}
