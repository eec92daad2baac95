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

#include "batch/file_calls.h"
#include "batch/output_formats.h"
#include "batch/output_names.h"
#include "scene/read_scene.h"

// The reading function: ReadScene in the program, a stand-in in tests.
using ReadSceneFunction = std::optional<ReadError> (*)(ByteSource&, const ReadOptions&, GeometrySink&, Warnings&);

struct ConvertOptions {
  // The format of every output; else each output's extension says (output_formats.h).
  std::optional<OutputFormat> format;
  // glTF: every shape in world space, as in the OBJ, with no mesh shared.
  bool flatten = false;
  bool triangulate = false;
  // Write the scene's materials to a .mtl file next to the OBJ (the OBJ's
  // name with the extension .mtl). Never for an OBJ that goes to standard
  // output, a device or a FIFO: there is no folder to put it in.
  bool materials = true;
  // Colours on the v lines of shapes whose material goes per vertex.
  bool vertexColors = true;
  // How much drawing one file may do (read_options.h).
  WorkLimits limits;
  // File nodes may name only files inside the folder of the file naming them.
  bool restrictIncludes = false;
  NormalSource normals = NormalSource::kCoin;  // which normals the OBJ carries
  // Descriptor 1 was closed at start: standard output would go nowhere,
  // so it is an error rather than a conversion reported done.
  bool standardOutputClosed = false;
  // The most read from an input that is not a regular file.
  uint64_t maxInputBytes = UINT64_MAX;
  // The calls that make the output files (tests make them fail).
  FileCalls* fileCalls = &SystemFileCalls();
};

// What the work of one job is watched and stopped through; the job pool
// owns these, one per job.
struct JobWatch {
  const std::atomic<int>* stop = nullptr;  // non-zero once a stop signal arrived
  std::atomic<uint64_t> bytesRead{0};      // of the input, so far
  std::atomic<uint64_t> inputSize{0};      // known when the input is a regular file; else 0
  // Called once the job's work on a core is done and only the syncing of
  // its outputs to disk is left, which waits on the device: the caller may
  // start converting another file meanwhile. May be empty.
  std::function<void()> waitingForDisk;
};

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
  uint64_t bytesWritten = 0;       // the OBJ's and the .mtl's, committed or not
  std::string materialFile;        // the .mtl made beside the OBJ; empty for none
  std::vector<std::string> imageFiles;  // the PNGs made beside it for the .mtl's (or .gltf's) textures
  std::string bufferFile;          // the .bin made beside a .gltf
  bool skipped = false;            // left alone on purpose (--skip-existing); not a failure
};

// Converts `job.input` into `job.output` (see output_file.h for how the
// output is made whole or not at all), and its materials, if it has any,
// into the .mtl file next to it, with the PNGs of its inline texture images
// (texture_files.h): all are written to temporary files and synced before
// any is renamed, the OBJ last, so a failure leaves none of them (only a
// failed rename, after those before it, leaves the new images or .mtl
// beside the old OBJ). Never throws.
FileResult ConvertFile(const Job& job, const ConvertOptions& options, JobWatch& watch, ReadSceneFunction read);
