// Text3 and AsciiText from a fake font: a square letter with a square hole,
// whose area and edges are known. Whether real letters come out as the
// reference's is checked against it in tests/coin (text_coin_test.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "scene/drawing/text_shapes.h"
#include "tests/support/scene_read_result.h"

namespace {

using Kind = OutlinePoint::Kind;

// Every letter a 0.6 x 0.7 square with a 0.2 x 0.3 hole, advance 0.7; "c"
// is a quadratic arc closed by a line instead, to count the curve's pieces.
class SquareFace : public FontFace {
 public:
  explicit SquareFace(bool found = true) : found_(found) {
    square_.advance = 0.7;
    square_.contours = {{{0, 0, Kind::kOn}, {0.6, 0, Kind::kOn}, {0.6, 0.7, Kind::kOn}, {0, 0.7, Kind::kOn}},
                        {{0.2, 0.2, Kind::kOn}, {0.2, 0.5, Kind::kOn}, {0.4, 0.5, Kind::kOn}, {0.4, 0.2, Kind::kOn}}};
    arc_.advance = 0.7;
    arc_.contours = {{{0, 0, Kind::kOn}, {0.6, 0, Kind::kOn}, {0.3, 0.6, Kind::kQuadraticControl}}};
  }
  const GlyphOutline& Glyph(char32_t c) override { return c == U'c' ? arc_ : square_; }
  double Kerning(char32_t, char32_t) override { return 0; }
  std::string Description() const override { return "Square (test)"; }
  bool Found() const override { return found_; }

 private:
  GlyphOutline square_, arc_;
  bool found_;
};

class SquareFonts : public FontSource {
 public:
  std::shared_ptr<FontFace> Open(const FontRequest& request, std::string&) override {
    ++opened;
    return std::make_shared<SquareFace>(request.name != "Nowhere");
  }
  int opened = 0;
};

Vec3 Minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

struct Measures {
  double frontArea = 0, backArea = 0, sideArea = 0;
  bool facesTheirNormals = true;  // each triangle turns the way its corners' normals point
};

Measures Measure(const TextMesh& mesh) {
  Measures m;
  for (const auto& t : mesh.triangles) {
    const Vec3 n = Cross(Minus(mesh.points[t[1]], mesh.points[t[0]]), Minus(mesh.points[t[2]], mesh.points[t[0]]));
    const double area = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z) / 2;
    const Vec3 given = mesh.normals[t[0]];
    if (n.x * given.x + n.y * given.y + n.z * given.z <= 0) m.facesTheirNormals = false;
    (given.z > 0.99f ? m.frontArea : given.z < -0.99f ? m.backArea : m.sideArea) += area;
  }
  return m;
}

TEST(TextShapesTest, PartsFillTheLetterAroundItsHoleAndFaceOutward) {
  struct Case {
    TextParts parts;
    double front, back, sides;
    const char* reason;
  } const kCases[] = {
      {{true, false, false}, 0.36, 0, 0, "the front: the square less its hole"},
      {{false, false, true}, 0, 0.36, 0, "the back"},
      // Outer edge 2.6 and hole edge 1.0, one unit deep.
      {{false, true, false}, 0, 0, 3.6, "the sides, straight"},
      {{true, true, true}, 0.36, 0.36, 3.6, "all of it"},
  };
  SquareFace face;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    TextLayout layout;
    layout.lines = {"A"};
    layout.size = 1;
    layout.parts = c.parts;
    const TextMesh mesh = MakeTextMesh(layout, face, 1000, nullptr);
    const Measures m = Measure(mesh);
    EXPECT_NEAR(m.frontArea, c.front, 1e-3);
    EXPECT_NEAR(m.backArea, c.back, 1e-3);
    EXPECT_NEAR(m.sideArea, c.sides, 1e-3);
    EXPECT_TRUE(m.facesTheirNormals);
    EXPECT_FALSE(mesh.capped);
  }
}

TEST(TextShapesTest, LinesAreJustifiedAndSpacedInEms) {
  struct Case {
    TextJustification justification;
    bool toInk;
    double firstLeft, secondRight;
    const char* reason;
  } const kCases[] = {
      {TextJustification::kLeft, false, 0, 2 * 0.6, "LEFT starts each line at 0"},
      {TextJustification::kRight, false, -2 * 1.4, -2 * 0.1, "RIGHT ends each line's advances at 0"},
      {TextJustification::kRight, true, -2 * 1.3, 0, "AsciiText's RIGHT ends the last letter's outline at 0"},
      {TextJustification::kCenter, false, -1.4, 2 * (0.6 - 0.35), "CENTER halves the advances"},
  };
  SquareFace face;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    TextLayout layout;
    layout.lines = {"AA", "A"};
    layout.size = 2;
    layout.spacing = 1.5f;
    layout.justification = c.justification;
    layout.widthToInk = c.toInk;
    const TextMesh mesh = MakeTextMesh(layout, face, 1000, nullptr);
    double firstLeft = INFINITY, secondRight = -INFINITY, lowest = INFINITY;
    for (const Vec3& p : mesh.points) {
      if (p.y >= 0) firstLeft = std::min(firstLeft, double(p.x));
      if (p.y < 0) secondRight = std::max(secondRight, double(p.x));
      lowest = std::min(lowest, double(p.y));
    }
    EXPECT_NEAR(firstLeft, c.firstLeft, 1e-3);
    EXPECT_NEAR(secondRight, c.secondRight, 1e-3);
    EXPECT_NEAR(lowest, -1.5 * 2, 1e-6);  // the second baseline, a spacing of ems down
  }
}

