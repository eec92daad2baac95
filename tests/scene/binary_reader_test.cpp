// ReadScene on binary Inventor files built here word by word: that they draw
// as their ASCII twins draw, the differences between versions, and that a
// file cut off or corrupt stops with the byte where it went wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"
#include "tests/support/recording_sink.h"
#include "tests/support/scene_read_result.h"

namespace {

// The length matters twice: 24 is a multiple of 4, so the words after it start on a 4-byte
// boundary, and the byte positions expected in BadCases count from it. The first record of a file
// starts at byte 24.
constexpr std::string_view kHeader21 = "#Inventor V2.1 binary  \n";  // 24 bytes, as the reference writes it
constexpr std::string_view kHeader20 = "#Inventor V2.0 binary  \n";
constexpr std::string_view kHeader10 = "#Inventor V1.0 binary  \n";

// A binary file, written as its words are: big-endian, strings padded to 4.
class Words {
 public:
  // An empty header gives a bare run of words, which the image test uses to build the tail of a
  // file.
  explicit Words(std::string_view header = kHeader21) : bytes_(header) {}

  // The shift runs 24, 16, 8, 0, so the highest byte goes first whatever the host's byte order:
  // 0x4001 becomes 00 00 40 01. It returns the object so that a record reads as one chain.
  Words& Word(uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_ += char(word >> shift & 0xff);
    return *this;
  }
  Words& Int(int32_t value) { return Word(uint32_t(value)); }
  // The bit pattern is kept, not the number converted, so infinities can be written too.
  Words& Float(float value) { return Word(std::bit_cast<uint32_t>(value)); }
  Words& Floats(std::initializer_list<float> values) {
    for (float value : values) Float(value);
    return *this;
  }
  Words& Ints(std::initializer_list<int32_t> values) {
    for (int32_t value : values) Int(value);
    return *this;
  }
  // The length word holds the size without padding. "point" takes 4 + 5 + 3 = 12 bytes; the outer
  // % 4 keeps a text such as "Cube" from getting four needless zeros. An empty text is the zero
  // length word alone.
  Words& String(std::string_view text) {
    Word(uint32_t(text.size()));
    bytes_ += text;
    bytes_.append((4 - text.size() % 4) % 4, '\0');
    return *this;
  }
  // A V2.1 node record's start: type, node flags, field word.
  Words& Node(std::string_view type, uint32_t fieldCount, uint32_t nodeFlags = 0) {
    // The field word is only a count here. The caller must follow with exactly that many records
    // of name, value and flags, since nothing checks it.
    return String(type).Word(nodeFlags).Word(fieldCount);
  }
  // Node flags of 2 mark a group in these files. The child count is not written here: it comes
  // after the group's fields, so each caller adds it with Word() once the fields are done.
  Words& Group(std::string_view type, uint32_t fieldCount) { return Node(type, fieldCount, 2); }
  // Field flags after a value: 0 for a plain one.
  Words& Flags(uint32_t flags = 0) { return Word(flags); }

  size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

struct Result : SceneReadResult {
  // Every shape's name, faces and world-space corners: all a writer sees.
  std::string Drawn() const {
    // The summary gives names and corner indices, which a wrong transform would not change; the
    // world positions added below make that show. std::to_string keeps six decimals, so texts
    // agree when positions agree to that precision.
    std::string text = sink.Summary();
    for (const RecordedShape& shape : sink.shapes) {
      for (const auto& face : shape.faces) {
        for (uint32_t corner : face) {
          Vec3 p = shape.World(corner);
          text += " [" + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "]";
        }
      }
    }
    return text;
  }
};

// Without a block size the source may hand over the file in one piece; the tests that cut it up
// pass a small one.
Result Read(std::string_view file, size_t blockBytes = SIZE_MAX) {
  ReadOptions options;
  options.triangulate = true;
  return ReadFromMemory<Result>(file, options, blockBytes);
}

// Coordinate3 with the unit square and two points along x.
Words& SixPoints(Words& file) {
  // One field, "point", with its count of 6 ahead of the 18 floats. kSixPoints is the same node in
  // ASCII, so the two must change together or the twins stop matching.
  return file.Node("Coordinate3", 1).String("point").Int(6)
      .Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0}).Flags();
}
constexpr std::string_view kSixPoints = "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0, 2 1 0 ] }\n";

