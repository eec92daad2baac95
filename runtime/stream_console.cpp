#include "runtime/stream_console.h"

#include <cerrno>
#include <string>

#include "runtime/cp437.h"

namespace {

bool AnswersYes(int byte) { return byte == 'y' || byte == 'Y' || byte == kKeyEnter; }
bool AnswersNo(int byte) { return byte == 'n' || byte == 'N' || byte == kKeyEscape; }

}  // namespace

StreamConsole::StreamConsole(std::FILE* input, std::FILE* screenOutput, std::FILE* reportOutput)
    : input_(input), screenOutput_(screenOutput), reportOutput_(reportOutput) {}

int StreamConsole::NextKeyByte() {
  if (inputEnded_) return kInputEnded;
  for (;;) {
    const int byte = std::getc(input_);
    if (byte == EOF) {
      // A stop request by signal interrupts the read; the caller looks at it.
      if (std::ferror(input_) && errno == EINTR) {
        std::clearerr(input_);
        return kNoByteYet;
      }
      inputEnded_ = true;
      return kInputEnded;
    }
    // CR is Enter already; a LF is Enter too unless it completes a CR LF.
    const bool dropped = byte == kKeyLineFeed && afterCarriageReturn_;
    afterCarriageReturn_ = byte == kKeyEnter;
    if (dropped) continue;
    return byte == kKeyLineFeed ? kKeyEnter : byte;
  }
}

KeySupply StreamConsole::AwaitKeys(std::chrono::milliseconds) {
  const int byte = NextKeyByte();
  if (byte == kInputEnded) return KeySupply::kClosed;
  if (byte != kNoByteYet) DeliverKey(Key{static_cast<uint8_t>(byte), 0});
  return KeySupply::kOpen;
}

bool StreamConsole::AskToContinue(const FailureReport& report) {
  // Shown before the answer is read: someone at a terminal reads the
  // question before typing.
  WriteReportText(report);
  for (;;) {
    const int byte = NextKeyByte();
    if (byte == kInputEnded || AnswersNo(byte) || (byte == kNoByteYet && stopRequested())) {
      WriteAnswer("[No]");
      return false;
    }
    if (AnswersYes(byte)) {
      WriteAnswer("[Yes]");
      return true;
    }
  }
}

void StreamConsole::ShowCritical(const FailureReport& report) {
  WriteReportText(report);
  WriteAnswer("[OK]");
}

// Failed writes (a reader gone from a pipe: EPIPE) are not reported: the
// reports and the final screen are for whoever still reads them.
void StreamConsole::WriteReportText(const FailureReport& report) {
  std::string text = report.title + '\n';
  for (const std::string& line : report.lines) text += line + '\n';
  std::fwrite(text.data(), 1, text.size(), reportOutput_);
  std::fflush(reportOutput_);
}

void StreamConsole::WriteAnswer(const char* answer) {
  std::fputs(answer, reportOutput_);
  std::fputc('\n', reportOutput_);
  std::fflush(reportOutput_);
}

void StreamConsole::Finish() {
  const std::string dump = ScreenDump(screen().Image());
  std::fwrite(dump.data(), 1, dump.size(), screenOutput_);
  std::fflush(screenOutput_);
}

std::string ScreenDump(const ScreenImage& image) {
  std::string dump;
  for (const auto& row : image.cells) {
    std::string line;
    for (const Cell& cell : row) AppendUtf8(line, Cp437Glyph(cell.character));
    line.erase(line.find_last_not_of(' ') + 1);
    dump += line;
    dump += '\n';
  }
  return dump;
}
