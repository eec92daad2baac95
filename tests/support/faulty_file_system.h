// tests/support/faulty_file_system.h - a file system that fails one chosen
// call, for tests of what a failing disk does to the program.
#pragma once

#include <cerrno>

#include "runtime/file_system.h"

// Passes every call to the real file system, except that the chosen call
// (counted from 1) fails with the chosen errno. A write whose error is 0
// instead takes only half the bytes offered.
class FaultyFileSystem final : public FileSystem {
 public:
  int failingOpen = 0, openError = 0;
  int failingRead = 0, readError = 0;
  int failingWrite = 0, writeError = 0;
  int opens = 0, reads = 0, writes = 0;

  int Open(const char* path, int flags, mode_t mode) override {
    if (++opens == failingOpen) return Fail(openError);
    return real_.Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t count) override {
    if (++reads == failingRead) return Fail(readError);
    return real_.Read(fd, buffer, count);
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    if (++writes == failingWrite) {
      if (writeError != 0) return Fail(writeError);
      return real_.Write(fd, buffer, count / 2);
    }
    return real_.Write(fd, buffer, count);
  }
  int Truncate(int fd) override { return real_.Truncate(fd); }
  bool ReadyForWrite(int fd) override { return real_.ReadyForWrite(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Fstat(int fd, struct stat* status) override { return real_.Fstat(fd, status); }
  int Stat(const char* path, struct stat* status) override { return real_.Stat(path, status); }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }
  PosixFileSystem real_;
};
