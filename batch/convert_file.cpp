// batch/convert_file.cpp - open, read into the writer, then commit or
// abandon the output.
#include "batch/convert_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <variant>

#include "batch/font_files.h"
#include "batch/included_files.h"
#include "batch/decompressing_source.h"
#include "batch/gltf_images.h"
#include "batch/gltf_writer.h"
#include "batch/input_file.h"
#include "batch/obj_format.h"
#include "batch/output_buffer.h"
#include "batch/output_file.h"
#include "batch/output_set.h"
#include "batch/png_image.h"
#include "batch/texture_files.h"
#include "scene/drawing/shape_names.h"

namespace {

std::string InputName(const Job& job) { return job.input.InputName(); }
std::string OutputName(const Job& job) { return job.output.OutputName(); }

// The header names the input by its base name only: the output may be moved
// with it, and the folder says nothing about the model.
std::string SourceForHeader(const Job& job) {
  if (job.input.standard()) return "standard input";
  std::string name = std::filesystem::path(job.input.path()).filename().string();
  // A line break in a file name would end the comment line early.
  for (char& byte : name) {
    if (static_cast<unsigned char>(byte) < 0x20) byte = '?';
  }
  return name;
}

std::string Why(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// True when `name` holds a tab, a line break or another control byte: an
// mtllib line cannot carry it (it ends the line, or splits the name).
bool BreaksMtllibLine(const std::string& name) {
  for (const char byte : name) {
    if (static_cast<unsigned char>(byte) < 0x20) return true;
  }
  return false;
}

// The file an output to `output` becomes: the output replaces what a
// symbolic link points to, and the link stays, so files beside it go
// beside that file, named after it. (The target may not exist yet, so the
// links are followed by hand; 40 is the system's own limit on a chain of
// them.)
std::filesystem::path FollowedOutput(const std::string& output) {
  std::filesystem::path path(output);
  std::error_code error;
  for (int links = 0; links < 40 && std::filesystem::is_symlink(path, error); ++links) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// The .mtl next to an OBJ written to a file, or empty for none: the OBJ
// goes elsewhere, or its name would make the two one file or break the
// mtllib line (said by a warning, if the scene has materials).
std::string MaterialPath(const Job& job, const OutputFile& out, const ConversionSettings& settings) {
  if (!settings.materials || out.direct() || job.output.standard()) return {};
  std::filesystem::path path = FollowedOutput(job.output.path());
  if (BreaksMtllibLine(path.filename().string())) return {};
  // The mtllib line names the file exactly: a name a reader would cut
  // short is written with '_' in place of its blanks and '#'.
  path.replace_filename(ReadableName(path.stem().string()) + ".mtl");
  if (path == std::filesystem::path(job.output.path())) return {};
  return path.string();
}

// Writes `bytes` (the library, an image) into a temporary file next to the
// OBJ; it is renamed by the caller, after all of them are synced.
// `what` and `instead` complete the message of a folder in the way
// ("the images go", "convert with --no-mtl").
std::variant<OutputFile, OutputFailure> WriteBeside(const std::string& path, std::string_view what,
                                                    std::string_view instead,
                                                    const std::string& bytes, const struct stat* input,
                                                    const std::atomic<int>& stop, FileCalls& calls) {
  // OutputFile's advice for a folder is about -o; this file's name is not the user's.
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return OutputFailure{"'" + path + "', where " + std::string(what) + ", is a folder; move it away, or " +
                         std::string(instead)};
  }
  auto output = OutputFile::Open(path, input, stop, calls);
  if (auto* failure = std::get_if<OutputFailure>(&output)) return *failure;
  OutputFile& file = std::get<OutputFile>(output);
  OutputBuffer buffer(file.fd(), &stop, calls);
  buffer.Append(bytes);
  if (!buffer.Flush()) return OutputFailure{"cannot write '" + path + "': " + Why(buffer.error())};
  return output;
}

// The files that go beside the OBJ: the PNGs of the scene's images, then
// the library naming them, each written to a temporary file and added to
// `files`, to be renamed once every one is synced.
std::optional<OutputFailure> WriteFilesBeside(const MaterialLibrary& library, const std::string& materialPath,
                                              const std::string& source, const struct stat* input,
                                              const std::atomic<int>& stop, FileCalls& calls, OutputSet& files,
                                              FileResult& result) {
  Warnings warnings;
  const TexturePlan plan = PlanTextures(library.textures(), materialPath, warnings);
  result.warnings.insert(result.warnings.end(), warnings.all().begin(), warnings.all().end());
  for (const ImageFile& image : plan.images) {
    std::optional<std::string> png = PngBytes(*image.image);
    if (!png) return OutputFailure{"cannot make the image '" + image.path + "': out of memory"};
    result.bytesWritten += png->size();
    auto written = WriteBeside(image.path, "the images go", "convert with --no-mtl", *png, input, stop, calls);
    if (auto* failure = std::get_if<OutputFailure>(&written)) return *failure;
    files.Add(std::move(std::get<OutputFile>(written)));
    result.imageFiles.push_back(image.path);
  }
  std::vector<std::string> named = plan.mapNames;
  std::erase(named, std::string());  // no map_Kd line
  std::sort(named.begin(), named.end());
  result.textures = static_cast<uint64_t>(std::unique(named.begin(), named.end()) - named.begin());
  const std::string text = library.Text(source, plan.mapNames);
  result.bytesWritten += text.size();
  auto written = WriteBeside(materialPath, "the materials go", "convert with --no-mtl", text, input, stop, calls);
  if (auto* failure = std::get_if<OutputFailure>(&written)) return *failure;
  files.Add(std::move(std::get<OutputFile>(written)));
  return std::nullopt;
}

// Why the scene's textures are not written, when no .mtl is.
std::string WhyNoTextures(const ConversionSettings& settings) {
  if (!settings.materials) return "textures not written: --no-mtl writes no .mtl to name them, nor their images";
  return "textures not written: the OBJ goes to standard output, a FIFO or a device, with no folder beside it "
         "for a .mtl and its images; name an output file with -o";
}

// The main input for the reader, with its identity: a File node that names
// it again, under any path, is a cycle.
class MainSource final : public ByteSource {
 public:
  MainSource(ByteSource& bytes, const struct stat& status)
      : bytes_(bytes), identity_(std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino)) {}
  long Read(char* data, size_t size) override { return bytes_.Read(data, size); }
  long ReadAt(uint64_t offset, char* data, size_t size) override { return bytes_.ReadAt(offset, data, size); }
  std::string FailureText(long error) const override { return bytes_.FailureText(error); }
  std::string Identity() const override { return identity_; }

 private:
  ByteSource& bytes_;
  std::string identity_;
};

// Reads the scene into `sink`; exceptions become errors (the reader may
// run out of memory on a huge DEF'd list).
std::optional<ReadError> ReadGuarded(ReadSceneFunction read, ByteSource& source, const ReadOptions& options,
                                     GeometrySink& sink, Warnings& warnings) {
  try {
    return read(source, options, sink, warnings);
  } catch (const std::bad_alloc&) {
    return ReadError{{}, "out of memory"};
  } catch (const std::exception& exception) {
    return ReadError{{}, exception.what()};
  }
}

// One job's input and output, open, and what it is told.
struct JobFiles {
  const Job& job;
  const InputFile& in;
  OutputFile& out;
  OutputBuffer& buffer;
  const ConversionSettings& settings;
  JobControl& control;
};

// How the reading of the scene ended.
struct SceneRead {
  std::optional<ReadError> error;
  bool overLimit = false;  // an input of unknown size went past --max-input
  uint64_t limit = 0;
};

SceneRead ReadInto(GeometrySink& sink, const JobFiles& files, ReadSceneFunction read, Warnings& warnings) {
  const Job& job = files.job;
  const std::atomic<int>& stop = *files.control.stop;
  OutputBuffer& buffer = files.buffer;
  SceneRead result;
  // A regular file ends where its size says; anything else may never end.
  result.limit = S_ISREG(files.in.status().st_mode) ? UINT64_MAX : files.settings.maxInputBytes;
  FdSource file(files.in.fd(), stop, buffer.errorRef(), files.control.bytesRead, result.limit);
  DecompressingSource text(file);
  MainSource source(text, files.in.status());
  ReadOptions readOptions;
  readOptions.triangulate = files.settings.triangulate;
  readOptions.limits = files.settings.limits;
  readOptions.normals = files.settings.normals;
  readOptions.folder = job.input.standard() ? std::filesystem::path(".")
                                            : std::filesystem::path(job.input.path()).parent_path();
  if (!job.input.standard()) readOptions.file = job.input.path();
  // The drawing asks between reads too: a small file may draw for minutes.
  readOptions.stopRequested = [&stop, &buffer] {
    return stop.load(std::memory_order_relaxed) != 0 || buffer.error() != 0;
  };
  const IncludeRules rules{files.settings.restrictIncludes, &stop, &buffer.errorRef()};
  readOptions.openFile = [&rules](const std::filesystem::path& path, const std::filesystem::path& includingFolder) {
    return OpenIncludedFile(path, includingFolder, rules);
  };
  // Text shapes find their fonts on this machine; nothing starts until one asks.
  readOptions.fonts = std::make_shared<FontFiles>();
  result.error = ReadGuarded(read, source, readOptions, sink, warnings);
  result.overLimit = file.overLimit();
  return result;
}

// Why a job that has read its scene may not commit, in order of
// precedence, set in `result`; false when it may.
bool Undone(FileResult& result, const JobFiles& files, const SceneRead& read) {
  const Job& job = files.job;
  if (files.control.stop->load() != 0) {
    result.stopped = true;
  } else if (files.buffer.error() != 0) {
    result.error = FileError{OutputName(job), {}, "cannot write: " + Why(files.buffer.error())};
  } else if (read.overLimit) {
    result.error = FileError{InputName(job), {},
                             "more than " + std::to_string(read.limit) +
                                 " bytes from an input of unknown size; --max-input raises the limit"};
  } else if (read.error) {
    result.error = FileError{InputName(job), read.error->place, read.error->message};
  } else {
    return false;
  }
  return true;
}

// What a writer of either format says it wrote, for the file's summary and
// its report line.
template <class Writer>
void CountWritten(const Writer& writer, uint64_t materials, FileResult& result) {
  result.vertices = writer.vertices();
  result.faces = writer.faces();
  result.normals = writer.normals();
  result.textureCoordinates = writer.textureCoordinates();
  result.lines = writer.lines();
  result.points = writer.points();
  result.materials = materials;
}

void WarnNonFinite(FileResult& result, uint64_t count, Place first) {
  if (count == 0) return;
  result.warnings.push_back(
      {"placed-non-finite", "vertices are infinite or not a number after their model matrix", first, count});
}

StagedConversion ConvertToObj(const JobFiles& files, ReadSceneFunction read) {
  const Job& job = files.job;
  const ConversionSettings& settings = files.settings;
  const std::atomic<int>& stop = *files.control.stop;
  OutputFile& out = files.out;
  OutputBuffer& buffer = files.buffer;
  FileResult result;
  const std::string materialPath = MaterialPath(job, out, settings);
  ObjWriter writer(buffer, std::filesystem::path(materialPath).filename().string(), settings.vertexColors);
  writer.WriteHeader(SourceForHeader(job));
  Warnings warnings;
  const SceneRead scene = ReadInto(writer, files, read, warnings);
  // After a failure nothing more is written: a temporary file is removed
  // anyway, and standard output gets no more of a scene that broke off.
  if (!scene.error && stop.load() == 0) buffer.Flush();

  result.warnings = warnings.all();
  CountWritten(writer, writer.materials().size(), result);
  result.bytesWritten = buffer.written();
  WarnNonFinite(result, writer.nonFiniteVertices(), writer.firstNonFinitePlace());
  if (materialPath.empty() && writer.sawMaterials() && settings.materials && !out.direct() &&
      BreaksMtllibLine(std::filesystem::path(job.output.path()).filename().string())) {
    result.warnings.push_back({"mtl-name", "materials not written: the output's name holds a tab or line break, "
                               "which an mtllib line cannot carry; name the output without one",
                               {}, 1});
  }
  if (materialPath.empty() && writer.sawTextures() && (!settings.materials || out.direct() ||
                                                      job.output.standard())) {
    result.warnings.push_back({"texture-nowhere", WhyNoTextures(settings), {}, 1});
  }
  if (Undone(result, files, scene)) return result;
  // The OBJ last: it never names a library (or a library an image) not yet there.
  PendingCommit commit{{}, FolderOf(job.output.path())};
  if (!writer.materials().empty()) {
    const std::optional<OutputFailure> failure =
        WriteFilesBeside(writer.materials(), materialPath, SourceForHeader(job), &files.in.status(), stop,
                         *files.control.fileCalls, commit.files, result);
    if (failure) {
      result.error = FileError{OutputName(job), {}, failure->message};
      result.imageFiles.clear();
      return result;  // what was written is abandoned with the set and `out`
    }
    result.materialFile = materialPath;
  }
  commit.files.Add(std::move(out));
  return {std::move(result), std::move(commit)};
}

// A file beside a glTF output, named after it: robot.gltf -> robot.bin.
std::string BesideGltf(const Job& job, std::string_view extension) {
  std::filesystem::path path = FollowedOutput(job.output.path());
  path.replace_extension(extension);
  return path.string();
}

StagedConversion ConvertToGltf(const JobFiles& files, OutputFormat format, ReadSceneFunction read) {
  const Job& job = files.job;
  const ConversionSettings& settings = files.settings;
  const std::atomic<int>& stop = *files.control.stop;
  FileCalls& calls = *files.control.fileCalls;
  FileResult result;
  GltfWriter writer({settings.flatten, settings.vertexColors});
  Warnings warnings;
  const SceneRead scene = ReadInto(writer, files, read, warnings);
  // The read's warnings, and later the images' too, with the one about
  // vertices placed at infinity.
  const auto takeWarnings = [&] {
    result.warnings = warnings.all();
    WarnNonFinite(result, writer.nonFiniteVertices(), writer.firstNonFinitePlace());
  };
  takeWarnings();
  if (Undone(result, files, scene)) return result;

  // Images and files beside the output are named after it, as the .mtl's are.
  const bool binary = format == OutputFormat::kGlb;
  const std::string named = files.out.direct() ? std::string("image.glb") : FollowedOutput(job.output.path()).string();
  const TexturePlan plan = PlanTextures(writer.textures(), named, warnings);
  GltfImages images = GltfImageSources(writer.textures(), plan, binary, named, warnings);
  takeWarnings();
  OutputSet set;
  if (binary) {
    files.buffer.Append(writer.GlbStart(SourceForHeader(job), images.sources));
    files.buffer.Append(writer.Buffer());
  } else {
    std::vector<ImageFile> pngs = plan.images;
    pngs.insert(pngs.end(), images.pngs.begin(), images.pngs.end());
    for (const ImageFile& image : pngs) {
      std::optional<std::string> png = PngBytes(*image.image);
      if (!png) throw std::bad_alloc();
      result.bytesWritten += png->size();
      auto written = WriteBeside(image.path, "the images go", "write a .glb", *png, &files.in.status(), stop, calls);
      if (auto* failure = std::get_if<OutputFailure>(&written)) {
        result.error = FileError{OutputName(job), {}, failure->message};
        return result;
      }
      set.Add(std::move(std::get<OutputFile>(written)));
      result.imageFiles.push_back(image.path);
    }
    const std::string binPath = BesideGltf(job, ".bin");
    const std::string json =
        writer.Json(SourceForHeader(job), std::filesystem::path(binPath).filename().string(), images.sources);
    result.bytesWritten += writer.Buffer().size();
    // A scene without shapes has an empty buffer: the JSON names none, and none is made.
    if (!writer.Buffer().empty()) {
      auto written = WriteBeside(binPath, "the buffer goes", "write a .glb", writer.Buffer(), &files.in.status(),
                                 stop, calls);
      if (auto* failure = std::get_if<OutputFailure>(&written)) {
        result.error = FileError{OutputName(job), {}, failure->message};
        result.imageFiles.clear();
        return result;
      }
      set.Add(std::move(std::get<OutputFile>(written)));
      result.bufferFile = binPath;
    }
    files.buffer.Append(json);
    files.buffer.Append("\n");
  }
  files.buffer.Flush();
  CountWritten(writer, writer.materialCount(), result);
  result.textures = writer.images();
  result.bytesWritten += files.buffer.written();
  if (stop.load() != 0) {
    result.stopped = true;
    return result;
  }
  if (files.buffer.error() != 0) {
    result.error = FileError{OutputName(job), {}, "cannot write: " + Why(files.buffer.error())};
    result.imageFiles.clear();
    result.bufferFile.clear();
    return result;
  }
  // The .gltf last: it never names a buffer or an image not yet there.
  set.Add(std::move(files.out));
  return {std::move(result), PendingCommit{std::move(set), FolderOf(job.output.path())}};
}

StagedConversion ConvertUnlessStopped(const Job& job, const ConversionSettings& settings, JobControl& control,
                                      ReadSceneFunction read) {
  FileResult result;
  const std::atomic<int>& stop = *control.stop;
  auto input = InputFile::Open(job.input);
  if (auto* failure = std::get_if<InputFailure>(&input)) {
    result.error = FileError{InputName(job), {}, failure->message};
    return result;
  }
  const InputFile& in = std::get<InputFile>(input);
  control.inputSize.store(in.size(), std::memory_order_relaxed);

  if (job.output.standard() && settings.standardOutputClosed) {
    result.error = FileError{kStandardOutputName, {}, "standard output is closed; name an output file with -o"};
    return result;
  }
  const OutputFormat format = FormatOfOutput(job.output.path(), settings.format);
  FileCalls& calls = *control.fileCalls;
  auto output = job.output.standard() ? OutputFile::StandardOutput(calls)
                                      : OutputFile::Open(job.output.path(), &in.status(), stop, calls);
  if (auto* failure = std::get_if<OutputFailure>(&output)) {
    result.error = FileError{InputName(job), {}, failure->message};
    return result;
  }
  OutputFile& out = std::get<OutputFile>(output);
  if (format == OutputFormat::kGltf && out.direct()) {
    result.error = FileError{OutputName(job), {},
                             "a .gltf needs a folder for the .bin beside it; name a file with -o, or write "
                             "one binary file with --format glb"};
    return result;
  }
  OutputBuffer buffer(out.fd(), &stop, calls);
  const JobFiles files{job, in, out, buffer, settings, control};
  if (format == OutputFormat::kObj) return ConvertToObj(files, read);
  return ConvertToGltf(files, format, read);
}

// What failed after a stop failed because of it (an interrupted open of a
// FIFO, a cancelled read): the stop is the news, not the failure.
void StopIsTheNews(FileResult& result, const std::atomic<int>& stop) {
  if (!result.converted && stop.load() != 0) {
    result.stopped = true;
    result.error.reset();
  }
}

}  // namespace

