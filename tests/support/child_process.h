// tests/support/child_process.h - the korvel binary run as a process of its
// own, for what only a whole process shows: signals, exit status, memory.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

// The binary under test, from the environment CTest sets.
inline std::string KorvelBinary() {
  const char* path = std::getenv("KORVEL_BINARY");
  return path != nullptr ? path : "build/korvel";
}

struct ChildExit {
  bool exited = false;    // ended by itself (not killed) within the time allowed
  int status = -1;        // its exit status
  int signal = 0;         // the signal that ended it, when one did
  long peakKiB = 0;       // its peak resident memory
};

// How a child is started when the plain form (three files) is not enough.
struct ChildSetup {
  // Standard input, output and error in turn: a file opened by name, a
  // descriptor of the test handed over, or left closed.
  struct Stream {
    std::string path;
    int fd = -1;
    bool closed = false;
  };
  std::array<Stream, 3> streams;
  std::vector<std::pair<int, rlim_t>> limits;  // setrlimit(resource, {value, value})
  std::vector<std::string> environment;         // "NAME=value", added to the test's own
  std::vector<std::string> arguments;           // after the program's name
  std::string folder;                           // its working folder, if not the test's
  std::optional<mode_t> umask;                  // its file mode mask, if not the test's
};

class ChildProcess {
 public:
  // Starts korvel with standard input from `stdinPath` and its standard
  // output and error into the two files.
  ChildProcess(const std::string& stdinPath, const std::string& stdoutPath, const std::string& stderrPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string binary = KorvelBinary();
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // Starts korvel as `setup` says, every signal at its default action and
  // none blocked, whatever the test process does with its own.
  explicit ChildProcess(const ChildSetup& setup) {
    const std::string binary = KorvelBinary();
    std::vector<std::string> variables(setup.environment);
    for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& argument : setup.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return;
    // The child: only calls that are safe after fork in a threaded process.
    // The test's own 0 to 2 are open, so every file opened here lands above
    // them; the descriptors to close are closed last. 126 says the child
    // could not be set up.
    for (int target = 0; target < 3; ++target) {
      const ChildSetup::Stream& stream = setup.streams[static_cast<size_t>(target)];
      int fd = stream.fd;
      if (!stream.path.empty()) {
        fd = open(stream.path.c_str(), target == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
      }
      if (fd >= 0 && fd != target) dup2(fd, target);
    }
    for (int target = 0; target < 3; ++target) {
      if (setup.streams[static_cast<size_t>(target)].closed) close(target);
    }
    if (!setup.folder.empty() && chdir(setup.folder.c_str()) != 0) _exit(126);
    for (const auto& [resource, value] : setup.limits) {
      const rlimit limit{value, value};
      setrlimit(resource, &limit);
    }
    if (setup.umask) ::umask(*setup.umask);
    for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void Signal(int signal) const { kill(pid_, signal); }

  // Waits up to `limit` for the process to end; kills it after that.
  ChildExit Wait(std::chrono::milliseconds limit) {
    ChildExit result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    struct rusage usage {};
    for (;;) {
      const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
      if (done == pid_) break;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        wait4(pid_, &status, 0, &usage);
        reaped_ = true;
        return result;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped_ = true;
    result.exited = WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.peakKiB = usage.ru_maxrss;
    return result;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// What a stop signal led to: how the process ended (its Wait's result), and
// how long after the signal.
template <class Exit>
struct StopResult {
  Exit exit;
  std::chrono::steady_clock::duration took;
};

// Sends `signal` to `process` (a ChildProcess, or a BatchProcess) and waits
// up to `limit` for it to end.
template <class Process>
auto StopAndWait(Process& process, int signal, std::chrono::milliseconds limit) {
  const auto signalled = std::chrono::steady_clock::now();
  process.Signal(signal);
  auto exit = process.Wait(limit);
  return StopResult<decltype(exit)>{std::move(exit), std::chrono::steady_clock::now() - signalled};
}

// True while a thread of process `pid` waits in the system call `call`
// (SYS_read, SYS_write, ...) on descriptor `fd`, or on any when `fd` is
// negative: for a sleeping thread, /proc/<pid>/task/<thread>/syscall starts
// with the number of the call it is in and its first argument.
inline bool WaitsInCall(pid_t pid, long call, int fd = -1) {
  char prefix[48];
  if (fd >= 0) {
    std::snprintf(prefix, sizeof prefix, "%ld 0x%x ", call, static_cast<unsigned>(fd));
  } else {
    std::snprintf(prefix, sizeof prefix, "%ld ", call);
  }
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream file(task.path() / "syscall");
    std::string line;
    if (std::getline(file, line) && line.starts_with(prefix)) return true;
  }
  return false;
}

// The bytes process `pid` has read so far, through every read call of every
// thread; 0 when that cannot be known.
inline uint64_t BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string name; io >> name;) {
    uint64_t value = 0;
    io >> value;
    if (name == "rchar:") return value;
  }
  return 0;
}
