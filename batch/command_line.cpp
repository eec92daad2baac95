// batch/command_line.cpp - a getopt_long-style reader over a table of
// options, pure so that a table of cases tests it.
#include "batch/command_line.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Turns the words after the program's name into a CommandLine: an action, the batch settings, and
// a usage error text that stays empty when all is well. ParseCommandLine runs a one-use Reader,
// which sorts words into inputs and options, looks options up in a constant table and hands each
// one found to a single switch that checks its value and stores it. Reading ends at the first
// error or at the first help or version option, so whichever comes first decides the outcome.
// Nothing is printed here: the caller must look at the error before it uses the action or the
// settings. The help and version texts are built at the end.
enum class OptionId {
  kOutput, kJobs, kQuiet, kVerbose, kTriangulate, kNoMaterials, kNoVertexColors, kNormals, kMaxInput, kRecursive, kFollowLinks,
  kSkipExisting, kReport, kMaxFaces, kMaxNodes, kRestrictIncludes, kFormat, kFlatten, kHelp, kVersion
};

// One row of the option table. The name is a view of a string literal, so rows can be pointed to
// for the life of the program.
struct Option {
  OptionId id;
  char shortName;  // 0: long only
  std::string_view longName;
  bool takesValue;
};

// A new option needs a row here, an OptionId, a case in Reader::Apply and a line in HelpText. Row
// order matters only for messages: FindLong lists ambiguous matches in this order.
constexpr Option kOptions[] = {
    {OptionId::kOutput, 'o', "output", true},     {OptionId::kJobs, 'j', "jobs", true},
    {OptionId::kQuiet, 'q', "quiet", false},      {OptionId::kVerbose, 'v', "verbose", false},
    {OptionId::kTriangulate, 0, "triangulate", false}, {OptionId::kNoMaterials, 0, "no-mtl", false},
    {OptionId::kNoVertexColors, 0, "no-vertex-colors", false},
    {OptionId::kNormals, 0, "normals", true},     {OptionId::kMaxInput, 0, "max-input", true},
    {OptionId::kRecursive, 'r', "recursive", false},   {OptionId::kFollowLinks, 'L', "follow-links", false},
    {OptionId::kSkipExisting, 0, "skip-existing", false}, {OptionId::kReport, 0, "report", true},
    {OptionId::kMaxFaces, 0, "max-faces", true},  {OptionId::kMaxNodes, 0, "max-nodes", true},
    {OptionId::kRestrictIncludes, 0, "restrict-includes", false},
    {OptionId::kFormat, 0, "format", true},       {OptionId::kFlatten, 0, "flatten", false},
    {OptionId::kHelp, 'h', "help", false},
    {OptionId::kVersion, 0, "version", false},
};

// Letters are case-sensitive, as 'L' shows. Rows with shortName 0 don't match, since a letter
// taken from an argument word is never the terminating 0.
const Option* FindShort(char name) {
  for (const Option& option : kOptions) {
    if (option.shortName == name) return &option;
  }
  return nullptr;
}

// An exact name, or the one option the prefix starts. Null when none or
// several start with it; `candidates` then names those several ("--format,
// --flatten or --follow-links"), so that the message says what to type.
const Option* FindLong(std::string_view name, std::string& candidates) {
  std::vector<const Option*> found;
  for (const Option& option : kOptions) {
    // An exact name wins at once, even over prefix matches already collected, so an option stays
    // reachable if a longer name that begins with it is added.
    if (option.longName == name) return &option;
    // A prefix works only while it is unique: "--he" finds help, but "--ver" fits both verbose and
    // version. A new row can therefore make an abbreviation that scripts already use ambiguous.
    if (option.longName.starts_with(name)) found.push_back(&option);
  }
  if (found.size() == 1) return found.front();
  // With no match the loop does nothing and `candidates` stays empty, which is how ReadLong tells
  // an unknown option from an ambiguous one. For "ver" it builds "--verbose or --version".
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0) candidates += i + 1 == found.size() ? " or " : ", ";
    candidates += "--";
    candidates += found[i]->longName;
  }
  return nullptr;
}

