// Preloaded into korvel by a process test: the first isatty call, the one
// with which the program picks its console, raises SIGTERM first. That is a
// stop arriving before the console exists.
#include <dlfcn.h>

#include <csignal>

extern "C" int isatty(int fd) {
  static bool raised = false;
  if (!raised) {
    raised = true;
    raise(SIGTERM);
  }
  using Isatty = int (*)(int);
  static const Isatty real = reinterpret_cast<Isatty>(dlsym(RTLD_NEXT, "isatty"));
  return real(fd);
}
