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
#include <climits>
#include <cwchar>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "runtime/cp437.h"
#include "runtime/terminal_keys.h"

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

// Keys read from the terminal and not yet delivered are held up to this
// many; beyond that the terminal holds them until there is room.
constexpr size_t kHeldKeys = 1024;
// While a stop is requested, the program thread is interrupted this often,
// so that a wait it began just after the request still ends.
constexpr auto kInterruptPeriod = std::chrono::milliseconds(20);
// Stop signals and the Ctrl+C passed on to the program thread.
constexpr int kInterruptSignal = SIGINT;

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
std::atomic<bool> gRestoreReady{false};  // the one flag: the terminal must be put back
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
  gRestoreReady.store(true, std::memory_order_release);
}

void SetSignals(int how, std::initializer_list<int> signals, sigset_t* before = nullptr) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  pthread_sigmask(how, &set, before);
}

// Whether the terminal can put the cursor anywhere, which drawing the 80 x 25
// cells needs; a "dumb" terminal cannot.
bool CanAddressCursor() {
  const char* move = tigetstr("cup");
  return move != nullptr && move != reinterpret_cast<char*>(-1);
}

// Ends the curses session of a terminal that will not be used after all.
void CloseUnused(SCREEN* terminal, const termios& found) {
  endwin();
  delscreen(terminal);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &found);
}

}  // namespace

// The window side. While the window is open, everything that talks to the
// terminal runs on its thread, because the curses library is not safe to call
// from two threads; Open sets the terminal up before the thread starts and
// Finish puts it back after the thread has ended.
struct TerminalConsole::Window {
  Window(TerminalConsole& owner, SCREEN* opened, const termios& found);
  // Starts the window thread; false when it cannot be started.
  bool Start();
  void Stop();

  // Program thread: posts a report and waits for the answer.
  bool Ask(const FailureReport& report);

  // Window thread.
  void Run();
  void Step();
  void TakeInput(TerminalInput input);
  void DeliverHeldKeys();
  void InterruptProgramThread();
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
  pthread_t programThread = pthread_self();  // the thread that opened the console
  pthread_t thread{};
  bool threadRunning = false;  // started and not yet joined
  std::atomic<bool> quit{false};
  std::atomic<bool> terminalGone{false};  // hung up: nothing can be shown or typed
  bool finished = false;                  // program thread: Finish has run

  // The frame, window thread only.
  std::array<cchar_t, 256> glyphs{};  // each cell byte's glyph in light grey on black
  uint64_t drawnVersion = 0;
  bool redrawOwed = true;  // a frame must be drawn even if the cells did not change
  bool tooSmall = false;
  Clock::time_point lastFrame{};
  // Keys read but not yet delivered, in order: the key queue was full, or
  // the terminal is too small to show the box a key would answer.
  std::deque<TerminalInput> held;
  Clock::time_point lastInterrupt{};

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

// The window thread needs little stack: curses calls and one row of cells.
// A small one lets the terminal console open under a tight memory limit,
// where the default (the stack limit, often 8 MiB) would not fit.
constexpr size_t kWindowStackBytes = 512 * 1024;

bool TerminalConsole::Window::Start() {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, kWindowStackBytes);
  const auto run = [](void* window) -> void* {
    static_cast<Window*>(window)->Run();
    return nullptr;
  };
  threadRunning = pthread_create(&thread, &attributes, run, this) == 0;
  pthread_attr_destroy(&attributes);
  return threadRunning;
}

void TerminalConsole::Window::Stop() {
  quit.store(true, std::memory_order_release);
  if (threadRunning) pthread_join(thread, nullptr);
  threadRunning = false;
}

bool TerminalConsole::Window::Ask(const FailureReport& report) {
  std::unique_lock lock(reportMutex);
  if (!threadRunning || quit.load(std::memory_order_acquire) || terminalGone.load(std::memory_order_acquire)) {
    return false;
  }
  posted = &report;
  answered = false;
  reportAnswered.wait(lock, [this] { return answered; });
  return answerYes;
}

void TerminalConsole::Window::Run() {
  // The stop signals go to the program thread, whose waits they must end;
  // the resize signal and the curses library's own suspend handling stay
  // here, with the curses calls.
  SetSignals(SIG_BLOCK, {SIGINT, SIGTERM, SIGHUP});
  SetSignals(SIG_UNBLOCK, {SIGWINCH, SIGTSTP});
  wtimeout(stdscr, kKeyPollMilliseconds);
  while (!quit.load(std::memory_order_acquire)) {
    try {
      Step();
    } catch (const std::bad_alloc&) {
      console.RequestCritical(CodeNumber(FailureCode::kOutOfMemory));
    }
  }
}

void TerminalConsole::Window::Step() {
  if (console.stopRequested()) {
    InterruptProgramThread();
    // Nobody is left to answer a box: the stop answers it, as No.
    if (box) AnswerBox(box->critical);
  }
  if (terminalGone.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kKeyPollMilliseconds));
    return;
  }
  if (held.size() < kHeldKeys) {
    const Clock::time_point before = Clock::now();
    wint_t input = 0;
    const int status = wget_wch(stdscr, &input);
    if (status == ERR) {
      CheckTerminalGone(Clock::now() - before);
    } else {
      TakeInput(TranslateTerminalInput(status, input));
    }
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(kKeyPollMilliseconds));
  }
  DeliverHeldKeys();
  TakePostedReport();
  DrawFrame();
}

