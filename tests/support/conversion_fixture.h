// tests/support/conversion_fixture.h - the converter's statements run on one
// line at a time, with the OBJ file in a temporary directory and a scripted
// console whose rows the tests read back.
#pragma once

#include <string>

#include "conversion/conversion.h"
#include "tests/support/program_run.h"

class ConversionFixture {
 public:
  TempDir dir;
  ScriptedConsole console;
  TestFailures t;
  Channels channels;
  Conversion c{t.failures, console, channels, {}};
  ConversionState& s = c.state;

  ConversionFixture() {
    channels.OpenOutputChannel(t.failures, OUTPUT_CHANNEL, dir.Path("out.obj"));
  }

  // The lines that follow the current one in the input file.
  void FollowingInput(const std::string& bytes) {
    channels.OpenInputChannel(t.failures, INPUT_CHANNEL, dir.Write("in.iv", bytes));
  }

  void SetLine(const std::string& text) { Assign(s.currentLine, text); }

  // What the OBJ file holds so far.
  std::string Obj() const { return dir.Read("out.obj"); }

  std::string ConsoleRow(int row) const { return RowText(console.screen(), row); }

  // The reports shown so far, as "code@statement" items.
  std::string Reports() const {
    std::string list;
    for (const FailureReport& report : t.script.reports) {
      if (!list.empty()) list += ' ';
      list += report.title.substr(report.title.find('#') + 1) + "@" + report.lines[0].substr(5);
    }
    return list;
  }
};

