/*
 * Carries the program thread's printing, line editing and final prompt, and takes requests from
 * the window side. A stop or pause request sets an atomic flag, then posts an event to the failure
 * service; a critical one goes to that service alone. The program thread meets them in
 * ServiceRequests or in its key waits, where a stop unwinds it by the exception StopProgram
 * throws. The line editor repaints from a screen snapshot when a byte must disappear.
 */
#include "runtime/console.h"

#include <cstdlib>
#include <thread>

#include "runtime/typed_line.h"

namespace {

// Keys that a typed line ignores: line feed, home, form feed, cursor moves.
bool IgnoredInTypedLine(uint8_t byte) {
  return byte == kKeyLineFeed || byte == kKeyHome || byte == kKeyFormFeed ||
         (byte >= kKeyCursorRight && byte <= kKeyCursorDown);
}

}  // namespace

void Console::PrintText(Failures& failures, std::string_view text, bool endLine) {
  if (failures.FailurePending()) return;
  screen_.PrintText(text, endLine);
}

void Console::PrintLine(Failures& failures, std::initializer_list<std::string_view> items) {
  for (std::string_view item : items) {
    if (failures.FailurePending()) return;
    screen_.FitText(item);
    screen_.PrintText(item, false);
  }
  PrintText(failures, {}, true);
}

void Console::MoveCursor(Failures& failures, int row, int column) {
  if (failures.FailurePending()) return;
  if (!screen_.MoveCursor(row, column)) failures.RaiseFailure(FailureCode::kIllegalFunctionCall);
}

void Console::ReadTypedLine(Failures& failures, Text& target) {
  if (failures.FailurePending()) return;
  // Holds every cell from before the first echo, so going back to it also undoes scrolling the
  // typed text caused.
  const ScreenImage snapshot = screen_.Image();
  screen_.SetCursorVisible(true);
  Text typed;
  target.clear();
  for (;;) {
    const uint8_t byte = WaitForLineKey();
    if (byte == kKeyEnter) break;
    if (byte == kKeyBackspace) {
      if (typed.empty()) continue;
      typed.pop_back();
      Redisplay(snapshot, typed);
    } else if (byte == kKeyTab) {
      // The count is fixed before typed grows; each blank then passes TypeByte's limit and
      // validity checks like a typed key.
      for (size_t blanks = TabBlanks(typed.size()); blanks > 0; --blanks) TypeByte(typed, ' ', snapshot);
    } else if (byte == kKeyBell) {
      screen_.PrintText(std::string_view("\a", 1), false);
    } else if (!IgnoredInTypedLine(byte)) {
      TypeByte(typed, byte, snapshot);
    }
  }
  // Every keystroke that would make the text invalid was refused, so the
  // typed text always has a value here.
  target = TypedValue(typed).value_or(Text{});
  screen_.PrintText({}, true);
  screen_.SetCursorVisible(false);
}

uint8_t Console::WaitForLineKey() {
  for (;;) {
    RaisePostedCritical();
    if (stopRequested()) StopProgram();
    const std::string key = keys_.Take();
    if (key.size() == 1) return static_cast<uint8_t>(key[0]);
    // A dropped two-byte key is followed at once by the next; only an empty queue waits. A stop
    // requested here is thrown in the next round.
    if (key.empty() && AwaitKeys(kLinePoll) == KeySupply::kClosed) RequestStop();
  }
}

void Console::TypeByte(Text& typed, uint8_t byte, const ScreenImage& snapshot) {
  if (typed.size() >= kTypedLineLimit) return;
  typed.push_back(static_cast<char>(byte));
  screen_.PrintText(typed.substr(typed.size() - 1), false);
  if (!TypedValue(typed)) {
    // The keystroke leaves no trace.
    typed.pop_back();
    Redisplay(snapshot, typed);
  }
}

void Console::Redisplay(const ScreenImage& snapshot, std::string_view typed) {
  screen_.Restore(snapshot);
  for (char byte : typed) screen_.PrintText(std::string_view(&byte, 1), false);
}

void Console::EndProgram() {
  screen_.ScrollRowTwentyFiveOnly();
  screen_.PrintText({}, true);
  screen_.PrintText("Press any key to continue", false);
  // Keys typed before the prompt must not answer it.
  keys_.Clear();
  for (;;) {
    RaisePostedCritical();
    if (stopRequested()) StopProgram();
    if (!keys_.Take().empty()) break;
    // Without this exit, a closed input would leave the loop polling for a key that cannot come.
    if (AwaitKeys(kEndPoll) == KeySupply::kClosed) break;
  }
  StopProgram();
  std::abort();  // StopProgram never returns
}

void Console::PostEventsTo(Failures* failures) {
  events_.store(failures, std::memory_order_release);
  // A request made earlier had no service to post to, so its flag becomes an event now.
  if (failures != nullptr && (stopRequested() || paused_.load(std::memory_order_acquire))) failures->PostEvent();
}

void Console::ServiceRequests() {
  // DeliverKey clears the flag from the window side; a stop also ends the pause.
  while (paused_.load(std::memory_order_acquire) && !stopRequested()) {
    std::this_thread::sleep_for(kPausePoll);
  }
  if (stopRequested()) StopProgram();
}

void Console::StopProgram() {
  // Set here too, so that waits watching stopFlag see a stop that began on this thread.
  stopRequested_.store(true, std::memory_order_release);
  throw ProgramStopped{};
}

void Console::RequestStop() {
  // Flag before event: whoever serves the event must find the request set.
  stopRequested_.store(true, std::memory_order_release);
  if (Failures* failures = events_.load(std::memory_order_acquire)) failures->PostEvent();
}

void Console::RequestPause() {
  paused_.store(true, std::memory_order_release);
  if (Failures* failures = events_.load(std::memory_order_acquire)) failures->PostEvent();
}

void Console::RaisePostedCritical() {
  if (Failures* failures = events_.load(std::memory_order_acquire)) failures->RaisePostedCritical();
}

void Console::RequestCritical(int32_t code) {
  if (Failures* failures = events_.load(std::memory_order_acquire)) failures->PostCritical(code);
}

bool Console::DeliverKey(Key key) {
  // Testing and clearing in one step lets only one of two keys delivered together be spent on the
  // pause.
  if (paused_.exchange(false, std::memory_order_acq_rel)) return true;
  return keys_.Put(key);
}
