// batch/messages.cpp - results as text and exit codes.
#include "batch/messages.h"

#include "scene/shown_text.h"

namespace {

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

// Every line said ends here: file names, names and tokens in it came from
// command lines and files, and are shown escaped (shown_text.h). A line is
// cut only when a file name makes it absurdly long.
std::string Line(const std::string& text) { return ShownText(text, kMaxLineBytes) + "\n"; }

std::string WarningLine(const std::string& file, const Warning& warning) {
  std::string line = "korvel: " + Where(file, warning.first) + ": warning: " + warning.message;
  if (warning.count > 1) {
    line += " (" + std::to_string(warning.count) + " times" + (warning.first.line > 0 ? "; first here)" : ")");
  }
  return Line(line);
}

}  // namespace

std::string FileMessages(const Job& job, const FileResult& result, Verbosity verbosity) {
  const std::string input = job.input == kStandardStream ? kStandardInputName : job.input;
  std::string text;
  if (verbosity != Verbosity::kQuiet) {
    for (const Warning& warning : result.warnings) text += WarningLine(input, warning);
  }
  if (result.error) {
    text += Line("korvel: " + Where(result.error->file, result.error->place) + ": error: " + result.error->message);
  }
  if (result.converted && verbosity == Verbosity::kVerbose) {
    const std::string output = job.output == kStandardStream ? kStandardOutputName : job.output;
    text += Line("korvel: " + input + ": converted to " + output + ": " + std::to_string(result.vertices) +
                 " vertices, " + std::to_string(result.faces) + " faces");
  }
  return text;
}

std::string UsageErrorMessage(const std::string& error) {
  return Line("korvel: error: " + error) + "Try 'korvel --help' for more information.\n";
}

int ExitStatus(const std::vector<FileResult>& results, int stopSignal) {
  if (stopSignal != 0) return kSignalBase + stopSignal;
  for (const FileResult& result : results) {
    if (!result.converted) return kAnyFailed;
  }
  return 0;
}
