// batch/convert_file.cpp - open, read into the writer, then commit or
// abandon the output.
#include "batch/convert_file.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <variant>

#include "batch/input_file.h"
#include "batch/output_buffer.h"
#include "batch/output_file.h"
#include "batch/scene_obj_writer.h"
#include "scene/shape_names.h"

namespace {

std::string InputName(const Job& job) { return job.input == kStandardStream ? kStandardInputName : job.input; }
std::string OutputName(const Job& job) { return job.output == kStandardStream ? kStandardOutputName : job.output; }

// The header names the input by its base name only: the output may be moved
// with it, and the folder says nothing about the model.
std::string SourceForHeader(const Job& job) {
  if (job.input == kStandardStream) return "standard input";
  std::string name = std::filesystem::path(job.input).filename().string();
  // A line break in a file name would end the comment line early.
  for (char& byte : name) {
    if (static_cast<unsigned char>(byte) < 0x20) byte = '?';
  }
  return name;
}

std::string Why(int error) { return std::strerror(error); }

// The .mtl next to an OBJ written to a file, or empty for none: the OBJ
// goes elsewhere, or its name would make the two one file.
std::string MaterialPath(const Job& job, const OutputFile& out, const ConvertOptions& options) {
  if (!options.materials || out.direct() || job.output == kStandardStream) return {};
  // The OBJ replaces what a symbolic link points to, and the link stays:
  // the .mtl goes beside the file the OBJ becomes, named after it.
  // (The target may not exist yet, so the links are followed by hand; 40
  // is the system's own limit on a chain of them.)
  std::filesystem::path path(job.output);
  std::error_code error;
  for (int links = 0; links < 40 && std::filesystem::is_symlink(path, error); ++links) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  // The mtllib line names the file exactly: a name a reader would cut
  // short is written with '_' in place of its blanks, '#' and control bytes.
  path.replace_filename(ReadableName(path.stem().string()) + ".mtl");
  if (path == std::filesystem::path(job.output)) return {};
  return path.string();
}

// Writes the library into a temporary file next to the OBJ; it is renamed
// by the caller, after both are synced.
std::variant<OutputFile, OutputFailure> WriteMaterials(const std::string& path, const std::string& text,
                                                       const struct stat* input, const std::atomic<int>& stop) {
  auto output = OutputFile::Open(path, input, stop);
  if (auto* failure = std::get_if<OutputFailure>(&output)) return *failure;
  OutputFile& file = std::get<OutputFile>(output);
  OutputBuffer buffer(file.fd(), &stop);
  buffer.Append(text);
  if (!buffer.Flush()) return OutputFailure{"cannot write '" + path + "': " + Why(buffer.error())};
  return output;
}
// A file a File node names, open for the reader: it stops as the main input
// does; its bytes are not counted in the progress line, whose total is the
// main input's size.
class IncludedSource final : public ByteSource {
 public:
  IncludedSource(InputFile file, const std::atomic<int>& stop, const int& outputError)
      : file_(std::move(file)), source_(file_.fd(), stop, outputError, bytesRead_) {}
  long Read(char* data, size_t size) override { return source_.Read(data, size); }

