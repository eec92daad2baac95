// tests/coin/triangle_compare.h - reads two lists of world-space triangles,
// the reference library's and an OBJ file's, and says whether they agree.
//
// The reference side is the text coin_triangles prints: one triangle per
// line, nine numbers "ax ay az bx by bz cx cy cz" with nine significant
// digits, so every binary32 value reads back exactly. The OBJ side is what
// a converter wrote: `v` and `f` lines; every other line (`o`, `g`, `#`,
// `vn`, ...) is skipped. A face of n corners becomes the fan (0 1 2)
// (0 2 3) ..., the split the reference library makes of a convex polygon;
// run the converter so that it splits polygons itself when the exact split
// matters.
//
// Neither reader uses the reference library, so these run and are tested
// in every build.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One triangle in world space: corner a, then b, then c, each x y z. The
// order of the corners is the triangle's winding.
struct Triangle {
  std::array<float, 9> xyz{};
};

// Reads coin_triangles output. Blank lines are skipped. Returns what is
// wrong with the first bad line ("line 3: expected 9 numbers, found 8").
std::optional<std::string> ReadReferenceTriangles(std::string_view text, std::vector<Triangle>& out);

// Reads an OBJ text: `v x y z [w]` (w is ignored: OBJ gives it no meaning
// for polygon vertices), `f` corners as `v`, `v/t`, `v//n` or `v/t/n`, with
// 1-based numbers or negative numbers counted back from the latest vertex.
// Line ends LF or CR LF. Returns what is wrong with the first bad line: a
// face of fewer than 3 corners, a corner naming no vertex, a number that
// does not read.
std::optional<std::string> ReadObjTriangles(std::string_view text, std::vector<Triangle>& out);

// How far two coordinates may be apart and still agree. Both sides round
// to binary32, but not always after the same operations (a product summed
// in another order, a division by w), so they may differ by a few ulps;
// and a coordinate that cancels to near zero carries the rounding of its
// larger terms, so the allowance also grows with the corner's largest
// coordinate: |a - b| <= absolute + relative * max(|a|, |b|, largest).
struct Tolerance {
  double relative = 1e-5;
  double absolute = 1e-6;
};

// The verdict on two triangle lists.
struct Comparison {
  bool equal = false;
  size_t compared = 0;  // triangle pairs found equal before the first difference
  std::string why;      // empty when equal: the first difference, in words
};

// The lists agree when they have the same length and triangle i of one
// matches triangle i of the other: the same three corners within the
// tolerance, in the same cyclic order (b c a is the same triangle as a b c,
// with the same winding; a c b is not). The first difference is described
// with its 1-based number, both triangles, and where the reference's
// triangle went if the other list has it elsewhere or wound the other way.
Comparison CompareTriangles(const std::vector<Triangle>& reference, const std::vector<Triangle>& converted,
                            const Tolerance& tolerance = {});

// The nine numbers of a triangle as text, for messages.
std::string TriangleText(const Triangle& triangle);
