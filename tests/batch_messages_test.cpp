// What the batch converter says: message lines for each outcome, exit
// statuses, and the progress line's text.
#include "batch/messages.h"

#include <gtest/gtest.h>

#include "batch/progress_line.h"
#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"
#include "scene/shown_text.h"
#include "tests/support/recording_sink.h"

namespace {

// A success with fixed figures: the -v rows below spell out 1200 vertices and 2000 faces, so a
// change here must be carried into those texts.
FileResult Converted(std::vector<Warning> warnings = {}) {
  FileResult result;
  result.converted = true;
  result.warnings = std::move(warnings);
  result.vertices = 1200;
  result.faces = 2000;
  return result;
}

// The error names its own file and place, separately from the job. Warnings can come with it,
// since a read may warn several times before it fails.
FileResult Failed(FileError error, std::vector<Warning> warnings = {}) {
  FileResult result;
  result.error = std::move(error);
  result.warnings = std::move(warnings);
  return result;
}

TEST(FileMessagesTest, LinesForEachOutcome) {
  const Job robot{"parts/robot.iv", "parts/robot.obj"};
  const Job piped{"-", "-"};
  // The members are the kind, the message, the place of the first occurrence (line, column) and
  // the count. So text3 prints at 40:3 with "3 times; first here", while a count of 1 prints no
  // count.
  const Warning text3{"node:Text3", "Text3 node not converted", {40, 3}, 3};
  const Warning once{"range", "index out of range", {7, 1}, 1};
  const Warning placeless{"non-finite", "vertices are infinite", {}, 5};
  struct Case {
    Job job;
    // The path that opens an error line comes from the FileError and not from the job: the last
    // row fails on its output, so its line starts with parts/robot.obj although the job reads
    // parts/robot.iv. A column of 0 leaves the column out, as {3, 0} gives ":3:".
    FileResult result;
    Verbosity verbosity;
    const char* text;
    const char* reason;
  };
  const Case kCases[] = {
      {robot, Converted(), Verbosity::kNormal, "", "nothing when all is well"},
      {robot, Converted(), Verbosity::kVerbose,
       "korvel: parts/robot.iv: converted to parts/robot.obj: 1200 vertices, 2000 faces\n", "-v"},
      {piped, Converted(), Verbosity::kVerbose, "korvel: <stdin>: converted to <stdout>: 1200 vertices, 2000 faces\n",
       "standard streams by their usual names"},
      {robot, Converted({text3, once, placeless}), Verbosity::kNormal,
       "korvel: parts/robot.iv:40:3: warning: Text3 node not converted (3 times; first here)\n"
       "korvel: parts/robot.iv:7:1: warning: index out of range\n"
       "korvel: parts/robot.iv: warning: vertices are infinite (5 times)\n",
       "one line per kind; a count only above one; no 'here' without a place"},
      {robot, Converted({text3}), Verbosity::kQuiet, "", "-q drops warnings"},
      {robot, Failed({"parts/robot.iv", {212, 9}, "expected a number in 'point', found '}'"}, {once}),
       Verbosity::kQuiet, "korvel: parts/robot.iv:212:9: error: expected a number in 'point', found '}'\n",
       "-q keeps errors"},
      {robot, Failed({"parts/robot.iv", {3, 0}, "bad header"}, {once}), Verbosity::kNormal,
       "korvel: parts/robot.iv:7:1: warning: index out of range\nkorvel: parts/robot.iv:3: error: bad header\n",
       "warnings before the error; a line without a column"},
      {robot, Failed({"parts/robot.obj", {}, "cannot write: No space left on device"}), Verbosity::kVerbose,
       "korvel: parts/robot.obj: error: cannot write: No space left on device\n", "an output's error names it"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(FileMessages(c.job, c.result, c.verbosity), c.text);
  }
}

TEST(ExitStatusTest, AnyFailureIsOneAndAStopIsItsSignal) {
  // Neither an error nor a conversion is recorded here: the file was cut short by the signal whose
  // number is the second argument below.
  FileResult stopped;
  stopped.stopped = true;
  EXPECT_EQ(ExitStatus({Converted(), Converted()}, 0), 0);
  EXPECT_EQ(ExitStatus({Converted(), Failed({"a", {}, "x"})}, 0), 1);
  // A stop gives 128 plus the signal number, as shells report it: 128 + 15 = 143, and 128 + 2 =
  // 130 in the next check. The signal decides even where the results alone would give 0.
  EXPECT_EQ(ExitStatus({Converted(), stopped}, 15), 143);
  EXPECT_EQ(ExitStatus({Converted(), Converted()}, 2), 130) << "a stop after the last file still says so";
}

TEST(ProgressTextTest, FiguresFitTheWidth) {
  struct Case {
    const char* file;
    int percent;
    // The width bounds the whole line. In the row of 45, the figures from the percent on take 30
    // bytes, which leaves 15 for the name: "..." and its last 12 characters, "der/robot.iv". The
    // percent is padded to three digits, so the text does not shift as it grows from 7 to 42.
    size_t width;
    const char* text;
    const char* reason;
  };
  const Case kCases[] = {
      {"robot.iv", 42, 79, "robot.iv   42%  3/200 files  85.3 MB/s", "all of it"},
      {"robot.iv", -1, 79, "robot.iv  3/200 files  85.3 MB/s", "size unknown: no percent"},
      {"models/very/deep/folder/robot.iv", 7, 45, "...der/robot.iv    7%  3/200 files  85.3 MB/s",
       "a long name loses its start first"},
      {"robot.iv", 42, 20, "robot.iv   42%  3/20", "a narrow terminal cuts the end"},
      {"\x1b]0;owned\x07.iv", 42, 79, "\\x1b]0;owned\\x07.iv   42%  3/200 files  85.3 MB/s",
       "a name's control bytes are shown, not sent"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(ProgressText(c.file, c.percent, 3, 200, 85.3, c.width), c.text);
  }
}

// The messages korvel prints for `bytes` read as the file `name`: what the
// reader said, through the lines FileMessages forms.
std::string MessagesFor(const std::string& name, std::string_view bytes) {
  MemorySource source(bytes);
  RecordingSink sink;
  Warnings warnings;
  // An error comes back as the return value while warnings collect in their own object, so
  // warnings raised before a failure are still there to print.
  std::optional<ReadError> error = ReadScene(source, ReadOptions{}, sink, warnings);
  FileResult result;
  result.warnings = warnings.all();
  // The reader's error holds a place and a message but no file name, so the name is joined to it
  // here. It goes in raw: the escaping seen in the expected lines has to happen further on, in
  // FileMessages.
  if (error) result.error = FileError{name, error->place, error->message};
  return FileMessages(Job{name, "out.obj"}, result, Verbosity::kNormal);
}

TEST(FileMessagesTest, MessagesNeverCarryRawBytesFromTheInput) {
  const std::string header = "#Inventor V2.1 ascii\n";
  // Far longer than the 64 bytes of a token that a message quotes, so the row that uses it must
  // end in "...".
  const std::string longName(5000, 'A');
  struct Case {
    const char* why;
    std::string name;
    // A std::string, so that a row can hold a NUL. The row that starts with one passes the length
    // 8 explicitly, because construction from a bare literal would stop at that first byte and
    // leave the string empty.
    std::string bytes;
    // A type name ends before a byte outside ASCII, and the error points at that byte: after
    // "Separator { " the name Gl takes columns 13 and 14, so the message says 2:15 and quotes the
    // rest as found.
    std::string said;
  } const kCases[] = {
      {"a terminal title in the header line", "title.iv", "#\x1b]0;owned\a\n",
       "korvel: title.iv:1:1: error: not an Inventor file: the first line is '#\\x1b]0;owned\\x07'\n"},
      {"NUL and binary read as text", "packed.iv", std::string("\x00\x01\xfe\xff\x1b[2J", 8) + "\n",
       "korvel: packed.iv:1:1: error: not an Inventor file: the first line is "
       "'\\x00\\x01\\xfe\\xff\\x1b[2J'\n"},
      {"invalid UTF-8 in a token", "bytes.iv", header + "Separator { Gl\xffow { } }",
       "korvel: bytes.iv:2:15: error: expected '{' after Gl, found '\\xffow'\n"},
      {"valid UTF-8 stays", "names.iv", header + "S\xc3\xa9paration { }",
       "korvel: names.iv:2:2: error: expected '{' after S, found '\xc3\xa9paration'\n"},
      {"a C1 control does not", "c1.iv", header + "Glow\xc2\x9b[31m { }",
       "korvel: c1.iv:2:5: error: expected '{' after Glow, found '\\xc2\\x9b'\n"},
      {"a very long token", "long.iv", header + longName + " { }",
       "korvel: long.iv:2:1: warning: unknown node type '" + std::string(64, 'A') + "...' skipped\n"},
      {"a file name with a line break and an escape", "evil\n\x1b[31mname.iv", header + "Cube { } }",
       "korvel: evil\\x0a\\x1b[31mname.iv:2:10: warning: an extra '}' ends the scene; the rest of the file is "
       "not read\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(MessagesFor(c.name, c.bytes), c.said);
  }
  // An option typed by the user is escaped like file content, since it too reaches the terminal.
  EXPECT_EQ(UsageErrorMessage("unknown option '--\x1b[8m'"),
            "korvel: error: unknown option '--\\x1b[8m'\nTry 'korvel --help' for more information.\n");
}

TEST(ShownTextTest, EscapesWhatIsNotValidPrintableUtf8AndCutsAtCharacters) {
  struct Case {
    std::string_view text;
    // The limit counts bytes as shown, after escaping, and the "..." is added on top of it. With
    // "ab" and an escape byte at limit 5, the escape would need four bytes after the two letters,
    // 6 in total, so the cut falls after "ab".
    size_t maxBytes;
    // A backslash is not escaped, so showing a text that was already shown changes nothing. The
    // price is that a literal "\x1b" in the input looks the same as an escaped control byte.
    std::string_view shown;
  } const kCases[] = {
      {"plain text", 64, "plain text"},
      {"tab\there\x7f", 64, "tab\\x09here\\x7f"},
      {"\xe2\x82\xac \xf0\x9f\x98\x80", 64, "\xe2\x82\xac \xf0\x9f\x98\x80"},  // a euro sign, an emoji
      {"\xc0\xaf", 64, "\\xc0\\xaf"},                                         // an overlong '/'
      {"\xed\xa0\x80", 64, "\\xed\\xa0\\x80"},                                // a surrogate
      {"\xf4\x90\x80\x80", 64, "\\xf4\\x90\\x80\\x80"},                       // beyond U+10FFFF
      {"cut \xe2\x82", 64, "cut \\xe2\\x82"},                                 // a character cut off
      {"abcdef", 4, "abcd..."},
      {"ab\xe2\x82\xac", 4, "ab..."},  // never half a character
      {"ab\x1b", 5, "ab..."},          // never half an escape
      {"\\x1b", 64, "\\x1b"},          // shown text shows itself
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShownText(c.text, c.maxBytes), c.shown);
  }
}

}  // namespace
