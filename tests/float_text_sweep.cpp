// FloatText against FloatTextReference for every one of the 2^32 binary32
// patterns. Blocks of patterns are handed out to the worker threads; the main
// thread prints progress. Exit status 0 only when no pattern differs.
//   float_text_sweep [threads]   (default 2)
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/number_text.h"
#include "tests/support/float_text_reference.h"

namespace {

// Splits all 2^32 patterns into 4096 blocks that worker threads claim from a shared atomic
// counter. Each worker compares the two texts of every pattern in its block, then marks the block
// done. The main thread polls the done count every ten seconds until it is full, joins the workers
// and turns the mismatch count into the exit status.
constexpr uint64_t kPatterns = uint64_t{1} << 32;
constexpr uint64_t kBlock = uint64_t{1} << 20;  // patterns per work item
constexpr uint64_t kBlocks = kPatterns / kBlock;

std::atomic<uint64_t> nextBlock{0};
std::atomic<uint64_t> doneBlocks{0};
std::atomic<uint64_t> mismatches{0};
std::mutex printLock;

void Work() {
  // The atomic increment gives each block to exactly one thread. Each worker stops on the first
  // number at or above kBlocks, so the counter ends a little past it.
  for (uint64_t block = nextBlock++; block < kBlocks; block = nextBlock++) {
    // The counter needs 64 bits: the last block ends at 2^32, which a 32-bit counter could not
    // reach without wrapping to 0.
    for (uint64_t pattern = block * kBlock; pattern < (block + 1) * kBlock; ++pattern) {
      const auto bits = static_cast<uint32_t>(pattern);
      const float value = std::bit_cast<float>(bits);
      const Text fast = FloatText(value);
      const Text reference = FloatTextReference(value);
      // The increment runs only when the texts differ, so every mismatch is counted and just the
      // first 20 are printed.
      if (fast != reference && mismatches++ < 20) {
        const std::lock_guard<std::mutex> hold(printLock);
        std::printf("mismatch 0x%08" PRIx32 ": \"%s\" but reference \"%s\"\n", bits, fast.c_str(),
                    reference.c_str());
      }
    }
    ++doneBlocks;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 2;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back(Work);

  for (uint64_t done = 0; done < kBlocks;) {
    std::this_thread::sleep_for(std::chrono::seconds(10));
    done = doneBlocks;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = static_cast<double>(done * kBlock) / seconds;
    const std::lock_guard<std::mutex> hold(printLock);
    std::printf("%6.2f%% of patterns, %.1f M/s, %.0f s, about %.0f s left, mismatches so far: %" PRIu64 "\n",
                100.0 * static_cast<double>(done) / kBlocks, rate / 1e6, seconds,
                rate > 0 ? static_cast<double>((kBlocks - done) * kBlock) / rate : 0.0, mismatches.load());
    std::fflush(stdout);
  }
  // Joining is still needed when all blocks are done, because destroying a joinable std::thread
  // ends the program.
  for (std::thread& worker : workers) worker.join();
  std::printf("mismatches: %" PRIu64 "\n", mismatches.load());
  return mismatches == 0 ? 0 : 1;
}
