// batch/output_set.h - the files of one output, appearing all together or
// not at all.
//
// An output may be several files (an OBJ with its .mtl and PNGs, a .gltf
// with its .bin): each is written in full to its temporary file
// (output_file.h), then Commit syncs every one before renaming any, so a
// failure to write leaves none of them, and renames them in the order they
// were added, under a lock on the folder: the main file goes last, so that
// it never names a file not yet there, and another run writing the same
// files renames its own before or after these, never between them. (Only
// a failed rename, after those before it, leaves the files renamed so far
// beside the old main file.)
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "batch/output_file.h"

class OutputSet {
 public:
  // A file whose bytes are all written; renamed after those added before.
  void Add(OutputFile file) { files_.push_back(std::move(file)); }
  // Syncs all, then renames all under a lock on `folder` (`stop` ends the
  // wait for it). A single file needs no lock: its rename is one step.
  std::optional<OutputFailure> Commit(const std::string& folder, const std::atomic<int>& stop);

 private:
  std::vector<OutputFile> files_;  // abandoned, those not committed, when the set goes
};
