// batch/batch_program.cpp - settings, jobs, messages, progress, exit status.
#include "batch/batch_program.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/command_line.h"
#include "batch/job_pool.h"
#include "batch/messages.h"
#include "batch/output_names.h"
#include "batch/progress_line.h"
#include "batch/stop_signals.h"

namespace {

constexpr int kUsageError = 2;
// How often the watching thread looks at the jobs: often enough that a stop
// is passed on and the progress line moves without visible delay.
constexpr std::chrono::milliseconds kTick{100};
// Runs shorter than this show no progress line: it would only flicker.
constexpr std::chrono::milliseconds kProgressDelay{500};

bool IsFolder(const std::string& name) {
  struct stat status;
  return stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void WriteOut(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The cores this process may run on (taskset and cpusets narrow them), not
// all the machine has.
unsigned DefaultJobs() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// What the watching thread knows of the jobs, for the progress line.
struct Progress {
  const std::vector<Job>& jobs;
  std::vector<JobWatch>& watches;
  std::chrono::steady_clock::time_point start;

  std::string Line(size_t filesDone, size_t width) const {
    uint64_t read = 0;
    uint64_t total = 0;
    bool sizesKnown = true;
    size_t current = jobs.size();  // the latest file started and not done
    for (size_t i = 0; i < jobs.size(); ++i) {
      const uint64_t bytes = watches[i].bytesRead.load(std::memory_order_relaxed);
      const uint64_t size = watches[i].inputSize.load(std::memory_order_relaxed);
      read += bytes;
      if (jobs[i].input == kStandardStream) sizesKnown = false;
      total += size;
      if (bytes > 0 && bytes < size) current = i;
    }
    if (current == jobs.size()) current = std::min(filesDone, jobs.size() - 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int percent = sizesKnown && total > 0 ? static_cast<int>(std::min<uint64_t>(99, read * 100 / total)) : -1;
    const std::string& name = jobs[current].input == kStandardStream ? kStandardInputName : jobs[current].input;
    return ProgressText(name, percent, filesDone, jobs.size(), static_cast<double>(read) / 1e6 / seconds, width);
  }
};

int ConvertAll(const BatchSettings& settings, const std::vector<Job>& jobs, SceneReader read) {
  ErrorStream errors(STDERR_FILENO, isatty(STDERR_FILENO) == 1);
  const std::atomic<int>& stop = StopRequest();
  std::vector<JobWatch> watches(jobs.size());
  for (JobWatch& watch : watches) watch.stop = &stop;
  std::vector<FileResult> results(jobs.size());
  const ConvertOptions options{settings.triangulate, settings.materials, settings.normals};
  const auto start = std::chrono::steady_clock::now();
  {
    JobPool pool(jobs.size(), settings.jobs != 0 ? settings.jobs : DefaultJobs(), [&](size_t i) {
      if (stop.load() != 0) {
        results[i].stopped = true;
        return;
      }
      results[i] = ConvertFile(jobs[i], options, watches[i], read);
      // As each file finishes, like a compiler: its lines stay together.
      errors.Print(FileMessages(jobs[i], results[i], settings.verbosity));
    });
    const Progress progress{jobs, watches, start};
    while (!pool.WaitFor(kTick)) {
      if (const int signal = stop.load()) {
        pool.Interrupt(signal);
      } else if (errors.showsProgress() && std::chrono::steady_clock::now() - start > kProgressDelay) {
        errors.ShowProgress(progress.Line(pool.done(), errors.Width()));
      }
    }
  }
  errors.Finish();
  return ExitStatus(results, stop.load());
}

}  // namespace

int RunBatch(int argc, char** argv, SceneReader read) {
  InstallStopSignals();
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const CommandLine line = ParseCommandLine(words);
  if (!line.usageError.empty()) {
    const std::string message = UsageErrorMessage(line.usageError);
    std::fwrite(message.data(), 1, message.size(), stderr);
    return kUsageError;
  }
  if (line.action == CommandLine::Action::kHelp) {
    WriteOut(HelpText());
    return 0;
  }
  if (line.action == CommandLine::Action::kVersion) {
    WriteOut(VersionText());
    return 0;
  }
  const JobPlan plan = PlanJobs(line.settings, IsFolder);
  if (!plan.usageError.empty()) {
    const std::string message = UsageErrorMessage(plan.usageError);
    std::fwrite(message.data(), 1, message.size(), stderr);
    return kUsageError;
  }
  return ConvertAll(line.settings, plan.jobs, read);
}
