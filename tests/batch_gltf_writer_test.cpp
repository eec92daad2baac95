// The glTF writer driven by hand: what goes in the JSON and the buffer for
// each kind of shape, matrix and material, and the .glb's framing.
#include "batch/gltf_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch/sgi_image.h"
#include "scene/transforms.h"

namespace {

// A right triangle in the plane z = 0 with bounds (0,0,0) to (1,1,0), which the min and max checks
// rely on. Lists used side by side in one test get different ids.
std::shared_ptr<PointList> Triangle(uint64_t id) {
  return std::make_shared<PointList>(id, std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
}

// Draws one triangle of `points` under `model`.
void DrawTriangle(GltfWriter& writer, const PointList& points, const Matrix& model, std::string_view name = "Body",
                  VertexLists lists = {}) {
  writer.BeginShape(name, points, model, lists);
  const uint32_t corners[] = {0, 1, 2};
  // The indexed form is used when both lists are present, with the same three indices for points,
  // normals and texture coordinates. If just one list is given, the face goes through the plain
  // form.
  if (lists.normals && lists.texCoords) {
    writer.Face(corners, corners, corners);
  } else {
    writer.Face(corners);
  }
  writer.EndShape();
}

size_t Count(const std::string& text, std::string_view part) {
  size_t count = 0;
  // The search resumes one character after each hit, so overlapping matches would count too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Where the buffer view `view` starts, as the JSON says.
size_t ViewOffset(const std::string& json, size_t view) {
  // Plain text search instead of a JSON parser: it steps to the (view + 1)th "byteOffset" after
  // the start of the views. The count holds only if every view writes its offset, including an
  // offset of 0.
  size_t at = json.find("\"bufferViews\":[");
  for (size_t i = 0; i <= view && at != std::string::npos; ++i) at = json.find("\"byteOffset\":", at + 1);
  // This does not stop the test, so the next line still needs a fallback of 0. The 13 skipped
  // characters are the quoted key and its colon, and stoul stops at the first non-digit.
  EXPECT_NE(at, std::string::npos);
  return at == std::string::npos ? 0 : std::stoul(json.substr(at + 13));
}

// The floats of the buffer from `offset` on, as the accessor's view holds them.
std::vector<float> Floats(const std::string& buffer, size_t offset, size_t count) {
  std::vector<float> values(count);
  // Copied instead of cast, because the offset need not suit a float pointer. The bytes are taken
  // in the host's order, so the host must be little-endian like glTF buffers, and offset + 4 ·
  // count must lie within the buffer.
  std::memcpy(values.data(), buffer.data() + offset, count * sizeof(float));
  return values;
}

TEST(GltfWriterTest, ShapesDrawnAgainShareTheirMeshAndKeepTheirMatrix) {
  GltfWriter writer({});
  const auto points = Triangle(1);
  DrawTriangle(writer, *points, Matrix{}, "First");
  DrawTriangle(writer, *points, TranslationMatrix({5, 0, 0}), "Second");
  const std::string json = writer.Json("scene.iv", {}, {});
  // Two placements of one point list give two nodes but a single mesh, so the geometry is stored
  // once.
  EXPECT_EQ(writer.meshes(), 1u);
  EXPECT_EQ(writer.nodes(), 2u);
  EXPECT_NE(json.find("{\"name\":\"First\",\"mesh\":0}"), std::string::npos) << json;
  // glTF lists a matrix by columns for column vectors, which is the same sequence as rows for row
  // vectors. The translation therefore stands at elements 12 to 14 without transposing. The
  // identity of "First" is left out altogether.
  EXPECT_NE(json.find("{\"name\":\"Second\",\"mesh\":0,\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1]}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"min\":[0,0,0],\"max\":[1,1,0]"), std::string::npos) << "object space";
  EXPECT_NE(json.find("\"generator\":\"korvel " KORVEL_VERSION "\""), std::string::npos);
  // Node 0 is the root, named after the scene, so the shapes are numbered from 1.
  EXPECT_NE(json.find("\"nodes\":[{\"name\":\"scene.iv\",\"children\":[1,2]}"), std::string::npos) << json;

  // Flattened, each is placed in world space, as in the OBJ.
  GltfWriter flat({.flatten = true});
  DrawTriangle(flat, *points, Matrix{}, "First");
  DrawTriangle(flat, *points, TranslationMatrix({5, 0, 0}), "Second");
  const std::string flatJson = flat.Json("scene.iv", {}, {});
  // World-space positions differ between the two placements, so the mesh can no longer be shared:
  // x from 0 to 1 becomes 5 to 6 in the second.
  EXPECT_EQ(flat.meshes(), 2u);
  EXPECT_EQ(Count(flatJson, "\"matrix\""), 0u);
  EXPECT_NE(flatJson.find("\"min\":[5,0,0],\"max\":[6,1,0]"), std::string::npos) << flatJson;
}

TEST(GltfWriterTest, SeparatorsBecomeNodesThatHoldTheirOwnMatrix) {
  GltfWriter writer({});
  const auto points = Triangle(1);
  const Matrix moved = TranslationMatrix({5, 0, 0});
  Matrix movedAndScaled = moved;
  // Premultiplying puts the scale before the move for a point: (1,0,0) becomes (2,0,0), then
  // (7,0,0).
  PreMultiply(movedAndScaled, ScaleMatrix({2, 2, 2}));  // a Scale within the moved group
  writer.BeginGroup("Outer", Matrix{});
  // Groups and shapes are handed the whole model matrix, not one relative to their parent. The
  // writer has to work out the relative matrix itself.
  writer.BeginGroup("Inner", moved);
  DrawTriangle(writer, *points, movedAndScaled, "Leaf");
  writer.EndGroup();
  writer.BeginGroup("", moved);  // draws nothing: dropped
  writer.EndGroup();
  writer.EndGroup();
  const std::string json = writer.Json("scene.iv", {}, {});
  // Leaf's own matrix is its model matrix with Inner's taken off, so the scale by 2 remains and
  // the 5 falls to 0. Repeating the 5 would move the shape twice. The empty group leaves no gap in
  // the numbering and no entry among the children.
  EXPECT_NE(json.find("\"nodes\":[{\"name\":\"scene.iv\",\"children\":[1]},"
                      "{\"name\":\"Outer\",\"children\":[2]},"
                      "{\"name\":\"Inner\",\"children\":[3],\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1]},"
                      "{\"name\":\"Leaf\",\"mesh\":0,\"matrix\":[2,0,0,0,0,2,0,0,0,0,2,0,0,0,0,1]}]"),
            std::string::npos)
      << json;

  // A group under a shear stands where its parent does; its shapes carry
  // the whole matrix, placed in world space as the OBJ places them.
  Matrix shear = ScaleMatrix({2, 1, 1});
  // Turning by 45 degrees and then stretching x by 2 sends the x and y axes to about (1.41, 0.71)
  // and (-1.41, 0.71). Their dot product is -1.5, so they are no longer perpendicular.
  PreMultiply(shear, RotationMatrix({0, 0, 1}, 0.785398163f));
  GltfWriter sheared({});
  sheared.BeginGroup("Bent", shear);
  DrawTriangle(sheared, *points, shear);
  sheared.EndGroup();
  const std::string shearedJson = sheared.Json("s", {}, {});
  EXPECT_EQ(Count(shearedJson, "\"matrix\""), 0u) << shearedJson;
  // View 0 holds the indices and view 1 the positions.
  const std::vector<float> placed = Floats(sheared.Buffer(), ViewOffset(shearedJson, 1), 3);
  const Vec3 expected = PlacePoint(points->points[0], shear);
  EXPECT_EQ(placed[0], expected.x);

  // Flattened, groups are not kept.
  GltfWriter flat({.flatten = true});
  flat.BeginGroup("Outer", moved);
  DrawTriangle(flat, *points, moved);
  flat.EndGroup();
  // The shape hangs directly from the root and has no matrix, as the move is already in its
  // positions.
  EXPECT_NE(flat.Json("s", {}, {}).find("\"nodes\":[{\"name\":\"s\",\"children\":[1]},{\"name\":\"Body\",\"mesh\":0}]"),
            std::string::npos);
}

TEST(GltfWriterTest, AMatrixGltfCannotHoldPlacesThatShapeInWorldSpace) {
  // A scale, then a rotation by 45 degrees, then a scale across: a shear,
  // which no translation, rotation and scale make.
  Matrix shear = ScaleMatrix({2, 1, 1});
  PreMultiply(shear, RotationMatrix({0, 0, 1}, 0.785398163f));
  PreMultiply(shear, ScaleMatrix({1, 3, 1}));
  Matrix projection;
  // This makes w = 1 + 0.5 · x, so (1,0,0) lands at x = 1 / 1.5. A node matrix in glTF must be
  // affine and cannot express that division.
  projection.m[0][3] = 0.5f;
  for (const Matrix& model : {shear, projection}) {
    GltfWriter writer({});
    const auto points = Triangle(1);
    DrawTriangle(writer, *points, model);
    const std::string json = writer.Json("s", {}, {});
    EXPECT_EQ(Count(json, "\"matrix\""), 0u) << json;
    const std::vector<float> placed = Floats(writer.Buffer(), ViewOffset(json, 1), 9);
    for (uint32_t i = 0; i < 3; ++i) {
      const Vec3 expected = PlacePoint(points->points[i], model);
      // Exact equality is meant: the writer must place points with the same binary32 steps as
      // PlacePoint, or the last bits would differ.
      EXPECT_EQ(placed[3 * i], expected.x);
      EXPECT_EQ(placed[3 * i + 1], expected.y);
      EXPECT_EQ(placed[3 * i + 2], expected.z);
    }
  }
}

TEST(GltfWriterTest, AttributesAndIndicesAreWhatTheShapeGives) {
  GltfWriter writer({});
  const auto points = Triangle(1);
  // The length of 2 is there to make normalising visible; unit normals would pass even if copied
  // unchanged.
  const auto normals = std::make_shared<PointList>(2, std::vector<Vec3>{{0, 0, 2}, {0, 0, 2}, {0, 0, 2}});
  const auto texCoords = std::make_shared<PointList>(3, std::vector<Vec3>{{0, 0.25f, 0}, {1, 0, 0}, {0, 1, 0}});
  DrawTriangle(writer, *points, Matrix{}, "Body", {normals.get(), texCoords.get()});
  const std::string json = writer.Json("s", {}, {});
  // Accessors are numbered with the indices first, then position, normal and texture coordinate.
  // The view numbers used below depend on that order.
  EXPECT_NE(json.find("\"attributes\":{\"POSITION\":1,\"NORMAL\":2,\"TEXCOORD_0\":3},\"indices\":0"),
            std::string::npos)
      << json;
  // Normals scaled to length 1, t as 1 - t.
  EXPECT_EQ(Floats(writer.Buffer(), ViewOffset(json, 2), 3), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(Floats(writer.Buffer(), ViewOffset(json, 3), 2), (std::vector<float>{0, 0.75f}));
  // 5123 is glTF's code for unsigned 16-bit integers, enough for three vertices; 5125 below is the
  // 32-bit one.
  EXPECT_NE(json.find("\"componentType\":5123,\"count\":3,\"type\":\"SCALAR\""), std::string::npos) << json;

  // 65535 vertices and more take 32-bit indices (65535 itself restarts a strip).
  GltfWriter big({});
  std::vector<Vec3> many(70000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = {float(i), 0, 0};
  const auto manyPoints = std::make_shared<PointList>(4, many);
  big.BeginShape("Big", *manyPoints, Matrix{});
  // The last triangle starts at 69996, so 69999 of the 70000 points are used. That is still past
  // the 16-bit limit if unused points are left out.
  for (uint32_t i = 0; i + 2 < 70000; i += 3) {
    const uint32_t corners[] = {i, i + 1, i + 2};
    big.Face(corners);
  }
  big.EndShape();
  EXPECT_NE(big.Json("s", {}, {}).find("\"componentType\":5125"), std::string::npos);
}

TEST(GltfWriterTest, LinesAndPointsArePrimitivesOfTheirModesInTheOrderDrawn) {
  GltfWriter writer({});
  const auto points = Triangle(1);
  writer.BeginShape("Wire", *points, Matrix{});
  const uint32_t polyline[] = {0, 1, 2};
  writer.Line(polyline);
  writer.Point(2);
  writer.Line(polyline);
  writer.EndShape();
  const std::string json = writer.Json("s", {}, {});
  // The point between the two polylines keeps them in separate primitives. Merging both lines into
  // one would change the drawing order.
  EXPECT_EQ(Count(json, "\"mode\":1"), 2u) << json;
  EXPECT_EQ(Count(json, "\"mode\":0"), 1u) << json;
  EXPECT_LT(json.find("\"mode\":0"), json.rfind("\"mode\":1"));
  // Counts polylines, not segments: each has two segments, yet the total is 2.
  EXPECT_EQ(writer.lines(), 2u);
  EXPECT_EQ(writer.points(), 1u);
}

TEST(GltfWriterTest, MaterialsAreMetallicRoughness) {
  GltfWriter writer({});
  const auto points = Triangle(1);
  SurfaceMaterial glass;
  glass.name = "Glass";
  glass.diffuse = {0.5f, 0.25f, 1};
  glass.transparency = 0.5f;
  glass.shininess = 1;
  glass.emissive = {0.25f, 0, 0};
  SurfaceMaterial flat;
  flat.lit = false;
  // The material changes inside one shape, which must give one mesh with two primitives rather
  // than two meshes.
  writer.BeginShape("Body", *points, Matrix{});
  writer.Material(glass);
  const uint32_t corners[] = {0, 1, 2};
  writer.Face(corners);
  writer.Material(flat);
  writer.Face(corners);
  writer.EndShape();
  const std::string json = writer.Json("s", {}, {});
  char roughness[32];
  // The fourth root of 2/130 is about 0.352186. Just its first six characters, "0.3521", are
  // compared below, so rounding in the last digits does not matter.
  std::snprintf(roughness, sizeof roughness, "%.6g", std::pow(2.0 / 130.0, 0.25));
  // A transparency of 0.5 becomes the fourth component of the base colour, an opacity of 1 - 0.5,
  // and calls for the BLEND mode checked next.
  EXPECT_NE(json.find("{\"name\":\"Glass\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.5,0.25,1,0.5],"
                      "\"metallicFactor\":0,\"roughnessFactor\":" + std::string(roughness).substr(0, 6)),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"emissiveFactor\":[0.25,0,0],\"alphaMode\":\"BLEND\"}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"extensions\":{\"KHR_materials_unlit\":{}}"), std::string::npos) << json;
  // glTF requires an extension used by a material to be declared at the top level too.
  EXPECT_NE(json.find("\"extensionsUsed\":[\"KHR_materials_unlit\"]"), std::string::npos) << json;
  EXPECT_EQ(Count(json, "\"primitives\""), 1u);
  EXPECT_EQ(Count(json, "\"indices\""), 2u) << "a primitive per material";
}

TEST(GltfWriterTest, GlbFramesTheJsonAndTheBufferInFourByteChunks) {
  GltfWriter writer({});
  const auto points = Triangle(1);
  DrawTriangle(writer, *points, Matrix{});
  // GlbStart gives everything up to the binary data, and the caller appends the buffer.
  const std::string glb = writer.GlbStart("s", {}) + writer.Buffer();
  auto word = [&](size_t at) {
    uint32_t value;
    std::memcpy(&value, glb.data() + at, 4);
    return value;
  };
  // Fatal, because the reads below use fixed offsets: 28 is the 12-byte file header plus two
  // 8-byte chunk headers.
  ASSERT_GE(glb.size(), 28u);
  EXPECT_EQ(glb.substr(0, 4), "glTF");
  EXPECT_EQ(word(4), 2u);
  EXPECT_EQ(word(8), glb.size());
  const uint32_t jsonLength = word(12);
  EXPECT_EQ(jsonLength % 4, 0u);
  EXPECT_EQ(glb.substr(16, 4), "JSON");
  EXPECT_EQ(glb[20], '{');
  EXPECT_EQ(word(20 + jsonLength), writer.Buffer().size());
  // The explicit length keeps the closing zero byte, which a plain literal would lose on
  // conversion to a string.
  EXPECT_EQ(glb.substr(24 + jsonLength, 4), std::string("BIN\0", 4));
  // Three 16-bit indices take 6 bytes and the positions 36, so a multiple of four is reached only
  // by padding.
  EXPECT_EQ(writer.Buffer().size() % 4, 0u);
  EXPECT_EQ(glb.size(), 28 + jsonLength + writer.Buffer().size());
}

}  // namespace

namespace {

TEST(GltfWriterTest, ASceneWithoutShapesNamesNoBufferAndNamesAreUtf8) {
  GltfWriter empty({});
  const auto points = Triangle(1);
  // A shape begun and ended without drawing leaves no node or mesh, and the buffer name "s.bin"
  // passed below does not appear.
  empty.BeginShape("Nothing", *points, Matrix{});
  empty.EndShape();
  const std::string json = empty.Json("s", "s.bin", {});
  EXPECT_EQ(json, "{\"asset\":{\"version\":\"2.0\",\"generator\":\"korvel " KORVEL_VERSION
                  "\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"s\"}]}");
  EXPECT_EQ(empty.GlbStart("s", {}).size() % 4, 0u);

  // UTF-8 stays; a Latin-1 byte becomes its character; quotes and controls are escaped.
  GltfWriter named({});
  DrawTriangle(named, *points, Matrix{}, "na\xc3\xafve");
  // The byte e9 followed by a quote is no valid UTF-8 sequence, so it is read as Latin-1 and
  // written as an escape.
  DrawTriangle(named, *points, Matrix{}, "Caf\xe9\"\x01");
  const std::string names = named.Json("s", {}, {});
  EXPECT_NE(names.find("\"name\":\"na\xc3\xafve\""), std::string::npos) << names;
  EXPECT_NE(names.find("\"name\":\"Caf\\u00e9\\\"\\u0001\""), std::string::npos) << names;
}

TEST(SgiImageTest, RunsAndVerbatimRowsBecomeInterleavedPixelsBottomRowFirst) {
  // 2 x 2 pixels, 2 channels, run-length: a table of 4 row starts and
  // lengths, then the rows (channel by channel, bottom row first).
  std::string header(512, '\0');
  // Numbers are big-endian. The byte at index 2 selects run-length rows and the one at index 3
  // gives the bytes per channel; the refusals below change exactly these.
  const uint8_t fields[] = {0x01, 0xda, 1, 1, 0, 3, 0, 2, 0, 2, 0, 2};
  header.replace(0, sizeof fields, reinterpret_cast<const char*>(fields), sizeof fields);
  // A count byte with the high bit clear repeats the next byte, so 02 0a is 10, 10. With the bit
  // set, that many bytes follow as they are: 82 0b 0c is 11, 12. A zero ends the row. The lengths
  // are explicit because of that zero.
  const std::string rows[] = {std::string("\x02\x0a\x00", 3), std::string("\x82\x0b\x0c\x00", 4),
                              std::string("\x02\x14\x00", 3), std::string("\x82\x15\x16\x00", 4)};
  std::string table, data;
  uint32_t at = 512 + 4 * 8;
  auto word = [](uint32_t value) {
    return std::string{char(value >> 24), char(value >> 16 & 0xff), char(value >> 8 & 0xff), char(value & 0xff)};
  };
  // The start is recorded before it advances, giving 544, 547, 551 and 554. All starts precede all
  // lengths in the table, hence the second loop.
  for (const std::string& row : rows) table += word(at), at += uint32_t(row.size()), data += row;
  for (const std::string& row : rows) table += word(uint32_t(row.size()));
  const std::string file = header + table + data;
  const std::optional<TextureImage> image = DecodeSgiImage(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->components, 2u);
  // Rows 10,10 and 20,20 are the two channels of the bottom row and interleave to 10,20,10,20; the
  // top row follows.
  EXPECT_EQ(image->pixels, (std::vector<uint8_t>{10, 20, 10, 20, 11, 21, 12, 22}));

  // A run past its row, a table past the file, 16-bit channels: refused.
  std::string overfull = file;
  // Offset 544 is the first row's count byte: a run of 3 in a row 2 pixels wide.
  overfull[512 + 32] = '\x03';
  EXPECT_FALSE(DecodeSgiImage(overfull));
  EXPECT_FALSE(DecodeSgiImage(header));
  std::string wide = file;
  wide[3] = 2;
  EXPECT_FALSE(DecodeSgiImage(wide));
  // Verbatim: the rows as they are.
  std::string verbatim = header;
  verbatim[2] = 0;
  EXPECT_FALSE(DecodeSgiImage(verbatim)) << "too short";
  verbatim += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  // Without compression the first four bytes are channel one and the next four channel two, so
  // pixel 0 pairs 1 with 5. The 8 bytes are 2 · 2 · 2.
  EXPECT_EQ(DecodeSgiImage(verbatim)->pixels, (std::vector<uint8_t>{1, 5, 2, 6, 3, 7, 4, 8}));
}

}  // namespace