// "123", "64K", "512M", "16G" (powers of 1024), at least 1; nothing when
// the text is not such a size or it overflows.
std::optional<uint64_t> ParseSize(std::string_view text) {
  uint64_t number = 0;
  // For an unsigned type from_chars takes digits only: a sign or a leading blank is an error, as
  // is a number beyond 64 bits. `end` is left on the first character after the digits.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || number == 0) return std::nullopt;
  // All that follows the digits must be one known suffix, in upper case, so "64k" and "64KB" are
  // refused.
  const std::string_view suffix(end, static_cast<size_t>(text.data() + text.size() - end));
  int shift = 0;
  if (suffix == "K") shift = 10;
  else if (suffix == "M") shift = 20;
  else if (suffix == "G") shift = 30;
  else if (suffix == "T") shift = 40;
  else if (!suffix.empty()) return std::nullopt;
  // Tested before shifting, because the shift would drop high bits silently. With "T" the largest
  // number accepted is UINT64_MAX >> 40 = 16777215; 16777216T would be 2^64 and is refused. "16G"
  // passes and gives 16 << 30 = 17179869184.
  if (number > (UINT64_MAX >> shift)) return std::nullopt;
  return number << shift;
}

// The option as the user would recognise it in a message.
std::string Shown(const Option& option, bool asLong) {
  // The std::string around "-" is needed: a literal plus a char would be pointer arithmetic, not
  // joining. `asLong` may be false only for an option that has a short name.
  return asLong ? "--" + std::string(option.longName) : std::string("-") + option.shortName;
}

// Holds the position in the words and the result being filled. It keeps only a view of the words,
// so they must outlive it; input, output and report names are copied into strings.
class Reader {
 public:
  explicit Reader(std::span<const std::string_view> words) : words_(words) {}

  CommandLine Read() {
    bool optionsEnded = false;
    // There is no step in the loop header: the body takes one word, and an option whose value is a
    // separate word takes a second one through next_.
    for (next_ = 0; next_ < words_.size() && Going();) {
      const std::string_view word = words_[next_++];
      // The standard word is tested before the options because it would otherwise pass as a
      // cluster of no letters and vanish. After "--" each word is an input, even "-x" or a second
      // "--".
      if (optionsEnded || word == Endpoint::kStandardWord || !word.starts_with('-')) {
        result_.settings.inputs.emplace_back(std::string(word));
      } else if (word == "--") {
        optionsEnded = true;
      } else if (word.starts_with("--")) {
        ReadLong(word.substr(2));
      } else {
        ReadShorts(word.substr(1));
      }
    }
    // Going() is false after --help or --version, so these need no input, and an earlier error is
    // not overwritten by this one.
    if (Going() && result_.settings.inputs.empty()) Fail("no input files");
    return result_;
  }

 private:
  // The one stop condition of both loops. Fail and the help and version cases end the reading just
  // by changing what is tested here.
  bool Going() const { return result_.usageError.empty() && result_.action == CommandLine::Action::kConvert; }
  void Fail(std::string message) { result_.usageError = std::move(message); }

  void ReadLong(std::string_view body) {
    // Only the first '=' separates, so "--output=a=b" gives the value "a=b". Without one, `equals`
    // is npos and substr takes the whole body as the name.
    const size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    std::string candidates;
    const Option* option = FindLong(name, candidates);
    if (option == nullptr && !candidates.empty()) {
      return Fail("ambiguous option '--" + std::string(name) + "': " + candidates + "?");
    }
    if (option == nullptr) return Fail("unknown option '--" + std::string(name) + "'");
    // The presence of '=' is what counts, not the text after it: "--quiet=" is refused, and
    // "--output=" passes an empty value on for Apply to judge.
    if (equals != std::string_view::npos) {
      if (!option->takesValue) return Fail("option '" + Shown(*option, true) + "' takes no value");
      return Apply(*option, true, body.substr(equals + 1));
    }
    if (!option->takesValue) return Apply(*option, true, {});
    if (next_ == words_.size()) return Fail("option '" + Shown(*option, true) + "' needs a value");
    // The next word is taken whatever it looks like, so in "--output -v" the value is "-v" and not
    // an option.
    Apply(*option, true, words_[next_++]);
  }

  // Reads a cluster such as "-qj4": q is applied, then j takes the rest, "4", as its value.
  // Going() is tested for each letter, so "-hx" shows the help without complaining about x.
  void ReadShorts(std::string_view letters) {
    for (size_t i = 0; i < letters.size() && Going(); ++i) {
      const Option* option = FindShort(letters[i]);
      if (option == nullptr) return Fail(std::string("unknown option '-") + letters[i] + "'");
      if (!option->takesValue) {
        Apply(*option, false, {});
      } else if (i + 1 < letters.size()) {
        // An option with a value ends the cluster, since the remaining letters are that value. No
        // '=' is skipped here: "-j=4" passes "=4", which is refused as a number.
        return Apply(*option, false, letters.substr(i + 1));
      } else if (next_ == words_.size()) {
        return Fail("option '" + Shown(*option, false) + "' needs a value");
      } else {
        return Apply(*option, false, words_[next_++]);
      }
    }
  }

