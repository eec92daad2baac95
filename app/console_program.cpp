#include "app/console_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "conversion/program.h"
#include "runtime/decimal_to_extended.h"
#include "runtime/failures.h"
#include "runtime/stream_console.h"
#include "runtime/terminal_console.h"

namespace {

// Signal handlers have no other way to reach the running program.
std::atomic<Console*> gConsole{nullptr};
std::atomic<bool> gStopBeforeConsole{false};  // a stop that came while the console opened
static_assert(std::atomic<Console*>::is_always_lock_free, "read in signal handlers");
static_assert(std::atomic<bool>::is_always_lock_free, "set in signal handlers");

void OnStopSignal(int) {
  if (Console* console = gConsole.load(std::memory_order_acquire)) {
    console->RequestStop();
  } else {
    gStopBeforeConsole.store(true, std::memory_order_release);
  }
}

void OnArithmeticTrap(int, siginfo_t* info, void*) {
  Console* console = gConsole.load(std::memory_order_acquire);
  if (info->si_code <= 0 && console != nullptr) {
    // Sent by another process: the program is not stuck on a faulting
    // instruction, so the failure is raised at the next statement boundary.
    console->RequestCritical(static_cast<int32_t>(FailureCode::kDivisionByZero));
    return;
  }
  // A real trap would fault again on return: report it and end here, with
  // calls that are safe in a signal handler.
  TerminalConsole::RestoreTerminalFromSignal();
  static const char kReport[] = "Critical Error\nDivision by zero\n[OK]\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kReport, sizeof kReport - 1);
  _exit(0);
}

// A signal that ends the process (a fault, an abort, a quit request) must
// not leave the terminal raw and on the program's screen. The handler is
// installed with SA_RESETHAND, so the signal raised again here meets its
// default action once the handler returns, and the process ends as it would
// have ended without it (with its core dump, where one is made).
void OnFatalSignal(int signal) {
  TerminalConsole::RestoreTerminalFromSignal();
  raise(signal);
}

// std::terminate (an exception nobody catches, on either thread) aborts;
// the terminal is put back first for the same reason.
[[noreturn]] void OnTerminate() {
  TerminalConsole::RestoreTerminalFromSignal();
  std::abort();
}

void InstallSignalHandlers() {
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  // No SA_RESTART: a stop interrupts an open, read or write that waits.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);

  // A reader gone from a pipe, or a file size limit reached, is a failed
  // write (EPIPE, EFBIG) that the program reports, not a reason to die.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);

  struct sigaction trap {};
  trap.sa_sigaction = OnArithmeticTrap;
  trap.sa_flags = SA_SIGINFO;
  sigemptyset(&trap.sa_mask);
  sigaction(SIGFPE, &trap, nullptr);

  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  fatal.sa_flags = SA_RESETHAND;
  sigemptyset(&fatal.sa_mask);
  for (int signal : {SIGQUIT, SIGSEGV, SIGBUS, SIGILL, SIGABRT}) sigaction(signal, &fatal, nullptr);
  std::set_terminate(OnTerminate);
}

// Storage set aside at start and given back when an allocation fails, so
// that the exception that carries the failure, its report and the end of the
// run still find memory (when the C++ library could not set up its own
// emergency store, a throw without memory ends the process at once).
constexpr size_t kReserveBytes = 256 * 1024;
void* gReserve = nullptr;

void ReleaseReserveAndFail() {
  std::free(gReserve);
  gReserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

bool SetMemoryAside() {
  gReserve = std::malloc(kReserveBytes);
  if (gReserve == nullptr) return false;
  std::set_new_handler(ReleaseReserveAndFail);
  return true;
}

void SayNoMemoryToStart() { std::fputs("korvel: not enough memory to start\n", stderr); }

std::unique_ptr<Console> OpenConsole() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    std::string why;
    std::unique_ptr<TerminalConsole> terminal = TerminalConsole::Open(why);
    if (!terminal) std::fprintf(stderr, "%s\n", why.c_str());
    return terminal;
  }
  return std::make_unique<StreamConsole>(stdin, stdout, stderr);
}

}  // namespace

int RunConsoleProgram() {
  // Every number is computed in 80-bit extended precision and rounded to
  // nearest; under any other setting the output would silently differ.
  if (!ExtendedArithmeticInForce()) {
    std::fputs("korvel: the floating-point unit is not set to extended precision with rounding to nearest\n",
               stderr);
    return 1;
  }
  // Next, so that a stop is never met by the default action.
  InstallSignalHandlers();
  if (!SetMemoryAside()) {
    SayNoMemoryToStart();
    return 1;
  }
  std::unique_ptr<Console> console;
  try {
    console = OpenConsole();
  } catch (const std::bad_alloc&) {
    SayNoMemoryToStart();
    return 1;
  } catch (const std::system_error&) {  // no thread for the window
    SayNoMemoryToStart();
    return 1;
  }
  if (!console) return 1;  // no screen to run on
  gConsole.store(console.get(), std::memory_order_release);
  if (gStopBeforeConsole.load(std::memory_order_acquire)) console->RequestStop();
  RunProgram(*console);
  gConsole.store(nullptr, std::memory_order_release);
  return 0;
}
