// batch/output_set.cpp - sync all, then rename all.
#include "batch/output_set.h"

#include "batch/folder_lock.h"

std::optional<OutputFailure> OutputSet::Commit(const std::string& folder, const std::atomic<int>& stop) {
  if (files_.size() == 1) return files_.front().Commit();
  for (OutputFile& file : files_) {
    if (std::optional<OutputFailure> failure = file.Sync()) return failure;
  }
  // Taken after the syncs, so that other runs wait only for the renames, not for the disk; it
  // lasts until the return, across every rename.
  const FolderLock lock(folder, stop);
  for (OutputFile& file : files_) {
    if (std::optional<OutputFailure> failure = file.Commit()) return failure;
  }
  return std::nullopt;
}
