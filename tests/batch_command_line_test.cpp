// The batch command line: words to settings or a usage error, and the
// output names planned from them.
#include "batch/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "batch/output_names.h"

namespace {

// Settings in one line, so that a table states them compactly:
// "in=a.iv,b.iv out=x j=2 quiet tri".
std::string Describe(const CommandLine& line) {
  // The error is tested first and hides action and settings alike, so a row that expects settings
  // also proves that no error was reported.
  if (!line.usageError.empty()) return "error: " + line.usageError;
  if (line.action == CommandLine::Action::kHelp) return "help";
  if (line.action == CommandLine::Action::kVersion) return "version";
  // Apart from the inputs, a setting prints only when it is given or away from its default, so an
  // exact match also shows that none of the others listed here moved. The order of the parts is
  // fixed here and not by the command line: "--tri --jo=3 a.iv" reads "in=a.iv j=3 tri". A new
  // setting needs its own line here, or the tables cannot notice it.
  const BatchSettings& s = line.settings;
  std::ostringstream text;
  text << "in=";
  for (size_t i = 0; i < s.inputs.size(); ++i) text << (i ? "," : "") << s.inputs[i].word();
  if (s.output) text << " out=" << s.output->word();
  // Zero jobs prints nothing. It cannot be mistaken for a given value, since "-j0" is a usage
  // error.
  if (s.jobs) text << " j=" << s.jobs;
  if (s.verbosity == Verbosity::kQuiet) text << " quiet";
  if (s.verbosity == Verbosity::kVerbose) text << " verbose";
  if (s.conversion.triangulate) text << " tri";
  // Materials and vertex colours are on by default, so these two tests are negated and print the
  // "no-" form.
  if (!s.conversion.materials) text << " no-mtl";
  if (!s.conversion.vertexColors) text << " no-vertex-colors";
  // The default comes from a fresh WorkLimits, so the tables stay valid when it changes. A limit
  // given explicitly but equal to the default prints nothing.
  if (s.conversion.limits.faces != WorkLimits{}.faces) text << " faces=" << s.conversion.limits.faces;
  if (s.conversion.limits.nodes != WorkLimits{}.nodes) text << " nodes=" << s.conversion.limits.nodes;
  if (s.conversion.restrictIncludes) text << " restricted";
  // Two of the three normal sources print. The default leaves no trace, which is why
  // "--normals=coin" expects plain "in=a.iv".
  if (s.conversion.normals == NormalSource::kNone) text << " normals=none";
  if (s.conversion.normals == NormalSource::kGiven) text << " normals=given";
  if (s.conversion.maxInputBytes != kDefaultMaxInputBytes) text << " max-input=" << s.conversion.maxInputBytes;
  if (s.recursive) text << " r";
  if (s.followLinks) text << " L";
  if (s.skipExisting) text << " skip-existing";
  if (s.report) text << " report=" << s.report->word();
  // The format is optional, so even "obj" prints when it was named. The first character of the
  // extension is dropped to give "format=glb".
  if (s.conversion.format) text << " format=" << ExtensionOf(*s.conversion.format).substr(1);
  if (s.conversion.flatten) text << " flatten";
  return text.str();
}

CommandLine Parse(std::initializer_list<std::string_view> words) {
  // The span only views the caller's list, without copying it. That list lives at least until the
  // caller's full expression ends, which covers the parsing itself.
  return ParseCommandLine(std::span<const std::string_view>(words.begin(), words.size()));
}

// A stream has an empty path and different names as input and output, while a file keeps its word
// for all three. "./-" must stay a file, because it is the way to reach a file whose name is a
// lone dash.
TEST(EndpointTest, OnlyTheWordDashIsAStandardStream) {
  struct Case {
    const char* word;
    bool standard;
    const char* path;
    const char* input;   // as messages name it as an input
    const char* output;  // and as an output
  };
  const Case cases[] = {
      {"-", true, "", "<stdin>", "<stdout>"},
      {"robot.iv", false, "robot.iv", "robot.iv", "robot.iv"},
      {"./-", false, "./-", "./-", "./-"},  // how a file named '-' is given
      {"--", false, "--", "--", "--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const Endpoint endpoint(c.word);
    EXPECT_EQ(endpoint.standard(), c.standard);
    EXPECT_EQ(endpoint.path(), c.path);
    EXPECT_EQ(endpoint.word(), c.word);
    EXPECT_EQ(endpoint.InputName(), c.input);
    EXPECT_EQ(endpoint.OutputName(), c.output);
  }
  // The named constructor and the word must compare equal, so code may use either to mean a
  // standard stream.
  EXPECT_EQ(Endpoint::Standard(), Endpoint("-"));
}

TEST(CommandLineTest, WordsBecomeSettings) {
  struct Case {
    // The array behind each list lives as long as the table, because the table is
    // brace-initialised in place. A Case copied out of it and kept longer would hold dangling
    // words.
    std::initializer_list<std::string_view> words;
    const char* settings;
    const char* reason;
  };
  // Worked rows: in "-qj2" the flag q takes no value and j takes the remaining "2". "--verb" can
  // only be --verbose, since --version parts from it at the fourth letter. "512M" is 512 · 2^20 =
  // 536870912 and "16T" is 16 · 2^40 = 17592186044416. The unknown "--frob" after "--help" causes
  // no error because reading has already ended.
  const Case kCases[] = {
      {{"a.iv"}, "in=a.iv", "one input, nothing else"},
      {{"a.iv", "b.iv", "-"}, "in=a.iv,b.iv,-", "'-' is an input, standard input"},
      {{"-o", "x.obj", "a.iv"}, "in=a.iv out=x.obj", "value as the next word"},
      {{"-ox.obj", "a.iv"}, "in=a.iv out=x.obj", "value attached"},
      {{"--output=x.obj", "a.iv"}, "in=a.iv out=x.obj", "long option with '='"},
      {{"--output", "x.obj", "a.iv"}, "in=a.iv out=x.obj", "long option, value as the next word"},
      {{"a.iv", "-o", "-"}, "in=a.iv out=-", "options after inputs; '-o -' is standard output"},
      {{"-qj2", "a.iv"}, "in=a.iv j=2 quiet", "bundled flags, the last one takes the rest as value"},
      {{"-j", "8", "--triangulate", "a.iv"}, "in=a.iv j=8 tri", "jobs and triangulation"},
      {{"--verb", "a.iv"}, "in=a.iv verbose", "an unambiguous prefix of a long option"},
      {{"a.iv", "--no-mtl"}, "in=a.iv no-mtl", "materials turned off"},
      {{"--max-faces=5000", "--max-nodes", "70", "--restrict-includes", "a.iv"},
       "in=a.iv faces=5000 nodes=70 restricted", "the limits and the include restriction"},
      {{"--no-m", "a.iv"}, "in=a.iv no-mtl", "the one option starting with --no-m"},
      {{"--no-v", "a.iv", "--no-vertex-colors"}, "in=a.iv no-vertex-colors", "vertex colours turned off"},
      {{"--normals=none", "a.iv"}, "in=a.iv normals=none", "no normals"},
      {{"--format=glb", "--flatten", "a.iv"}, "in=a.iv format=glb flatten", "a glTF format, flattened"},
      {{"--format", "obj", "a.iv"}, "in=a.iv format=obj", "the OBJ, named"},
      {{"--normals", "given", "a.iv"}, "in=a.iv normals=given", "only the scene's normals"},
      {{"--normals=coin", "a.iv"}, "in=a.iv", "the default: Coin's normals too"},
      {{"--tri", "--jo=3", "a.iv"}, "in=a.iv j=3 tri", "prefixes, with '='"},
      {{"-q", "-v", "a.iv"}, "in=a.iv verbose", "the last of -q and -v counts"},
      {{"--", "-o", "--help"}, "in=-o,--help", "'--' ends the options"},
      {{"a.iv", "--help", "--frob"}, "help", "--help ends the reading where it stands"},
      {{"--version"}, "version", "no input needed"},
      {{"-h"}, "help", "short help"},
      {{"--max-input", "512M", "a.iv"}, "in=a.iv max-input=536870912", "a size in MiB"},
      {{"--max-input=1", "a.iv"}, "in=a.iv max-input=1", "plain bytes"},
      {{"--max-input=16T", "a.iv"}, "in=a.iv max-input=17592186044416", "the largest suffix"},
      {{"-rL", "models/", "-o", "out/"}, "in=models/ out=out/ r L", "trees, links followed"},
      {{"--skip", "--report", "r.jsonl", "a.iv"}, "in=a.iv skip-existing report=r.jsonl", "rerun with a report"},
      {{"--report=-", "--recursive", "a"}, "in=a r report=-", "the report to standard output"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // A non-fatal check, so one failing row does not hide the rows after it.
    EXPECT_EQ(Describe(Parse(c.words)), c.settings);
  }
}

TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::initializer_list<std::string_view> words;
    const char* error;
  };
  // Messages name the option in the form it was used, "-j" or "--jobs", and a bad letter in a
  // bundle by itself: "-qx" complains of "-x". A shorter prefix widens the list of candidates:
  // "--no" also matches --normals, while "--no-" leaves just the two options with that dash. A
  // full name such as "--report" is never a mere prefix, so giving it twice reaches the check for
  // repeats.
  const Case kCases[] = {
      {{}, "error: no input files"},
      {{"-q"}, "error: no input files"},
      {{"--frob", "a.iv"}, "error: unknown option '--frob'"},
      {{"--max-faces=0", "a.iv"}, "error: option '--max-faces' takes a whole number above 0, not '0'"},
      {{"--max-nodes", "1e6", "a.iv"}, "error: option '--max-nodes' takes a whole number above 0, not '1e6'"},
      {{"-x", "a.iv"}, "error: unknown option '-x'"},
      {{"--format=ply", "a.iv"}, "error: option '--format' takes obj|gltf|glb, not 'ply'"},
      {{"-qx", "a.iv"}, "error: unknown option '-x'"},
      {{"--ver", "a.iv"}, "error: ambiguous option '--ver': --verbose or --version?"},
      {{"--no", "a.iv"}, "error: ambiguous option '--no': --no-mtl, --no-vertex-colors or --normals?"},
      {{"--no-", "a.iv"}, "error: ambiguous option '--no-': --no-mtl or --no-vertex-colors?"},
      {{"--normals=flat", "a.iv"}, "error: option '--normals' takes none, given or coin, not 'flat'"},
      {{"--re", "a.iv"}, "error: ambiguous option '--re': --recursive, --report or --restrict-includes?"},
      {{"--report", "a", "--report", "b", "x.iv"}, "error: option '--report' given twice"},
      {{"--report=", "x.iv"}, "error: option '--report' needs a file name"},
      {{"a.iv", "-o"}, "error: option '-o' needs a value"},
      {{"a.iv", "--jobs"}, "error: option '--jobs' needs a value"},
      {{"--quiet=yes", "a.iv"}, "error: option '--quiet' takes no value"},
      {{"-o", "x", "-o", "y", "a.iv"}, "error: option '-o' given twice"},
      {{"--output=", "a.iv"}, "error: option '--output' needs a file name"},
      {{"-j0", "a.iv"}, "error: option '-j' takes a number of jobs from 1 to 1024, not '0'"},
      {{"-j", "2x", "a.iv"}, "error: option '-j' takes a number of jobs from 1 to 1024, not '2x'"},
      {{"--jobs=-1", "a.iv"}, "error: option '--jobs' takes a number of jobs from 1 to 1024, not '-1'"},
      {{"-j", "1025", "a.iv"}, "error: option '-j' takes a number of jobs from 1 to 1024, not '1025'"},
      {{"--max-input=0", "a.iv"}, "error: option '--max-input' takes a size such as 512M or 16G, not '0'"},
      {{"--max-input=2X", "a.iv"}, "error: option '--max-input' takes a size such as 512M or 16G, not '2X'"},
      {{"--max-input=M", "a.iv"}, "error: option '--max-input' takes a size such as 512M or 16G, not 'M'"},
      {{"--max-input=16777216T", "a.iv"},
       "error: option '--max-input' takes a size such as 512M or 16G, not '16777216T'"},  // 2^64: too large
  };
  for (const Case& c : kCases) {
    // The expected message labels the row, so each message should stay distinct enough to find its
    // row by.
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Describe(Parse(c.words)), c.error);
  }
}

