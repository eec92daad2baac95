// batch/job_preparation.h - what is decided about a job just before it
// converts, on the thread that will convert it:
//   a refusal made while planning     -> failed, with that message
//   --skip-existing, output newer     -> skipped (a rerun after an interruption
//                                        converts only what is left)
//   -r, the output's folder missing   -> made, with its parents
// Returns the result to stand for the conversion, or nothing to go on.
#pragma once

#include <optional>

#include "batch/command_line.h"
#include "batch/convert_file.h"
#include "batch/output_names.h"

std::optional<FileResult> PrepareJob(const Job& job, const BatchSettings& settings);

// True when `output` exists and was modified after `input` (nanoseconds
// counted): it was written from this input and the input has not changed.
bool OutputIsNewer(const std::string& input, const std::string& output);
