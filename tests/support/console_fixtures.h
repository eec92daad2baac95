// tests/support/console_fixtures.h - consoles driven by scripted keys.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "runtime/console.h"
#include "runtime/stream_console.h"
#include "tests/support/scripted_failures.h"

// The text of one screen row, all 80 cell bytes.
inline std::string RowText(const ConsoleScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(screen.CellAt(row, column).character);
  }
  return text;
}

// What an 80-column row or field holds after receiving `text`: its first 80
// bytes, blanks behind.
inline std::string Field80(std::string_view text) {
  std::string padded(text.substr(0, 80));
  padded.resize(80, ' ');
  return padded;
}

// A console whose keys come from a list, the scan codes included; when the
// list is used up, no key will ever come.
class ScriptedConsole final : public Console {
 public:
  std::deque<Key> script;

  void Type(const std::string& bytes) {
    for (char byte : bytes) script.push_back(Key{static_cast<uint8_t>(byte), 0});
  }
  bool AskToContinue(const FailureReport&) override { return true; }
  void ShowCritical(const FailureReport&) override {}
  void Finish() override {}

 protected:
  KeySupply AwaitKeys(std::chrono::milliseconds) override {
    if (script.empty()) return KeySupply::kClosed;
    DeliverKey(script.front());
    script.pop_front();
    return KeySupply::kOpen;
  }
};

// A stream console on in-memory streams: keys from a string, the final
// screen and the reports collected as text.
class MemoryStreams {
 public:
  explicit MemoryStreams(std::string keys) : keys_(std::move(keys)) {
    input_ = keys_.empty() ? std::fopen("/dev/null", "r") : fmemopen(keys_.data(), keys_.size(), "r");
    screen_ = open_memstream(&screenBuffer_, &screenSize_);
    reports_ = open_memstream(&reportBuffer_, &reportSize_);
  }
  ~MemoryStreams() {
    std::fclose(input_);
    std::fclose(screen_);
    std::fclose(reports_);
    std::free(screenBuffer_);
    std::free(reportBuffer_);
  }
  MemoryStreams(const MemoryStreams&) = delete;
  MemoryStreams& operator=(const MemoryStreams&) = delete;

  std::FILE* input() { return input_; }
  std::FILE* screen() { return screen_; }
  std::FILE* reports() { return reports_; }
  std::string ScreenText() {
    std::fflush(screen_);
    return std::string(screenBuffer_, screenSize_);
  }
  std::string ReportText() {
    std::fflush(reports_);
    return std::string(reportBuffer_, reportSize_);
  }

 private:
  std::string keys_;
  std::FILE* input_;
  std::FILE* screen_;
  std::FILE* reports_;
  char* screenBuffer_ = nullptr;
  size_t screenSize_ = 0;
  char* reportBuffer_ = nullptr;
  size_t reportSize_ = 0;
};
