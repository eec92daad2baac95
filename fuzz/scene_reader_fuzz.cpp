// The Inventor reader on any bytes: it must never crash, and what it hands
// the sink must keep the sink's contract. The first byte picks the block
// size (1-64 bytes per read, so tokens are cut everywhere) and whether
// polygons are triangulated; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "scene/memory_source.h"
#include "scene/read_scene.h"

namespace {

// Checks each call against the contract in geometry_sink.h.
class CheckingSink : public GeometrySink {
 public:
  void BeginShape(std::string_view name, const PointList& points, const Matrix&, VertexLists lists) override {
    if (open_) InvariantBroken("BeginShape inside a shape");
    if (name.empty()) InvariantBroken("a shape without a name");
    for (char c : name) {
      if (static_cast<unsigned char>(c) <= 0x20) InvariantBroken("a blank or control byte in the name");
    }
    open_ = true;
    points_ = &points;
    lists_ = lists;
  }
  void Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
            std::span<const uint32_t> texCoords) override {
    if (!open_) InvariantBroken("a face outside a shape");
    if (corners.size() < 3) InvariantBroken("a face of fewer than 3 corners");
    for (uint32_t corner : corners) {
      if (corner >= points_->points.size()) InvariantBroken("a corner beyond the point list");
    }
    CheckValues(normals, lists_.normals, corners.size(), "normal");
    CheckValues(texCoords, lists_.texCoords, corners.size(), "texture coordinate");
  }
  void Material(const SurfaceMaterial&) override {
    if (!open_) InvariantBroken("a material outside a shape");
  }
  void Line(std::span<const uint32_t> corners) override {
    if (!open_) InvariantBroken("a line outside a shape");
    if (corners.size() < 2) InvariantBroken("a line of fewer than 2 corners");
    for (uint32_t corner : corners) {
      if (corner >= points_->points.size()) InvariantBroken("a corner beyond the point list");
    }
  }
  void Point(uint32_t corner) override {
    if (!open_) InvariantBroken("a point outside a shape");
    if (corner >= points_->points.size()) InvariantBroken("a point beyond the point list");
  }
  void EndShape() override {
    if (!open_) InvariantBroken("EndShape outside a shape");
    open_ = false;
  }
  bool open() const { return open_; }

 private:
  void CheckValues(std::span<const uint32_t> values, const PointList* list, size_t corners, const char* what) {
    if (values.empty()) return;
    if (!list) InvariantBroken(what);  // values without a list
    if (values.size() != corners) InvariantBroken(what);  // not one per corner
    for (uint32_t value : values) {
      if (value >= list->points.size()) InvariantBroken(what);  // beyond the list
    }
  }
  VertexLists lists_;
  bool open_ = false;
  const PointList* points_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t blockBytes = size_t(data[0] & 63) + 1;
  ReadOptions options;
  options.triangulate = (data[0] & 64) != 0;
  options.maxKeptNodeDraws = 100000;  // enough for any scene the fuzzer builds in 4 KiB, quick to reach
  std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  MemorySource source(file, blockBytes);
  CheckingSink sink;
  Warnings warnings;
  std::optional<ReadError> error = ReadScene(source, options, sink, warnings);
  if (sink.open()) InvariantBroken("a shape begun and never ended");
  if (error && error->message.empty()) InvariantBroken("an error without a message");
  return 0;
}
