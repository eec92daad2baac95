// batch/endpoint.h - an input or an output as the command line names it: a
// path, or standard input or output, which the command line spells "-".
//
// The word "-" is told apart here and nowhere else: the rest of the program
// asks standard(), takes path() for a file, and names the stream in messages
// as <stdin> or <stdout>.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// How standard input and output are called in messages.
inline constexpr const char* kStandardInputName = "<stdin>";
inline constexpr const char* kStandardOutputName = "<stdout>";

class Endpoint {
 public:
  // The command line's word for standard input or output.
  static constexpr std::string_view kStandardWord = "-";

  // A word of the command line: "-" is standard input or output, any other
  // word a path. Implicit, so a job reads as its names: Job{"robot.iv", "-"}.
  Endpoint(std::string word) : standard_(word == kStandardWord), path_(standard_ ? std::string() : std::move(word)) {}
  Endpoint(const char* word) : Endpoint(std::string(word)) {}
  Endpoint() = default;  // the empty path: no output (an input refused while planning)

  static Endpoint Standard() { return Endpoint(std::string(kStandardWord)); }

  bool standard() const { return standard_; }
  // The file's path; empty for standard input or output.
  const std::string& path() const { return path_; }
  // As the command line spells it: the path, or "-".
  std::string word() const { return standard_ ? std::string(kStandardWord) : path_; }
  // As messages name it: the path, or <stdin> (as an input) or <stdout> (as an output).
  std::string InputName() const { return standard_ ? kStandardInputName : path_; }
  std::string OutputName() const { return standard_ ? kStandardOutputName : path_; }

  bool operator==(const Endpoint&) const = default;

 private:
  bool standard_ = false;
  std::string path_;
};
