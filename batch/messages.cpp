// batch/messages.cpp - results as text and exit codes.
#include "batch/messages.h"

#include <cstdio>

#include "scene/shown_text.h"

namespace {

// Turns the results of a run into text for the user and an exit code for the shell, writing
// nothing itself: each function returns a string or a number to its caller. Lines that carry file
// names or messages are put together first and then passed whole to MessageLine, which escapes and
// limits them and adds the LF. Verbosity decides what is left out: errors are given at every
// level, warnings and tree notes unless quiet, skips and conversions only when verbose.
constexpr int kAnyFailed = 1;
constexpr int kSignalBase = 128;  // shells report death by signal N as 128 + N
constexpr size_t kMaxLineBytes = 1024;

// "FILE:LINE:COLUMN" or "FILE" when there is no place.
std::string Where(const std::string& file, const Place& place) {
  // Appended piece by piece: GCC 12 warns falsely about "x" + std::string.
  std::string where = file;
  if (place.line == 0) return where;
  where += ':';
  where += std::to_string(place.line);
  if (place.column == 0) return where;
  where += ':';
  where += std::to_string(place.column);
  return where;
}


std::string WarningLine(const std::string& file, const Warning& warning) {
  std::string line = "korvel: " + Where(file, warning.first) + ": warning: " + warning.message;
  if (warning.count > 1) {
    line += " (" + std::to_string(warning.count) + " times" + (warning.first.line > 0 ? "; first here)" : ")");
  }
  return MessageLine(line);
}

}  // namespace

std::string FileMessages(const Job& job, const FileResult& result, Verbosity verbosity) {
  const std::string input = job.input.InputName();
  std::string text;
  if (verbosity != Verbosity::kQuiet) {
    for (const Warning& warning : result.warnings) text += WarningLine(input, warning);
  }
  if (result.error) {
    // The error names its own file, which need not be the job's input.
    text += MessageLine("korvel: " + Where(result.error->file, result.error->place) + ": error: " +
                        result.error->message);
  }
  if (result.skipped && verbosity == Verbosity::kVerbose) {
    text += MessageLine("korvel: " + input + ": skipped: " + job.output.word() + " is newer");
  }
  if (result.converted && verbosity == Verbosity::kVerbose) {
    const std::string output = job.output.OutputName();
    text += MessageLine("korvel: " + input + ": converted to " + output + ": " + std::to_string(result.vertices) +
                 " vertices, " + std::to_string(result.faces) + " faces");
  }
  return text;
}

std::string UsageErrorMessage(const std::string& error) {
  return MessageLine("korvel: error: " + error) + "Try 'korvel --help' for more information.\n";
}

std::string MessageLine(const std::string& text) { return ShownText(text, kMaxLineBytes) + "\n"; }

// The signal goes first, whatever the results say: signal 2 gives 130. A skipped file counts as
// success, and an empty list gives 0.
int ExitStatus(const std::vector<FileResult>& results, int stopSignal) {
  if (stopSignal != 0) return kSignalBase + stopSignal;
  for (const FileResult& result : results) {
    if (!result.converted && !result.skipped) return kAnyFailed;
  }
  return 0;
}

std::string TreeNotes(const TreePlan& tree, Verbosity verbosity) {
  if (verbosity == Verbosity::kQuiet) return {};
  std::string text;
  for (const LinkLoop& loop : tree.loops) {
    text += MessageLine("korvel: " + loop.link + ": warning: symbolic link leads back to '" + loop.target +
                        "'; not followed");
  }
  if (!tree.notInventor.empty()) {
    // Only a count and fixed words go in, so there is nothing here to escape.
    text += "korvel: " + std::to_string(tree.notInventor.size()) +
            (tree.notInventor.size() == 1 ? " file is" : " files are") + " not Inventor; skipped\n";
  }
  if (tree.linksNotFollowed > 0) {
    text += "korvel: " + std::to_string(tree.linksNotFollowed) +
            (tree.linksNotFollowed == 1 ? " symbolic link to a folder" : " symbolic links to folders") +
            " not followed (-L follows them)\n";
  }
  return text;
}

// Each result counts once at most: one that was stopped without being converted or skipped is in
// none of the three totals, though its warnings still count. With passedOver 2 and one result each
// converted, skipped and stopped, the line says 1 converted, 0 failed, 3 skipped.
std::string SummaryLine(const std::vector<FileResult>& results, uint64_t passedOver, double seconds) {
  uint64_t converted = 0;
  uint64_t failed = 0;
  uint64_t skipped = passedOver;
  uint64_t warnings = 0;
  for (const FileResult& result : results) {
    if (result.converted) {
      ++converted;
    } else if (result.skipped) {
      ++skipped;
    } else if (!result.stopped) {
      ++failed;
    }
    warnings += result.warnings.size();
  }
  char time[32];
  // One decimal, so 2.34 becomes "2.3 s"; snprintf cuts a longer text to the buffer and still ends
  // it.
  std::snprintf(time, sizeof time, "%.1f s", seconds);
  return "korvel: " + std::to_string(converted) + " converted, " + std::to_string(failed) + " failed, " +
         std::to_string(skipped) + " skipped, " + std::to_string(warnings) + " warnings in " + time + "\n";
}
