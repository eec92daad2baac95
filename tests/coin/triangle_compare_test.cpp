// The comparer that stands between the reference library's triangles and a
// converter's OBJ: hand-made OBJ texts, and pairs of lists that must or
// must not agree.
#include "tests/coin/triangle_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// The argument order is the winding: passing b c a gives a triangle the comparer takes as the
// same, while a c b gives one it must refuse.
Triangle T(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz) {
  return Triangle{{ax, ay, az, bx, by, bz, cx, cy, cz}};
}

// The base triangle of most cases. Corners b and c have a largest coordinate of 1, so with the
// default Tolerance they are allowed 1e-6 + 1e-5 * 1 = 1.1e-5, while corner a at the origin is
// allowed little more than 1e-6.
const Triangle kUnit = T(0, 0, 0, 1, 0, 0, 1, 1, 0);

std::vector<Triangle> Obj(std::string_view text) {
  std::vector<Triangle> triangles;
  const auto why = ReadObjTriangles(text, triangles);
  // This must stay an EXPECT, because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns one. The message is evaluated only on failure, so *why is
  // not read from an empty optional.
  EXPECT_FALSE(why) << *why;
  return triangles;
}

TEST(ObjTrianglesTest, FacesBecomeFansOverTheirVertices) {
  struct Case {
    const char* obj;
    std::vector<Triangle> want;
    const char* reason;
  };
  // A face of n corners must give n - 2 triangles that all start at its first corner, so the
  // pentagon gives three. In the case with negative numbers three vertices have been read, so -3
  // -2 -1 stand for 1 2 3.
  const Case kCases[] = {
      {"# korvel 0.2.0 from a.iv\no A\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n", {kUnit}, "the plain case"},
      {"v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nf 1 2 3\r\n", {kUnit}, "CR LF line ends"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n",
       {kUnit, T(0, 0, 0, 1, 1, 0, 0, 1, 0)},
       "a quad splits as (0 1 2) (0 2 3), as the reference splits it"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 0 0\nf 1 2 3 4 5\n",
       {kUnit, T(0, 0, 0, 1, 1, 0, 0, 1, 0), T(0, 0, 0, 0, 1, 0, -1, 0, 0)},
       "a pentagon is a fan from its first corner"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf -3 -2 -1\n", {kUnit}, "negative numbers count back from the latest vertex"},
      {"v 0 0 0\nvt 0 0\nvn 0 0 1\nv 1 0 0\nv 1 1 0\nf 1/1/1 2//1 3/1\n", {kUnit}, "texture and normal numbers are ignored"},
      {"g a\ns 1\nusemtl m\nv 0 0 0 1\nv 1 0 0 1\nv 1 1 0 1\n\nf 1 2 3\n", {kUnit}, "other lines and w are skipped"},
      {"v  0\t0 0\nv 1 0 0\nv +1 1e0 0\nf 1  2\t3 \n", {kUnit}, "any run of blanks parts fields"},
      {"o empty\n", {}, "no faces, no triangles"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    const std::vector<Triangle> got = Obj(c.obj);
    // Stops before the loop when the counts differ, since the loop indexes c.want by the length of
    // got.
    ASSERT_EQ(got.size(), c.want.size());
    // Comparing the texts rather than the floats makes a failure print whole triangles.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(TriangleText(got[i]), TriangleText(c.want[i])) << i;
  }
}

TEST(ObjTrianglesTest, BadLinesAreNamed) {
  struct Case {
    const char* obj;
    const char* why;
  };
  // The rows on corner numbers have one vertex read so far, so 1 and -1 would be the only good
  // ones: 0 names nothing, 2 lies past the end and -2 lies before the start. A vertex line that
  // ends too early is reported with an empty field, hence the '' in the message for "v 0 0".
  const Case kCases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face of 2 corners"},
      {"v 0 0 0\nf 0 1 1\n", "line 2: corner 0 names no vertex (1 so far)"},
      {"v 0 0 0\nf 1 1 2\n", "line 2: corner 2 names no vertex (1 so far)"},
      {"v 0 0 0\nf 1 1 -2\n", "line 2: corner -2 names no vertex (1 so far)"},
      {"v 0 0\n", "line 1: '' is not a vertex coordinate"},
      {"v 0 0 x\n", "line 1: 'x' is not a vertex coordinate"},
      {"v 0 0 0\nf 1 1 a\n", "line 2: 'a' is not a face corner"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.obj);
    std::vector<Triangle> triangles;
    const auto why = ReadObjTriangles(c.obj, triangles);
    // Has to be fatal: the next line dereferences the optional.
    ASSERT_TRUE(why);
    EXPECT_EQ(*why, c.why);
  }
}

TEST(ReferenceTrianglesTest, NineNumbersMakeATriangle) {
  std::vector<Triangle> triangles;
  // The empty line must not produce a triangle. The second triangle checks that the spellings inf
  // and -nan are read as values and not refused as words.
  const auto why = ReadReferenceTriangles("0 0 0 1 0 0 1 1 0\n\n0.100000001 inf -nan 1 0 0 1 1 0\n", triangles);
  ASSERT_FALSE(why) << *why;
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_EQ(TriangleText(triangles[0]), TriangleText(kUnit));
  EXPECT_EQ(triangles[1].xyz[0], 0.1f) << "nine digits read back to the same binary32";
  EXPECT_EQ(triangles[1].xyz[1], kInf);
  // NaN is unequal to itself, so an EXPECT_EQ with kNan would fail even when the reading is right.
  EXPECT_TRUE(std::isnan(triangles[1].xyz[2]));
}

TEST(ReferenceTrianglesTest, BadLinesAreNamed) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Too few numbers are counted in the message, but too many are only "found more", so a tenth
  // number and a twentieth would read alike.
  const Case kCases[] = {
      {"0 0 0 1 0 0 1 1\n", "line 1: expected 9 numbers, found 8"},
      {"0 0 0 1 0 0 1 1 0 0\n", "line 1: expected 9 numbers, found more"},
      {"0 0 0 1 0 0 1 1 0\n0 0 0 1 0 0 1 1 zero\n", "line 2: 'zero' is not a number"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::vector<Triangle> triangles;
    const auto why = ReadReferenceTriangles(c.text, triangles);
    ASSERT_TRUE(why);
    EXPECT_EQ(*why, c.why);
  }
}

TEST(CompareTrianglesTest, AgreementNeedsTheSameCornersInTheSameCyclicOrder) {
  struct Case {
    Triangle converted;
    bool equal;
    const char* reason;
  };
  // The allowance decides the last rows. At a corner of size 1 it is 1.1e-5, so an offset of 2e-5
  // fails, while 5e-7 at the origin stays below the absolute part of 1e-6. The rotated rows pass
  // because any of the three corners may come first, as long as the cyclic order is kept.
  const Case kCases[] = {
      {kUnit, true, "identical"},
      {T(1, 0, 0, 1, 1, 0, 0, 0, 0), true, "b c a: the same triangle, the same winding"},
      {T(1, 1, 0, 0, 0, 0, 1, 0, 0), true, "c a b"},
      {T(0, 0, 0, 1, 1, 0, 1, 0, 0), false, "a c b: the winding is reversed"},
      {T(0, 0, 0, 1.000001f, 0, 0, 1, 1, 0), true, "a few ulps apart"},
      {T(0, 0, 0, 1.0001f, 0, 0, 1, 1, 0), false, "a hundred times the allowance"},
      {T(0, 0, 0, 1, 0, 0, 1, 1, 2e-5f), false, "beyond the allowance at a corner of size 1"},
      {T(0, 5e-7f, 0, 1, 0, 0, 1, 1, 0), true, "within the absolute allowance at the origin"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(CompareTriangles({kUnit}, {c.converted}).equal, c.equal);
  }
}

TEST(CompareTrianglesTest, NearZeroCoordinatesMayCarryTheRoundingOfTheirCorner) {
  // A rotation by 90 degrees about y leaves x at cos(pi/2) * 1000, about
  // -4.4e-5 in binary32, where an exact rotation gives 0.
  const Triangle exact = T(0, 1000, 0, 1000, 1000, 0, 0, 1000, 1000);
  const Triangle rounded = T(-4.37e-5f, 1000, 0, 1000, 1000, 0, 0, 1000, 1000);
  // The corner's largest coordinate is 1000, so its x may be off by 1e-6 + 1e-5 * 1000, about
  // 0.01, and 4.37e-5 is far inside that.
  EXPECT_TRUE(CompareTriangles({exact}, {rounded}).equal);
  const Triangle small = T(0, 1, 0, 1, 1, 0, 0, 1, 1);
  const Triangle off = T(-4.37e-5f, 1, 0, 1, 1, 0, 0, 1, 1);
  // Here the largest coordinate is 1 and the allowance only 1.1e-5, so the same 4.37e-5 is too
  // much. Without this half a comparer with one large fixed allowance would pass the test.
  EXPECT_FALSE(CompareTriangles({small}, {off}).equal) << "the same offset on a corner of size 1 is a fault";
}

TEST(CompareTrianglesTest, NonFiniteCoordinatesAgreeOnlyWithTheirLike) {
  const Triangle infinite = T(kInf, 0, 0, 1, 0, 0, 1, 1, 0);
  const Triangle notANumber = T(kNan, 0, 0, 1, 0, 0, 1, 1, 0);
  // The tolerance formula alone cannot accept this pair or the next: infinity minus infinity is
  // NaN, and a comparison with NaN is false. Equal infinities and two NaNs therefore have to be
  // matched apart from it.
  EXPECT_TRUE(CompareTriangles({infinite}, {infinite}).equal);
  EXPECT_TRUE(CompareTriangles({notANumber}, {notANumber}).equal);
  // The formula alone would accept this pair, as both the difference and the allowance are
  // infinite and infinity <= infinity holds. An infinite coordinate must not agree with a finite
  // one, however large; 3e38 still fits in binary32.
  EXPECT_FALSE(CompareTriangles({infinite}, {T(3e38f, 0, 0, 1, 0, 0, 1, 1, 0)}).equal);
  EXPECT_FALSE(CompareTriangles({notANumber}, {kUnit}).equal);
}

TEST(CompareTrianglesTest, TheFirstDifferenceIsDescribed) {
  const Triangle second = T(0, 0, 0, 1, 1, 0, 0, 1, 0);
  const Triangle third = T(5, 5, 5, 6, 5, 5, 6, 6, 5);
  struct Case {
    std::vector<Triangle> reference, converted;
    size_t compared;
    const char* why;
  };
  // The field compared counts the pairs that agreed before the difference, so it is one less than
  // the number in the message: 1 goes with "triangle 2 differs". When one list is a prefix of the
  // other, it is the length of the shorter list, and the next triangle of the longer one is
  // described.
  const Case kCases[] = {
      {{kUnit, second}, {second, kUnit}, 0,
       "triangle 1 differs: reference (0 0 0) (1 0 0) (1 1 0), converter (0 0 0) (1 1 0) (0 1 0); "
       "the reference's triangle is the converter's triangle 2"},
      {{kUnit, second}, {kUnit, T(0, 0, 0, 0, 1, 0, 1, 1, 0)}, 1,
       "triangle 2 differs: reference (0 0 0) (1 1 0) (0 1 0), converter (0 0 0) (0 1 0) (1 1 0); "
       "the same corners with the opposite winding"},
      {{kUnit}, {third}, 0,
       "triangle 1 differs: reference (0 0 0) (1 0 0) (1 1 0), converter (5 5 5) (6 5 5) (6 6 5); "
       "the converter has no such triangle"},
      {{kUnit, second}, {kUnit}, 1,
       "the reference has 2 triangles, the converter 1; the first extra one (2, the reference's) is "
       "(0 0 0) (1 1 0) (0 1 0)"},
      {{kUnit}, {kUnit, third}, 1,
       "the reference has 1 triangles, the converter 2; the first extra one (2, the converter's) is "
       "(5 5 5) (6 5 5) (6 6 5)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const Comparison got = CompareTriangles(c.reference, c.converted);
    EXPECT_FALSE(got.equal);
    EXPECT_EQ(got.compared, c.compared);
    EXPECT_EQ(got.why, c.why);
  }
  EXPECT_TRUE(CompareTriangles({}, {}).equal) << "a scene without triangles agrees with an empty OBJ";
}

}  // namespace

namespace {

// "segments: (..) (..); points: (..)", for comparing what was read.
std::string PrimitivesText(const Primitives& primitives) {
  // Triangles are only counted here, while segments and points are written out in order, so a
  // swapped end or a wrong order changes the text.
  std::string text = std::string("triangles ") + std::to_string(primitives.triangles.size()) + "; segments:";
  for (const Segment& segment : primitives.segments) (text += ' ') += SegmentText(segment);
  text += "; points:";
  for (const WorldPoint& point : primitives.points) (text += ' ') += PointText(point);
  return text;
}

TEST(ObjPrimitivesTest, LinesBecomeSegmentsAndPointLinesPoints) {
  Primitives read;
  // Vertices 1, 2 and 3 are (0 0 0), (1 0 0) and (1 1 0). "l 1 2 3" gives the segments 1-2 and
  // 2-3, "l -1 -3" runs from vertex 3 back to vertex 1, and "p 3 1" gives two points in the order
  // written.
  const auto why = ReadObjPrimitives(
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nl 1 2 3\nl -1 -3\np 2\np 3 1\n", read);
  ASSERT_FALSE(why) << *why;
  EXPECT_EQ(PrimitivesText(read),
            "triangles 1; segments: (0 0 0) (1 0 0) (1 0 0) (1 1 0) (1 1 0) (0 0 0); "
            "points: (1 0 0) (1 1 0) (0 0 0)");
  // The triangle reader leaves them out, as before.
  std::vector<Triangle> triangles;
  // Both the one-corner line and the point naming vertex 9 would be errors to ReadObjPrimitives;
  // the triangle reader has to pass over them without checking.
  EXPECT_FALSE(ReadObjTriangles("v 0 0 0\nl 1\np 9\n", triangles));
  for (const auto& [obj, error] : {std::pair{"v 0 0 0\nl 1\n", "line 2: a line of 1 corners"},
                                   std::pair{"v 0 0 0\np\n", "line 2: a point line without a vertex"},
                                   std::pair{"v 0 0 0\np 2\n", "line 2: corner 2 names no vertex (1 so far)"}}) {
    Primitives bad;
    // Should a bad line be accepted, "none" appears in the failure output instead of an empty
    // optional being read.
    EXPECT_EQ(ReadObjPrimitives(obj, bad).value_or("none"), error);
  }
}

TEST(ReferencePrimitivesTest, PrefixesMarkSegmentsAndPoints) {
  Primitives read;
  const auto why = ReadReferencePrimitives("0 0 0 1 0 0 1 1 0\nl 0 0 0 1 0 0\np 1 1 0\n\n", read);
  ASSERT_FALSE(why) << *why;
  EXPECT_EQ(PrimitivesText(read), "triangles 1; segments: (0 0 0) (1 0 0); points: (1 1 0)");
  Primitives bad;
  // The prefix sets how many numbers are expected: six after l, three after p.
  EXPECT_EQ(ReadReferencePrimitives("l 0 0 0 1 0\n", bad).value_or("none"), "line 1: expected 6 numbers, found 5");
  EXPECT_EQ(ReadReferencePrimitives("p 0 0 0 1\n", bad).value_or("none"), "line 1: expected 3 numbers, found more");
}

TEST(ComparePrimitivesTest, SegmentsAgreeEndForEndInOrderAndPointsOneForOne) {
  const Segment ab{{0, 0, 0, 1, 0, 0}};
  const Segment ba{{1, 0, 0, 0, 0, 0}};
  const WorldPoint p{{1, 2, 3}};
  // The offset of 1e-4 is beyond the allowance at size 3, which is 1e-6 + 1e-5 * 3 = 3.1e-5.
  const WorldPoint q{{1, 2, 3.0001f}};
  struct Case {
    Primitives reference;
    Primitives converted;
    std::string why;  // empty: equal
    const char* reason;
  };
  // Each side lists triangles, segments and points in that order. In the row with the missing
  // segment the first pair agrees, so segment 2 is the one reported.
  const Case kCases[] = {
      {{{kUnit}, {ab}, {p}}, {{kUnit}, {ab}, {p}}, "", "the same"},
      {{{}, {ab}, {}}, {{}, {ba}, {}}, "segment 1 differs: reference (0 0 0) (1 0 0), converter (1 0 0) (0 0 0)",
       "a segment has a direction: the polyline's"},
      {{{}, {ab, ab}, {}}, {{}, {ab}, {}},
       "the reference has 2 segments, the converter 1; the first extra one (2, the reference's) is (0 0 0) (1 0 0)",
       "a missing segment"},
      {{{}, {}, {p}}, {{}, {}, {q}}, "point 1 differs: reference (1 2 3), converter (1 2 3.0000999)",
       "a point further off than float rounding"},
      {{{kUnit}, {}, {}}, {{}, {}, {}},
       "the reference has 1 triangles, the converter 0; the first extra one (1, the reference's) is (0 0 0) (1 0 0) "
       "(1 1 0)",
       "triangles are compared first, as before"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    const Comparison comparison = ComparePrimitives(c.reference, c.converted);
    // The expected text doubles as the expected verdict, so this also checks that an equal result
    // leaves why empty.
    EXPECT_EQ(comparison.equal, c.why.empty());
    EXPECT_EQ(comparison.why, c.why);
  }
}

}  // namespace
