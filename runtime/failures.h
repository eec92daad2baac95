// runtime/failures.h - the failure service.
//
// An operation that fails raises a numeric code and returns; the rest of the
// statement it belongs to then does nothing, because every console and channel
// operation first asks FailurePending(). After each statement the caller runs
// AfterStatement(number): when an event is pending, the console's stop and
// pause requests are served and a pending failure is reported under that
// statement number. Yes clears it and the run goes on with the next statement;
// No stops the program. Critical codes are shown at once and stop the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/failure_codes.h"

// Thrown by StopProgram to end the program's work at once; caught by the
// entry point, which finishes the console and exits with status 0.
struct ProgramStopped {};

struct FailureReport {
  std::string title;               // "Unhandled Error #53"
  std::vector<std::string> lines;  // "Line:55", "File not found", "Continue?"
  bool critical = false;           // one OK button, then the program ends
};

// Shows reports to the user; the console implements it.
class ReportPresenter {
 public:
  virtual ~ReportPresenter() = default;
  // Shows a report with the buttons Yes and No; true for Yes.
  virtual bool AskToContinue(const FailureReport& report) = 0;
  // Shows a critical report with one OK button; returns when it is closed.
  virtual void ShowCritical(const FailureReport& report) = 0;
};

// The console's share of the statement boundary.
class RequestServer {
 public:
  virtual ~RequestServer() = default;
  // Waits while a pause is requested; calls StopProgram when a stop is.
  virtual void ServiceRequests() = 0;
  // Ends the program's work: throws ProgramStopped.
  [[noreturn]] virtual void StopProgram() = 0;
};

// Which codes are critical: shown with one OK button, then the program ends.
// The arithmetic trap (11) and out of memory (257, 502 to 518) are shown at
// once, where they are raised; the memory-region codes 300 to 313 are
// recorded like any other failure and end the program when reported.
bool IsImmediatelyCritical(int32_t code);
bool IsCriticalWhenReported(int32_t code);

// Builds the report shown for a failure of `code` in statement `statement`.
FailureReport BuildReport(int32_t code, uint32_t statement);

class Failures {
 public:
  Failures(ReportPresenter& presenter, RequestServer& requests)
      : presenter_(presenter), requests_(requests) {}

  // Records `code` unless a failure is already pending (the first failure of
  // a statement wins); 0 and below become 5. A critical code is shown at once
  // and stops the program.
  void RaiseFailure(int32_t code);
  void RaiseFailure(FailureCode code) { RaiseFailure(CodeNumber(code)); }

  bool FailurePending() const { return pendingFailure_ != 0; }
  int32_t pendingFailure() const { return pendingFailure_; }

  // Marks that the console has posted a stop or pause request. Safe from any
  // thread and from a signal handler; the request itself is stored before,
  // so the boundary that sees the event sees the request.
  void PostEvent() { eventPending_.store(true, std::memory_order_release); }

  // Asks for the critical failure `code` (the arithmetic trap) to be raised
  // at the next statement boundary. Safe from a signal handler.
  void PostCritical(int32_t code) {
    postedCritical_.store(code, std::memory_order_release);
    PostEvent();
  }

  // Raises the critical failure posted by PostCritical, if any; also called
  // while the program waits for a key, where no statement ends.
  void RaisePostedCritical() {
    if (const int32_t code = postedCritical_.exchange(0, std::memory_order_acquire)) RaiseFailure(code);
  }

  // The statement boundary: cheap when nothing is pending.
  void AfterStatement(uint32_t number) {
    if (eventPending_.load(std::memory_order_acquire)) StatementBoundary(number);
  }

  // Runs an if-statement's test: a test whose evaluation failed is reported
  // under the statement's number and counts as satisfied.
  bool Test(uint32_t number, bool satisfied) {
    // A pending failure always has its event pending too, so one look
    // serves the common case.
    if (eventPending_.load(std::memory_order_acquire)) return TestAtEvent(number, satisfied);
    return satisfied;
  }

  // Whether anything waits for a boundary: a request, a posted critical
  // failure, a pending failure. While nothing does, every boundary and test
  // passes straight through, so a stretch of statements that can raise no
  // failure may skip its boundaries when nothing waits at its start: a
  // request arriving meanwhile is served at the next boundary, as if it
  // had come a moment later.
  bool EventPending() const { return eventPending_.load(std::memory_order_acquire); }

  void StatementBoundary(uint32_t number);

 private:
  bool TestAtEvent(uint32_t number, bool satisfied);
  [[noreturn]] void ShowCriticalAndStop(const FailureReport& report);

  ReportPresenter& presenter_;
  RequestServer& requests_;
  int32_t pendingFailure_ = 0;  // 0: none; program thread only
  std::atomic<bool> eventPending_{false};
  std::atomic<int32_t> postedCritical_{0};  // 0: none
  static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");
  static_assert(std::atomic<int32_t>::is_always_lock_free, "set from signal handlers");
};
