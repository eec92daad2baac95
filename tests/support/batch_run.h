// tests/support/batch_run.h - the batch converter run as a process of its
// own, with arguments, limits and signals.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

struct BatchExit {
  bool exited = false;  // ended by itself within the time allowed
  int status = -1;      // its exit status
  std::string out;      // standard output
  std::string err;      // standard error
};

// How the child is started.
struct BatchSetup {
  std::string stdinPath = "/dev/null";
  std::string folder;           // working folder (default: the test's own)
  rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE, in bytes
  mode_t umask = 022;
  bool stdoutBrokenPipe = false;  // standard output: a pipe nobody reads
  bool stdoutClosed = false;      // standard output: no descriptor at all
  std::string stdoutPath;         // standard output: this file (opened to write) instead of the caught one
  bool stdoutReadOnly = false;    // standard output: /dev/null opened for reading (EBADF on write)
};

class BatchProcess {
 public:
  // Starts the batch binary with `args` in the folder `dir`; its standard
  // output and error are caught in files of a folder of their own.
  BatchProcess(const TempDir& dir, const std::vector<std::string>& args, const BatchSetup& setup = {})
      : outPath_(streams_.Path("stdout")), errPath_(streams_.Path("stderr")) {
    const std::string binary = KorvelBinary();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string folder = setup.folder.empty() ? dir.path() : setup.folder;
    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      const int in = open(setup.stdinPath.c_str(), O_RDONLY);
      int out = setup.stdoutReadOnly     ? open("/dev/null", O_RDONLY)
                : setup.stdoutPath.empty() ? open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                           : open(setup.stdoutPath.c_str(), O_WRONLY);
      const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
      dup2(in, STDIN_FILENO);
      int ends[2];
      if (setup.stdoutBrokenPipe && pipe(ends) == 0) {
        close(ends[0]);
        out = ends[1];
      }
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      if (setup.stdoutClosed) close(STDOUT_FILENO);
      const struct rlimit limit {setup.fileSizeLimit, setup.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      umask(setup.umask);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~BatchProcess() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  BatchProcess(const BatchProcess&) = delete;
  BatchProcess& operator=(const BatchProcess&) = delete;

  void Signal(int signal) const { kill(pid_, signal); }
  pid_t pid() const { return pid_; }

  BatchExit Wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    BatchExit result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return result;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    reaped_ = true;
    result.exited = WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(outPath_);
    result.err = ReadFile(errPath_);
    return result;
  }

 private:
  TempDir streams_;
  std::string outPath_;
  std::string errPath_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Runs the batch binary to its end, or kills it after `limit`.
inline BatchExit RunBatchProcess(const TempDir& dir, const std::vector<std::string>& args,
                                 const BatchSetup& setup = {},
                                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  BatchProcess process(dir, args, setup);
  return process.Wait(limit);
}
