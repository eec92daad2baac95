// conversion/program.h - one whole run of the program on a console.
#pragma once

#include "runtime/console.h"
#include "runtime/file_system.h"

// Runs the conversion from the banner to its end, however it ends (the
// final key, No at a report, a stop request, a critical failure), then closes
// every file and finishes the console. Files are reached through
// `fileSystem`.
void RunProgram(Console& console, FileSystem& fileSystem = SystemFileSystem());
