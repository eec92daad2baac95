// batch/command_line.h - the batch command line as settings.
//
//   korvel [OPTIONS] INPUT...
//
// Options follow getopt_long: short options bundle ("-qj2"), take their
// argument attached or as the next word ("-ofile", "-o file"), long ones take
// "=VALUE" or the next word and may be shortened to any unambiguous prefix
// ("--verb"); options may come after inputs; "--" ends the options and "-"
// is an input (standard input). Parsing looks at the words only, never at
// files: the output names are planned afterwards (output_names.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/conversion_settings.h"
#include "batch/endpoint.h"

enum class Verbosity {
  kQuiet,    // -q: errors only
  kNormal,   // errors and warnings
  kVerbose,  // -v: also a line for each file converted
};

struct BatchSettings {
  std::vector<Endpoint> inputs;       // as given; "-" is standard input
  std::optional<Endpoint> output;     // -o: a file, a folder, or "-"
  unsigned jobs = 0;                  // -j: files converted at once; 0 = one per core
  Verbosity verbosity = Verbosity::kNormal;
  ConversionSettings conversion;      // what every conversion is told (conversion_settings.h)
  bool recursive = false;             // -r: inputs may be folders, searched for Inventor files
  bool followLinks = false;           // -L: -r follows symbolic links to folders
  bool skipExisting = false;          // --skip-existing: leave inputs whose output is newer
  std::optional<Endpoint> report;     // --report: JSON Lines, one per input ("-": standard output)
};

struct CommandLine {
  enum class Action { kConvert, kHelp, kVersion };
  Action action = Action::kConvert;
  BatchSettings settings;
  // Not empty for a usage error: what is wrong, as one sentence without the
  // program's name ("unknown option '--frob'").
  std::string usageError;
};

// The most files converted at once.
inline constexpr unsigned kMaxJobs = 1024;

// Reads the words after the program's name. --help and --version end the
// reading where they stand; the first error ends it too.
CommandLine ParseCommandLine(std::span<const std::string_view> words);

// The text of --help and of --version, each ending in LF.
std::string HelpText();
std::string VersionText();
