// tests/coin/triangle_compare.h - reads two lists of world-space triangles,
// the reference library's and an OBJ file's, and says whether they agree.
//
// The reference side is the text coin_triangles prints: one triangle per
// line, nine numbers "ax ay az bx by bz cx cy cz" with nine significant
// digits, so every binary32 value reads back exactly; a line segment as
// "l ax ay az bx by bz" and a point as "p x y z". The OBJ side is what a
// converter wrote: `v`, `f`, `l` and `p` lines; every other line (`o`, `g`,
// `#`, `vn`, ...) is skipped. A line `l` of n corners is the n - 1
// segments (0 1) (1 2) ..., as the reference library hands a polyline out. A face of n corners becomes the fan (0 1 2)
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

// One line segment in world space: from a (x y z) to b.
struct Segment {
  std::array<float, 6> xyz{};
};

// One point in world space.
struct WorldPoint {
  std::array<float, 3> xyz{};
};

// Everything a scene draws, each kind in the order it was drawn.
struct Primitives {
  std::vector<Triangle> triangles;
  std::vector<Segment> segments;
  std::vector<WorldPoint> points;
};

// Reads coin_triangles output. Blank lines are skipped. Returns what is
// wrong with the first bad line ("line 3: expected 9 numbers, found 8").
std::optional<std::string> ReadReferencePrimitives(std::string_view text, Primitives& out);
// The same, keeping the triangles only.
std::optional<std::string> ReadReferenceTriangles(std::string_view text, std::vector<Triangle>& out);

// Reads an OBJ text: `v x y z [w]` (w is ignored: OBJ gives it no meaning
// for polygon vertices), `f` corners as `v`, `v/t`, `v//n` or `v/t/n`, with
// 1-based numbers or negative numbers counted back from the latest vertex.
// Line ends LF or CR LF. Returns what is wrong with the first bad line: a
// face of fewer than 3 corners, a corner naming no vertex, a number that
// does not read.
std::optional<std::string> ReadObjTriangles(std::string_view text, std::vector<Triangle>& out);
// The same, with `l` lines as segments and `p` lines as points: a line of
// fewer than 2 corners, or a point line without one, is bad too.
std::optional<std::string> ReadObjPrimitives(std::string_view text, Primitives& out);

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

// Triangles as CompareTriangles does; then segments, which agree when
// segment i of one has the same two ends, in the same order, as segment i of
// the other; then points, one for one. The first difference is described
// as CompareTriangles does.
Comparison ComparePrimitives(const Primitives& reference, const Primitives& converted,
                             const Tolerance& tolerance = {});

// The nine numbers of a triangle as text, for messages.
std::string TriangleText(const Triangle& triangle);
// The same for a segment's six and a point's three.
std::string SegmentText(const Segment& segment);
std::string PointText(const WorldPoint& point);