Words& FaceSet(Words& file, std::initializer_list<int32_t> coordIndex) {
  // The count is the number of indices, -1 separators included. The closing Flags() belongs to
  // coordIndex; where the face set is itself the value of a node field, the caller adds another
  // Flags() for that outer field.
  file.Node("IndexedFaceSet", 1).String("coordIndex").Int(int32_t(coordIndex.size()));
  return file.Ints(coordIndex).Flags();
}

// One scene in both encodings; `why` names the case in a failure's trace.
struct TwinCase {
  const char* why;
  std::string ascii;   // after the ASCII header
  std::string binary;  // the whole file
};

std::vector<TwinCase> TwinCases() {
  std::vector<TwinCase> cases;
  {
    Words file;
    // No fields, then three children: the coordinates, the transform and the face set that follow.
    file.Group("Separator", 0).Word(3);
    SixPoints(file);
    file.Node("Transform", 2).String("translation").Floats({5, 0, 0}).Flags()
        .String("rotation").Floats({0, 0, 1, 1.5707964f}).Flags();
    // Two quads that share the edge from 1 to 2. The last face has no closing -1, so the end of
    // the list must close it.
    FaceSet(file, {0, 1, 2, 3, -1, 1, 4, 5, 2});
    cases.push_back({"a Separator with coordinates, a transform and a face set",
                     "Separator { " + std::string(kSixPoints) +
                         "Transform { translation 5 0 0 rotation 0 0 1 1.5707964 }"
                         " IndexedFaceSet { coordIndex [ 0 1 2 3 -1 1 4 5 2 ] } }",
                     file.bytes()});
  }
  {
    Words file;
    SixPoints(file);
    // DEF and its name are plain strings standing where a node type would, followed by the node
    // itself. The two children are the Translation and the face set.
    file.String("DEF").String("Arm").Group("Separator", 0).Word(2)
        .Node("Translation", 1).String("translation").Floats({0, 0, 1}).Flags();
    FaceSet(file, {0, 1, 2});
    // The Scale stands outside Arm, so it acts on the USE alone: corner 1 is first drawn at (1, 0,
    // 1), then at (2, 0, 2).
    file.Node("Scale", 1).String("scaleFactor").Floats({2, 2, 2}).Flags().String("USE").String("Arm");
    cases.push_back({"DEF and USE: the kept group draws again under the state where it is used",
                     std::string(kSixPoints) +
                         "DEF Arm Separator { Translation { translation 0 0 1 } IndexedFaceSet { coordIndex [0 1 2] } }"
                         " Scale { scaleFactor 2 2 2 } USE Arm",
                     file.bytes()});
  }
  {
    Words file;
    SixPoints(file);
    // Children count from 0, so whichChild 1 draws the second face set. The child count 2 comes
    // after the field's flags.
    file.Group("Switch", 1).String("whichChild").Int(1).Flags().Word(2);
    FaceSet(file, {0, 1, 2});
    FaceSet(file, {1, 4, 5});
    // An inheriting Switch wraps the choice around its own child count: 1 of 1 is 0.
    file.Group("Switch", 1).String("whichChild").Int(-2).Flags().Word(1);
    FaceSet(file, {2, 3, 0});
    cases.push_back({"Switch choices, inherited ones too",
                     std::string(kSixPoints) +
                         "Switch { whichChild 1 IndexedFaceSet { coordIndex [0 1 2] } "
                         "IndexedFaceSet { coordIndex [1 4 5] } } "
                         "Switch { whichChild -2 IndexedFaceSet { coordIndex [2 3 0] } }",
                     file.bytes()});
  }
  {
    Words file;
    file.Node("ShapeHints", 1).String("faceType").String("UNKNOWN_FACE_TYPE").Flags();
    // A node can be the value of a field. Of the two Flags() in a row after the floats, the first
    // closes "vertex" inside the VertexProperty and the second closes "vertexProperty" in the
    // strip set.
    file.Node("IndexedTriangleStripSet", 2).String("vertexProperty").Node("VertexProperty", 1).String("vertex").Int(4)
        .Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}).Flags().Flags()
        .String("coordIndex").Int(4).Ints({0, 1, 2, 3}).Flags();
    // startIndex holds a single value and is written bare; numVertices is a list, so its count of
    // 1 comes before the 3.
    file.Node("FaceSet", 2).String("startIndex").Int(1).Flags().String("numVertices").Int(1).Int(3).Flags();
    cases.push_back({"strips with their own vertices, then a face set over the list in force",
                     "ShapeHints { faceType UNKNOWN_FACE_TYPE } IndexedTriangleStripSet { vertexProperty "
                     "VertexProperty { vertex [ 0 0 0, 1 0 0, 0 1 0, 1 1 0 ] } coordIndex [ 0 1 2 3 ] } "
                     "FaceSet { startIndex 1 numVertices 3 }",
                     file.bytes()});
  }
  {
    Words file;
    SixPoints(file);
    // A bit mask is a run of names ended by an empty string. The image's 2 x 1 pixels of 3
    // components are 6 bytes, padded to 8, hence two words.
    file.Node("Info", 1).String("string").String("two\nlines").Flags()
        .Node("Cone", 1).String("parts").String("SIDES").String("BOTTOM").String("").Flags()
        .Node("Material", 1).String("diffuseColor").Int(2).Floats({1, 0, 0, 0, 1, 0}).Flags()
        .Node("Texture2", 1).String("image").Ints({2, 1, 3}).Word(0xff000000).Word(0xff000000).Flags();
    // This face set is drawn right only if the reader left each node above at its exact end.
    FaceSet(file, {0, 1, 2});
    cases.push_back({"nodes without geometry are read past; a bit mask; an image of bytes",
                     std::string(kSixPoints) +
                         "Info { string \"two\nlines\" } Cone { parts (SIDES | BOTTOM) } "
                         "Material { diffuseColor [ 1 0 0, 0 1 0 ] } Texture2 { image 2 1 3 0xff0000 0xff0000 } "
                         "IndexedFaceSet { coordIndex [0 1 2] }",
                     file.bytes()});
  }
  {
    Words file;
    SixPoints(file);
    // T also acts as an ordinary node and moves the scene by 5. The connected Translation below
    // takes T's 5 in place of its own 0, so corner 0 lands at x = 10; with the connection ignored
    // it would be at 5.
    file.String("DEF").String("T").Node("Translation", 1).String("translation").Floats({5, 0, 0}).Flags();
    // Connected: the value, flags with CONNECTED, the source node, its field.
    file.Node("Translation", 1).String("translation").Floats({0, 0, 0}).Flags(2).String("USE").String("T")
        .String("translation");
    // A quarter turn or any other would show in the corners, so a reader that overlooked flag 1
    // would differ from the unrotated scene.
    file.Node("Rotation", 1).String("rotation").Floats({0, 0, 1, 1}).Flags(1);  // ignored: turns nothing
    FaceSet(file, {0, 1, 2});
    cases.push_back({"a connected field takes its source's value; an ignored rotation turns nothing",
                     std::string(kSixPoints) +
                         "DEF T Translation { translation 5 0 0 } Translation { translation 0 0 0 = USE T.translation }"
                         " Rotation { rotation 0 0 1 1 ~ } IndexedFaceSet { coordIndex [0 1 2] }",
                     file.bytes()});
  }
  {
    Words file;
    SixPoints(file);
    // The child count comes first, but an Array still draws its children once per copy.
    file.Group("Array", 2).String("numElements1").Int(3).Flags().String("separation1").Floats({2, 0, 0}).Flags()
        .Word(1);
    // Drawn three times, 2 apart along x. As the count and separation come before the children,
    // each copy can be placed when the child arrives.
    FaceSet(file, {0, 1, 2});
    cases.push_back({"an Array draws its children once per copy",
                     std::string(kSixPoints) +
                         "Array { numElements1 3 separation1 2 0 0 IndexedFaceSet { coordIndex [0 1 2] } }",
                     file.bytes()});
  }
  {
    Words file;
    // These points are set outside the kit, and both of its face sets index into them.
    SixPoints(file);
    // A kit's parts are node fields: a field name, the node, the field's flags.
    file.Node("ShapeKit", 4).String("shape");
    // The first Flags() is written inside FaceSet for coordIndex; this one closes the kit's
    // "shape" field. The kit has no child count after its four fields.
    FaceSet(file, {0, 1, 2}).Flags()
        .String("localTransform").Node("Transform", 1).String("scaleFactor").Floats({2, 2, 2}).Flags().Flags()
        .String("childList").Node("NodeKitListPart", 1).String("containerNode").Group("Separator", 0).Word(1);
    // Two fields end here, from the inside out: containerNode, then childList.
    FaceSet(file, {1, 4, 5}).Flags().Flags()
        .String("transform").Node("Transform", 1).String("translation").Floats({5, 0, 0}).Flags().Flags();
    cases.push_back({"a ShapeKit's parts, written back to front, drawn in the kit's order",
                     std::string(kSixPoints) +
                         "ShapeKit { shape IndexedFaceSet { coordIndex [0 1 2] }"
                         " localTransform Transform { scaleFactor 2 2 2 }"
                         " childList NodeKitListPart { containerNode Separator { IndexedFaceSet { coordIndex [1 4 5] } } }"
                         " transform Transform { translation 5 0 0 } }",
                     file.bytes()});
  }
  return cases;
}

