// compare_surfaces REFERENCE.txt CONVERTED.obj
//
// Checks that an OBJ file draws the same surfaces and lines as the
// reference library's triangles and segments (as coin_triangles printed
// them), by geometry rather than triangle for triangle (surface_compare.h):
// for curved surfaces, which the two cut differently. Prints the measures
// on one line and exits 0 when they are within the limits, 1 when not (with
// what failed), 2 when a file does not read or on a usage error.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/coin/surface_compare.h"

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
    std::fprintf(stderr, "usage: compare_surfaces REFERENCE.txt CONVERTED.obj\n");
    return 2;
  }
  std::string referenceText, objText;
  if (!ReadFile(argv[1], referenceText) || !ReadFile(argv[2], objText)) {
    std::fprintf(stderr, "compare_surfaces: cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  Primitives reference, converted;
  if (const auto why = ReadReferencePrimitives(referenceText, reference)) {
    std::fprintf(stderr, "compare_surfaces: %s: %s\n", argv[1], why->c_str());
    return 2;
  }
  if (const auto why = ReadObjPrimitives(objText, converted)) {
    std::fprintf(stderr, "compare_surfaces: %s: %s\n", argv[2], why->c_str());
    return 2;
  }
  const SurfaceMeasures m = MeasureSurfaces(reference, converted);
  std::printf("triangles %zu/%zu distance %.3g%% area %.3g/%.3g misfacing %zu segments %zu/%zu distance %.3g%% "
              "length %.4g/%.4g\n",
              reference.triangles.size(), converted.triangles.size(), 100 * m.hausdorff / m.diagonal,
              m.referenceArea, m.convertedArea, m.misfacing, reference.segments.size(), converted.segments.size(),
              100 * m.lineHausdorff / m.diagonal, m.referenceLength, m.convertedLength);
  const std::string why = JudgeSurfaces(m);
  if (why.empty()) return 0;
  std::printf("differs: %s\n", why.c_str());
  return 1;
}
