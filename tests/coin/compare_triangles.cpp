// compare_triangles REFERENCE.txt CONVERTED.obj
//
// Checks that an OBJ file holds the reference library's triangles (as
// coin_triangles printed them), one for one, in order, with the same
// winding, within the default Tolerance; and its line segments and points,
// one for one, in order. Prints "equal N" and exits 0,
// or prints the first difference and exits 1. Exits 2 when a file cannot
// be read or does not parse, or on a usage error.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/coin/triangle_compare.h"

namespace {

bool ReadFile(const char* path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  text = std::move(bytes).str();
  return !file.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: compare_triangles REFERENCE.txt CONVERTED.obj\n");
    return 2;
  }
  std::string referenceText;
  std::string objText;
  for (const auto& [path, text] : {std::pair{argv[1], &referenceText}, std::pair{argv[2], &objText}}) {
    if (!ReadFile(path, *text)) {
      std::fprintf(stderr, "compare_triangles: cannot read %s\n", path);
      return 2;
    }
  }
  Primitives reference;
  Primitives converted;
  if (const auto why = ReadReferencePrimitives(referenceText, reference)) {
    std::fprintf(stderr, "compare_triangles: %s: %s\n", argv[1], why->c_str());
    return 2;
  }
  if (const auto why = ReadObjPrimitives(objText, converted)) {
    std::fprintf(stderr, "compare_triangles: %s: %s\n", argv[2], why->c_str());
    return 2;
  }
  const Comparison comparison = ComparePrimitives(reference, converted);
  if (comparison.equal) {
    std::printf("equal %zu\n", reference.triangles.size());
    return 0;
  }
  std::printf("%s\n", comparison.why.c_str());
  return 1;
}
