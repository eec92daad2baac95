// batch/convert_file.h - one input to one OBJ output, all or nothing.
//
// The conversion is free of the command line and of messages: it takes a
// planned job and returns what happened as a value; the caller decides what
// to say and how the process ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/conversion_settings.h"
#include "batch/output_names.h"
#include "batch/output_set.h"
#include "scene/read_scene.h"

// The reading function: ReadScene in the program, a stand-in in tests.
using ReadSceneFunction = std::optional<ReadError> (*)(ByteSource&, const ReadOptions&, GeometrySink&, Warnings&);

// A failure of one file, told in the compiler's way.
struct FileError {
  std::string file;  // the file the message is about, as named: the input or the output
  Place place;       // line 0: no place within the file
  std::string message;
};

struct FileResult {
  bool converted = false;          // the output is complete and in place
  bool stopped = false;            // a stop signal ended the work; nothing is said of it
  std::optional<FileError> error;  // why it was not converted, unless stopped
  std::vector<Warning> warnings;   // things skipped, one per kind
  uint64_t vertices = 0;           // written, for -v
  uint64_t faces = 0;
  // Also written, for the report: the OBJ's other lines and the .mtl.
  uint64_t normals = 0;
  uint64_t textureCoordinates = 0;
  uint64_t lines = 0;
  uint64_t points = 0;
  uint64_t materials = 0;
  uint64_t textures = 0;           // the images the outputs name: the .mtl's map_Kd files, the glTF's images
  uint64_t bytesWritten = 0;       // the OBJ's and the .mtl's, committed or not
  std::string materialFile;        // the .mtl made beside the OBJ; empty for none
  std::vector<std::string> imageFiles;  // the PNGs made beside it for the .mtl's (or .gltf's) textures
  std::string bufferFile;          // the .bin made beside a .gltf
  bool skipped = false;            // left alone on purpose (--skip-existing); not a failure
};

// The last step of a conversion, kept apart from the rest: the output's
// files, each written in full to its temporary file, to sync and rename
// (output_set.h). That step waits on the device, not on a core, so a caller
// converting many files hands it to threads of its own (commit_queue.h) and
// goes on converting.
struct PendingCommit {
  OutputSet files;     // the main output last
  std::string folder;  // where they go: the renames hold its lock
};

// A conversion up to its commit.
struct StagedConversion {
  StagedConversion() = default;
  // Done: failed or stopped, with nothing to commit.
  StagedConversion(FileResult done) : result(std::move(done)) {}  // NOLINT: a result is a conversion that ended
  StagedConversion(FileResult written, PendingCommit pending)
      : result(std::move(written)), commit(std::move(pending)) {}

  FileResult result;                    // all but `converted`, while a commit is pending
  std::optional<PendingCommit> commit;  // none after a failure or a stop
};

// ConvertFile up to the commit. Never throws.
StagedConversion ConvertUntilCommit(const Job& job, const ConversionSettings& settings, JobControl& control,
                                    ReadSceneFunction read);
// Commits what ConvertUntilCommit left, unless `stop` is set; `result` then
// says converted, or the error (and names no files beside the output), or
// stopped. Never throws.
void FinishCommit(const Job& job, PendingCommit& commit, const std::atomic<int>& stop, FileResult& result);

// Converts `job.input` into `job.output` (see output_file.h for how the
// output is made whole or not at all), and its materials, if it has any,
// into the .mtl file next to it, with the PNGs of its inline texture images
// (texture_files.h): all are written to temporary files and synced before
// any is renamed, the OBJ last, so a failure leaves none of them (only a
// failed rename, after those before it, leaves the new images or .mtl
// beside the old OBJ). Never throws.
FileResult ConvertFile(const Job& job, const ConversionSettings& settings, JobControl& control, ReadSceneFunction read);
