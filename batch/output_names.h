// batch/output_names.h - where each input's output goes (with --format, the
// format's extension in place of .obj).
//
//   robot.iv              -> robot.obj          (next to the input)
//   parts/arm             -> parts/arm.obj      (an extension is added)
//   -                     -> -                  (standard input to standard output)
//   -o out.obj robot.iv   -> out.obj            (one input only)
//   -o - robot.iv         -> -                  (one input only)
//   -o dir/ a.iv b/c.iv   -> dir/a.obj dir/c.obj (an existing folder; standard
//                                                input still goes to standard output)
//
// Two inputs that would write the same file, or standard input named twice,
// are a usage error rather than a silent overwrite.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/endpoint.h"

struct Job {
  Endpoint input;   // as given, or standard input
  Endpoint output;  // the target path, or standard output
  // Not empty for an input refused while planning (-r: a folder that could
  // not be read, an output another input of the tree takes): the job fails
  // with this message and the others go on.
  std::string refusal = {};
};

struct JobPlan {
  std::vector<Job> jobs;  // in the order of the inputs
  std::string usageError;
};

// `robot.iv` -> `robot.obj` (or the extension given), keeping the folder part.
std::string OutputNextToInput(const std::string& input, std::string_view extension = ".obj");

// `isFolder` tells whether a name is an existing folder (stat follows links).
JobPlan PlanJobs(const BatchSettings& settings, const std::function<bool(const std::string&)>& isFolder);
