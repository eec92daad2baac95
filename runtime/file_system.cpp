#include "runtime/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// A signal that arrives while a call waits (a slow pipe, a FIFO, a terminal)
// makes it fail with EINTR before any byte has moved; such a call is simply
// made again. close is never retried: on Linux the descriptor is gone even
// when close reports EINTR, and a second close could hit a descriptor that
// another open has reused meanwhile.

int PosixFileSystem::Open(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t PosixFileSystem::Read(int fd, void* buffer, size_t count) {
  ssize_t got;
  do {
    got = ::read(fd, buffer, count);
  } while (got < 0 && errno == EINTR);
  return got;
}

ssize_t PosixFileSystem::Write(int fd, const void* buffer, size_t count) {
  ssize_t put;
  do {
    put = ::write(fd, buffer, count);
  } while (put < 0 && errno == EINTR);
  return put;
}

int PosixFileSystem::Close(int fd) { return ::close(fd); }

int PosixFileSystem::Fstat(int fd, struct stat* status) { return ::fstat(fd, status); }

int PosixFileSystem::Stat(const char* path, struct stat* status) { return ::stat(path, status); }

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}
