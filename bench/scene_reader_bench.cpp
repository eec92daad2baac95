// ReadScene on a generated grid model held in memory, into a sink that only
// counts, against a floor that only pulls the same bytes through the same
// block reads and looks at each one.
//
//   BM_ReadScene/<side>     the whole reader: tokens, numbers, faces
//   BM_TouchBytes/<side>    the floor: block reads and a byte sum
//
// The model is the layout large exports have: one Coordinate3 with a point
// per line ("      -12.5 3.25 100,") and one IndexedFaceSet with two
// triangles per line ("      123, 456, 789, -1, 12, 34, 56, -1,").
// Both report bytes per second; the reader's counts are checked each pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"

namespace {

// A side x side grid of points, two triangles per cell.
std::string GridModel(int side) {
  std::string text = "#Inventor V2.1 ascii\n\nSeparator {\n  Coordinate3 {\n    point [\n";
  char line[96];
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      std::snprintf(line, sizeof line, "      %.2f %.3f %d,\n", column * 0.25 - 12.5, row * 0.125 + 3.25,
                    (row * 7 + column) % 1000);
      text += line;
    }
  }
  text += "    ]\n  }\n  IndexedFaceSet {\n    coordIndex [\n";
  for (int row = 0; row + 1 < side; ++row) {
    for (int column = 0; column + 1 < side; ++column) {
      int a = row * side + column, b = a + 1, c = a + side, d = c + 1;
      std::snprintf(line, sizeof line, "      %d, %d, %d, -1, %d, %d, %d, -1,\n", a, b, d, a, d, c);
      text += line;
    }
  }
  text += "    ]\n  }\n}\n";
  return text;
}

class CountingSink : public GeometrySink {
 public:
  void BeginShape(std::string_view, const PointList& points, const Matrix&, VertexLists) override {
    pointCount += points.points.size();
  }
  void Face(std::span<const uint32_t> corners, std::span<const uint32_t>, std::span<const uint32_t>) override {
    ++faces;
    cornerSum += corners[0];
  }
  void Line(std::span<const uint32_t>) override {}
  void Point(uint32_t) override {}
  void EndShape() override {}
  size_t pointCount = 0;
  size_t faces = 0;
  uint64_t cornerSum = 0;
};

void BM_ReadScene(benchmark::State& state) {
  int side = int(state.range(0));
  std::string model = GridModel(side);
  for (auto _ : state) {
    MemorySource source(model, 256 * 1024);
    CountingSink sink;
    Warnings warnings;
    std::optional<ReadError> error = ReadScene(source, ReadOptions{}, sink, warnings);
    size_t expected = size_t(2) * size_t(side - 1) * size_t(side - 1);
    if (error || sink.faces != expected || sink.pointCount != size_t(side) * size_t(side)) {
      state.SkipWithError("the grid did not read back whole");
      return;
    }
    benchmark::DoNotOptimize(sink.cornerSum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(model.size()));
  state.counters["triangles"] = double(2 * (side - 1) * (side - 1));
}

void BM_TouchBytes(benchmark::State& state) {
  std::string model = GridModel(int(state.range(0)));
  std::string block(256 * 1024, '\0');
  for (auto _ : state) {
    MemorySource source(model, block.size());
    uint64_t sum = 0;
    for (long count; (count = source.Read(block.data(), block.size())) > 0;) {
      for (long i = 0; i < count; ++i) sum += static_cast<unsigned char>(block[size_t(i)]);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(model.size()));
}

}  // namespace

BENCHMARK(BM_ReadScene)->ArgName("side")->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchBytes)->ArgName("side")->Arg(300)->Unit(benchmark::kMillisecond);
