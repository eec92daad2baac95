// WriteCoordinate against std::to_chars(first, last, float) for every one of
// the 2^32 binary32 patterns: the OBJ writer's coordinates must be those
// bytes exactly. Exit status 0 only when no pattern differs.
//   coordinate_text_sweep [threads]   (default 2)
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch/obj_numbers.h"
#include "tests/support/every_float.h"

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 2;
  const auto start = std::chrono::steady_clock::now();
  const uint64_t mismatches = CheckEveryFloat(threads, [](float value) {
    char written[kCoordinateRoom];
    char expected[kCoordinateRoom];
    const std::string ours(written, WriteCoordinate(written, value));
    const std::string theirs(expected, std::to_chars(expected, expected + sizeof expected, value).ptr);
    return ours == theirs ? std::string() : InQuotes(ours) + " but std::to_chars " + InQuotes(theirs);
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%" PRIu64 " patterns in %.0f s, mismatches: %" PRIu64 "\n", uint64_t{1} << 32, seconds, mismatches);
  return mismatches == 0 ? 0 : 1;
}
