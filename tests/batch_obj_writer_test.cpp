// The OBJ writer driven by hand: number forms, objects written at their
// first face, vertices shared by list and matrix, points placed as the
// reference library places them, and the buffer's failures.
#include "batch/obj_format.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "batch/obj_numbers.h"
#include "batch/output_buffer.h"

namespace {

// The text has no terminating NUL to rely on, so the string takes its end from what
// WriteCoordinate returns. The room must hold the longest form, the 14 bytes of -3.4028235e+38.
std::string CoordinateText(float value) {
  char text[kCoordinateRoom];
  return std::string(text, WriteCoordinate(text, value));
}

// The writer's output, caught in a memory file.
class WriterTest : public ::testing::Test {
 protected:
  // The flush has to come first, because text still held in the buffer is not in the file yet. The
  // size comes from seeking to the end, where further writes belong anyway, and pread leaves the
  // offset alone.
  std::string Text() {
    EXPECT_TRUE(buffer.Flush());
    std::string text(static_cast<size_t>(lseek(fd, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    return text;
  }
  // Draws one complete shape. The writer refers to the model until EndShape, so a temporary such
  // as Matrix{} is fine here: it lives until this call returns. With no faces given, the shape is
  // begun and ended without drawing.
  void Shape(std::string_view name, const PointList& points, const Matrix& model,
             const std::vector<std::vector<uint32_t>>& faces) {
    writer.BeginShape(name, points, model);
    for (const auto& face : faces) writer.Face(face);
    writer.EndShape();
  }
  ~WriterTest() override { close(fd); }

  // The order of these members matters: the buffer is built from the descriptor and the writer
  // from the buffer, and members are initialised in the order they are declared.
  int fd = memfd_create("obj", 0);
  OutputBuffer buffer{fd};
  ObjWriter writer{buffer};
};

// The leading number belongs to the list. Different lists given to one writer carry different
// numbers throughout these tests, and a new test should keep to that, since the writer shares
// vertices by list.
const PointList kTriangle{7, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};

Matrix Translation(float x, float y, float z) {
  Matrix model;
  // Points are row vectors multiplied from the left, so the offset stands in the last row: x' =
  // x*m00 + y*m10 + z*m20 + m30. A default Matrix is the identity.
  model.m[3] = {x, y, z, 1};
  return model;
}

TEST(CoordinateTextTest, ShortestFormsOfBinary32Values) {
  struct Case {
    // Given as bits so that the row fixes the exact value, including the sign of zero and the
    // subnormals, without a compiler's reading of a decimal literal in between. The shorter of the
    // two forms wins and a tie keeps the fixed one: 0.001 and 1e-03 both take five bytes, but
    // 0.0001 takes six against five for 1e-04.
    uint32_t bits;
    const char* text;
    const char* reason;
  };
  const Case kCases[] = {
      {0x00000000, "0", "zero"},
      {0x80000000, "-0", "negative zero keeps its sign: it is a different value"},
      {0x3f000000, "0.5", "a digit before the point"},
      {0xbe800000, "-0.25", "a digit before the point after the sign"},
      {0x3dcccccd, "0.1", "stored 0.100000001490116: shortest text that reads back"},
      {0x42c80000, "100", "fixed form when it is not longer"},
      {0x4b189680, "1e+07", "10000000: the exponent form is shorter"},
      {0x4b64e1c0, "1.5e+07", "15000000"},
      {0x4b800000, "16777216", "2^24: eight digits, still shorter than the exponent form"},
      {0x47f1205a, "123456.7", "stored 123456.703125"},
      {0x3a83126f, "0.001", "equal lengths keep the fixed form"},
      {0x38d1b717, "1e-04", "0.0001: the exponent form is one byte shorter"},
      {0x322bcc77, "1e-08", "two exponent digits at least"},
      {0x00000001, "1e-45", "smallest subnormal"},
      {0x007fffff, "1.1754942e-38", "largest subnormal"},
      {0x00800000, "1.1754944e-38", "smallest normal"},
      {0x7f7fffff, "3.4028235e+38", "largest finite"},
      {0xff7fffff, "-3.4028235e+38", "longest text of all"},
      {0x7f800000, "inf", "infinity, from a w of 0"},
      {0x4b000000, "8388608", "2^23: the float below is half as far as the one above"},
      {0x4ceb79a3, "123456792", "above 2^24 the fixed form spells the value, not the shortest digits 12345679"},
      {0x51b7f707, "98765430784", "eleven digits of fixed form are shorter than 9.876543e+10"},
      {0x3901742d, "0.00012345678", "four zeros after the point tie with the exponent form: fixed"},
      {0x38d1b716, "9.999999e-05", "one zero more: the exponent form"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(CoordinateText(std::bit_cast<float>(c.bits)), c.text);
  }
}

// The text must be std::to_chars's to the byte (bench/coordinate_text_sweep.sh
// checks all 2^32 patterns; here a million random ones).
TEST(CoordinateTextTest, RandomPatternsAreTheBytesOfToChars) {
  // The fixed seed makes the same million patterns come up in each run, so a failure can be
  // repeated. Random bits also produce infinities and NaNs, whose texts must agree as well.
  std::mt19937 random(20261216);
  for (int i = 0; i < 1000000; ++i) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    char expected[kCoordinateRoom];
    const std::string_view reference(expected, std::to_chars(expected, expected + sizeof expected, value).ptr);
    // An assertion and not an expectation, so that a broken formatter stops at its first wrong
    // pattern, printed in hex, and does not report up to a million.
    ASSERT_EQ(CoordinateText(value), reference) << std::hex << std::bit_cast<uint32_t>(value);
  }
}

TEST(IndexTextTest, DigitsOfEveryLength) {
  std::vector<uint64_t> values = {0, 7, 12345, 4294967295u, 18446744073709551615u};
  // Each side of every change in length.
  for (uint64_t power = 10;; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
    // The test comes after the insert and before the multiplication: 10^19 is the largest power of
    // ten that fits in 64 bits, so its neighbours are still added, and the loop ends before 10^20
    // could wrap around.
    if (power > 18446744073709551615u / 10) break;
  }
  for (const uint64_t value : values) {
    char text[kIndexRoom];
    EXPECT_EQ(std::string(text, WriteIndex(text, value)), std::to_string(value));
    // The short form is asked for within its range alone. It starts at 1 because OBJ numbers count
    // from 1, so a 0 is never an index there.
    if (value >= 1 && value < kShortIndexLimit) {
      const ShortIndexText digits = ShortIndexDigits(value);
      // The digits lie packed in an integer and are read here as bytes in memory order, so this
      // also checks that the first digit sits at the lowest address.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&digits.text), digits.length), std::to_string(value));
    }
  }
}

TEST_F(WriterTest, ObjectAndVerticesComeAtTheFirstFace) {
  writer.WriteHeader("robot.iv");
  // This shape uses the same list and matrix as Body but draws no face. It must not count as
  // having written the list, or Body would share vertices that are nowhere in the file.
  Shape("Empty", kTriangle, Matrix{}, {});
  Shape("Body", kTriangle, Matrix{}, {{0, 1, 2}, {2, 1, 0}});
  EXPECT_EQ(Text(),
            "# korvel " KORVEL_VERSION " from robot.iv\n"
            "o Body\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 3 2 1\n");
  // Three and not six: Empty contributed no vertices, and Body's two faces use the same three.
  EXPECT_EQ(writer.vertices(), 3u);
  EXPECT_EQ(writer.faces(), 2u);
}

TEST_F(WriterTest, SameListUnderSameMatrixSharesVertices) {
  const PointList other{8, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}};
  Shape("A", kTriangle, Matrix{}, {{0, 1, 2}});
  Shape("B", kTriangle, Matrix{}, {{2, 1, 0}});                       // shared: same list, same matrix
  Shape("C", kTriangle, Translation(1, 0, 0), {{0, 1, 2}});           // same list, another matrix
  Shape("D", other, Matrix{}, {{0, 1, 2}});                           // another list, same matrix
  // The corners 1, 2, 0 become 5, 6, 4 because C's vertices start at 4. The match is made on the
  // matrix's values, as C and E pass separate temporaries, and it survives D being drawn in
  // between.
  Shape("E", kTriangle, Translation(1, 0, 0), {{1, 2, 0}});           // shared with C
  EXPECT_EQ(Text(),
            "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
            "o B\nf 3 2 1\n"
            "o C\nv 1 0 0\nv 2 0 0\nv 1 1 0\nf 4 5 6\n"
            "o D\nv 5 5 5\nv 6 5 5\nv 5 6 5\nf 7 8 9\n"
            "o E\nf 5 6 4\n");
}

TEST_F(WriterTest, MatrixPlacesRowVectorsAndDividesByW) {
  struct Case {
    // Each result is divided by w, the product with column 3. For the matrix with m33 = 2, the
    // point (1, 2, 3) goes to (-2 + 10, 1 + 20, 3 + 30) = (8, 21, 33) with w = 2, which gives 4,
    // 10.5 and 16.5.
    Matrix model;
    Vec3 point;
    const char* line;
    const char* reason;
  };
  // Its square is 1 + 2^-11 + 2^-24, and the last term is half a unit in the last place, so
  // rounding drops it. Subtracting 1 then leaves exactly 2^-11 = 0.00048828125. A fused operation
  // would keep the 2^-24, so building the writer with contraction allowed can break this row.
  const float x = std::bit_cast<float>(0x3f800800u);  // 1 + 2^-12
  const Case kCases[] = {
      {Translation(10, 20, 30), {1, 0, 0}, "v 11 20 30\n", "translation is row 3"},
      {{{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}}, {1, 2, 0}, "v -2 1 0\n",
       "row 0 is the image of the x axis"},
      {{{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 2}}}}, {1, 2, 3}, "v 4 10.5 16.5\n",
       "m33 = 2 halves every coordinate"},
      {{{{{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}}, {3, 8, 4}, "v 0.75 2 1\n",
       "w = x + 1 when column 3 picks x"},
      {{{{{x, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, 0, 0, 1}}}}, {x, 0, 0}, "v 0.00048828125 0 0\n",
       "x*x rounds to binary32 before -1 is added: a fused multiply-add gives 0.00048834085"},
      {{{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}}}, {1, -1, 2}, "v inf -inf inf\n",
       "a w of 0 divides as binary32 does"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // A new file, buffer and writer for each row, so that neither shared vertices nor running
    // numbers carry over from the row before.
    const int caseFd = memfd_create("obj", 0);
    OutputBuffer caseBuffer(caseFd);
    ObjWriter caseWriter(caseBuffer);
    // The same point three times gives the face three corners to name; the three v lines are
    // equal, so checking the first is enough.
    const PointList points{1, {c.point, c.point, c.point}};
    caseWriter.BeginShape("S", points, c.model);
    caseWriter.Face(std::vector<uint32_t>{0, 1, 2});
    caseWriter.EndShape();
    ASSERT_TRUE(caseBuffer.Flush());
    std::string text(64, '\0');
    text.resize(static_cast<size_t>(pread(caseFd, text.data(), text.size(), 0)));
    close(caseFd);
    // The text opens with "o S" and a line break, four bytes, so the first v line starts at 4. The
    // length, the position of its line break minus 3, takes in that line break.
    EXPECT_EQ(text.substr(4, text.find('\n', 4) - 3), c.line);
  }
}

TEST_F(WriterTest, IdentityWritesPointsBitForBit) {
  // Under the identity, x*1 + 0 would turn -0 into 0 and quiet a NaN's
  // payload; the writer skips the arithmetic instead.
  const PointList points{1, {{-0.0f, 0.1f, 1e-45f}, {1, 2, 3}, {4, 5, 6}}};
  Shape("S", points, Matrix{}, {{0, 1, 2}});
  EXPECT_EQ(Text(), "o S\nv -0 0.1 1e-45\nv 1 2 3\nv 4 5 6\nf 1 2 3\n");
}

TEST_F(WriterTest, LinesAndPointsStartTheObjectAndShareItsVertices) {
  // A point set alone still makes an object; a line set after a face set
  // on the same list and matrix numbers its corners over the same vertices.
  const Matrix identity;  // the writer keeps a reference until EndShape
  writer.BeginShape("Dots", kTriangle, identity);
  // A point is enough to bring out the object line and the whole list: three v lines appear
  // although points 2 and 0 alone are drawn.
  writer.Point(2);
  writer.Point(0);
  writer.EndShape();
  const Matrix moved = Translation(1, 0, 0);
  writer.BeginShape("Edges", kTriangle, moved);
  writer.Face(std::vector<uint32_t>{0, 1, 2});
  // The loop is closed by naming corner 0 again at the end; the writer puts out the corners as
  // given, "l 4 5 6 4".
  writer.Line(std::vector<uint32_t>{0, 1, 2, 0});
  writer.Line(std::vector<uint32_t>{1, 2});
  writer.EndShape();
  writer.BeginShape("Again", kTriangle, identity);
  // Back under the identity, the numbers return to those of Dots: 2 and 1 become 3 and 2, although
  // Edges wrote vertices 4 to 6 since.
  writer.Line(std::vector<uint32_t>{2, 1});
  writer.EndShape();
  EXPECT_EQ(Text(),
            "o Dots\nv 0 0 0\nv 1 0 0\nv 0 1 0\np 3\np 1\n"
            "o Edges\nv 1 0 0\nv 2 0 0\nv 1 1 0\nf 4 5 6\nl 4 5 6 4\nl 5 6\n"
            "o Again\nl 3 2\n");
  EXPECT_EQ(writer.faces(), 1u);
  // Elements are counted, not segments or corners: two lines in Edges and one in Again.
  EXPECT_EQ(writer.lines(), 3u);
  EXPECT_EQ(writer.points(), 2u);
}

TEST_F(WriterTest, LineOfManyCornersIsOneLine) {
  PointList ring{1, {}};
  std::vector<uint32_t> corners;
  std::string expected = "l";
  // With 10000 corners the single line runs to nearly 49,000 bytes, with numbers of one to five
  // digits, and must come out without a break or a continuation mark.
  for (uint32_t i = 0; i < 10000; ++i) {
    ring.points.push_back({static_cast<float>(i), 0, 0});
    corners.push_back(i);
    expected += ' ';
    expected += std::to_string(i + 1);
  }
  const Matrix identity;
  writer.BeginShape("Ring", ring, identity);
  writer.Line(corners);
  writer.EndShape();
  const std::string text = Text();
  // Taking everything from the last "l" line to the end also shows that nothing follows it. Were
  // there no such line, npos + 1 would wrap to 0 and the whole text would be compared, which
  // fails.
  EXPECT_EQ(text.substr(text.rfind("\nl ") + 1), expected + "\n");
}

TEST_F(WriterTest, FaceOfManyCornersIsOneLine) {
  PointList ring{1, {}};
  std::vector<uint32_t> corners;
  std::string expected = "f";
  for (uint32_t i = 0; i < 10000; ++i) {
    ring.points.push_back({static_cast<float>(i), 0, 0});
    corners.push_back(i);
    expected += ' ';
    expected += std::to_string(i + 1);
  }
  // The braces around the corners make a list of one face, so the whole ring is a single f line.
  Shape("Ring", ring, Matrix{}, {corners});
  const std::string text = Text();
  EXPECT_EQ(text.substr(text.rfind("\nf ") + 1), expected + "\n");
}

// A writer with a material library, for the attribute tests.
class AttributeWriterTest : public WriterTest {
 protected:
  // A second writer on the inherited buffer: whatever either of the two writes ends up in the same
  // Text().
  ObjWriter materialWriter{buffer, "robot.mtl"};
};

const Matrix kIdentity;  // the writer keeps the matrix until EndShape
// Lengths 2 and 3 on purpose, so that the expected vn lines show that normals are scaled to length
// 1.
const PointList kNormals{20, {{0, 0, 2}, {0, 3, 0}}};
// The third component has no place in the output: vt lines carry two numbers.
const PointList kTexCoords{21, {{0.5f, 1, 0}, {0, 0.25f, 0}}};

TEST_F(WriterTest, CornersNameTheirNormalsAndTextureCoordinates) {
  writer.BeginShape("A", kTriangle, kIdentity, VertexLists{&kNormals, &kTexCoords});
  // The arguments run points, normals, texture coordinates, but OBJ puts the texture number in the
  // middle, v/t/n. Corner 0 has normal 0 and texture coordinate 1, so it becomes 1/2/1; mixing up
  // the two lists would show here.
  writer.Face(std::vector<uint32_t>{0, 1, 2}, std::vector<uint32_t>{0, 1, 0}, std::vector<uint32_t>{1, 1, 0});
  writer.Face(std::vector<uint32_t>{0, 1, 2}, std::vector<uint32_t>{1, 1, 1});  // v//n
  writer.Face(std::vector<uint32_t>{0, 1, 2}, {}, std::vector<uint32_t>{0, 1, 0});  // v/t
  writer.Face(std::vector<uint32_t>{2, 1, 0});  // a face without either keeps the plain form
  writer.EndShape();
  // The same lists again: nothing written twice; the normals under a
  // translation are the same normals.
  const Matrix lifted = Translation(0, 0, 5);
  writer.BeginShape("B", kTriangle, lifted, VertexLists{&kNormals, &kTexCoords});
  // The moved points get new numbers from 4 on, while normals and texture coordinates keep theirs
  // from A: corner 0 with normal 1 and texture coordinate 0 is 4/1/2.
  writer.Face(std::vector<uint32_t>{0, 1, 2}, std::vector<uint32_t>{1, 0, 1}, std::vector<uint32_t>{0, 0, 1});
  writer.EndShape();
  EXPECT_EQ(Text(),
            "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
            "vn 0 0 1\nvn 0 1 0\n"  // scaled to length 1
            "vt 0.5 1\nvt 0 0.25\n"
            "f 1/2/1 2/2/2 3/1/1\nf 1//2 2//2 3//2\nf 1/1 2/2 3/1\nf 3 2 1\n"
            "o B\nv 0 0 5\nv 1 0 5\nv 0 1 5\nf 4/1/2 5/1/1 6/2/2\n");
}

TEST_F(WriterTest, LongFacesWithOneNumberPerCornerWriteEachCornerWhole) {
  // Lists laid out like the points give each corner one number three
  // times (copied, not formatted again); a face longer than one run of
  // corners, with four- and five-digit numbers, must still come out whole.
  constexpr uint32_t kCorners = 10000;
  PointList ring{30, {}};
  std::vector<uint32_t> corners, other;
  for (uint32_t i = 0; i < kCorners; ++i) {
    ring.points.push_back({float(i), 0, 0});
    corners.push_back(i);
    // Runs backwards, so that a corner's texture number differs from its other two: corner 0 is
    // 1/10000/1. A writer that copied the first number into all three places would fail on this
    // face.
    other.push_back(kCorners - 1 - i);
  }
  writer.BeginShape("Ring", ring, kIdentity, VertexLists{&ring, &ring});
  writer.Face(corners, corners, corners);
  writer.Face(corners, corners, other);  // texture numbers differ from the rest
  writer.EndShape();
  std::string same = "f", mixed = "f";
  for (uint32_t i = 1; i <= kCorners; ++i) {
    const std::string n = std::to_string(i), t = std::to_string(kCorners + 1 - i);
    same += " " + n + "/" + n + "/" + n;
    mixed += " " + n + "/" + t + "/" + n;
  }
  const std::string text = Text();
  // The line breaks around and between the two faces make this a search for two whole lines, one
  // directly after the other.
  EXPECT_NE(text.find("\n" + same + "\n" + mixed + "\n"), std::string::npos);
}

TEST_F(WriterTest, NormalsTurnByTheInverseTranspose) {
  struct Case {
    // The first row traced: the inverse transpose of a stretch by 2 in x halves the x component,
    // so (1, 1, 0) becomes (0.5, 1, 0). Divided by its length of about 1.118 that is 0.4472136,
    // 0.8944272, 0. Multiplying by the matrix itself would tilt it the other way, towards x.
    Matrix model;
    Vec3 normal;
    const char* line;
    const char* reason;
  };
  const Case kCases[] = {
      {{{{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}}, {1, 1, 0}, "vn 0.4472136 0.8944272 0\n",
       "stretching x tilts a normal away from x"},
      {{{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {7, 8, 9, 1}}}}, {1, 0, 0}, "vn 0 1 0\n",
       "a rotation turns it as it turns points; translation does nothing"},
      {{{{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}}, {1, 0, 1}, "vn -0.70710677 0 0.70710677\n",
       "a mirror flips the mirrored component only"},
      {{{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}}, {0, 0, 0}, "vn 0 0 0\n",
       "a zero normal stays zero rather than becoming nan"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    const int caseFd = memfd_create("obj", 0);
    OutputBuffer caseBuffer(caseFd);
    ObjWriter caseWriter(caseBuffer);
    const PointList normals{30, {c.normal}};
    caseWriter.BeginShape("S", kTriangle, c.model, VertexLists{&normals, nullptr});
    // All three corners use the single normal, so one vn line is expected. It stands after the
    // vertices, which is why the check below searches the text for it.
    caseWriter.Face(std::vector<uint32_t>{0, 1, 2}, std::vector<uint32_t>{0, 0, 0});
    caseWriter.EndShape();
    ASSERT_TRUE(caseBuffer.Flush());
    std::string text(static_cast<size_t>(lseek(caseFd, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(caseFd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    close(caseFd);
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
  }
}

TEST_F(AttributeWriterTest, UsemtlWhereTheMaterialChangesAndOneNewmtlPerValue) {
  ObjWriter& w = materialWriter;
  w.WriteHeader("robot.iv");
  Shape("Plain", kTriangle, kIdentity, {});  // no faces: nothing, not even mtllib
  w.BeginShape("Before", kTriangle, kIdentity, {});  // no material yet: no usemtl, no mtllib
  w.Face(std::vector<uint32_t>{0, 1, 2});
  w.EndShape();
  SurfaceMaterial red;
  red.diffuse = {1, 0, 0};
  red.specular = {0.5f, 0.5f, 0.5f};
  // Shininess is scaled by 128 for Ns, so 0.5 gives 64 and the default's 25.6 stands for 0.2. The
  // transparency on the next line is turned into opacity: d = 1 - 0.25 = 0.75.
  red.shininess = 0.5f;
  red.transparency = 0.25f;
  w.BeginShape("Red", kTriangle, kIdentity, {});
  w.Material(red);
  w.Face(std::vector<uint32_t>{0, 1, 2});
  w.Material(red);  // no change: no line
  w.Face(std::vector<uint32_t>{0, 1, 2});
  // A material with default values is still a material with a number of its own, here 2, as red
  // took 1.
  w.Material(SurfaceMaterial{});
  w.Face(std::vector<uint32_t>{0, 1, 2});
  w.EndShape();
  w.BeginShape("Default", kTriangle, kIdentity, {});  // after mtllib, a shape without one says the default
  w.Face(std::vector<uint32_t>{0, 1, 2});
  w.EndShape();
  w.BeginShape("RedAgain", kTriangle, kIdentity, {});
  w.Material(red);
  w.Face(std::vector<uint32_t>{0, 1, 2});
  // Going back to an earlier material reuses its number, so the library below holds two entries
  // for the whole file. The usemtl line is repeated in a new object even when the material in
  // force is the same, as Default shows after Red.
  w.EndShape();
  EXPECT_EQ(Text(),
            "# korvel " KORVEL_VERSION " from robot.iv\n"
            "o Before\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
            "mtllib robot.mtl\no Red\nusemtl material_1\nf 1 2 3\nf 1 2 3\nusemtl material_2\nf 1 2 3\n"
            "o Default\nusemtl material_2\nf 1 2 3\n"
            "o RedAgain\nusemtl material_1\nf 1 2 3\n");
  EXPECT_EQ(w.materials().Text("robot.iv"),
            "# korvel " KORVEL_VERSION " from robot.iv\n"
            "\nnewmtl material_1\nKa 0.2 0.2 0.2\nKd 1 0 0\nKs 0.5 0.5 0.5\nNs 64\nd 0.75\nillum 2\n"
            "\nnewmtl material_2\nKa 0.2 0.2 0.2\nKd 0.8 0.8 0.8\nKs 0 0 0\nNs 25.6\nd 1\nillum 1\n");
}

TEST(MaterialLibraryTest, KeOnlyWhenEmissiveAndIllumBySurface) {
  struct Case {
    const char* why;
    SurfaceMaterial material;
    // The lines up to Ks are left out of the comparison, since the rows differ in what follows: an
    // optional Ke, then Ns, d and illum.
    const char* tail;  // the lines after Ks
  };
  SurfaceMaterial glowing;
  glowing.emissive = {0.5f, 0, 0};
  SurfaceMaterial shiny;
  shiny.specular = {1, 1, 1};
  SurfaceMaterial unlit;
  unlit.lit = false;
  unlit.specular = {1, 1, 1};
  const Case kCases[] = {
      {"black emissive: no Ke, illum 1", SurfaceMaterial{}, "Ns 25.6\nd 1\nillum 1\n"},
      {"emissive colour: Ke", glowing, "Ke 0.5 0 0\nNs 25.6\nd 1\nillum 1\n"},
      {"specular colour: illum 2", shiny, "Ns 25.6\nd 1\nillum 2\n"},
      {"LightModel BASE_COLOR: illum 0, whatever the specular", unlit, "Ns 25.6\nd 1\nillum 0\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    MaterialLibrary library;
    // Asking for the number also enters the material into the library; here that entry is what
    // counts, and the number is dropped.
    library.NumberOf(c.material);
    const std::string text = library.Text("x.iv");
    // Guards the next line: without a Ks line, both searches there would start from npos and the
    // cut would be meaningless.
    ASSERT_NE(text.find("Ks "), std::string::npos);
    const size_t tail = text.find('\n', text.find("Ks ")) + 1;
    EXPECT_EQ(text.substr(tail), c.tail);
  }
}

TEST(MaterialLibraryTest, TexturesGiveMapKdLines) {
  auto texture = [](bool clampS, bool clampT, std::string filename = "wood.png") {
    // Each call makes a separate object, so wood and woodAgain further down have equal contents at
    // different addresses, and giving them one number requires comparing by content.
    auto made = std::make_shared<Texture>();
    made->filename = std::move(filename);
    made->clampS = clampS;
    made->clampT = clampT;
    return std::shared_ptr<const Texture>(std::move(made));
  };
  struct Case {
    const char* why;
    std::shared_ptr<const Texture> texture;
    // The name in the map_Kd line is the one handed to Text, not the texture's filename: a caller
    // can give a path that holds from the .mtl's folder, or an empty name to leave the line out.
    std::string image;  // the name Text is told
    const char* tail;   // after illum
  };
  const Case kCases[] = {
      {"repeating", texture(false, false), "wood.png", "map_Kd wood.png\n"},
      {"clamped both ways: -clamp on", texture(true, true), "../in/wood.png", "map_Kd -clamp on ../in/wood.png\n"},
      {"clamped one way: MTL cannot say it, repeating", texture(true, false), "wood.png", "map_Kd wood.png\n"},
      {"a name no line can carry: no map_Kd", texture(false, false), "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    MaterialLibrary library;
    SurfaceMaterial material;
    material.texture = c.texture;
    library.NumberOf(material);
    const std::string images[] = {c.image};
    const std::string text = library.Text("x.iv", images);
    const size_t tail = text.find('\n', text.find("illum ")) + 1;
    EXPECT_EQ(text.substr(tail), c.tail);
  }

  // One colour under two textures is two materials; the same texture made
  // twice (a Texture2 drawn twice, an equal one) is one, and one texture.
  MaterialLibrary library;
  SurfaceMaterial plain, wood, stone, woodAgain;
  wood.texture = texture(false, false);
  woodAgain.texture = texture(false, false);
  stone.texture = texture(false, false, "stone.png");
  EXPECT_EQ(library.NumberOf(plain), 1u);
  // Numbers follow the order of first use, and the texture is part of a material's value: wood has
  // the same colours as plain but gets 2.
  EXPECT_EQ(library.NumberOf(wood), 2u);
  EXPECT_EQ(library.NumberOf(stone), 3u);
  EXPECT_EQ(library.NumberOf(woodAgain), 2u);
  ASSERT_EQ(library.textures().size(), 2u);
  // One name per distinct texture, in the order in which the library met them: wood first, then
  // stone. The plain material takes no place in this array.
  const std::string images[] = {"w.png", "s.png"};
  const std::string text = library.Text("x.iv", images);
  EXPECT_EQ(text.substr(0, text.find("newmtl material_2")).find("map_Kd"), std::string::npos);  // the plain one
  EXPECT_NE(text.find("illum 1\nmap_Kd w.png\n\nnewmtl material_3"), std::string::npos);
  EXPECT_NE(text.find("illum 1\nmap_Kd s.png\n"), std::string::npos);
}

TEST_F(WriterTest, MaterialsAreIgnoredWithoutALibrary) {
  writer.BeginShape("Red", kTriangle, kIdentity, {});
  writer.Material(SurfaceMaterial{});
  writer.Face(std::vector<uint32_t>{0, 1, 2});
  writer.EndShape();
  EXPECT_EQ(Text(), "o Red\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  // The material given above must not be remembered either, so that a caller can tell from empty()
  // that there is no library to write.
  EXPECT_TRUE(writer.materials().empty());
}

TEST(OutputBufferTest, FullDiskIsKeptAsTheFirstError) {
  // Writes to this Linux device fail with ENOSPC, so the error path runs without a disk that is
  // really full.
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  OutputBuffer buffer(fd);
  // Three times the buffer's size cannot be held back, so the failure arises inside Append, which
  // has no result to report it with. The error is kept, and both error() and the later Flush tell
  // of it; written() stays at 0 because nothing was accepted.
  buffer.Append(std::string(3 * OutputBuffer::kCapacity, 'x'));  // drains on the way
  EXPECT_EQ(buffer.error(), ENOSPC);
  EXPECT_FALSE(buffer.Flush());
  EXPECT_EQ(buffer.written(), 0u);
  close(fd);
}

TEST(OutputBufferTest, ClosedPipeIsAnErrorNotADeath) {
  // With the default action, writing to a pipe without a reader would end the whole test process
  // by signal. Ignored, the same write returns EPIPE, which the buffer can report. The setting
  // applies to the whole process.
  std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Closing the reading end before anything is written is what makes the flush fail.
  close(ends[0]);
  OutputBuffer buffer(ends[1]);
  buffer.Append("v 0 0 0\n");
  EXPECT_FALSE(buffer.Flush());
  EXPECT_EQ(buffer.error(), EPIPE);
  close(ends[1]);
}

TEST(OutputBufferTest, WritesInWholeBuffers) {
  const int fd = memfd_create("obj", 0);
  OutputBuffer buffer(fd);
  buffer.Append(std::string(OutputBuffer::kCapacity - 1, 'a'));
  // Two bytes for one free place: the piece is not split. The held bytes go out first, capacity -
  // 1 of them, and "bc" then waits in the empty buffer until the flush, which brings the total to
  // capacity + 1.
  buffer.Append("bc");
  EXPECT_EQ(buffer.written(), OutputBuffer::kCapacity - 1) << "the first buffer went out whole, before 'bc'";
  EXPECT_TRUE(buffer.Flush());
  EXPECT_EQ(buffer.written(), OutputBuffer::kCapacity + 1);
  close(fd);
}

TEST(VertexColorsTest, ColoredShapesWriteEachPointAndColourTheyUse) {
  // Each case drives a fresh writer (with materials, colours on or off)
  // and gives the whole text after the header.
  struct Case {
    const char* reason;
    bool vertexColors;
    // The callbacks take the lists and matrices below by reference. Those live to the end of the
    // test, so the writer's own reference to a matrix stays good until EndShape.
    std::function<void(ObjWriter&)> drive;
    const char* text;
  };
  const PointList square{21, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  const PointList normals{22, {{0, 0, 1}}};
  const Matrix identity;
  const Matrix moved = Translation(0, 0, 5);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Begins a shape whose colours come per corner. Shapes begun directly with BeginShape take
  // theirs from the material.
  auto colored = [&](ObjWriter& w, const Matrix& model, VertexLists lists = {}) {
    lists.colorsPerVertex = true;
    w.BeginShape("C", square, model, lists);
  };
  const Vec3 red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
  const Case kCases[] = {
      {"a point in two colours is written twice, one in one colour once; the numbers count on", true,
       [&](ObjWriter& w) {
         colored(w, identity);
         w.VertexColors(std::vector<Vec3>{red, green, blue});
         w.Face(std::vector<uint32_t>{0, 1, 2});
         // Colours go with the corners of the next element, in order. Point 0 is now green and
         // gets vertex 4, point 2 is still blue and stays 3, and point 3 is new and gets 5: "f 4 3
         // 5".
         w.VertexColors(std::vector<Vec3>{green, blue, red});
         w.Face(std::vector<uint32_t>{0, 2, 3});
         w.EndShape();
       },
       "o C\nv 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 1 1 0 0 0 1\nf 1 2 3\n"
       "v 0 0 0 0 1 0\nv 0 1 0 1 0 0\nf 4 3 5\n"},
      {"colours beyond 0..1 are clamped (NaN as 0); points are placed; normals keep their own numbers", true,
       [&](ObjWriter& w) {
         colored(w, moved, VertexLists{&normals, nullptr});
         w.VertexColors(std::vector<Vec3>{{2, -1, 0.5f}, {nan, 0.25f, 1}, red});
         const uint32_t n[3] = {0, 0, 0};
         w.Face(std::vector<uint32_t>{0, 1, 2}, n);
         w.EndShape();
       },
       "o C\nvn 0 0 1\nv 0 0 5 1 0 0.5\nv 1 0 5 0 0.25 1\nv 1 1 5 1 0 0\nf 1//1 2//1 3//1\n"},
      {"lines and points take their corners' colours", true,
       [&](ObjWriter& w) {
         colored(w, identity);
         w.VertexColors(std::vector<Vec3>{red, green});
         w.Line(std::vector<uint32_t>{0, 1});
         w.VertexColors(std::vector<Vec3>{green, green});
         // Point 1 was already written in green as vertex 2 and is reused, point 2 is new as 3,
         // and the lone red point 0 below finds vertex 1 again. Reuse works across lines and
         // points within the shape.
         w.Line(std::vector<uint32_t>{1, 2});
         w.VertexColors(std::vector<Vec3>{red});
         w.Point(0);
         w.EndShape();
       },
       "o C\nv 0 0 0 1 0 0\nv 1 0 0 0 1 0\nl 1 2\nv 1 1 0 0 1 0\nl 2 3\np 1\n"},
      {"after a coloured vertex every shape is coloured by its faces' materials (the default 0.8 without one)",
       true,
       [&](ObjWriter& w) {
         colored(w, identity);
         w.VertexColors(std::vector<Vec3>{red, red, red});
         w.Face(std::vector<uint32_t>{0, 1, 2});
         w.EndShape();
         // The same list and matrix as C, but its vertices carry another colour, so they are
         // written again as 4 to 6 with 0.8 in each component.
         w.BeginShape("Plain", square, identity);
         w.Face(std::vector<uint32_t>{0, 1, 2});
         w.EndShape();
         w.BeginShape("Faces", square, identity);
         SurfaceMaterial material;
         material.diffuse = blue;
         w.Material(material);
         w.Face(std::vector<uint32_t>{0, 1, 2});
         // A change of material within a shape changes the vertices too: points 0 and 2 exist in
         // blue as 7 and 9, yet the green face needs its own 10 to 12.
         material.diffuse = green;
         w.Material(material);
         w.Face(std::vector<uint32_t>{0, 2, 3});
         w.EndShape();
       },
       "o C\nv 0 0 0 1 0 0\nv 1 0 0 1 0 0\nv 1 1 0 1 0 0\nf 1 2 3\n"
       "o Plain\nv 0 0 0 0.8 0.8 0.8\nv 1 0 0 0.8 0.8 0.8\nv 1 1 0 0.8 0.8 0.8\nf 4 5 6\n"
       "mtllib m.mtl\no Faces\nusemtl material_1\nv 0 0 0 0 0 1\nv 1 0 0 0 0 1\nv 1 1 0 0 0 1\nf 7 8 9\n"
       "usemtl material_2\nv 0 0 0 0 1 0\nv 1 1 0 0 1 0\nv 0 1 0 0 1 0\nf 10 11 12\n"},
      {"turned off, colours are ignored and the list is shared as without them", false,
       [&](ObjWriter& w) {
         // With colours off, the whole list is written at the first face, including point 3, which
         // that face does not use. Plain can therefore share it and name its corners 1 3 4.
         colored(w, identity);
         w.VertexColors(std::vector<Vec3>{red, green, blue});
         w.Face(std::vector<uint32_t>{0, 1, 2});
         w.EndShape();
         w.BeginShape("Plain", square, identity);
         w.Face(std::vector<uint32_t>{0, 2, 3});
         w.EndShape();
       },
       "o C\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\no Plain\nf 1 3 4\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    const int caseFd = memfd_create("obj", 0);
    OutputBuffer caseBuffer(caseFd);
    ObjWriter caseWriter(caseBuffer, "m.mtl", c.vertexColors);
    c.drive(caseWriter);
    ASSERT_TRUE(caseBuffer.Flush());
    // The room must exceed the longest expected text: the whole output is compared, and a text cut
    // at 4096 bytes would fail for the wrong reason.
    std::string text(4096, '\0');
    text.resize(static_cast<size_t>(pread(caseFd, text.data(), text.size(), 0)));
    close(caseFd);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
