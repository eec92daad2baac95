// fuzz/program_fuzz.cpp - the whole program, in-process, on any input file.
//
// The input bytes are the Inventor file. The program runs on the stream
// console with the two file names typed, then 4096 'y' keys: each report
// takes the first of them as its Yes, the final wait takes one, and a run
// with more reports than that is answered No and stops there, which is a
// run like any other.
//
// Invariants: no crash and no sanitizer report; the OBJ file begins with the
// header line and holds only lines that begin with "v ", "f " or "#", made of
// printable ASCII (32 to 126), each ending in CR LF (nothing can make a write
// fail here, so no line is cut short); no report is critical; every file the
// run opened is closed again.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tests/support/program_run.h"

namespace {

constexpr size_t kAnswerKeys = 4096;

size_t OpenDescriptorCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

void CheckObjFile(std::string_view obj) {
  if (!StartsWith(obj, kHeaderLine + "\r\n")) InvariantBroken("the OBJ file begins " + Escaped(obj.substr(0, 100)));
  size_t lineNumber = 0;
  for (size_t start = 0; start < obj.size();) {
    ++lineNumber;
    const size_t end = obj.find("\r\n", start);
    if (end == std::string_view::npos) {
      InvariantBroken("OBJ line " + std::to_string(lineNumber) + " has no CR LF: " + Escaped(obj.substr(start)));
    }
    const std::string_view line = obj.substr(start, end - start);
    if (!StartsWith(line, "v ") && !StartsWith(line, "f ") && !StartsWith(line, "#")) {
      InvariantBroken("OBJ line " + std::to_string(lineNumber) + " is " + Escaped(line));
    }
    for (const char c : line) {
      if (c < 32 || c > 126) {
        InvariantBroken("OBJ line " + std::to_string(lineNumber) + " holds a byte outside ASCII 32 to 126: " +
                        Escaped(line));
      }
    }
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TempDir directory;
  const std::string inputPath = directory.Write("model.iv", std::string(reinterpret_cast<const char*>(data), size));
  const std::string outputPath = directory.Path("model.obj");
  const std::string keys = inputPath + "\r" + outputPath + "\r" + std::string(kAnswerKeys, 'y');

  const size_t descriptorsBefore = OpenDescriptorCount();
  const ProgramOutput output = RunProgramWithKeys(keys);
  const size_t descriptorsAfter = OpenDescriptorCount();
  if (descriptorsAfter != descriptorsBefore) {
    InvariantBroken("the run left " + std::to_string(descriptorsAfter - descriptorsBefore) + " files open");
  }
  if (output.reports.find("[OK]") != std::string::npos) InvariantBroken("a critical report:\n" + output.reports);

  CheckObjFile(directory.Read("model.obj"));
  std::filesystem::remove(inputPath);
  std::filesystem::remove(outputPath);
  return 0;
}
