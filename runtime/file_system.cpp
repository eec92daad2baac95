#include "runtime/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// A signal that arrives while a call waits (a slow pipe, a FIFO) makes it
// fail with EINTR before any byte has moved. Opening and reading hand that
// back, so that the channels can give up a wait when the user asks the
// program to stop; a write is made again. close is never retried: on Linux
// the descriptor is gone even when close reports EINTR, and a second close
// could hit a descriptor that another open has reused meanwhile.

int PosixFileSystem::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

ssize_t PosixFileSystem::Read(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }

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
