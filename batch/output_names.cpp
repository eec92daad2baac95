// batch/output_names.cpp - output names from inputs and -o.
#include "batch/output_names.h"

#include <filesystem>
#include <set>

namespace {

// The name of an output inside the folder `folder`.
std::string OutputInFolder(const std::string& folder, const std::string& input, std::string_view extension) {
  std::filesystem::path name = std::filesystem::path(input).filename();
  name.replace_extension(extension);
  std::string path = folder;
  if (!path.ends_with('/')) path += '/';
  return path + name.string();
}

}  // namespace

std::string OutputNextToInput(const std::string& input, std::string_view extension) {
  std::filesystem::path path(input);
  path.replace_extension(extension);
  return path.string();
}

JobPlan PlanJobs(const BatchSettings& settings, const std::function<bool(const std::string&)>& isFolder) {
  JobPlan plan;
  const std::optional<std::string>& output = settings.output;
  const bool toFolder = output && *output != kStandardStream && (output->ends_with('/') || isFolder(*output));
  if (toFolder && !isFolder(*output)) {
    plan.usageError = "'" + *output + "' is not an existing folder";
    return plan;
  }
  if (output && !toFolder && settings.inputs.size() > 1) {
    plan.usageError = "-o " + *output + " names one output for " + std::to_string(settings.inputs.size()) +
                      " inputs; name a folder ending in '/' instead";
    return plan;
  }
  const std::string_view extension = ExtensionOf(settings.format.value_or(OutputFormat::kObj));
  std::set<std::string> targets;
  bool standardInputSeen = false;
  for (const std::string& input : settings.inputs) {
    Job job{input, {}};
    if (input == kStandardStream) {
      if (standardInputSeen) {
        plan.usageError = "standard input ('-') given twice";
        return plan;
      }
      standardInputSeen = true;
      job.output = output && !toFolder ? *output : std::string(kStandardStream);
    } else if (!output) {
      job.output = OutputNextToInput(input, extension);
    } else {
      job.output = toFolder ? OutputInFolder(*output, input, extension) : *output;
    }
    if (job.output != kStandardStream) {
      const std::string key = std::filesystem::path(job.output).lexically_normal().string();
      if (!targets.insert(key).second) {
        plan.usageError = "two inputs would both be written to '" + job.output + "'";
        return plan;
      }
    }
    plan.jobs.push_back(std::move(job));
  }
  return plan;
}
