// batch/batch_program.cpp - settings, jobs, messages, progress, exit status.
#include "batch/batch_program.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "batch/command_line.h"
#include "batch/commit_queue.h"
#include "batch/convert_file.h"
#include "batch/error_stream.h"
#include "batch/job_pool.h"
#include "batch/malloc_arenas.h"
#include "batch/job_preparation.h"
#include "batch/messages.h"
#include "batch/output_names.h"
#include "batch/progress_line.h"
#include "batch/report.h"
#include "batch/stop_signals.h"
#include "batch/tree_jobs.h"
#include "batch/tree_walk.h"

namespace {

constexpr int kUsageError = 2;
// How often the watching thread looks at the jobs: often enough that a stop
// is passed on and the progress line moves without visible delay.
constexpr std::chrono::milliseconds kTick{100};
// Runs shorter than this show no progress line: it would only flicker.
constexpr std::chrono::milliseconds kProgressDelay{500};
// Threads that commit the converted files (commit_queue.h): as many syncs
// at once as the file system and the device take together.
constexpr unsigned kCommitThreads = 16;

bool IsFolder(const std::string& name) {
  struct stat status;
  return stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// False when the text did not reach standard output; `why` says why.
bool WriteOut(const std::string& text, bool closed, std::string& why) {
  if (closed) {
    why = "standard output is closed";
    return false;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  why = std::string("cannot write to standard output: ") + std::strerror(errno);
  return false;
}

// --help and --version: a text that went nowhere is a failure like any other.
int Show(const std::string& text, bool standardOutputClosed) {
  std::string why;
  if (WriteOut(text, standardOutputClosed, why)) return 0;
  const std::string message = MessageLine("korvel: error: " + why);
  std::fwrite(message.data(), 1, message.size(), stderr);
  return 1;
}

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
  std::vector<JobControl>& controls;
  std::chrono::steady_clock::time_point start;

  std::string Line(size_t filesDone, size_t width) const {
    uint64_t read = 0;
    uint64_t total = 0;
    bool sizesKnown = true;
    size_t current = jobs.size();  // the latest file started and not done
    for (size_t i = 0; i < jobs.size(); ++i) {
      const uint64_t bytes = controls[i].bytesRead.load(std::memory_order_relaxed);
      const uint64_t size = controls[i].inputSize.load(std::memory_order_relaxed);
      read += bytes;
      if (jobs[i].input.standard()) sizesKnown = false;
      total += size;
      if (bytes > 0 && bytes < size) current = i;
    }
    if (current == jobs.size()) current = std::min(filesDone, jobs.size() - 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int percent = sizesKnown && total > 0 ? static_cast<int>(std::min<uint64_t>(99, read * 100 / total)) : -1;
    const std::string name = jobs[current].input.InputName();
    return ProgressText(name, percent, filesDone, jobs.size(), static_cast<double>(read) / 1e6 / seconds, width);
  }
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int ConvertAll(const BatchSettings& settings, const TreePlan& tree, ReadSceneFunction read, bool standardOutputClosed) {
  const std::vector<Job>& jobs = tree.plan.jobs;
  std::unique_ptr<ReportFile> report;
  if (settings.report) {
    auto opened = ReportFile::Open(*settings.report);
    if (const std::string* why = std::get_if<std::string>(&opened)) {
      const std::string message =
          MessageLine("korvel: " + settings.report->word() + ": error: cannot write the report: " + *why);
      std::fwrite(message.data(), 1, message.size(), stderr);
      return 1;
    }
    report = std::move(std::get<std::unique_ptr<ReportFile>>(opened));
    // Done before any job starts: the walk decided them.
    for (const NotInventor& file : tree.notInventor) report->Write(NotInventorLine(file));
  }
  ErrorStream errors(STDERR_FILENO, isatty(STDERR_FILENO) == 1);
  const std::atomic<int>& stop = StopRequest();
  std::vector<JobControl> controls(jobs.size());
  for (JobControl& control : controls) control.stop = &stop;
  std::vector<FileResult> results(jobs.size());
  ConversionSettings conversion = settings.conversion;
  conversion.standardOutputClosed = standardOutputClosed;
  const auto start = std::chrono::steady_clock::now();
  const unsigned converting = settings.jobs != 0 ? settings.jobs : std::min(DefaultJobs(), kMaxJobs);
  std::vector<std::chrono::steady_clock::time_point> jobStarts(jobs.size());
  std::atomic<size_t> finished{0};
  // As each file finishes, like a compiler: its lines stay together.
  const auto finish = [&](size_t i) {
    try {
      errors.Print(FileMessages(jobs[i], results[i], settings.verbosity));
    } catch (const std::exception&) {
      // No memory for the lines: say so without any, and go on.
      errors.Print("korvel: error: out of memory for the messages of a file\n");
    }
    if (report && !results[i].stopped) {
      const uint64_t bytesIn = controls[i].bytesRead.load(std::memory_order_relaxed);
      report->Write(ReportLine(jobs[i], results[i], SecondsSince(jobStarts[i]), bytesIn));
    }
    finished.fetch_add(1, std::memory_order_relaxed);
  };
  {
    CommitQueue commits(static_cast<unsigned>(std::min<size_t>(kCommitThreads, jobs.size())),
                        [&](size_t i, PendingCommit& commit) {
                          FinishCommit(jobs[i], commit, stop, results[i]);
                          finish(i);
                        });
    JobPool pool(jobs.size(), converting, [&](size_t i) {
      if (stop.load() != 0) {
        results[i].stopped = true;
        finished.fetch_add(1, std::memory_order_relaxed);
        return;
      }
      jobStarts[i] = std::chrono::steady_clock::now();
      if (std::optional<FileResult> prepared = PrepareJob(jobs[i], settings)) {
        results[i] = std::move(*prepared);
        return finish(i);
      }
      StagedConversion converted = ConvertUntilCommit(jobs[i], conversion, controls[i], read);
      results[i] = std::move(converted.result);
      if (!converted.commit) return finish(i);
      commits.Add(i, std::move(*converted.commit));
    });
    const Progress progress{jobs, controls, start};
    const auto watch = [&](auto&& done, auto&& interrupt) {
      while (!done()) {
        if (const int signal = stop.load()) {
          interrupt(signal);
        } else if (errors.showsProgress() && std::chrono::steady_clock::now() - start > kProgressDelay) {
          errors.ShowProgress(progress.Line(finished.load(std::memory_order_relaxed), errors.Width()));
        }
      }
    };
    // The conversions first; the last commits follow them.
    watch([&] { return pool.WaitFor(kTick); }, [&](int signal) {
      pool.Interrupt(signal);
      commits.Interrupt(signal);
    });
    watch([&] { return commits.WaitFor(kTick); }, [&](int signal) { commits.Interrupt(signal); });
  }
  errors.Finish();
  errors.Print(TreeNotes(tree, settings.verbosity));
  if (report && report->error() != 0) {
    errors.Print(MessageLine("korvel: " + settings.report->word() + ": error: cannot write the report: " +
                             std::strerror(report->error())));
  }
  // Only a person reads a terminal: a script has the report and the status.
  if ((settings.recursive || settings.report) && errors.showsProgress() && settings.verbosity != Verbosity::kQuiet) {
    errors.Print(SummaryLine(results, tree.notInventor.size(), SecondsSince(start)));
  }
  const int status = ExitStatus(results, stop.load());
  return status == 0 && report && report->error() != 0 ? 1 : status;
}

}  // namespace

int RunBatch(int argc, char** argv, ReadSceneFunction read, bool standardOutputClosed) {
  InstallStopSignals();
  ShareOneArenaUnderAddressLimit();
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const CommandLine line = ParseCommandLine(words);
  if (!line.usageError.empty()) {
    const std::string message = UsageErrorMessage(line.usageError);
    std::fwrite(message.data(), 1, message.size(), stderr);
    return kUsageError;
  }
  if (line.action == CommandLine::Action::kHelp) return Show(HelpText(), standardOutputClosed);
  if (line.action == CommandLine::Action::kVersion) return Show(VersionText(), standardOutputClosed);
  TreePlan tree;
  if (line.settings.recursive) {
    tree = PlanTreeJobs(line.settings, IsFolder, WalkTree);
  } else {
    tree.plan = PlanJobs(line.settings, IsFolder);
  }
  std::string& usageError = tree.plan.usageError;
  if (usageError.empty() && line.settings.report && line.settings.report->standard()) {
    for (const Job& job : tree.plan.jobs) {
      if (job.output.standard()) usageError = "--report - and an output would both go to standard output";
    }
  }
  if (!usageError.empty()) {
    const std::string message = UsageErrorMessage(usageError);
    std::fwrite(message.data(), 1, message.size(), stderr);
    return kUsageError;
  }
  return ConvertAll(line.settings, tree, read, standardOutputClosed);
}
