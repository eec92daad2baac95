// batch/tree_jobs.h - the jobs of `korvel -r`: folders among the inputs
// become the Inventor files under them.
//
//   -r models/ -o out/     models/a.iv       -> out/a.obj
//                          models/b/c.dat    -> out/b/c.obj     (found by content)
//   -r models/             models/b/c.dat    -> models/b/c.obj  (next to itself)
//   -r x.iv models/ -o out/  x.iv            -> out/x.obj       (files as without -r)
//
// The tree goes under the -o folder as it is under the input folder; the
// folders of the outputs are made when the job runs. -o must name a folder
// (it need not exist). A target that two inputs would share is no reason to
// stop a whole archive: the later input keeps its whole name (a.iv and a.env
// become a.obj and a.env.obj), or is refused if that is taken too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/output_names.h"
#include "batch/tree_walk.h"

struct TreePlan {
  JobPlan plan;                          // the jobs; a usage error stops the run
  std::vector<NotInventor> notInventor;  // files skipped for their content, over all folders
  uint64_t linksNotFollowed = 0;         // symbolic links to folders left alone (no -L)
  std::vector<LinkLoop> loops;           // links that lead back up, noted once each
};

using TreeWalker = std::function<TreeWalk(const std::string& folder, bool followLinks)>;

// `isFolder` as for PlanJobs; `walk` is WalkTree in the program.
TreePlan PlanTreeJobs(const BatchSettings& settings, const std::function<bool(const std::string&)>& isFolder,
                      const TreeWalker& walk);