TEST(BinaryReaderTest, BinaryFilesDrawAsTheirAsciiTwins) {
  for (const TwinCase& c : TwinCases()) {
    SCOPED_TRACE(c.why);
    Result ascii = Read("#Inventor V2.1 ascii\n" + c.ascii);
    Result binary = Read(c.binary);
    // An ASCII twin that fails to read ends the test, as there would be nothing sound to compare
    // with.
    ASSERT_EQ(ascii.Error(), "none");
    EXPECT_EQ(binary.Error(), "none");
    // Two empty scenes would compare equal, so a case must draw something to count.
    EXPECT_FALSE(binary.sink.shapes.empty());
    EXPECT_EQ(binary.Drawn(), ascii.Drawn());
    EXPECT_EQ(binary.WarningKinds(), ascii.WarningKinds());
  }
}

TEST(BinaryReaderTest, AnyBlockSizeGivesTheSameScene) {
  for (const TwinCase& c : TwinCases()) {
    SCOPED_TRACE(c.why);
    Result whole = Read(c.binary);
    // Sizes 1, 2 and 3 split single words, 5 and 7 cut at shifting places within words and
    // strings, and 64 ends in the midst of records.
    for (size_t block : {1, 2, 3, 5, 7, 64}) {
      SCOPED_TRACE(block);
      Result cut = Read(c.binary, block);
      EXPECT_EQ(cut.Error(), "none");
      EXPECT_EQ(cut.Drawn(), whole.Drawn());
    }
  }
}

