#include "runtime/file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

int PosixFileSystem::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

ssize_t PosixFileSystem::Read(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }

ssize_t PosixFileSystem::Write(int fd, const void* buffer, size_t count) { return ::write(fd, buffer, count); }

int PosixFileSystem::Truncate(int fd) { return ::ftruncate(fd, 0); }

bool PosixFileSystem::ReadyForWrite(int fd) {
  pollfd wanted{fd, POLLOUT, 0};
  // An error or a hang-up counts as ready: the write then fails at once
  // (EPIPE) instead of waiting.
  return ::poll(&wanted, 1, 0) != 0;
}

// close is never made again: on Linux the descriptor is gone even when close
// reports EINTR, and a second close could hit a descriptor that another open
// has reused meanwhile.
int PosixFileSystem::Close(int fd) { return ::close(fd); }

int PosixFileSystem::Fstat(int fd, struct stat* status) { return ::fstat(fd, status); }

int PosixFileSystem::Stat(const char* path, struct stat* status) { return ::stat(path, status); }

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}
