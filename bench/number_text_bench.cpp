// FloatText (exact integer rounding) against FloatTextReference (two snprintf
// passes) on the values a conversion writes: coordinates with one to seven
// significant digits within -1000..1000, and whole face numbers 1..10^6.
// Every batch is checked against a checksum of the reference texts. After
// the run, one line per input class gives reference time / FloatText time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/number_text.h"
#include "tests/support/float_text_reference.h"

namespace {

constexpr int kBatch = 4096;

std::vector<float> Coordinates() {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> digitCount(1, 7);
  std::vector<float> values;
  while (values.size() < kBatch) {
    // a whole number of 1 to 7 digits, then a point placed so that |v| < 1000
    const int digits = digitCount(random);
    const int lowest = digits == 1 ? 0 : static_cast<int>(std::pow(10, digits - 1));
    const int mantissa = std::uniform_int_distribution<int>(lowest, static_cast<int>(std::pow(10, digits)) - 1)(random);
    const int places = std::uniform_int_distribution<int>(std::max(digits - 3, 0), 7)(random);
    const double value = mantissa / std::pow(10, places) * ((random() & 1) != 0 ? -1 : 1);
    values.push_back(static_cast<float>(value));
  }
  return values;
}

std::vector<float> FaceNumbers() {
  std::mt19937 random(2);
  std::uniform_int_distribution<int> number(1, 1'000'000);
  std::vector<float> values;
  while (values.size() < kBatch) values.push_back(static_cast<float>(number(random)));
  return values;
}

uint64_t Checksum(uint64_t sum, const Text& text) {
  for (char c : text) sum = (sum ^ static_cast<unsigned char>(c)) * 0x100000001b3u;  // FNV-1a
  return sum * 31 + text.size();
}

template <Text (*Format)(float)>
void FormatBatch(benchmark::State& state, const std::vector<float>& values) {
  uint64_t expected = 14695981039346656037u;
  for (float v : values) expected = Checksum(expected, FloatTextReference(v));
  for (auto _ : state) {
    uint64_t sum = 14695981039346656037u;
    for (float v : values) {
      Text text = Format(v);
      benchmark::DoNotOptimize(text.data());
      sum = Checksum(sum, text);
    }
    if (sum != expected) {
      state.SkipWithError("texts differ from the reference");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

// Keeps the CPU time per iteration of every benchmark (the median when runs
// are repeated) to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        times_[run.run_name.str()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatio(const std::string& input) const {
    const auto fast = times_.find("FloatText/" + input);
    const auto reference = times_.find("FloatTextReference/" + input);
    if (fast == times_.end() || reference == times_.end() || fast->second <= 0) return;
    std::printf("FloatText speedup over two snprintf passes, %s: %.1fx\n", input.c_str(),
                reference->second / fast->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<float> coordinates = Coordinates();
  const std::vector<float> faces = FaceNumbers();
  for (const auto& [input, values] : {std::pair{"coordinates", &coordinates}, std::pair{"faces", &faces}}) {
    benchmark::RegisterBenchmark((std::string("FloatText/") + input).c_str(), FormatBatch<FloatText>, *values);
    benchmark::RegisterBenchmark((std::string("FloatTextReference/") + input).c_str(), FormatBatch<FloatTextReference>,
                                 *values);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatio("coordinates");
  reporter.PrintRatio("faces");
  return 0;
}
