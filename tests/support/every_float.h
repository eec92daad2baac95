// tests/support/every_float.h - a check run on every one of the 2^32
// binary32 patterns, by blocks handed out to worker threads, for the
// exhaustive sweeps of the number writers.
#pragma once

#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// "text" in quotes, for a check's message (appended: "\"" + text is a
// false -Wrestrict with GCC 12 at -O3).
inline std::string InQuotes(const std::string& text) { return std::string("\"").append(text).append("\""); }

// Runs `check(value)`, which returns an empty string when the pattern
// is right and else what is wrong with it, on `threads` threads. Prints the
// first 20 faults and, every 10 s, how far the sweep has got; returns how
// many patterns were wrong.
template <class Check>
uint64_t CheckEveryFloat(int threads, const Check& check) {
  constexpr uint64_t kPatterns = uint64_t{1} << 32;
  constexpr uint64_t kBlock = uint64_t{1} << 20;  // patterns per work item
  constexpr uint64_t kBlocks = kPatterns / kBlock;
  std::atomic<uint64_t> nextBlock{0};
  std::atomic<uint64_t> doneBlocks{0};
  std::atomic<uint64_t> faults{0};
  std::mutex printLock;
  const auto work = [&] {
    for (uint64_t block = nextBlock++; block < kBlocks; block = nextBlock++) {
      for (uint64_t pattern = block * kBlock; pattern < (block + 1) * kBlock; ++pattern) {
        const auto bits = static_cast<uint32_t>(pattern);
        const std::string fault = check(std::bit_cast<float>(bits));
        if (!fault.empty() && faults++ < 20) {
          const std::lock_guard hold(printLock);
          std::printf("0x%08" PRIx32 ": %s\n", bits, fault.c_str());
        }
      }
      ++doneBlocks;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back(work);
  auto printed = start;
  while (doneBlocks < kBlocks) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto now = std::chrono::steady_clock::now();
    if (now - printed < std::chrono::seconds(10)) continue;
    printed = now;
    const uint64_t done = doneBlocks;
    const double seconds = std::chrono::duration<double>(now - start).count();
    const double rate = static_cast<double>(done * kBlock) / seconds;
    const std::lock_guard hold(printLock);
    std::printf("%6.2f%% of patterns, %.1f M/s, %.0f s, about %.0f s left, faults so far: %" PRIu64 "\n",
                100.0 * static_cast<double>(done) / kBlocks, rate / 1e6, seconds,
                rate > 0 ? static_cast<double>((kBlocks - done) * kBlock) / rate : 0.0, faults.load());
    std::fflush(stdout);
  }
  for (std::thread& worker : workers) worker.join();
  return faults;
}
