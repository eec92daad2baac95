// runtime/console.h - the console: screen, keyboard and the user's requests.
//
// The program thread prints on the screen, reads typed lines and waits for
// keys through this class. The window side (a terminal drawn on its own
// thread, or plain streams for scripts) supplies keys, shows failure reports
// and posts stop and pause requests; the program thread takes the requests at
// statement boundaries and in its key waits.
#pragma once

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/console_screen.h"
#include "runtime/failures.h"
#include "runtime/key_queue.h"
#include "runtime/text.h"

// Whether a wait for keys can still be answered.
enum class KeySupply { kOpen, kClosed };

class Console : public ReportPresenter, public RequestServer {
 public:
  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  ConsoleScreen& screen() { return screen_; }
  const ConsoleScreen& screen() const { return screen_; }

  // Stop and pause requests mark an event for this failure service; one
  // made before it was named is marked at once, so that the first statement
  // boundary serves it.
  void PostEventsTo(Failures* failures);

  // The print statements. Each does nothing while a failure is pending.
  void PrintText(Failures& failures, std::string_view text, bool endLine);
  // Each item is fitted to the row and printed; then the line ends.
  void PrintLine(Failures& failures, std::initializer_list<std::string_view> items);
  // Raises 5 for a position outside the screen.
  void MoveCursor(Failures& failures, int row, int column);

  // Reads one line from the keyboard into `target` with line editing, then
  // ends the line. A stop request while waiting stops the program at once.
  void ReadTypedLine(Failures& failures, Text& target);

  // The last step of a run: shows "Press any key to continue" on row 25,
  // waits for a key and stops the program.
  [[noreturn]] void EndProgram();

  // The name to hand to the file system for a name typed at a prompt. The
  // typed line holds the screen's bytes; a console whose keys are characters
  // of the user's locale turns them back into that locale's encoding.
  virtual std::string NameForFileSystem(std::string_view typed) const { return std::string(typed); }

  void ServiceRequests() override;
  [[noreturn]] void StopProgram() override;

  // Requests from the window side: safe from any thread and from a signal
  // handler.
  void RequestStop();
  void RequestPause();
  // Asks for the critical failure `code` at the next statement boundary.
  void RequestCritical(int32_t code);
  bool stopRequested() const { return stopRequested_.load(std::memory_order_acquire); }
  // The request itself, for waits outside the console that a stop must end.
  const std::atomic<bool>& stopFlag() const { return stopRequested_; }

  // A key from the window side. While paused, the key ends the pause and is
  // not queued; else it waits in the queue. False when 15 keys wait already:
  // the key was not taken (a window side holds it until there is room).
  bool DeliverKey(Key key);

  // Ends the console once the program's work has ended, however it ended:
  // restores the terminal or writes the final screen.
  virtual void Finish() = 0;

  static constexpr std::chrono::milliseconds kLinePoll{10};
  static constexpr std::chrono::milliseconds kEndPoll{100};
  static constexpr std::chrono::milliseconds kPausePoll{10};

 protected:
  // Called while the program waits for a key and none is queued: waits up
  // to `poll` for keys to arrive. kClosed: none will ever come.
  virtual KeySupply AwaitKeys(std::chrono::milliseconds poll) = 0;

  KeyQueue& keys() { return keys_; }

 private:
  void Redisplay(const ScreenImage& snapshot, std::string_view typed);
  void TypeByte(Text& typed, uint8_t byte, const ScreenImage& snapshot);
  // A critical failure requested from outside ends a key wait too.
  void RaisePostedCritical();
  // The next one-byte key; two-byte keys are taken and dropped.
  uint8_t WaitForLineKey();

  ConsoleScreen screen_;
  KeyQueue keys_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> paused_{false};
  std::atomic<Failures*> events_{nullptr};
  static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");
  static_assert(std::atomic<Failures*>::is_always_lock_free, "read in signal handlers");
};
