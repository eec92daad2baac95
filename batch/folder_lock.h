// batch/folder_lock.h - one run at a time commits into a folder.
//
// An OBJ and its .mtl are renamed into place one after the other. Two runs
// writing the same target at once could interleave those renames and leave
// the OBJ of one beside the .mtl of the other; holding an flock on the
// folder across both renames makes each run's pair land whole. The lock is
// advisory and held for two renames only, so other runs wait microseconds.
#pragma once

#include <atomic>
#include <string>

class FolderLock {
 public:
  // Locks `folder`, waiting for another holder; a stop ends the wait. The
  // lock is best effort: a folder that cannot be opened (no read
  // permission) or locked is not locked, and the renames go ahead all the
  // same, as they did before there was a lock.
  FolderLock(const std::string& folder, const std::atomic<int>& stop);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();  // unlocks

  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};
