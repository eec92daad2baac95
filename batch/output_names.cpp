// batch/output_names.cpp - output names from inputs and -o.
#include "batch/output_names.h"

#include <filesystem>
#include <set>

namespace {

// The name of an output inside the folder `folder`.
std::string OutputInFolder(const std::string& folder, const std::string& input, std::string_view extension) {
  // The input's folders are dropped here, so a/x.iv and b/x.iv come out under the same name;
  // PlanJobs catches that through its set of targets.
  std::filesystem::path name = std::filesystem::path(input).filename();
  // Replaces from the last dot on, so "arm.v2" becomes "arm.obj", not "arm.v2.obj".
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
  const std::optional<Endpoint>& output = settings.output;
  // A trailing '/' declares a folder whether or not it exists; without one, only an existing
  // folder counts.
  const bool toFolder = output && !output->standard() && (output->path().ends_with('/') || isFolder(output->path()));
  // Only a name ending in '/' can get in here, as any other was just found to be a folder.
  // Planning creates no folders.
  if (toFolder && !isFolder(output->path())) {
    plan.usageError = "'" + output->path() + "' is not an existing folder";
    return plan;
  }
  if (output && !toFolder && settings.inputs.size() > 1) {
    plan.usageError = "-o " + output->word() + " names one output for " + std::to_string(settings.inputs.size()) +
                      " inputs; name a folder ending in '/' instead";
    return plan;
  }
  const std::string_view extension = ExtensionOf(settings.conversion.format.value_or(OutputFormat::kObj));
  std::set<std::string> targets;
  bool standardInputSeen = false;
  for (const Endpoint& input : settings.inputs) {
    Job job{input, {}};
    if (input.standard()) {
      if (standardInputSeen) {
        plan.usageError = "standard input ('-') given twice";
        return plan;
      }
      standardInputSeen = true;
      // Standard input has no file name to build an output name from, so with a folder as output
      // it goes to standard output.
      job.output = output && !toFolder ? *output : Endpoint::Standard();
    } else if (!output) {
      job.output = OutputNextToInput(input.path(), extension);
    } else {
      job.output = toFolder ? Endpoint(OutputInFolder(output->path(), input.path(), extension)) : *output;
    }
    if (!job.output.standard()) {
      // The comparison is by text alone: "out/./a.obj" and "out/a.obj" collide, but two names that
      // meet through a link do not.
      const std::string key = std::filesystem::path(job.output.path()).lexically_normal().string();
      if (!targets.insert(key).second) {
        plan.usageError = "two inputs would both be written to '" + job.output.path() + "'";
        // The jobs planned so far stay in the plan, so a caller has to look at usageError before
        // running any.
        return plan;
      }
    }
    plan.jobs.push_back(std::move(job));
  }
  return plan;
}
