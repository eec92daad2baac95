// batch/file_calls.h - the system calls through which outputs reach files.
//
// OutputFile and OutputBuffer never make these calls directly; they go
// through a FileCalls, so that tests can replace it and make a write, an
// fsync, a close or a rename fail as a full or failing disk would, and see
// that nothing partial appears and an old target stays. Each call returns
// what the POSIX call of the same name returns and leaves its reason in
// errno; none is made again here.
#pragma once

#include <sys/types.h>

class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Rename(const char* from, const char* to) = 0;
  virtual int Unlink(const char* path) = 0;
};

// The real calls, shared by the whole process.
FileCalls& SystemFileCalls();