  // Stores one option, or fails with a message that names it in the form the user typed, long or
  // short. Where a repeat is not refused, the last value stands: "-q -v" is verbose. The switch
  // has no default, so an OptionId without a case would be accepted and do nothing.
  void Apply(const Option& option, bool asLong, std::string_view value) {
    BatchSettings& settings = result_.settings;
    ConversionSettings& conversion = settings.conversion;
    switch (option.id) {
      case OptionId::kOutput:
        if (settings.output) return Fail("option '" + Shown(option, asLong) + "' given twice");
        // An empty value can come from "--output=" or from an empty argument word.
        if (value.empty()) return Fail("option '" + Shown(option, asLong) + "' needs a file name");
        settings.output = Endpoint(std::string(value));
        return;
      case OptionId::kJobs: {
        unsigned jobs = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
        // All of the value must be digits: "4x" parses as 4 but leaves `end` short. Zero is
        // refused because ConvertAll takes 0 jobs to mean that none were asked for and uses the
        // cores available.
        if (error != std::errc() || end != value.data() + value.size() || jobs == 0 || jobs > kMaxJobs) {
          return Fail("option '" + Shown(option, asLong) + "' takes a number of jobs from 1 to " +
                      std::to_string(kMaxJobs) + ", not '" + std::string(value) + "'");
        }
        settings.jobs = jobs;
        return;
      }
      case OptionId::kMaxFaces:
      // Both limits share one check and differ only in the field stored. Unlike --max-input they
      // take no suffix: "10K" stops at the K and is refused, as is a number too large for 64 bits.
      case OptionId::kMaxNodes: {
        uint64_t limit = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
        if (error != std::errc() || end != value.data() + value.size() || limit == 0) {
          return Fail("option '" + Shown(option, asLong) + "' takes a whole number above 0, not '" +
                      std::string(value) + "'");
        }
        (option.id == OptionId::kMaxFaces ? conversion.limits.faces : conversion.limits.nodes) = limit;
        return;
      }
      case OptionId::kRestrictIncludes: conversion.restrictIncludes = true; return;
      case OptionId::kFormat:
        // Assigned before it is checked; an unknown name leaves it unset, but the error then keeps
        // the settings from being used.
        conversion.format = FormatNamed(value);
        if (!conversion.format) {
          return Fail("option '" + Shown(option, asLong) + "' takes " + FormatNames() + ", not '" +
                      std::string(value) + "'");
        }
        return;
      case OptionId::kFlatten: conversion.flatten = true; return;
      case OptionId::kQuiet: settings.verbosity = Verbosity::kQuiet; return;
      case OptionId::kVerbose: settings.verbosity = Verbosity::kVerbose; return;
      case OptionId::kTriangulate: conversion.triangulate = true; return;
      case OptionId::kNoMaterials: conversion.materials = false; return;
      case OptionId::kNoVertexColors: conversion.vertexColors = false; return;
      case OptionId::kNormals:
        if (value == "none") {
          conversion.normals = NormalSource::kNone;
        } else if (value == "given") {
          conversion.normals = NormalSource::kGiven;
        } else if (value == "coin") {
          conversion.normals = NormalSource::kCoin;
        } else {
          return Fail("option '" + Shown(option, asLong) + "' takes none, given or coin, not '" + std::string(value) +
                      "'");
        }
        return;
      case OptionId::kMaxInput: {
        const std::optional<uint64_t> size = ParseSize(value);
        if (!size) {
          return Fail("option '" + Shown(option, asLong) + "' takes a size such as 512M or 16G, not '" +
                      std::string(value) + "'");
        }
        conversion.maxInputBytes = *size;
        return;
      }
      case OptionId::kRecursive: settings.recursive = true; return;
      case OptionId::kFollowLinks: settings.followLinks = true; return;
      case OptionId::kSkipExisting: settings.skipExisting = true; return;
      case OptionId::kReport:
        // As with --output, a second report is refused rather than silently replacing the first.
        if (settings.report) return Fail("option '" + Shown(option, asLong) + "' given twice");
        if (value.empty()) return Fail("option '" + Shown(option, asLong) + "' needs a file name");
        settings.report = Endpoint(std::string(value));
        return;
      // Changing the action makes Going() false, so later words are not read, not even wrong ones.
      case OptionId::kHelp: result_.action = CommandLine::Action::kHelp; return;
      case OptionId::kVersion: result_.action = CommandLine::Action::kVersion; return;
    }
  }

