// batch/stop_signals.cpp - the handlers: one lock-free store each.
#include "batch/stop_signals.h"

#include <csignal>

namespace {

std::atomic<int> gStopRequest{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

void OnStopSignal(int signal) {
  int none = 0;
  // Swaps only while the value is still 0, so SIGINT followed by SIGTERM leaves SIGINT recorded.
  gStopRequest.compare_exchange_strong(none, signal);
}

}  // namespace

const std::atomic<int>& StopRequest() { return gStopRequest; }

void InstallStopSignals() {
  struct sigaction stop {};
  // The empty braces zero sa_flags; without SA_RESTART, a blocked read or write fails with EINTR.
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Ignored dispositions, unlike handlers, stay in force across exec.
  for (const int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}