// The same scene in each version's layout: V2.1 writes node flags; V2.0
// writes none, and no field word for a plain Group; V1.0 none for any group.
TEST(BinaryReaderTest, OlderVersionsLeaveOutFlagsAndGroupFieldWords) {
  const std::string ascii = "#Inventor V2.1 ascii\nGroup { Separator { renderCaching ON " + std::string(kSixPoints) +
                            " IndexedFaceSet { coordIndex [0 1 2] } } }";
  // The three switches choose the version's layout: node flags after every type, a field word for
  // Group, and a field word for Separator. A Separator without a field word cannot carry
  // renderCaching, so that field goes with it; it has no effect on what is drawn.
  auto write = [](std::string_view header, bool flags, bool groupFields, bool separatorFields) {
    Words file(header);
    auto start = [&](std::string_view type) -> Words& {
      file.String(type);
      // The two leaf nodes get flags 0, the two groups get 2.
      if (flags) file.Word(type == "Coordinate3" || type == "IndexedFaceSet" ? 0 : 2);
      return file;
    };
    start("Group");
    if (groupFields) file.Word(0);
    file.Word(1);
    start("Separator");
    if (separatorFields) file.Word(1).String("renderCaching").String("ON").Flags();
    file.Word(2);
    start("Coordinate3").Word(1).String("point").Int(6).Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0})
        .Flags();
    start("IndexedFaceSet").Word(1).String("coordIndex").Int(3).Ints({0, 1, 2}).Flags();
    return file.bytes();
  };
  struct Case {
    const char* why;
    std::string file;
  } const kCases[] = {
      {"V2.1: flags, field words everywhere", write(kHeader21, true, true, true)},
      {"V2.4 reads as V2.1", write("#Inventor V2.4 binary  \n", true, true, true)},
      {"V2.0: no flags, no field word for Group", write(kHeader20, false, false, true)},
      {"V1.0: no field word for any group", write(kHeader10, false, false, false)},
  };
  std::string expected = Read(ascii).Drawn();
  // The expected text is pinned here, so the cases below are not merely compared with whatever the
  // ASCII reader gave.
  ASSERT_EQ(expected, "IndexedFaceSet_1: (0 1 2) [0.000000 0.000000 0.000000] [1.000000 0.000000 0.000000] "
                      "[1.000000 1.000000 0.000000]");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    Result result = Read(c.file);
    EXPECT_EQ(result.Error(), "none");
    EXPECT_EQ(result.Drawn(), expected);
  }
  // A V2.0 Group read as if it had a field word takes its child count for one.
  EXPECT_NE(Read(write(kHeader20, false, true, true)).Error(), "none");
}

