// coin_batch - the reference library started once for many scenes: reads
// requests from standard input, one per line, and answers each with one
// line on standard output, flushed, so that a test judging hundreds of
// small scenes pays the library's start once instead of once per scene.
//
//   compare SCENE.iv CONVERTED.obj
//       as coin_triangles --compare: "equal N" (or "equal N+Ls+Pp"),
//       "differs (N reference triangles): WHY", "fault: WHAT; WHAT..."
//       (the library is not a reference there, see CoinFaults), or
//       "unreadable: WHY" (the library does not read SCENE or warns
//       about it, or the OBJ does not read)
//   binary SCENE.iv OUT.iv
//       writes the scene as the library writes it in binary (SoWriteAction,
//       SoOutput::setBinary): "written", or "unreadable: WHY"
//   ascii SCENE.iv OUT.iv
//       the same in ASCII: a node a line, children indented (what
//       reduce_scene.py cuts)
//
// Paths are separated by a tab, so that they may hold blanks. Exit status:
// 0 when every request was answered, 2 for a request it does not know.
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/coin/coin_reference.h"

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

// One line of the library's words: its messages end in line breaks.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "; ") + part;
  return joined;
}

std::string Compare(const std::string& scenePath, const std::string& objPath) {
  const CoinScene scene = CoinScene::FromFile(scenePath);
  if (scene.root() == nullptr) return "unreadable: " + OneLine(scene.errors());
  // A scene the library warns about is not one a generator of good scenes
  // meant to make.
  if (!scene.errors().empty()) return "unreadable: the library warns: " + OneLine(scene.errors());
  const std::vector<std::string> faults = CoinFaults(scene.root());
  if (!faults.empty()) return "fault: " + Join(faults);
  const Primitives reference = CoinPrimitives(scene.root());
  std::ifstream file(objPath, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file) return "unreadable: cannot read " + objPath;
  Primitives converted;
  if (const std::optional<std::string> bad = ReadObjPrimitives(text.str(), converted)) {
    return "unreadable: the OBJ does not read: " + *bad;
  }
  const Comparison comparison = ComparePrimitives(reference, converted);
  if (!comparison.equal) {
    return "differs (" + std::to_string(reference.triangles.size()) + " reference triangles): " + comparison.why;
  }
  if (reference.segments.empty() && reference.points.empty()) {
    return "equal " + std::to_string(reference.triangles.size());
  }
  return "equal " + std::to_string(reference.triangles.size()) + "+" + std::to_string(reference.segments.size()) +
         "l+" + std::to_string(reference.points.size()) + "p";
}

std::string Write(const std::string& scenePath, const std::string& outPath, bool binary) {
  const CoinScene scene = CoinScene::FromFile(scenePath);
  if (scene.root() == nullptr) return "unreadable: " + OneLine(scene.errors());
  SoOutput output;
  if (!output.openFile(outPath.c_str())) return "unreadable: cannot write " + outPath;
  output.setBinary(binary ? TRUE : FALSE);
  SoWriteAction writer(&output);
  writer.apply(scene.root());
  output.closeFile();
  return "written";
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::vector<std::string> request = SplitTabs(line);
    std::string answer;
    if (request.size() == 3 && request[0] == "compare") {
      answer = Compare(request[1], request[2]);
    } else if (request.size() == 3 && request[0] == "binary") {
      answer = Write(request[1], request[2], true);
    } else if (request.size() == 3 && request[0] == "ascii") {
      answer = Write(request[1], request[2], false);
    } else {
      std::fprintf(stderr, "coin_batch: unknown request: %s\n", OneLine(line).c_str());
      return 2;
    }
    std::printf("%s\n", answer.c_str());
    std::fflush(stdout);
  }
  return 0;
}
