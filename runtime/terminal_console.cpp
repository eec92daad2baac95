#include "runtime/terminal_console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>

#include "runtime/cp437.h"
#include "runtime/terminal_window.h"

namespace {

constexpr int kNeededColumns = TerminalConsole::Window::kNeededColumns;
constexpr int kNeededRows = TerminalConsole::Window::kNeededRows;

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
  set_escdelay(Window::kEscapeDelayMilliseconds);
  curs_set(0);

  std::unique_ptr<TerminalConsole> console(new TerminalConsole());
  // The window thread starts with the program thread's signal mask, which
  // from here on keeps the resize signal and the curses library's suspend
  // handler away from the program thread: they belong with the curses calls.
  sigset_t programSignals;
  Window::SetSignals(SIG_BLOCK, {SIGWINCH, SIGTSTP}, &programSignals);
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
