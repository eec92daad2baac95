// tests/support/batch_run.h - the batch converter run as a process of its
// own, with arguments, limits and signals: a ChildProcess (child_process.h)
// whose standard output and error are caught for the test.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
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
  rlim_t memoryLimit = RLIM_INFINITY;    // RLIMIT_AS, in bytes
  rlim_t stackLimit = RLIM_INFINITY;     // RLIMIT_STACK, in bytes: also the size of each thread's stack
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
      : outPath_(streams_.Path("stdout")), errPath_(streams_.Path("stderr")), child_(ChildSetupOf(dir, args, setup)) {
    for (const int fd : handedOver_) close(fd);
  }

  void Signal(int signal) const { child_.Signal(signal); }
  pid_t pid() const { return child_.pid(); }

  // Waits up to `limit` for the process to end; kills it after that.
  BatchExit Wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const ChildExit ended = child_.Wait(limit);
    BatchExit result;
    result.exited = ended.exited;
    result.status = ended.status;
    result.out = ReadFile(outPath_);
    result.err = ReadFile(errPath_);
    return result;
  }

 private:
  ChildSetup ChildSetupOf(const TempDir& dir, const std::vector<std::string>& args, const BatchSetup& setup) {
    ChildSetup child;
    child.arguments = args;
    child.folder = setup.folder.empty() ? dir.path() : setup.folder;
    child.umask = setup.umask;
    if (setup.fileSizeLimit != RLIM_INFINITY) child.limits.push_back({RLIMIT_FSIZE, setup.fileSizeLimit});
    if (setup.memoryLimit != RLIM_INFINITY) child.limits.push_back({RLIMIT_AS, setup.memoryLimit});
    if (setup.stackLimit != RLIM_INFINITY) child.limits.push_back({RLIMIT_STACK, setup.stackLimit});
    child.streams[0].path = setup.stdinPath;
    ChildSetup::Stream& out = child.streams[1];
    out.path = setup.stdoutPath.empty() ? outPath_ : setup.stdoutPath;
    if (setup.stdoutReadOnly) out = {"", HandOver(open("/dev/null", O_RDONLY | O_CLOEXEC)), false};
    int ends[2];
    if (setup.stdoutBrokenPipe && pipe2(ends, O_CLOEXEC) == 0) {
      close(ends[0]);  // nobody reads
      out = {"", HandOver(ends[1]), false};
    }
    out.closed = setup.stdoutClosed;
    child.streams[2].path = errPath_;
    return child;
  }
  // A descriptor the child gets, closed here once it has it.
  int HandOver(int fd) {
    handedOver_.push_back(fd);
    return fd;
  }

  TempDir streams_;
  std::string outPath_;
  std::string errPath_;
  std::vector<int> handedOver_;
  ChildProcess child_;
};

// Runs the batch binary to its end, or kills it after `limit`.
inline BatchExit RunBatchProcess(const TempDir& dir, const std::vector<std::string>& args,
                                 const BatchSetup& setup = {},
                                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  BatchProcess process(dir, args, setup);
  return process.Wait(limit);
}
