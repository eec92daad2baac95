// batch/folder_lock.cpp - flock on the folder's own descriptor.
#include "batch/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

FolderLock::FolderLock(const std::string& folder, const std::atomic<int>& stop) {
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  // The stop signals do not restart calls: a wait behind a stuck holder
  // ends with EINTR, and a stop then gives up.
  for (;;) {
    if (flock(fd_, LOCK_EX) == 0) {
      held_ = true;
      return;
    }
    if (errno != EINTR || stop.load() != 0) return;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // closing the last descriptor releases the lock
}
