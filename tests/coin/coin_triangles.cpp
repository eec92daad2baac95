// coin_triangles [--nodes | --faults | --any] FILE.iv
//
// Prints the reference library's triangles of an Inventor file, in world
// space, one per line: the nine numbers "ax ay az bx by bz cx cy cz" with
// %.9g (enough digits for every binary32 value to read back exactly), in
// the order its SoCallbackAction hands them to a triangle callback.
//
// The scene is first looked at for what the library gets wrong (see
// CoinFaults). When anything is found, each finding goes to standard error
// as "fault: ..." and no triangle is printed (exit 3): the library's
// triangles there are not a reference, and some of those scenes crash it.
//
//   --nodes   print the file's node kinds instead, "Name count" per line
//   --faults  print the findings to standard output, exit 0 either way
//   --any     print the triangles even when something was found
//
// Exit status: 0 printed, 1 the library could not read the file (its
// messages on standard error), 2 usage, 3 faults found.
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/coin/coin_reference.h"

namespace {

enum class Mode { kTriangles, kNodes, kFaults, kAny };

int Usage() {
  std::fprintf(stderr, "usage: coin_triangles [--nodes | --faults | --any] FILE.iv\n");
  return 2;
}

// Large scenes print millions of lines: one buffer, written when full.
class Printer {
 public:
  ~Printer() { Flush(); }
  void Put(const Triangle& triangle) {
    if (used_ + kLineMost > sizeof buffer_) Flush();
    for (size_t i = 0; i < triangle.xyz.size(); ++i) {
      used_ += static_cast<size_t>(std::snprintf(buffer_ + used_, sizeof buffer_ - used_, i == 8 ? "%.9g\n" : "%.9g ",
                                                 static_cast<double>(triangle.xyz[i])));
    }
  }
  void Flush() {
    std::fwrite(buffer_, 1, used_, stdout);
    used_ = 0;
  }

 private:
  static constexpr size_t kLineMost = 9 * 17;  // "-1.17549435e-38" and a blank, nine times
  char buffer_[1 << 20];
  size_t used_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Mode mode = Mode::kTriangles;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--nodes") == 0) {
      mode = Mode::kNodes;
    } else if (std::strcmp(argv[i], "--faults") == 0) {
      mode = Mode::kFaults;
    } else if (std::strcmp(argv[i], "--any") == 0) {
      mode = Mode::kAny;
    } else if (path == nullptr && (argv[i][0] != '-' || argv[i][1] == '\0')) {
      path = argv[i];
    } else {
      return Usage();
    }
  }
  if (path == nullptr) return Usage();

  const CoinScene scene = CoinScene::FromFile(path);
  if (scene.root() == nullptr) {
    std::fprintf(stderr, "%s", scene.errors().c_str());
    return 1;
  }
  if (mode == Mode::kNodes) {
    for (const auto& [name, count] : CoinNodeCounts(scene.root())) std::printf("%s %d\n", name.c_str(), count);
    return 0;
  }
  const std::vector<std::string> faults = CoinFaults(scene.root());
  if (mode == Mode::kFaults) {
    for (const std::string& fault : faults) std::printf("fault: %s\n", fault.c_str());
    return 0;
  }
  if (!faults.empty() && mode != Mode::kAny) {
    for (const std::string& fault : faults) std::fprintf(stderr, "fault: %s\n", fault.c_str());
    return 3;
  }
  static Printer printer;
  ForEachCoinTriangle(scene.root(), [](const Triangle& triangle) { printer.Put(triangle); });
  printer.Flush();
  return std::fflush(stdout) == 0 ? 0 : 1;
}
