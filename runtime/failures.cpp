/*
 * Records a failure when it is raised and reports it at the next statement boundary, except for
 * the codes that stop the program at once. pendingFailure_ carries the code between the two steps,
 * and eventPending_ makes the cheap inline checks enter the boundary.
 */
#include "runtime/failures.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kDivisionByZero = CodeNumber(FailureCode::kDivisionByZero);
constexpr int32_t kOutOfMemoryFirst = CodeNumber(FailureCode::kOutOfMemory);  // "Critical Error #1"
constexpr int32_t kOutOfMemoryBase = CodeNumber(FailureCode::kOutOfMemoryAtPlaceBase);

FailureReport ImmediateCriticalReport(int32_t code) {
  if (code == kDivisionByZero) return {"Critical Error", {"Division by zero"}, true};
  // 257 is place 1; the rest count from 500, so 504 gives "Critical Error #4".
  const int32_t place = code == kOutOfMemoryFirst ? 1 : code - kOutOfMemoryBase;
  return {"Critical Error #" + std::to_string(place), {"Out of memory"}, true};
}

}  // namespace

bool IsImmediatelyCritical(int32_t code) {
  return code == kDivisionByZero || code == kOutOfMemoryFirst ||
         (code >= kOutOfMemoryBase + 2 && code <= kOutOfMemoryBase + 18);
}

bool IsCriticalWhenReported(int32_t code) { return code >= 300 && code <= 313; }

FailureReport BuildReport(int32_t code, uint32_t statement) {
  const std::string line = "Line:" + std::to_string(statement);
  const std::string description(FailureDescription(code));
  if (IsCriticalWhenReported(code)) {
    return {"Critical Error #" + std::to_string(code), {line, description}, true};
  }
  return {"Unhandled Error #" + std::to_string(code), {line, description, "Continue?"}, false};
}

void Failures::RaiseFailure(int32_t code) {
  // This does not return for a critical code, so such a code is shown even while another failure
  // is pending.
  if (IsImmediatelyCritical(code)) ShowCriticalAndStop(ImmediateCriticalReport(code));
  if (FailurePending()) return;
  // 0 in pendingFailure_ means no failure, so it cannot be stored as a code.
  if (code <= 0) code = CodeNumber(FailureCode::kIllegalFunctionCall);
  pendingFailure_ = code;
  eventPending_.store(true, std::memory_order_relaxed);  // the program thread's own
}

void Failures::StatementBoundary(uint32_t number) {
  // Cleared before the requests are served: one posted meanwhile sets the flag again and is not
  // lost.
  eventPending_.store(false, std::memory_order_relaxed);
  RaisePostedCritical();
  requests_.ServiceRequests();
  if (!FailurePending()) return;
  const FailureReport report = BuildReport(pendingFailure_, number);
  if (report.critical) ShowCriticalAndStop(report);
  if (!presenter_.AskToContinue(report)) requests_.StopProgram();
  pendingFailure_ = 0;
}

bool Failures::TestAtEvent(uint32_t number, bool satisfied) {
  // Read before the boundary, which clears the pending failure.
  if (FailurePending()) satisfied = true;
  StatementBoundary(number);
  return satisfied;
}

void Failures::ShowCriticalAndStop(const FailureReport& report) {
  presenter_.ShowCritical(report);
  requests_.StopProgram();
  std::abort();  // StopProgram never returns
}