// "in>out in>out" or "error: ...", with "dir" and "out" as existing folders.
std::string Plan(std::initializer_list<std::string_view> words) {
  const CommandLine line = Parse(words);
  // The different prefix keeps the parser's errors apart from the planner's. A row expecting
  // "error: ..." therefore proves that the words parsed and that planning refused them.
  if (!line.usageError.empty()) return "parse error: " + line.usageError;
  // The lookup compares exact strings, so each folder is listed with and without its slash. "new/"
  // is absent, which is what makes it a folder that does not exist.
  const std::set<std::string> folders = {"dir", "dir/", "out", "out/"};
  const JobPlan plan = PlanJobs(line.settings, [&](const std::string& name) { return folders.contains(name); });
  if (!plan.usageError.empty()) return "error: " + plan.usageError;
  std::string text;
  // Words are printed rather than stream names, so standard input to standard output reads "->-":
  // a dash, the separator, a dash.
  for (const Job& job : plan.jobs) text += (text.empty() ? "" : " ") + job.input.word() + ">" + job.output.word();
  return text;
}

TEST(OutputNamesTest, InputsAndOutputOptionGiveTargets) {
  struct Case {
    std::initializer_list<std::string_view> words;
    const char* plan;
    const char* reason;
  };
  // The extension is sought in the last path component alone: the dot in "a.b/c" belongs to the
  // folder, and the leading dot of ".hidden" starts no extension. With an output folder the
  // input's own folder is dropped, so "b/c.iv" becomes "dir/c.obj".
  const Case kCases[] = {
      {{"robot.iv"}, "robot.iv>robot.obj", "the extension is replaced"},
      {{"parts/arm", "a.b/c"}, "parts/arm>parts/arm.obj a.b/c>a.b/c.obj", "an extension is added; folders keep dots"},
      {{"scene.tar.iv", ".hidden"}, "scene.tar.iv>scene.tar.obj .hidden>.hidden.obj", "only the last extension"},
      {{"-"}, "->-", "standard input goes to standard output"},
      {{"-o", "x.obj", "-"}, "->x.obj", "unless -o names a file"},
      {{"--", "-m.iv", "--x"}, "-m.iv>-m.obj --x>--x.obj", "names after '--' that start with '-' are files"},
      {{"-o", "dir/", "--", "-m.iv"}, "-m.iv>dir/-m.obj", "and go into a folder like any other"},
      {{"-o", "-", "a.iv"}, "a.iv>-", "-o - is standard output"},
      {{"-o", "dir/", "a.iv", "b/c.iv", "-"}, "a.iv>dir/a.obj b/c.iv>dir/c.obj ->-", "a folder for several"},
      {{"-o", "out", "a/x.iv"}, "a/x.iv>out/x.obj", "an existing folder without the slash"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(Plan(c.words), c.plan);
  }
}

TEST(OutputNamesTest, AmbiguousTargetsAreUsageErrors) {
  struct Case {
    std::initializer_list<std::string_view> words;
    const char* error;
  };
  // Dropping the input's folder is what makes "a/m.iv" and "b/m.iv" collide in "dir/". The
  // extension is replaced before targets are compared, so "m.iv" and "./m.wrl" meet as well,
  // although one target is spelled "m.obj" and the other "./m.obj"; the message names the later
  // spelling.
  const Case kCases[] = {
      {{"-o", "x.obj", "a.iv", "b.iv"},
       "error: -o x.obj names one output for 2 inputs; name a folder ending in '/' instead"},
      {{"-o", "-", "a.iv", "b.iv"}, "error: -o - names one output for 2 inputs; name a folder ending in '/' instead"},
      {{"-o", "new/", "a.iv"}, "error: 'new/' is not an existing folder"},
      {{"-o", "dir/", "a/m.iv", "b/m.iv"}, "error: two inputs would both be written to 'dir/m.obj'"},
      {{"m.iv", "./m.wrl"}, "error: two inputs would both be written to './m.obj'"},
      {{"-", "a.iv", "-"}, "error: standard input ('-') given twice"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Plan(c.words), c.error);
  }
}

}  // namespace
