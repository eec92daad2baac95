// batch/stop_signals.h - how a stop request reaches the batch's jobs.
//
// SIGINT, SIGTERM and SIGHUP only record which signal came (the first one);
// the jobs notice it between reads and writes, remove their temporary files
// and end, and the process then exits with 128 + that signal. The handlers
// do not restart system calls, so a read or write that waits is interrupted.
// SIGPIPE and SIGXFSZ are ignored: a closed pipe or an exceeded file size
// limit is then a write error of that one file (EPIPE, EFBIG), not the death
// of every job.
#pragma once

#include <atomic>

// The signal that asked for a stop, or 0.
const std::atomic<int>& StopRequest();

// Installs the handlers; call first thing in batch mode.
void InstallStopSignals();
