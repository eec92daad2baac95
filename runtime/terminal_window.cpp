#include "runtime/terminal_window.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <new>
#include <string>
#include <thread>

#include "runtime/cp437.h"

void TerminalConsole::Window::SetSignals(int how, std::initializer_list<int> signals, sigset_t* before) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  pthread_sigmask(how, &set, before);
}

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
      // Typed at a box the enlarge notice hides: it cannot answer what it
      // does not see, and kept it would answer the moment the box shows.
      if (box && tooSmall) {
        beep();
        return;
      }
      held.push_back(input);
      return;
  }
}

// Keys go on in the order typed. A key waits while the terminal is too small
// and while a box is not yet drawn (none may answer a box nobody has seen),
// and while 15 keys wait in the queue (a paste longer than that is kept
// whole).
void TerminalConsole::Window::DeliverHeldKeys() {
  while (!held.empty() && !tooSmall) {
    const TerminalInput& input = held.front();
    if (box && !boxShown) return;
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
  boxShown = false;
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
  boxShown = box.has_value();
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