TEST(BinaryReaderTest, ImagesArePackedBytesFromV21AndWordsBefore) {
  // `pixelWords` writes one word per pixel and `bytes` writes packed bytes; each call uses one of
  // them and leaves the other 0.
  auto write = [](std::string_view header, bool flags, int pixelWords, int bytes) {
    Words file(header);
    file.String("Texture2");
    if (flags) file.Word(0);
    file.Word(1).String("image").Ints({3, 1, 3});
    for (int i = 0; i < pixelWords; ++i) file.Word(0x00ff00);
    std::string text = file.bytes() + std::string(size_t(bytes), '\x7f');
    // The tail is built apart because Words has no way to append raw bytes. Its padding depends on
    // each string's length alone, so joining the two parts is sound as long as `bytes` is a
    // multiple of 4.
    Words rest("");
    rest.Flags();
    rest.String("Coordinate3");
    if (flags) rest.Word(0);
    rest.Word(1).String("point").Int(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Flags().String("FaceSet");
    if (flags) rest.Word(0);
    rest.Word(0);
    return text + rest.bytes();
  };
  // 3 pixels of 3 bytes: 9 bytes padded to 12 in V2.1; 3 words in V2.0.
  EXPECT_EQ(Read(write(kHeader21, true, 0, 12)).sink.Summary(), "FaceSet_1: (0 1 2)");
  // The FaceSet has no fields and takes all three points, so the triangle appears only if reading
  // resumed right after the pixels.
  EXPECT_EQ(Read(write(kHeader20, false, 3, 0)).sink.Summary(), "FaceSet_1: (0 1 2)");
}

TEST(BinaryReaderTest, TypesTheFileDescribesAreReadByTheirDescriptions) {
  Words file;
  // Glow: not built in; its field word has NOTBUILTIN and the descriptions
  // follow. Its node flags say it is a group, so its children are read (and
  // never drawn); a DEF inside it stays usable.
  file.String("Glow").Word(2).Word(0x4000 | 4)
      .String("SFFloat").String("brightness").String("SFTime").String("start")
      .String("MFVec3f").String("spots").String("field").String("SFNode").String("alternateRep")
      .String("brightness").Float(0.5f).Flags()
      .String("start").Word(0x40000000).Word(0).Flags()  // 2.0 as a double: two words
      .String("spots").Int(2).Floats({1, 2, 3, 4, 5, 6}).Flags()
      .String("alternateRep").String("DEF").String("Square");
  // This Flags() closes alternateRep, the last of the four described fields.
  FaceSet(file, {0, 1, 2}).Flags();
  // Glow's child count. The first SixPoints below is that child; the second stands at top level
  // and supplies the points USE draws with.
  file.Word(1);
  SixPoints(file);
  SixPoints(file).String("USE").String("Square");
  Result result = Read(file.bytes());
  EXPECT_EQ(result.Error(), "none");
  // A single shape under its DEF name: Glow itself drew nothing.
  EXPECT_EQ(result.sink.Summary(), "Square: (0 1 2)");
  EXPECT_EQ(result.WarningKinds(), "unknown:Glow x1");
}

// `error` is the whole message, position included, so a change of wording or of the reported byte
// fails the test.
struct BadCase {
  const char* why;
  std::string file;
  std::string error;
};

std::vector<BadCase> BadCases() {
  std::vector<BadCase> cases;
  // Each case is a temporary Words that lives until the call ends; bytes() is copied into the case
  // before that.
  auto add = [&](const char* why, const Words& file, std::string error) {
    cases.push_back({why, file.bytes(), std::move(error)});
  };
  // One more than the limit, with no text behind it: the length alone must be refused, before the
  // missing bytes are noticed.
  add("a string longer than the reference allows", Words().Word(10241),
      "at byte 24: a string of 10241 bytes where a node should be: longer than 10240, so the file is corrupt");
  // Nine bytes are promised and four are there. The position is the string's length word, not the
  // end of the file.
  add("a string cut off", Words().Word(9).Word(0x53657061),
      "at byte 24: the file ends where a node (9 bytes) should be");
  // The field word lacks the 0x4000 bit, so no descriptions follow and the type cannot be read
  // past.
  add("a built-in type this reader does not know", Words().Node("Glow", 0),
      "at byte 24: unknown node type 'Glow': a binary file must describe the fields of a type that is not built in");
  add("a type name that is no name", Words().Node("1\x01", 0), "at byte 24: expected a node type, found '1\\x01'");
  // 24 for the header, 8 for "Cube", 4 for the flags and 4 for the field word put the field name
  // at byte 40.
  add("an unknown field", Words().Node("Cube", 1).String("size"), "at byte 40: unknown field 'size' in Cube");
  // Header 24, "Coordinate3" 16, flags 4, field word 4, "point" 12: the count is at 60.
  add("a negative count", Words().Node("Coordinate3", 1).String("point").Int(-1),
      "at byte 60: a negative value count (-1) in 'point'");
  // The count ends at byte 64 and three floats follow, so the data runs out at 76. The error names
  // that place rather than the count's.
  add("a count far beyond the data: nothing is made for it",
      Words().Node("Coordinate3", 1).String("point").Int(0x7fffffff).Floats({1, 2, 3}),
      "at byte 76: the file ends where the rest of the 2147483647 values of 'point' should be");
  // In contrast to a bad count, the place is where the third index should start: the count at 68,
  // indices at 72 and 76, the end at 80.
  add("a coordIndex cut off", Words().Node("IndexedFaceSet", 1).String("coordIndex").Int(5).Ints({0, 1}),
      "at byte 80: the file ends where a value of 'coordIndex' should be");
  add("more children than the file holds", Words().Group("Separator", 0).Word(3),
      "at byte 52: the file ends where a node should be");
  add("a field without its flags", Words().Node("Sphere", 1).String("radius").Float(1),
      "at byte 60: the file ends where the flags of 'radius' should be");
  add("an unknown face type", Words().Node("ShapeHints", 1).String("faceType").String("ROUND").Flags(),
      "at byte 60: unknown value 'ROUND' for 'faceType'");
  // The position is the image's first word, its width, though the third word is the wrong one.
  add("an image of five components", Words().Node("Texture2", 1).String("image").Ints({1, 1, 5}),
      "at byte 56: an image of 1 x 1 pixels of 5 components in 'image'");
  // 400000000 pixels. The file ends after the three sizes, so this message, rather than one about
  // the end, shows that the limit is tested first.
  add("an image past the pixel limit", Words().Node("Texture2", 1).String("image").Ints({20000, 20000, 3}),
      "at byte 56: an image of 20000 x 20000 pixels, more than the 67108864 (8192 x 8192) an image may have "
      "here in 'image'");
  // 40000 bytes are due and 4 are there. The pixels are reported as one piece, from their start at
  // 56 + 12 = 68.
  add("an image with its pixels cut off", Words().Node("Texture2", 1).String("image").Ints({100, 100, 4}).Word(0),
      "at byte 68: the file ends where the pixels of the image in 'image' should be");
  // The position is that of the name, after the 8 bytes of "USE".
  add("USE of a name not defined", Words().String("USE").String("Nothing"),
      "at byte 32: USE of 'Nothing', which is not defined");
  // Loop's name is known while its children are read, but its definition is not complete, which is
  // why this differs from the undefined name above.
  add("USE inside its own definition",
      Words().String("DEF").String("Loop").Group("Group", 0).Word(1).String("USE").String("Loop"),
      "at byte 72: USE of 'Loop' inside its own definition: the scene would contain itself");
  add("a node type from a description that is no field type",
      Words().String("Glow").Word(0).Word(0x4001).String("SFWidget").String("w"),
      "at byte 40: unknown field type 'SFWidget' in the fields of Glow");
  {
    Words deep;
    // Each Group promises one child, which is the next Group.
    for (int i = 0; i < 1002; ++i) deep.Group("Group", 0).Word(1);
    // Each Group record is 24 bytes; the 1002nd is too deep.
    add("nesting without end", deep,
        "at byte " + std::to_string(24 + 1001 * 24) + ": nodes nested more than 1000 deep");
  }
  return cases;
}

TEST(BinaryReaderTest, CorruptFilesStopAtTheByteThatIsWrong) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.why);
    // The whole message must match, so the byte position is checked to the exact number.
    EXPECT_EQ(Read(c.file).Error(), c.error);
    // The place does not depend on how the bytes arrive.
    EXPECT_EQ(Read(c.file, 3).Error(), c.error);
  }
}

