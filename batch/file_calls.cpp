// batch/file_calls.cpp - the real calls.
#include "batch/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Forwards each operation straight to the system, handing back its result and errno untouched, so
// callers must handle short writes and EINTR.
class PosixFileCalls final : public FileCalls {
 public:
  int Open(const char* path, int flags, mode_t mode) override { return open(path, flags, mode); }
  ssize_t Write(int fd, const void* data, size_t size) override { return write(fd, data, size); }
  int Fsync(int fd) override { return fsync(fd); }
  int Close(int fd) override { return close(fd); }
  int Rename(const char* from, const char* to) override { return rename(from, to); }
  int Unlink(const char* path) override { return unlink(path); }
};

}  // namespace

FileCalls& SystemFileCalls() {
  // Built on the first call, with thread-safe initialisation, so concurrent jobs share one
  // stateless object that outlives the pointers ConvertOptions keeps by default.
  static PosixFileCalls calls;
  return calls;
}
