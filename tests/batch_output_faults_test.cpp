// ConvertFile against a failing disk and a failing allocation: a write,
// fsync, close or rename that fails (injected through FileCalls), or a
// bad_alloc past the reader, is that file's error; nothing partial appears,
// no temporary file is left, and the old target stays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "batch/convert_file.h"
#include "batch/file_calls.h"
#include "tests/support/temp_dir.h"

// Allocation that fails on demand, for the whole test binary. The
// replacements pair malloc with free; GCC, inlining them into callers,
// takes free for a mismatch with new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<bool> gFailNextAllocation{false};
}  // namespace

void* operator new(size_t size) {
  if (gFailNextAllocation.exchange(false)) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace {

enum class Call { kWrite, kFsync, kClose, kRename };

// The real calls, but the `nth` call of one kind fails with `error`. A
// failed close still closes, as on Linux.
class FaultyCalls final : public FileCalls {
 public:
  FaultyCalls(Call call, int nth, int error) : call_(call), nth_(nth), error_(error) {}
  int Open(const char* path, int flags, mode_t mode) override { return real_.Open(path, flags, mode); }
  ssize_t Write(int fd, const void* data, size_t size) override {
    return Fails(Call::kWrite) ? -1 : real_.Write(fd, data, size);
  }
  int Fsync(int fd) override { return Fails(Call::kFsync) ? -1 : real_.Fsync(fd); }
  int Close(int fd) override {
    const int result = real_.Close(fd);
    return Fails(Call::kClose) ? -1 : result;
  }
  int Rename(const char* from, const char* to) override { return Fails(Call::kRename) ? -1 : real_.Rename(from, to); }
  int Unlink(const char* path) override { return real_.Unlink(path); }

 private:
  bool Fails(Call call) {
    if (call != call_ || ++seen_ != nth_) return false;
    errno = error_;
    return true;
  }
  FileCalls& real_ = SystemFileCalls();
  Call call_;
  int nth_;
  int error_;
  int seen_ = 0;
};

const std::string kPlainModel =
    "#Inventor V2.0 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\nFaceSet { numVertices 3 }\n";
const std::string kColouredModel =
    "#Inventor V2.0 ascii\nMaterial { diffuseColor 1 0 0 }\n"
    "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\nFaceSet { numVertices 3 }\n";

FileResult Convert(const Job& job, FileCalls& calls, ReadSceneFunction read = ReadScene) {
  std::atomic<int> stop{0};
  JobControl control;
  control.stop = &stop;
  ConversionSettings settings;
  control.fileCalls = &calls;
  return ConvertFile(job, settings, control, read);
}

// m.iv to m.obj in `dir`, the case of most tests here.
FileResult Convert(const TempDir& dir, FileCalls& calls, ReadSceneFunction read = ReadScene) {
  return Convert(Job{dir.Path("m.iv"), dir.Path("m.obj")}, calls, read);
}

TEST(BatchOutputFaultsTest, AFailingCallKeepsTheOldTargets) {
  struct Case {
    Call call;
    int nth;  // which call of its kind fails
    int error;
    bool materials;
    const char* message;  // after the folder
    bool newMtl;          // the one failure that leaves the new .mtl beside the old OBJ
  };
  // With materials the OBJ's buffer is written before the .mtl's; then
  // both are synced and closed, .mtl first, before either is renamed.
  const Case kCases[] = {
      {Call::kWrite, 1, ENOSPC, false, "cannot write: No space left on device", false},
      {Call::kFsync, 1, EIO, false, "cannot write '/m.obj': Input/output error", false},
      {Call::kClose, 1, EIO, false, "cannot write '/m.obj': Input/output error", false},
      {Call::kRename, 1, EACCES, false, "cannot replace '/m.obj': Permission denied", false},
      {Call::kWrite, 1, ENOSPC, true, "cannot write: No space left on device", false},
      {Call::kWrite, 2, ENOSPC, true, "cannot write '/m.mtl': No space left on device", false},
      {Call::kFsync, 1, EIO, true, "cannot write '/m.mtl': Input/output error", false},
      {Call::kFsync, 2, EIO, true, "cannot write '/m.obj': Input/output error", false},
      {Call::kClose, 1, EIO, true, "cannot write '/m.mtl': Input/output error", false},
      {Call::kClose, 2, EIO, true, "cannot write '/m.obj': Input/output error", false},
      {Call::kRename, 1, EACCES, true, "cannot replace '/m.mtl': Permission denied", false},
      {Call::kRename, 2, EACCES, true, "cannot replace '/m.obj': Permission denied", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.message) + (c.materials ? ", with materials" : ""));
    TempDir dir;
    dir.Write("m.iv", c.materials ? kColouredModel : kPlainModel);
    dir.Write("m.obj", "old obj");
    dir.Write("m.mtl", "old mtl");
    FaultyCalls calls(c.call, c.nth, c.error);
    const FileResult result = Convert(dir, calls);
    EXPECT_FALSE(result.converted);
    ASSERT_TRUE(result.error.has_value());
    std::string message = c.message;
    if (const size_t slash = message.find("'/"); slash != std::string::npos) message.insert(slash + 1, dir.path());
    EXPECT_EQ(result.error->message, message);
    EXPECT_EQ(dir.Read("m.obj"), "old obj");
    EXPECT_EQ(dir.Read("m.mtl") == "old mtl", !c.newMtl);
    EXPECT_EQ(Listing(dir), "m.iv m.mtl m.obj");
  }
}

// A .gltf writes its .bin first (written, synced and closed with the set),
// then its own text; the .bin is renamed first. A .glb is one file.
TEST(BatchOutputFaultsTest, AGltfAndItsBinKeepTheOldTargets) {
  struct Case {
    const char* output;
    Call call;
    int nth;
    int error;
    const char* message;  // after the folder
    bool newBin;          // the one failure that leaves the new .bin beside the old .gltf
  };
  const Case kCases[] = {
      {"m.gltf", Call::kWrite, 1, ENOSPC, "cannot write '/m.bin': No space left on device", false},
      {"m.gltf", Call::kWrite, 2, ENOSPC, "cannot write: No space left on device", false},
      {"m.gltf", Call::kFsync, 1, EIO, "cannot write '/m.bin': Input/output error", false},
      {"m.gltf", Call::kFsync, 2, EIO, "cannot write '/m.gltf': Input/output error", false},
      {"m.gltf", Call::kClose, 2, EIO, "cannot write '/m.gltf': Input/output error", false},
      {"m.gltf", Call::kRename, 1, EACCES, "cannot replace '/m.bin': Permission denied", false},
      {"m.gltf", Call::kRename, 2, EACCES, "cannot replace '/m.gltf': Permission denied", true},
      {"m.glb", Call::kWrite, 1, ENOSPC, "cannot write: No space left on device", false},
      {"m.glb", Call::kFsync, 1, EIO, "cannot write '/m.glb': Input/output error", false},
      {"m.glb", Call::kRename, 1, EACCES, "cannot replace '/m.glb': Permission denied", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.output) + ": " + c.message);
    TempDir dir;
    dir.Write("m.iv", kColouredModel);
    dir.Write("m.gltf", "old gltf");
    dir.Write("m.glb", "old glb");
    dir.Write("m.bin", "old bin");
    FaultyCalls calls(c.call, c.nth, c.error);
    const FileResult result = Convert(Job{dir.Path("m.iv"), dir.Path(c.output)}, calls);
    EXPECT_FALSE(result.converted);
    ASSERT_TRUE(result.error.has_value());
    std::string message = c.message;
    if (const size_t slash = message.find("'/"); slash != std::string::npos) message.insert(slash + 1, dir.path());
    EXPECT_EQ(result.error->message, message);
    EXPECT_EQ(dir.Read("m.gltf"), "old gltf");
    EXPECT_EQ(dir.Read("m.glb"), "old glb");
    EXPECT_EQ(dir.Read("m.bin") == "old bin", !c.newBin);
    EXPECT_EQ(Listing(dir), "m.bin m.glb m.gltf m.iv");
  }
}