// A signal ends the program thread's system call (an open of a FIFO, a read
// or a write that waits), which its own signal handler then sees as the stop.
// Sent again while the stop is pending: one sent just before the call began
// would have been missed.
void TerminalConsole::Window::InterruptProgramThread() {
  const Clock::time_point now = Clock::now();
  if (now - lastInterrupt < kInterruptPeriod) return;
  lastInterrupt = now;
  pthread_kill(programThread, kInterruptSignal);
}

// A terminal that hung up answers every read at once with nothing; a stop is
// then the only way on, and a report nobody can see is answered No.
void TerminalConsole::Window::CheckTerminalGone(Clock::duration waited) {
  if (waited >= std::chrono::milliseconds(kKeyPollMilliseconds / 2)) return;
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0 || errno == EINTR) return;
  terminalGone.store(true, std::memory_order_release);
  held.clear();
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

void TerminalConsole::Window::TakeInput(TerminalInput input) {
  switch (input.kind) {
    case TerminalInputKind::kIgnored:
      return;
    case TerminalInputKind::kStop:  // at once, whatever waits before it
      return console.RequestStop();
    case TerminalInputKind::kResize:
      return Resized();
    case TerminalInputKind::kKey:
    case TerminalInputKind::kPause:
      held.push_back(input);
      return;
  }
}

// Keys go on in the order typed. A key waits while the terminal is too small
// (none may answer a box nobody can see) and while 15 keys wait in the
// queue (a paste longer than that is kept whole).
void TerminalConsole::Window::DeliverHeldKeys() {
  while (!held.empty() && !tooSmall) {
    const TerminalInput& input = held.front();
    if (box) {
      // A pause under an open box would swallow the key that answers it.
      if (input.kind == TerminalInputKind::kKey) HandleBoxKey(input.key);
    } else if (input.kind == TerminalInputKind::kPause) {
      console.RequestPause();
    } else if (!console.DeliverKey(input.key)) {
      return;
    }
    held.pop_front();
  }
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
  if (!CanAddressCursor()) {
    CloseUnused(terminal, found);
    const char* type = std::getenv("TERM");
    why = std::string("korvel: the terminal type \"") + (type != nullptr ? type : "") +
          "\" cannot move the cursor, which the 80 x 25 screen needs; set TERM to the terminal's real type"
          " (xterm, for example), or give the keys on standard input from a file";
    return nullptr;
  }
  if (LINES < kNeededRows || COLS < kNeededColumns) {
    const int columns = COLS;
    const int rows = LINES;
    CloseUnused(terminal, found);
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

  std::unique_ptr<TerminalConsole> console(new TerminalConsole());
  // The window thread starts with the program thread's signal mask, which
  // from here on keeps the resize signal and the curses library's suspend
  // handler away from the program thread: they belong with the curses calls.
  sigset_t programSignals;
  SetSignals(SIG_BLOCK, {SIGWINCH, SIGTSTP}, &programSignals);
  bool started = false;
  try {
    console->window_ = std::make_unique<Window>(*console, terminal, found);
    console->window_->programSignals = programSignals;
    started = console->window_->Start();
  } catch (const std::bad_alloc&) {
  }
  if (!started) {  // no memory for the window or its thread
    console->window_.reset();
    pthread_sigmask(SIG_SETMASK, &programSignals, nullptr);
    CloseUnused(terminal, found);
    why = "korvel: not enough memory to open the terminal";
    return nullptr;
  }
  PrepareSignalRestore(found);
  return console;
}

KeySupply TerminalConsole::AwaitKeys(std::chrono::milliseconds poll) {
  if (window_->terminalGone.load(std::memory_order_acquire)) return KeySupply::kClosed;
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
  gRestoreReady.store(false, std::memory_order_release);
  pthread_sigmask(SIG_SETMASK, &window_->programSignals, nullptr);
}

std::string TerminalConsole::NameForFileSystem(std::string_view typed) const {
  // Bytes from 128 on were typed as characters of the locale and kept as the
  // code page byte with the same glyph (terminal_keys.h); the file system
  // gets the character back, in the locale's encoding.
  std::string name;
  std::mbstate_t state{};
  char encoded[MB_LEN_MAX];
  for (char c : typed) {
    const uint8_t byte = static_cast<uint8_t>(c);
    const size_t length =
        byte < 128 ? static_cast<size_t>(-1) : std::wcrtomb(encoded, static_cast<wchar_t>(Cp437Glyph(byte)), &state);
    if (length == static_cast<size_t>(-1)) {
      name += c;
    } else {
      name.append(encoded, length);
    }
  }
  return name;
}

void TerminalConsole::RestoreTerminalFromSignal() {
  // Once only: a fatal signal may follow the abort of std::terminate.
  if (!gRestoreReady.exchange(false, std::memory_order_acq_rel)) return;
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