StagedConversion ConvertUntilCommit(const Job& job, const ConversionSettings& settings, JobControl& control,
                                    ReadSceneFunction read) {
  StagedConversion conversion;
  // Past the reader, allocation can still fail (the .mtl text, path work):
  // that is this file's failure, never the end of the other jobs. The
  // outputs were abandoned on the way out.
  try {
    conversion = ConvertUnlessStopped(job, settings, control, read);
  } catch (const std::bad_alloc&) {
    conversion = StagedConversion{};
    conversion.result.error = FileError{InputName(job), {}, "out of memory"};
  } catch (const std::exception& exception) {
    conversion = StagedConversion{};
    conversion.result.error = FileError{InputName(job), {}, exception.what()};
  }
  StopIsTheNews(conversion.result, *control.stop);
  if (conversion.result.stopped) conversion.commit.reset();
  return conversion;
}

void FinishCommit(const Job& job, PendingCommit& commit, const std::atomic<int>& stop, FileResult& result) {
  std::optional<OutputFailure> failure;
  if (stop.load() == 0) {
    try {
      failure = commit.files.Commit(commit.folder, stop);
    } catch (const std::bad_alloc&) {
      failure = OutputFailure{"out of memory"};
    }
    if (!failure) result.converted = true;
  }
  if (failure) {
    result.error = FileError{OutputName(job), {}, failure->message};
  }
  if (!result.converted) {
    result.materialFile.clear();
    result.imageFiles.clear();
    result.bufferFile.clear();
  }
  StopIsTheNews(result, stop);
  commit.files = OutputSet();  // what did not commit is abandoned now, not when the caller lets go
}

FileResult ConvertFile(const Job& job, const ConversionSettings& settings, JobControl& control, ReadSceneFunction read) {
  StagedConversion conversion = ConvertUntilCommit(job, settings, control, read);
  if (conversion.commit) FinishCommit(job, *conversion.commit, *control.stop, conversion.result);
  return std::move(conversion.result);
}