// A textured scene writes its image as a PNG among the outputs: the OBJ's
// buffer, then the PNG, then the .mtl, all synced before any is renamed,
// and renamed PNG, .mtl, OBJ.
TEST(BatchOutputFaultsTest, AFailureLeavesNoImageBehind) {
  const std::string kTexturedModel =
      "#Inventor V2.1 ascii\nTexture2 { image 1 1 3 0xff0000 }\n"
      "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\nFaceSet { numVertices 3 }\n";
  struct Case {
    Call call;
    int nth;
    const char* message;  // after the folder
  };
  const Case kCases[] = {
      {Call::kWrite, 2, "cannot write '/m_1.png': No space left on device"},
      {Call::kWrite, 3, "cannot write '/m.mtl': No space left on device"},
      {Call::kFsync, 1, "cannot write '/m_1.png': Input/output error"},
      {Call::kFsync, 3, "cannot write '/m.obj': Input/output error"},
      {Call::kRename, 1, "cannot replace '/m_1.png': Permission denied"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    dir.Write("m.iv", kTexturedModel);
    dir.Write("m.obj", "old obj");
    dir.Write("m.mtl", "old mtl");
    FaultyCalls calls(c.call, c.nth, c.call == Call::kRename ? EACCES : c.call == Call::kWrite ? ENOSPC : EIO);
    const FileResult result = Convert(dir, calls);
    EXPECT_FALSE(result.converted);
    ASSERT_TRUE(result.error.has_value());
    std::string message = c.message;
    message.insert(message.find("'/") + 1, dir.path());
    EXPECT_EQ(result.error->message, message);
    EXPECT_EQ(dir.Read("m.obj"), "old obj");
    EXPECT_EQ(dir.Read("m.mtl"), "old mtl");
    EXPECT_EQ(Listing(dir), "m.iv m.mtl m.obj");
    EXPECT_TRUE(result.imageFiles.empty());
  }
  TempDir dir;
  dir.Write("m.iv", kTexturedModel);
  FaultyCalls none(Call::kWrite, 1000, 0);
  const FileResult result = Convert(dir, none);
  ASSERT_TRUE(result.converted);
  EXPECT_EQ(result.imageFiles, std::vector<std::string>{dir.Path("m_1.png")});
  EXPECT_EQ(Listing(dir), "m.iv m.mtl m.obj m_1.png");
}

// Draws one coloured triangle, then makes the next allocation fail: the
// .mtl text and the path work come after the read.
std::optional<ReadError> DrawThenExhaust(ByteSource&, const ReadOptions&, GeometrySink& sink, Warnings&) {
  static const PointList kPoints{1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  static const uint32_t kCorners[] = {0, 1, 2};
  sink.BeginShape("Triangle", kPoints, Matrix{});
  sink.Material(SurfaceMaterial{});
  sink.Face(kCorners);
  sink.EndShape();
  gFailNextAllocation = true;
  return std::nullopt;
}

// Standard input is named as every other message names it, not as "-".
TEST(BatchOutputFaultsTest, OutOfMemoryAfterTheReadIsThatFilesError) {
  for (const bool standardInput : {false, true}) {
    SCOPED_TRACE(standardInput ? "standard input" : "a file");
    TempDir dir;
    dir.Write("m.iv", kColouredModel);
    dir.Write("m.obj", "old obj");
    const int savedInput = dup(STDIN_FILENO);
    const int model = open(dir.Path("m.iv").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(model, 0);
    if (standardInput) dup2(model, STDIN_FILENO);
    const Job job{standardInput ? Endpoint::Standard() : Endpoint(dir.Path("m.iv")), dir.Path("m.obj")};
    const FileResult result = Convert(job, SystemFileCalls(), DrawThenExhaust);
    gFailNextAllocation = false;
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    close(model);
    EXPECT_FALSE(result.converted);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->file, standardInput ? "<stdin>" : dir.Path("m.iv"));
    EXPECT_EQ(result.error->message, "out of memory");
    EXPECT_EQ(dir.Read("m.obj"), "old obj");
    EXPECT_EQ(Listing(dir), "m.iv m.obj");
  }
}

}  // namespace
