// runtime/terminal_window.h - the terminal console's window side. Private to
// terminal_console.cpp and terminal_window.cpp; nothing else includes it.
//
// While the window is open, everything that talks to the terminal runs on
// the window thread, because the curses library is not safe to call from two
// threads; Open sets the terminal up before the thread starts and Finish puts
// it back after the thread has ended.
#pragma once

#include <pthread.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <optional>

#include "runtime/terminal_console.h"
#include "runtime/terminal_keys.h"

// The wide-character interface (cchar_t, wget_wch), and functions instead of
// the macros named erase, clear, move and timeout that would clash with C++.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

struct TerminalConsole::Window {
  using Clock = std::chrono::steady_clock;

  static constexpr int kNeededColumns = kScreenColumns;
  static constexpr int kNeededRows = kScreenRows;
  // Keys are looked at this often; it also bounds how late a redraw starts.
  static constexpr int kKeyPollMilliseconds = 10;
  // At most one frame per this time, however fast the program prints.
  static constexpr auto kFramePeriod = std::chrono::milliseconds(30);
  // How long a lone Esc waits for the rest of an escape sequence.
  static constexpr int kEscapeDelayMilliseconds = 25;
  static constexpr short kCellPair = 1;  // light grey on black

  // Keys read from the terminal and not yet delivered are held up to this
  // many; beyond that the terminal holds them until there is room.
  static constexpr size_t kHeldKeys = 1024;
  // While a stop is requested, the program thread is interrupted this often,
  // so that a wait it began just after the request still ends.
  static constexpr auto kInterruptPeriod = std::chrono::milliseconds(20);
  // Stop signals and the Ctrl+C passed on to the program thread.
  static constexpr int kInterruptSignal = SIGINT;

  // Blocks or unblocks (`how`) `signals` for the calling thread.
  static void SetSignals(int how, std::initializer_list<int> signals, sigset_t* before = nullptr);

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
  // The box has been drawn on the terminal: only from then on may a key
  // answer it, so that nobody answers a question they never saw.
  bool boxShown = false;
};