TEST(TextShapesTest, CurvesAreCutBySixteenthsOfTheComplexity) {
  SquareFace face;
  for (auto [complexity, pieces] : {std::pair{0.2f, 3}, {0.5f, 8}, {1.0f, 16}}) {
    TextLayout layout;
    layout.lines = {"c"};
    layout.complexity = complexity;
    const TextMesh mesh = MakeTextMesh(layout, face, 1000, nullptr);
    // The arc's pieces and the closing line make a polygon of pieces + 1 corners.
    EXPECT_EQ(mesh.points.size(), size_t(pieces) + 1) << complexity;
  }
}

TEST(TextShapesTest, ALongStringStopsAtTheTriangleLimit) {
  SquareFace face;
  TextLayout layout;
  layout.lines = {std::string(10000, 'A')};
  layout.parts = {true, true, true};
  const TextMesh mesh = MakeTextMesh(layout, face, 500, nullptr);
  EXPECT_TRUE(mesh.capped);
  EXPECT_LE(mesh.triangles.size(), 500u);
  EXPECT_GT(mesh.lettersDrawn, 0u);
  EXPECT_LT(mesh.lettersDrawn, 100u);
}

TEST(TextShapesTest, StringsAreUtf8OrElseLatin1) {
  EXPECT_EQ(DecodeText("a\xc3\xa9"), U"a\u00e9");
  EXPECT_EQ(DecodeText("a\xe9z"), U"a\u00e9z");     // a Latin-1 byte alone
  EXPECT_EQ(DecodeText("\xc0\xaf"), U"\u00c0\u00af");  // an overlong '/' is two bytes
}

TEST(TextReaderTest, TextIsDrawnInTheFontInForceWithOneWarningPerMissingName) {
  auto fonts = std::make_shared<SquareFonts>();
  ReadOptions options;
  options.fonts = fonts;
  SceneReadResult result = ReadFromMemory(
      "#Inventor V2.1 ascii\n"
      "Font { name \"Nowhere\" size 2 } Text3 { string \"A\" } AsciiText { string [ \"A\", \"A\" ] }\n"
      "Font { name \"Here\" } DEF Word Text3 { string \"AA\" parts ALL } Text3 { string \"\" } Text2 { string \"label\" }\n",
      options);
  EXPECT_EQ(result.Error(), "none");
  EXPECT_EQ(result.WarningKinds(), "font:Nowhere x1, node:Text2 x1");
  EXPECT_EQ(result.warnings.all()[0].message, "font 'Nowhere' not found; Square (test) used instead");
  EXPECT_EQ(fonts->opened, 2);  // once per name
  ASSERT_EQ(result.sink.shapes.size(), 3u);
  EXPECT_EQ(result.sink.shapes[2].name, "Word");
  // Front and back, 8 triangles each per letter (the hole's slit adds two
  // corners), and the 8 edges' sides, 2 triangles each.
  EXPECT_EQ(result.sink.shapes[2].faces.size(), 2 * (2 * 8 + 16u));
  double right = 0;
  for (const Vec3& p : result.sink.shapes[0].points) right = std::max(right, double(p.x));
  EXPECT_NEAR(right, 0.6 * 2, 2e-4);  // the Font's size is the em (the hole's slit moves a corner by 10^-4 em)

  // Under a texture each point is mapped by its x and y in ems.
  SceneReadResult textured = ReadFromMemory(
      "#Inventor V2.1 ascii\nFont { size 2 } Texture2 { image 1 1 1 0xff } Text3 { string \"A\" }\n", options);
  ASSERT_EQ(textured.sink.shapes.size(), 1u);
  const RecordedShape& letter = textured.sink.shapes[0];
  ASSERT_EQ(letter.texCoords.size(), letter.points.size());
  for (size_t i = 0; i < letter.points.size(); ++i) {
    EXPECT_FLOAT_EQ(letter.texCoords[i].x, letter.points[i].x / 2);
    EXPECT_FLOAT_EQ(letter.texCoords[i].y, letter.points[i].y / 2);
  }
  EXPECT_TRUE(result.sink.shapes[0].texCoords.empty());

  // A byte that begins no string ends a list of strings with an error
  // (it once read as an empty string, again and again).
  SceneReadResult junk = ReadFromMemory("#Inventor V2.1 ascii\nText3 { string [ \"a\", b \x0e ] }\n", options);
  EXPECT_EQ(junk.Error(), "2:25 expected a string in 'string', found '\x0e'");

  ReadOptions none;
  SceneReadResult without = ReadFromMemory("#Inventor V2.1 ascii\nText3 { string \"A\" }\n", none);
  EXPECT_EQ(without.WarningKinds(), "text-font x1");
  EXPECT_TRUE(without.sink.shapes.empty());
}

}  // namespace
