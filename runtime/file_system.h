// runtime/file_system.h - the system calls through which channels reach files.
//
// Channels never call the OS directly; they go through a FileSystem, so that
// tests can replace it and inject a failure (ENOSPC, EIO, EACCES, EINTR, a
// short write) into the Nth call. Each call returns what the POSIX call of
// the same name returns and leaves its reason in errno. No call is made
// again here: a call that a signal interrupts fails with EINTR, and the
// channels decide whether to make it again (channels.h).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int fd, void* buffer, size_t count) = 0;
  virtual ssize_t Write(int fd, const void* buffer, size_t count) = 0;
  // ftruncate(fd, 0): empties the file.
  virtual int Truncate(int fd) = 0;
  // True when a write to `fd` would not wait (poll with no timeout): a pipe
  // or FIFO with room, any regular file.
  virtual bool ReadyForWrite(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Fstat(int fd, struct stat* status) = 0;
  virtual int Stat(const char* path, struct stat* status) = 0;
};

// The real system calls.
class PosixFileSystem final : public FileSystem {
 public:
  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t count) override;
  ssize_t Write(int fd, const void* buffer, size_t count) override;
  int Truncate(int fd) override;
  bool ReadyForWrite(int fd) override;
  int Close(int fd) override;
  int Fstat(int fd, struct stat* status) override;
  int Stat(const char* path, struct stat* status) override;
};

// The one PosixFileSystem of the process.
FileSystem& SystemFileSystem();
