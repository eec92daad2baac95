// coin_triangles [--census OUT.txt] [--any] [--count | --compare CONVERTED.obj] FILE.iv
//
// Prints the reference library's triangles of an Inventor file, in world
// space, one per line: the nine numbers "ax ay az bx by bz cx cy cz" with
// %.9g (enough digits for every binary32 value to read back exactly), in
// the order its SoCallbackAction hands them to a triangle callback; and
// among them, as the library hands them out, its line segments as
// "l ax ay az bx by bz" and its points as "p x y z".
//
// The scene is first looked at for what the library gets wrong (see
// CoinFaults). When anything is found, each finding goes to standard error
// as "fault: ..." and no triangle is made (exit 3): the library's triangles
// there are not a reference, and some of those scenes crash it.
//
//   --census OUT.txt  also write the file's node kinds, "node NAME COUNT"
//                     per line, and the findings, "fault MESSAGE" per line
//   --any             make the triangles even when something was found
//   --count           print only how many triangles there are
//   --compare OBJ     compare them with an OBJ file as compare_triangles
//                     does (faces, lines and points): prints "equal N"
//                     (N triangles; "equal N+Ls+Pp" when there are L
//                     segments and P points too), or "differs (N reference
//                     triangles): " and the first difference (exit 4)
//
// (One process does it all, because starting the library costs more than
// most corpus files: the corpus report runs it once per file.)
//
// Exit status: 0 done (and equal), 1 the library could not read the file
// (its messages on standard error), 2 usage, 3 faults found, 4 the OBJ
// differs or does not read.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/coin/coin_reference.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: coin_triangles [--census OUT.txt] [--any] [--count | --compare CONVERTED.obj] FILE.iv\n");
  return 2;
}

bool WriteCensus(const char* path, const std::map<std::string, int>& nodes, const std::vector<std::string>& faults) {
  FILE* census = std::fopen(path, "w");
  if (census == nullptr) return false;
  for (const auto& [name, count] : nodes) std::fprintf(census, "node %s %d\n", name.c_str(), count);
  for (const std::string& fault : faults) std::fprintf(census, "fault %s\n", fault.c_str());
  return std::fclose(census) == 0;
}

// Large scenes print millions of lines: one buffer, written when full.
class Printer {
 public:
  ~Printer() { Flush(); }
  // `prefix` is "" for a triangle, "l " or "p " for the others.
  template <size_t N>
  void Put(const char* prefix, const std::array<float, N>& xyz) {
    if (used_ + 2 + kLineMost > sizeof buffer_) Flush();
    used_ += static_cast<size_t>(std::snprintf(buffer_ + used_, sizeof buffer_ - used_, "%s", prefix));
    for (size_t i = 0; i < N; ++i) {
      used_ += static_cast<size_t>(std::snprintf(buffer_ + used_, sizeof buffer_ - used_,
                                                 i + 1 == N ? "%.9g\n" : "%.9g ", static_cast<double>(xyz[i])));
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

int Compare(const CoinScene& scene, const char* objPath) {
  const Primitives reference = CoinPrimitives(scene.root());
  std::ifstream file(objPath, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  Primitives converted;
  std::optional<std::string> bad;
  if (!file) {
    bad = std::string("cannot read ") + objPath;
  } else {
    bad = ReadObjPrimitives(text.str(), converted);
  }
  const Comparison comparison = bad ? Comparison{} : ComparePrimitives(reference, converted);
  if (comparison.equal) {
    if (reference.segments.empty() && reference.points.empty()) {
      std::printf("equal %zu\n", reference.triangles.size());
    } else {
      std::printf("equal %zu+%zul+%zup\n", reference.triangles.size(), reference.segments.size(),
                  reference.points.size());
    }
    return 0;
  }
  std::printf("differs (%zu reference triangles): %s\n", reference.triangles.size(),
              bad ? ("the OBJ does not read: " + *bad).c_str() : comparison.why.c_str());
  return 4;
}

}  // namespace

int main(int argc, char** argv) {
  const char* census = nullptr;
  const char* compareWith = nullptr;
  bool any = false;
  bool count = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--census") == 0 && i + 1 < argc) {
      census = argv[++i];
    } else if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc) {
      compareWith = argv[++i];
    } else if (std::strcmp(argv[i], "--any") == 0) {
      any = true;
    } else if (std::strcmp(argv[i], "--count") == 0) {
      count = true;
    } else if (path == nullptr && (argv[i][0] != '-' || argv[i][1] == '\0')) {
      path = argv[i];
    } else {
      return Usage();
    }
  }
  if (path == nullptr || (count && compareWith != nullptr)) return Usage();

  const CoinScene scene = CoinScene::FromFile(path);
  if (scene.root() == nullptr) {
    std::fprintf(stderr, "%s", scene.errors().c_str());
    return 1;
  }
  const std::vector<std::string> faults = CoinFaults(scene.root());
  if (census != nullptr && !WriteCensus(census, CoinNodeCounts(scene.root()), faults)) {
    std::fprintf(stderr, "coin_triangles: cannot write %s\n", census);
    return 1;
  }
  if (!faults.empty() && !any) {
    for (const std::string& fault : faults) std::fprintf(stderr, "fault: %s\n", fault.c_str());
    return 3;
  }
  if (compareWith != nullptr) return Compare(scene, compareWith);
  if (count) {
    size_t triangles = 0;
    ForEachCoinTriangle(scene.root(), [&](const Triangle&) { ++triangles; });
    std::printf("%zu\n", triangles);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  static Printer printer;
  ForEachCoinPrimitive(scene.root(), {[](const Triangle& triangle) { printer.Put("", triangle.xyz); },
                                      [](const Segment& segment) { printer.Put("l ", segment.xyz); },
                                      [](const WorldPoint& point) { printer.Put("p ", point.xyz); }});
  printer.Flush();
  return std::fflush(stdout) == 0 ? 0 : 1;
}
