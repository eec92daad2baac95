// The OBJ writer on a model of 10^6 triangles over 500,000 points,
// against a floor that writes the same bytes, already formatted, in 1 MiB
// writes to the same file. "vs_floor" is the writer's time over the floor's:
// what formatting adds to the writes the file needs anyway.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "batch/obj_format.h"
#include "batch/output_buffer.h"

namespace {

constexpr size_t kTriangles = 1000000;

struct Model {
  PointList points{1, {}};
  std::vector<uint32_t> corners;  // three per triangle
};

// Coordinates as models carry them: 3 to 7 significant digits, 0.01 to 1000.
const Model& TheModel() {
  static const Model model = [] {
    Model m;
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> magnitude(-1000.0, 1000.0);
    const auto coordinate = [&] {
      const double value = magnitude(random) * std::pow(10.0, -static_cast<int>(random() % 5));
      char text[32];
      std::snprintf(text, sizeof text, "%.*g", 3 + static_cast<int>(random() % 5), value);
      return std::strtof(text, nullptr);
    };
    for (size_t i = 0; i < kTriangles / 2; ++i) m.points.points.push_back({coordinate(), coordinate(), coordinate()});
    for (size_t i = 0; i < 3 * kTriangles; ++i) m.corners.push_back(static_cast<uint32_t>(random() % (kTriangles / 2)));
    return m;
  }();
  return model;
}

class ScratchFile {
 public:
  ScratchFile() : path_("/tmp/korvel-writer-bench-" + std::to_string(getpid()) + ".obj") {
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  }
  ~ScratchFile() {
    close(fd_);
    unlink(path_.c_str());
  }
  int Rewound() const {
    [[maybe_unused]] const int ignored = ftruncate(fd_, 0);
    lseek(fd_, 0, SEEK_SET);
    return fd_;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

void WriteModel(int fd, const Matrix& model) {
  const Model& m = TheModel();
  OutputBuffer buffer(fd);
  ObjWriter writer(buffer);
  writer.WriteHeader("bench.iv");
  writer.BeginShape("Model", m.points, model);
  for (size_t i = 0; i < m.corners.size(); i += 3) writer.Face(std::span(m.corners).subspan(i, 3));
  writer.EndShape();
  buffer.Flush();
}

// The writer's own bytes, then the best of three floor runs writing them.
double FloorSeconds(const ScratchFile& file, const Matrix& model) {
  WriteModel(file.Rewound(), model);
  const int fd = file.Rewound();
  std::string bytes;
  {
    WriteModel(fd, model);
    bytes.resize(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
    [[maybe_unused]] const ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
  }
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const int out = file.Rewound();
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < bytes.size(); at += OutputBuffer::kCapacity) {
      [[maybe_unused]] const ssize_t written =
          write(out, bytes.data() + at, std::min(OutputBuffer::kCapacity, bytes.size() - at));
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void BM_ObjWriter(benchmark::State& state) {
  ScratchFile file;
  Matrix model;
  if (state.range(0) == 1) model.m[3] = {10, -20, 30, 1};
  const double floor = FloorSeconds(file, model);
  double total = 0;
  for (auto _ : state) {
    const int fd = file.Rewound();
    const auto start = std::chrono::steady_clock::now();
    WriteModel(fd, model);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTriangles));
  state.counters["vs_floor"] = total / static_cast<double>(state.iterations()) / floor;
}
BENCHMARK(BM_ObjWriter)->ArgName("matrix")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