 private:
  InputFile file_;
  std::atomic<uint64_t> bytesRead_{0};
  FdSource source_;
};

// Reads the scene into `writer`; exceptions become errors (the reader may
// run out of memory on a huge DEF'd list).
std::optional<ReadError> ReadGuarded(SceneReader read, ByteSource& source, const ReadOptions& options,
                                     SceneObjWriter& writer, Warnings& warnings) {
  try {
    return read(source, options, writer, warnings);
  } catch (const std::bad_alloc&) {
    return ReadError{{}, "out of memory"};
  } catch (const std::exception& exception) {
    return ReadError{{}, exception.what()};
  }
}

FileResult ConvertUnlessStopped(const Job& job, const ConvertOptions& options, JobWatch& watch, SceneReader read) {
  FileResult result;
  const std::atomic<int>& stop = *watch.stop;
  auto input = InputFile::Open(job.input);
  if (auto* failure = std::get_if<InputFailure>(&input)) {
    result.error = FileError{InputName(job), {}, failure->message};
    return result;
  }
  const InputFile& in = std::get<InputFile>(input);
  watch.inputSize.store(in.size(), std::memory_order_relaxed);

  auto output = OutputFile::Open(job.output, &in.status(), stop);
  if (auto* failure = std::get_if<OutputFailure>(&output)) {
    result.error = FileError{InputName(job), {}, failure->message};
    return result;
  }
  OutputFile& out = std::get<OutputFile>(output);

  const std::string materialPath = MaterialPath(job, out, options);
  OutputBuffer buffer(out.fd(), &stop);
  SceneObjWriter writer(buffer, std::filesystem::path(materialPath).filename().string());
  writer.WriteHeader(SourceForHeader(job));
  FdSource source(in.fd(), stop, buffer.errorRef(), watch.bytesRead);
  ReadOptions readOptions;
  readOptions.triangulate = options.triangulate;
  readOptions.normals = options.normals;
  readOptions.folder = job.input == kStandardStream ? std::filesystem::path(".")
                                                     : std::filesystem::path(job.input).parent_path();
  if (job.input != kStandardStream) readOptions.file = job.input;
  readOptions.openFile = [&stop, &buffer](const std::filesystem::path& path,
                                          std::string& why) -> std::unique_ptr<ByteSource> {
    // "-" alone would be standard input.
    auto included = InputFile::Open(path == "-" ? "./-" : path.string());
    if (auto* failure = std::get_if<InputFailure>(&included)) {
      why = failure->message;
      return nullptr;
    }
    return std::make_unique<IncludedSource>(std::move(std::get<InputFile>(included)), stop, buffer.errorRef());
  };
  Warnings warnings;
  const std::optional<ReadError> readError = ReadGuarded(read, source, readOptions, writer, warnings);
  // After a failure nothing more is written: a temporary file is removed
  // anyway, and standard output gets no more of a scene that broke off.
  if (!readError && stop.load() == 0) buffer.Flush();

  result.warnings = warnings.all();
  result.vertices = writer.vertices();
  result.faces = writer.faces();
  if (writer.nonFiniteVertices() > 0) {
    result.warnings.push_back({"placed-non-finite", "vertices are infinite or not a number after their model matrix",
                               {}, writer.nonFiniteVertices()});
  }
  if (stop.load() != 0) {
    result.stopped = true;
  } else if (buffer.error() != 0) {
    result.error = FileError{OutputName(job), {}, "cannot write: " + Why(buffer.error())};
  } else if (readError) {
    result.error = FileError{InputName(job), readError->place, readError->message};
  } else if (writer.materials().empty()) {
    if (std::optional<OutputFailure> failure = out.Commit()) {
      result.error = FileError{OutputName(job), {}, failure->message};
    } else {
      result.converted = true;
    }
  } else {
    auto materials = WriteMaterials(materialPath, writer.materials().Text(SourceForHeader(job)), &in.status(), stop);
    std::optional<OutputFailure> failure;
    if (auto* opened = std::get_if<OutputFailure>(&materials)) failure = *opened;
    OutputFile* library = std::get_if<OutputFile>(&materials);
    if (!failure) failure = library->Sync();
    if (!failure) failure = out.Sync();
    if (!failure) failure = library->Commit();
    if (!failure) failure = out.Commit();
    if (failure) {
      result.error = FileError{OutputName(job), {}, failure->message};
    } else {
      result.converted = true;
    }
  }
  return result;  // an output not committed is abandoned with `out`
}

}  // namespace

FileResult ConvertFile(const Job& job, const ConvertOptions& options, JobWatch& watch, SceneReader read) {
  FileResult result = ConvertUnlessStopped(job, options, watch, read);
  // What failed after a stop failed because of it (an interrupted open of a
  // FIFO, a cancelled read): the stop is the news, not the failure.
  if (!result.converted && watch.stop->load() != 0) {
    result.stopped = true;
    result.error.reset();
  }
  return result;
}