TEST(BinaryReaderTest, AFileCutAnywhereIsAnErrorWithinWhatWasRead) {
  // Picked by its place in the list: a case inserted before it in TwinCases would change which
  // file is cut.
  const std::string whole = TwinCases()[2].binary;  // Switches, DEF-free, many kinds of record
  // Starts one byte past the header, so some part of the first record is present, and stops one
  // short of the whole file.
  for (size_t cut = kHeader21.size() + 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    Result result = Read(std::string_view(whole).substr(0, cut));
    // Cut between top-level nodes, the file is whole as far as it goes.
    if (!result.error) continue;
    const std::string& message = result.error->message;
    ASSERT_TRUE(message.starts_with("at byte ")) << message;
    // "at byte " is 8 characters long, and stoull stops at the colon after the number. A position
    // past the cut would name a byte the reader was never given.
    EXPECT_LE(std::stoull(message.substr(8)), cut) << message;
    EXPECT_NE(message.find("the file ends where"), std::string::npos) << message;
  }
}

TEST(BinaryReaderTest, FacesReachTheSinkWhileTheirListIsStillBeingRead) {
  // As in ASCII: a group's children and a shape's coordIndex are drawn as
  // they arrive, when the look ahead over the node's later field records
  // finds nothing that would redraw it; a DEF'd group is kept whole first,
  // for the USEs that may follow.
  struct Case {
    const char* why;
    bool defined;
    // The values are compared by name below, so a new kind needs its own line that writes the
    // record, or the field count of 2 would be wrong.
    std::string_view later;  // a field record after the coordIndex: "", "normalIndex", "vertexProperty"
    bool seekable;
    bool streams;
  } const kCases[] = {
      {"alone", false, "", true, true},
      {"an index list after it", false, "normalIndex", true, true},
      {"kept for a USE", true, "", true, false},
      {"a vertexProperty after it", false, "vertexProperty", true, false},
      {"from a pipe", false, "", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    Words file;
    if (c.defined) file.String("DEF").String("Kept");
    file.Group("Separator", 0).Word(2);
    // 80000 is 20000 faces of four numbers, 320000 bytes of indices, far more than the other
    // records, so the read position tells clearly whether faces waited for the end.
    SixPoints(file).Node("IndexedFaceSet", c.later.empty() ? 1 : 2).String("coordIndex").Int(80000);
    for (int i = 0; i < 20000; ++i) file.Ints({0, 1, 2, -1});
    file.Flags();
    if (c.later == "normalIndex") file.String("normalIndex").Int(1).Int(0).Flags();
    // It has no fields, yet its presence alone may change the shape's vertices, so faces cannot be
    // given out before it is read.
    if (c.later == "vertexProperty") file.String("vertexProperty").Node("VertexProperty", 0).Flags();
    const size_t givenAtFirstFace = BytesReadBeforeFirstFace(file.bytes(), c.seekable);
    if (c.streams) {
      // Under a tenth of the file, some 32000 bytes, may be read before the first face arrives.
      EXPECT_LT(givenAtFirstFace, file.size() / 10);
    } else {
      // When faces must wait, nearly all of the file has been read; 4096 bytes of slack are left
      // at the end. A pipe falls here because it cannot go back after looking ahead.
      EXPECT_GT(givenAtFirstFace, file.size() - 4096);
    }
  }
}

TEST(BinaryReaderTest, NonFiniteNumbersAreReadAsZeroWithAWarning) {
  Words file;
  // 0x7f800000 is positive infinity in binary32. It is the x of point 1, the only number here that
  // is not finite, hence the single warning.
  file.Node("Coordinate3", 1).String("point").Int(3)
      .Floats({0, 0, 0, std::bit_cast<float>(0x7f800000u), 0, 0, 0, 1, 0}).Flags();
  FaceSet(file, {0, 1, 2});
  Result result = Read(file.bytes());
  EXPECT_EQ(result.Error(), "none");
  EXPECT_EQ(result.WarningKinds(), "non-finite x1");
  ASSERT_EQ(result.sink.shapes.size(), 1u);
  // Only the bad number is replaced; the point stays in the list, so the indices of the points
  // after it do not shift.
  EXPECT_EQ(result.sink.shapes[0].points[1], (Vec3{0, 0, 0}));
}

}  // namespace
