// batch/tree_jobs.cpp - inputs walked, outputs named, shared targets refused.
#include "batch/tree_jobs.h"

#include <filesystem>
#include <map>

namespace {

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The output of `relative` (a path under an input folder) under `folder`,
// named as an input next to its output would be.
std::string OutputUnder(const std::string& folder, const std::string& relative, std::string_view extension) {
  return Joined(folder, OutputNextToInput(relative, extension));
}

}  // namespace

TreePlan PlanTreeJobs(const BatchSettings& settings, const std::function<bool(const std::string&)>& isFolder,
                      const TreeWalker& walk) {
  TreePlan tree;
  const std::optional<Endpoint>& output = settings.output;
  if (output && (output->standard() || (!output->path().ends_with('/') && !isFolder(output->path())))) {
    tree.plan.usageError = "-r writes a tree of outputs: name a folder ending in '/' with -o, not '" + output->word() + "'";
    return tree;
  }
  const std::string_view extension = ExtensionOf(settings.conversion.format.value_or(OutputFormat::kObj));
  std::vector<Job> jobs;
  for (const Endpoint& endpoint : settings.inputs) {
    if (endpoint.standard()) {
      jobs.push_back({endpoint, Endpoint::Standard()});
      continue;
    }
    const std::string& input = endpoint.path();
    if (!isFolder(input)) {
      // A file among the folders: into the -o folder by its name, as without -r.
      const std::string name = std::filesystem::path(input).filename().string();
      jobs.push_back({input, output ? OutputUnder(output->path(), name, extension) : OutputNextToInput(input, extension)});
      continue;
    }
    const TreeWalk found = walk(input, settings.followLinks);
    for (const std::string& relative : found.files) {
      const std::string path = Joined(input, relative);
      jobs.push_back({path, output ? OutputUnder(output->path(), relative, extension) : OutputNextToInput(path, extension)});
    }
    for (const Unreadable& unreadable : found.unreadable) {
      jobs.push_back({unreadable.path, {}, "cannot read: " + unreadable.why});
    }
    tree.notInventor.insert(tree.notInventor.end(), found.notInventor.begin(), found.notInventor.end());
    tree.linksNotFollowed += found.linksNotFollowed;
    tree.loops.insert(tree.loops.end(), found.loops.begin(), found.loops.end());
  }
  // Two inputs, one target (a.iv and a.env side by side): the first keeps
  // it, the second keeps its whole name (a.env.obj), or is refused if that
  // is taken too.
  std::map<std::string, std::string> takenBy;
  const auto key = [](const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); };
  bool standardInputSeen = false;
  for (Job& job : jobs) {
    if (job.input.standard()) {
      if (standardInputSeen) {
        tree.plan.usageError = "standard input ('-') given twice";
        return tree;
      }
      standardInputSeen = true;
    }
    if (!job.refusal.empty() || job.output.standard()) continue;
    const auto [taken, fresh] = takenBy.emplace(key(job.output.path()), job.input.path());
    if (fresh) continue;
    const std::string whole =
        (std::filesystem::path(job.output.path()).parent_path() /
         (std::filesystem::path(job.input.path()).filename().string() + std::string(extension))).string();
    if (takenBy.emplace(key(whole), job.input.path()).second) {
      job.output = whole;
    } else {
      job.refusal = "would be written to '" + job.output.path() + "', which '" + taken->second + "' is written to";
    }
  }
  tree.plan.jobs = std::move(jobs);
  return tree;
}
