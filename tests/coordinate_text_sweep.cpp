// WriteCoordinate against std::to_chars(first, last, float) for every one of
// the 2^32 binary32 patterns: the OBJ writer's coordinates must be those
// bytes exactly. Blocks of patterns are handed out to the worker threads.
// Exit status 0 only when no pattern differs.
//   coordinate_text_sweep [threads]   (default 2)
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/obj_numbers.h"

namespace {

constexpr uint64_t kPatterns = uint64_t{1} << 32;
constexpr uint64_t kBlock = uint64_t{1} << 20;  // patterns per work item
constexpr uint64_t kBlocks = kPatterns / kBlock;

std::atomic<uint64_t> nextBlock{0};
std::atomic<uint64_t> mismatches{0};
std::mutex printLock;

void Work() {
  for (uint64_t block = nextBlock++; block < kBlocks; block = nextBlock++) {
    for (uint64_t pattern = block * kBlock; pattern < (block + 1) * kBlock; ++pattern) {
      const auto bits = static_cast<uint32_t>(pattern);
      const float value = std::bit_cast<float>(bits);
      char written[kCoordinateRoom];
      char expected[kCoordinateRoom];
      const size_t length = static_cast<size_t>(WriteCoordinate(written, value) - written);
      const size_t expectedLength =
          static_cast<size_t>(std::to_chars(expected, expected + sizeof expected, value).ptr - expected);
      if ((length != expectedLength || std::memcmp(written, expected, length) != 0) && mismatches++ < 20) {
        const std::lock_guard<std::mutex> hold(printLock);
        std::printf("mismatch 0x%08" PRIx32 ": \"%s\" but std::to_chars \"%s\"\n", bits,
                    std::string(written, length).c_str(), std::string(expected, expectedLength).c_str());
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 2;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back(Work);
  for (std::thread& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%" PRIu64 " patterns in %.0f s, mismatches: %" PRIu64 "\n", kPatterns, seconds, mismatches.load());
  return mismatches == 0 ? 0 : 1;
}
