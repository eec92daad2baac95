// TextToNumber on the texts the line splitter hands it (coordinates such as
// " -12.5 ", vertex numbers such as " 12345 "), against the same conversion
// done by the exact path alone, which every text could take.
//
//   BM_TextToNumber/<set>   scan + fast path (what the converter runs)
//   BM_ExactPath/<set>      scan + exact path, same texts
//   BM_Scan/<set>           the scan alone, shared by both paths
//   BM_FastConvert/<set>    fast path alone, on texts scanned beforehand
//   BM_ExactConvert/<set>   exact path alone, on the same scans
//
// After timing, the results of the last pass are compared with the values the
// exact path gave beforehand.
// The last lines print exact / fast time ratios measured in this run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/decimal_to_extended.h"
#include "runtime/number_scan.h"
#include "runtime/text_to_number.h"
#include "tests/support/scripted_failures.h"

namespace {

struct TextSet {
  const char* name;
  std::vector<std::string_view> texts;
};

const TextSet kSets[] = {
    {"coordinates", {" -12.5 ", " 0.001953125 ", " 3.14159 ", " 1.5e-3 ", " 0.70710678 ", " -104.25 "}},
    {"indices", {" 0 ", " 12345 ", " -1 ", " 7 ", " 42 ", " 999 "}},
};

struct Prepared {
  std::vector<NumberScan> scans;
  std::vector<long double> expected;  // from the exact path
};

Prepared Prepare(const TextSet& set) {
  Prepared prepared;
  for (const std::string_view text : set.texts) {
    prepared.scans.push_back(ScanNumber(text));
    prepared.expected.push_back(ExactDecimalToExtended(prepared.scans.back()));
  }
  return prepared;
}

// The results of the last pass must be the exact path's values: equal and
// of the same sign (== alone does not tell +0 from -0).
void Finish(benchmark::State& state, const Prepared& prepared, const std::vector<long double>& results) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(results.size()));
  for (size_t i = 0; i < results.size(); ++i) {
    if (results[i] != prepared.expected[i] || std::signbit(results[i]) != std::signbit(prepared.expected[i])) {
      state.SkipWithError("a result differs from the exact value");
    }
  }
}

void BM_TextToNumber(benchmark::State& state, const TextSet& set) {
  const Prepared prepared = Prepare(set);
  std::vector<long double> results(set.texts.size());
  TestFailures t;
  for (auto _ : state) {
    for (size_t i = 0; i < set.texts.size(); ++i) results[i] = TextToNumber(t.failures, set.texts[i]);
    benchmark::ClobberMemory();
  }
  Finish(state, prepared, results);
}

void BM_ExactPath(benchmark::State& state, const TextSet& set) {
  const Prepared prepared = Prepare(set);
  std::vector<long double> results(set.texts.size());
  for (auto _ : state) {
    for (size_t i = 0; i < set.texts.size(); ++i) {
      results[i] = ExactDecimalToExtended(ScanNumber(set.texts[i]));
    }
    benchmark::ClobberMemory();
  }
  Finish(state, prepared, results);
}

void BM_Scan(benchmark::State& state, const TextSet& set) {
  const Prepared prepared = Prepare(set);
  // Only the digits' value leaves the loop: copying whole records would
  // cost more than making them.
  std::vector<uint64_t> values(set.texts.size());
  for (auto _ : state) {
    for (size_t i = 0; i < set.texts.size(); ++i) values[i] = ScanNumber(set.texts[i]).leadingValue;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] != prepared.scans[i].leadingValue) state.SkipWithError("a scan differs");
  }
}

void BM_FastConvert(benchmark::State& state, const TextSet& set) {
  const Prepared prepared = Prepare(set);
  std::vector<long double> results(set.texts.size());
  for (auto _ : state) {
    for (size_t i = 0; i < prepared.scans.size(); ++i) {
      // A text the fast path refuses keeps the NaN and fails the check.
      results[i] = std::numeric_limits<long double>::quiet_NaN();
      FastDecimalToExtended(prepared.scans[i], results[i]);
    }
    benchmark::ClobberMemory();
  }
  Finish(state, prepared, results);
}

void BM_ExactConvert(benchmark::State& state, const TextSet& set) {
  const Prepared prepared = Prepare(set);
  std::vector<long double> results(set.texts.size());
  for (auto _ : state) {
    for (size_t i = 0; i < prepared.scans.size(); ++i) {
      results[i] = ExactDecimalToExtended(prepared.scans[i]);
    }
    benchmark::ClobberMemory();
  }
  Finish(state, prepared, results);
}

// Console output as usual, plus the mean CPU time per iteration of every
// benchmark (CPU time: the machine is shared, and waiting is not converting).
// With repetitions the "mean" aggregate is taken when it is reported.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      Mean& mean = means_[run.run_name.str()];
      if (run.run_type == Run::RT_Iteration) {
        mean.total += run.GetAdjustedCPUTime();
        ++mean.count;
      } else if (run.aggregate_name == "mean") {
        mean.aggregate = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Time of `slow` over time of `fast`; 0 when either did not run.
  double Ratio(const std::string& slow, const std::string& fast) const {
    const double s = TimeOf(slow);
    const double f = TimeOf(fast);
    return s > 0 && f > 0 ? s / f : 0;
  }

 private:
  struct Mean {
    double total = 0;
    int count = 0;
    double aggregate = 0;
  };

  double TimeOf(const std::string& name) const {
    const auto found = means_.find(name);
    if (found == means_.end()) return 0;
    const Mean& mean = found->second;
    if (mean.aggregate > 0) return mean.aggregate;
    return mean.count > 0 ? mean.total / mean.count : 0;
  }

  std::map<std::string, Mean> means_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const TextSet& set : kSets) {
    const std::string suffix = std::string("/") + set.name;
    benchmark::RegisterBenchmark(("BM_TextToNumber" + suffix).c_str(), BM_TextToNumber, set);
    benchmark::RegisterBenchmark(("BM_ExactPath" + suffix).c_str(), BM_ExactPath, set);
    benchmark::RegisterBenchmark(("BM_Scan" + suffix).c_str(), BM_Scan, set);
    benchmark::RegisterBenchmark(("BM_FastConvert" + suffix).c_str(), BM_FastConvert, set);
    benchmark::RegisterBenchmark(("BM_ExactConvert" + suffix).c_str(), BM_ExactConvert, set);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nexact path time / fast path time, this run (target at least 5x):\n");
  for (const TextSet& set : kSets) {
    const std::string suffix = std::string("/") + set.name;
    std::printf("  %-12s end to end %6.1fx   conversion alone %6.1fx\n", set.name,
                reporter.Ratio("BM_ExactPath" + suffix, "BM_TextToNumber" + suffix),
                reporter.Ratio("BM_ExactConvert" + suffix, "BM_FastConvert" + suffix));
  }
  return 0;
}
