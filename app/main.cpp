// KORVEL: converts Open Inventor models (.iv) into Wavefront OBJ files.
// With arguments it is the batch converter (`korvel [OPTIONS] INPUT...`, see
// batch/batch_program.h). Without, it is the console program: in a terminal
// it shows its 80 x 25 screen; otherwise it runs on plain streams for scripts
// and tests (keys from standard input, the final screen on standard output,
// failure reports on standard error).
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "batch/batch_program.h"
#include "conversion/program.h"
#include "runtime/stream_console.h"
#include "runtime/terminal_console.h"
#include "scene/read_scene.h"

namespace {

constexpr int32_t kDivisionByZero = 11;

// Signal handlers have no other way to reach the running program.
std::atomic<Console*> gConsole{nullptr};
std::atomic<bool> gStopBeforeConsole{false};  // a stop that came while the console opened
bool gOnTerminal = false;

void OnStopSignal(int) {
  if (Console* console = gConsole.load()) {
    console->RequestStop();
  } else {
    gStopBeforeConsole.store(true);
  }
}

void OnArithmeticTrap(int, siginfo_t* info, void*) {
  Console* console = gConsole.load();
  if (info->si_code <= 0 && console != nullptr) {
    // Sent by another process: the program is not stuck on a faulting
    // instruction, so the failure is raised at the next statement boundary.
    console->RequestCritical(kDivisionByZero);
    return;
  }
  // A real trap would fault again on return: report it and end here, with
  // calls that are safe in a signal handler.
  if (gOnTerminal) TerminalConsole::RestoreTerminalFromSignal();
  static const char kReport[] = "Critical Error\nDivision by zero\n[OK]\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kReport, sizeof kReport - 1);
  _exit(0);
}

void InstallSignalHandlers() {
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  // No SA_RESTART: a stop interrupts a read that waits for input.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);
  struct sigaction trap {};
  trap.sa_sigaction = OnArithmeticTrap;
  trap.sa_flags = SA_SIGINFO;
  sigemptyset(&trap.sa_mask);
  sigaction(SIGFPE, &trap, nullptr);
}

std::unique_ptr<Console> OpenConsole() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    std::string why;
    std::unique_ptr<TerminalConsole> terminal = TerminalConsole::Open(why);
    if (!terminal) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return nullptr;
    }
    gOnTerminal = true;
    return terminal;
  }
  return std::make_unique<StreamConsole>(stdin, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // The batch converter installs its own stop handlers.
  if (argc > 1) return RunBatch(argc, argv, ReadScene);
  // First of all, so that a stop is never met by the default action.
  InstallSignalHandlers();
  std::unique_ptr<Console> console = OpenConsole();
  if (!console) return 1;  // no screen to run on
  gConsole.store(console.get());
  if (gStopBeforeConsole.load()) console->RequestStop();
  RunProgram(*console);
  gConsole.store(nullptr);
  return 0;
}
