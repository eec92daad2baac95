// batch/job_preparation.cpp - refusals, skips and folders before a job.
#include "batch/job_preparation.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

// Nanoseconds decide only within the same second; equal times are not after, so such an output is
// made again.
bool After(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

FileResult Failed(const std::string& file, std::string message) {
  FileResult result;
  result.error = FileError{file, {}, std::move(message)};
  return result;
}

}  // namespace

// False when either file cannot be examined, so a missing output leads to a conversion, as does
// one that is not a regular file.
bool OutputIsNewer(const std::string& input, const std::string& output) {
  struct stat in;
  struct stat out;
  return stat(input.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 && S_ISREG(out.st_mode) &&
         After(out.st_mtim, in.st_mtim);
}

// Nothing returned means the job should run; a result ends it here. The skip is decided before the
// folder step, so a skipped job creates no folders.
std::optional<FileResult> PrepareJob(const Job& job, const BatchSettings& settings) {
  if (!job.refusal.empty()) return Failed(job.input.word(), job.refusal);
  const bool toFile = !job.input.standard() && !job.output.standard();
  if (toFile && settings.skipExisting && OutputIsNewer(job.input.path(), job.output.path())) {
    FileResult skipped;
    skipped.skipped = true;
    return skipped;
  }
  if (toFile && settings.recursive) {
    const std::filesystem::path folder = std::filesystem::path(job.output.path()).parent_path();
    // create_directories returns false for an existing folder as well as for a failure; only this
    // code tells them apart.
    std::error_code error;
    // Several jobs may make the same folder at once: one that exists is fine.
    if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error) {
      return Failed(job.output.path(), "cannot make the folder '" + folder.string() + "': " + error.message());
    }
  }
  return std::nullopt;
}
