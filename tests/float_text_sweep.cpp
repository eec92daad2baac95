// FloatText against FloatTextReference for every one of the 2^32 binary32
// patterns. Exit status 0 only when no pattern differs.
//   float_text_sweep [threads]   (default 2)
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/number_text.h"
#include "tests/support/every_float.h"
#include "tests/support/float_text_reference.h"

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 2;
  const uint64_t mismatches = CheckEveryFloat(threads, [](float value) {
    const Text fast = FloatText(value);
    const Text reference = FloatTextReference(value);
    return fast == reference ? std::string() : InQuotes(fast.c_str()) + " but reference " + InQuotes(reference.c_str());
  });
  std::printf("mismatches: %" PRIu64 "\n", mismatches);
  return mismatches == 0 ? 0 : 1;
}
