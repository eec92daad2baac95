// tests/support/scripted_failures.h - a failure service whose reports are
// answered from a script and recorded, for tests of single operations.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "runtime/failures.h"

class ScriptedReports final : public ReportPresenter, public RequestServer {
 public:
  std::deque<bool> answers;             // true: Yes; when empty, Yes
  std::vector<FailureReport> reports;   // every report shown, in order
  int stops = 0;

  bool AskToContinue(const FailureReport& report) override {
    reports.push_back(report);
    if (answers.empty()) return true;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void ShowCritical(const FailureReport& report) override { reports.push_back(report); }
  void ServiceRequests() override {}
  [[noreturn]] void StopProgram() override {
    ++stops;
    throw ProgramStopped{};
  }
};

// A Failures with its scripted presenter, for one test.
struct TestFailures {
  ScriptedReports script;
  Failures failures{script, script};

  // Reports the pending failure under statement 1 and answers Yes; returns
  // its code, or 0 when none was pending.
  uint32_t TakeFailure() {
    const uint32_t code = static_cast<uint32_t>(failures.pendingFailure());
    failures.AfterStatement(1);
    return code;
  }
};
