// batch/messages.h - what the batch converter says on standard error.
//
// Compiler-style lines, one per thing said, each ending in LF:
//   korvel: robot.iv:212:9: error: expected a number in 'point', found '}'
//   korvel: scene.iv:40:3: warning: Text3 node not converted (3 times; first here)
//   korvel: parts: error: is a folder; name the .iv files in it
//   korvel: robot.iv: converted to robot.obj: 1200 vertices, 2000 faces   (-v)
// Nothing is said of a file that converted without warnings, unless -v.
#pragma once

#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/convert_file.h"
#include "batch/tree_jobs.h"

// The lines for one file, together so that they are written at once; empty
// when there is nothing to say at this verbosity.
std::string FileMessages(const Job& job, const FileResult& result, Verbosity verbosity);

// One line said, with its LF: file names, names and tokens in it come from
// command lines and files, so it is shown escaped (scene/shown_text.h); it
// is cut only when a file name makes it absurdly long. Every line the batch
// converter says on standard error goes through here.
std::string MessageLine(const std::string& text);

// The two lines of a usage error.
std::string UsageErrorMessage(const std::string& error);

// 0 when every file converted, 1 when any failed; a stop by signal N ends
// the process with 128 + N, as a shell reports a process the signal killed.
int ExitStatus(const std::vector<FileResult>& results, int stopSignal);

// What -r has to say once for the whole walk: links that loop, how many
// files were not Inventor, how many links to folders were left alone.
// Empty when there is nothing, or with -q.
std::string TreeNotes(const TreePlan& tree, Verbosity verbosity);

// The line that ends a run on a terminal with -r or --report:
//   korvel: 12 converted, 1 failed, 3 skipped, 4 warnings in 2.3 s
// (warnings count the kinds per file, as the messages do; skipped counts
// `passedOver`, the files -r found not Inventor, as the report does).
std::string SummaryLine(const std::vector<FileResult>& results, uint64_t passedOver, double seconds);
