// runtime/stream_console.h - the console for scripts and tests.
//
// Used when standard input or output is not a terminal. Every byte read from
// the input is one key (scan code 0); a LF is Enter, except a LF right after
// a CR, which is dropped. Keys are read only while the program waits for one,
// so nothing is read ahead and lost. The end of the input stops a typed line
// (as if the window were closed), answers No to a report and ends the final
// wait.
//
// A report goes to the report stream: its title and each line of its text,
// written before the answer is read, then "[Yes]", "[No]" or "[OK]", each on
// its own line. The first key y, Y or Enter
// answers Yes; n, N or Esc answers No; others are ignored.
//
// When the program ends, however it ends, Finish writes the 25 rows of the
// screen to the screen stream: each row's 80 cells in UTF-8 through the code
// page 437 glyphs, trailing blanks removed, each row ending in LF.
#pragma once

#include <cstdio>

#include "runtime/console.h"

class StreamConsole final : public Console {
 public:
  StreamConsole(std::FILE* input, std::FILE* screenOutput, std::FILE* reportOutput);

  bool AskToContinue(const FailureReport& report) override;
  void ShowCritical(const FailureReport& report) override;
  void Finish() override;

 protected:
  KeySupply AwaitKeys(std::chrono::milliseconds poll) override;

 private:
  enum : int { kNoByteYet = -1, kInputEnded = -2 };
  // The next key byte with the line-feed rule applied.
  int NextKeyByte();
  void WriteReportText(const FailureReport& report);
  void WriteAnswer(const char* answer);

  std::FILE* input_;
  std::FILE* screenOutput_;
  std::FILE* reportOutput_;
  bool afterCarriageReturn_ = false;
  bool inputEnded_ = false;
};

// The final screen as the stream console writes it.
std::string ScreenDump(const ScreenImage& image);