  std::span<const std::string_view> words_;
  size_t next_ = 0;
  CommandLine result_;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> words) { return Reader(words).Read(); }

// The defaults quoted in this text (16G, 10^9, 10^7) are plain words, not taken from the settings,
// so a changed default has to be changed here too. The same holds for the list of options.
std::string HelpText() {
  return "Usage: korvel [OPTIONS] INPUT...\n"
         "       korvel            (no arguments: the interactive console)\n"
         "Converts Open Inventor scenes (.iv) to Wavefront OBJ or glTF 2.0 files.\n"
         "\n"
         "Output:\n"
         "  each INPUT is written next to itself with the extension .obj (or that\n"
         "  of --format);\n"
         "  '-' as INPUT reads standard input and writes standard output.\n"
         "  -o, --output FILE   the output of a single INPUT ('-': standard output)\n"
         "  -o, --output DIR/   an existing folder for the outputs of all INPUTs\n"
         "  -r, --recursive     INPUTs may be folders: every Inventor file under them\n"
         "                      (known by its content) is converted, into the same\n"
         "                      tree under DIR/ (made as needed) or next to itself\n"
         "  -L, --follow-links  with -r, follow symbolic links to folders\n"
         "      --format FORMAT obj, gltf (JSON with a .bin beside it) or glb (one\n"
         "                      binary file); by default the output's extension\n"
         "                      says, else obj\n"
         "      --flatten       glTF: world-space points in one node per shape,\n"
         "                      like the OBJ, instead of shared meshes with matrices\n"
         "      --skip-existing  skip an INPUT whose output is newer than it\n"
         "      --report FILE   one JSON line per INPUT into FILE ('-': standard output)\n"
         "\n"
         "Conversion:\n"
         "      --triangulate   split polygons into triangles\n"
         "      --no-mtl        OBJ: write no .mtl file (nor mtllib and usemtl\n"
         "                      lines); otherwise a scene's materials go to\n"
         "                      NAME.mtl next to NAME.obj (never with standard\n"
         "                      output); a glTF output keeps its materials\n"
         "      --no-vertex-colors  write no colours on v lines (where the scene's\n"
         "                      material goes per vertex, they say each corner's\n"
         "                      diffuse colour: v X Y Z R G B)\n"
         "      --normals=WHICH none: no normals; given: only the scene's own;\n"
         "                      coin (the default): also those Coin makes where\n"
         "                      it shades smooth (crease angles, curved\n"
         "                      primitives, quad meshes)\n"
         "  -j, --jobs N        convert N files at once (default: one per core)\n"
         "      --max-input SIZE\n"
         "                      read at most SIZE bytes (suffixes K, M, G) from an\n"
         "                      input whose size is unknown: a device, a pipe,\n"
         "                      standard input (default 16G)\n"
         "\n"
         "Untrusted files:\n"
         "      --restrict-includes  File nodes may name only files inside the\n"
         "                      folder of the file naming them (links resolved);\n"
         "                      use it to convert files you did not make\n"
         "      --max-faces N   stop a file that draws more than N faces\n"
         "                      (triangles, line segments, points; default 10^9)\n"
         "      --max-nodes N   stop a file that draws nodes more than N times\n"
         "                      through USE, Array, MultipleCopy and File nodes\n"
         "                      (default 10^7)\n"
         "\n"
         "Messages (on standard error):\n"
         "  -q, --quiet         errors only\n"
         "  -v, --verbose       also one line per file converted\n"
         "  -h, --help          show this help and exit\n"
         "      --version       show the version and commit and exit\n"
         "\n"
         "An output file is replaced only when its input converted completely.\n"
         "Exit status: 0 all inputs converted, 1 some input failed (the others\n"
         "are still converted), 2 usage error, 128+N stopped by signal N.\n";
}

// The commit comes from `git describe` when the build was configured; a
// source tree without its git history (a tarball) has none to name.
std::string VersionText() {
  const std::string_view commit = KORVEL_COMMIT;
  // The version macro must be a string literal, since it is joined to its neighbours at compile
  // time.
  if (commit.empty()) return "korvel " KORVEL_VERSION " (built from a source tree without git history)\n";
  return "korvel " KORVEL_VERSION " (commit " + std::string(commit) + ")\n";
}
