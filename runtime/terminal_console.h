// runtime/terminal_console.h - the console people use: a full-screen terminal.
//
// Used when standard input and standard output are both terminals. The 80 x
// 25 cells are drawn at the top left, light grey on black, each byte with its
// code page 437 glyph, by a window thread of its own at a bounded rate, so
// drawing never slows the program. The same thread reads the keyboard into
// the key queue and turns Ctrl+C (Ctrl+Break) into a stop request and Ctrl+S
// or the Pause key into a pause request. Failure reports are boxes drawn over
// the screen; the screen underneath comes back when they close.
//
// Signals: the thread that opens the console is the program thread. The
// window thread blocks SIGINT, SIGTERM and SIGHUP, so they reach the program
// thread and end the system call it waits in; while a stop is requested (a
// signal, Ctrl+C, the terminal hung up) the window thread sends SIGINT to the
// program thread every 20 ms, to end a wait begun after the request. The
// caller installs a SIGINT handler without SA_RESTART that requests a stop.
// The program thread blocks SIGWINCH and SIGTSTP while the console is open:
// those belong with the curses calls on the window thread.
#pragma once

#include <memory>
#include <string>

#include "runtime/console.h"

class TerminalConsole final : public Console {
 public:
  // Opens the terminal. Nothing when it cannot be opened, cannot move its
  // cursor (TERM=dumb), is smaller than 80 x 25 or there is no memory for
  // the window thread; `why` then says why and what to do, in one line.
  static std::unique_ptr<TerminalConsole> Open(std::string& why);
  ~TerminalConsole() override;

  bool AskToContinue(const FailureReport& report) override;
  void ShowCritical(const FailureReport& report) override;
  // Stops the window thread and leaves the terminal as it was found.
  void Finish() override;
  std::string NameForFileSystem(std::string_view typed) const override;

  // Puts the terminal back as it was found, using only calls that are safe
  // in a signal handler; for a process that must end at once. Does nothing
  // when no terminal console is open, and after the first time.
  static void RestoreTerminalFromSignal();

  struct Window;

 protected:
  KeySupply AwaitKeys(std::chrono::milliseconds poll) override;

 private:
  TerminalConsole();
  std::unique_ptr<Window> window_;
};
