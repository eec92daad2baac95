// Normals, texture coordinates and materials as the reader hands them to a
// sink: which entry each corner takes under every binding of every face
// and strip shape, and what the property nodes put in force.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"
#include "tests/support/recording_sink.h"
#include "tests/support/scene_read_result.h"

namespace {

// Eight points; ten normals, texture coordinates and materials, told apart
// by their index (a material by its diffuse red, which is its index).
constexpr std::string_view kLists =
    "#Inventor V2.1 ascii\n"
    "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0, 2 1 0, 3 0 0, 3 1 0 ] }\n"
    "Normal { vector [ 0 0 1, 0 1 0, 1 0 0, 0 0 -1, 0 -1 0, -1 0 0, 1 1 0, 0 1 1, 1 0 1, 1 1 1 ] }\n"
    "TextureCoordinate2 { point [ 0 0, 1 0, 2 0, 3 0, 4 0, 5 0, 6 0, 7 0, 8 0, 9 0 ] }\n"
    "Material { diffuseColor [ 0 0 0, 1 0 0, 2 0 0, 3 0 0, 4 0 0, 5 0 0, 6 0 0, 7 0 0, 8 0 0, 9 0 0 ] }\n";

using Result = SceneReadResult;

// Puts kLists, which carries the header line, in front of the body, so a body is bare nodes. Its
// eight points and the ten normals, texture coordinates and materials are in force from the start,
// until a body gives lists of its own.
Result Read(std::string_view body, bool triangulate = false) {
  ReadOptions options;
  options.triangulate = triangulate;
  return ReadFromMemory(std::string(kLists) + std::string(body), options);
}

struct BindingCase {
  const char* why;
  std::string_view body;
  // Each face is its coordinate indices, then n and t with one entry a corner, then m with one for
  // the whole face; a letter is left out when the face has none. So (1 4 5 n1 1 1 t1 4 5 m1) takes
  // normal 1 at all three corners, and material 1.
  std::string_view faces;  // RecordingSink::AttributeSummary
  // Compared with the kinds of all warnings run together without a separator, so empty means no
  // warnings, and a second one of the same kind fails the case too.
  std::string_view warning = "";  // the kind of the one warning expected
};

void ExpectBindings(std::initializer_list<BindingCase> cases, bool triangulate = false) {
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.why);
    Result result = Read(c.body, triangulate);
    // The message is read only when the check fails, that is when there is an error: gtest does
    // not evaluate what is streamed after a check that passes.
    EXPECT_FALSE(result.error) << result.error->message;
    EXPECT_EQ(result.sink.AttributeSummary(), c.faces);
    std::string kinds;
    for (const Warning& warning : result.warnings.all()) kinds += warning.kind;
    EXPECT_EQ(kinds, c.warning);
  }
}

// A quad and a triangle.
#define IFS(extra) "IndexedFaceSet { coordIndex [ 0 1 2 3 -1 1 4 5 -1 ] " extra " }"
// Gives normals and materials the same binding, so one case shows both; texture coordinates keep
// their own default. The pieces join as adjacent string literals, so the argument must be a
// literal, and the space at the end lets a node follow directly.
#define BIND(binding) "NormalBinding { value " binding " } MaterialBinding { value " binding " } "

// The quad is 0 1 2 3 and the triangle 1 4 5; the shared point 1 tells the ways of counting apart.
// PER_VERTEX counts corners, so the triangle goes on at 4 5 6 after the quad's four, while
// PER_VERTEX_INDEXED without an index field takes its coordinates 1 4 5.
TEST(SceneAttributesTest, IndexedFaceSetTakesEachBindingAsTheReferenceDoes) {
  // In a field parallel to coordIndex the -1 after the quad takes a place too: the triangle starts
  // at place 5, so normalIndex [ 9 8 7 6 -1 5 4 3 -1 ] gives it 5 4 3. Per face or part there are
  // no terminators, and [ 5 2 ] is one entry for each face.
  ExpectBindings({
      {"OVERALL: the first entry everywhere; texture coordinates follow coordIndex by default",
       BIND("OVERALL") IFS(""), "IndexedFaceSet_1: (0 1 2 3 n0 0 0 0 t0 1 2 3 m0) (1 4 5 n0 0 0 t1 4 5 m0)"},
      {"PER_PART is PER_FACE for faces: one entry per face",
       BIND("PER_PART") IFS(""), "IndexedFaceSet_1: (0 1 2 3 n0 0 0 0 t0 1 2 3 m0) (1 4 5 n1 1 1 t1 4 5 m1)"},
      {"PER_FACE", BIND("PER_FACE") IFS(""),
       "IndexedFaceSet_1: (0 1 2 3 n0 0 0 0 t0 1 2 3 m0) (1 4 5 n1 1 1 t1 4 5 m1)"},
      {"PER_PART_INDEXED: the index fields, one entry per face",
       BIND("PER_PART_INDEXED") IFS("normalIndex [ 5 2 ] materialIndex [ 7 3 ]"),
       "IndexedFaceSet_1: (0 1 2 3 n5 5 5 5 t0 1 2 3 m7) (1 4 5 n2 2 2 t1 4 5 m3)"},
      {"PER_FACE_INDEXED", BIND("PER_FACE_INDEXED") IFS("normalIndex [ 5 2 ] materialIndex [ 7 3 ]"),
       "IndexedFaceSet_1: (0 1 2 3 n5 5 5 5 t0 1 2 3 m7) (1 4 5 n2 2 2 t1 4 5 m3)"},
      {"PER_FACE_INDEXED without index fields counts faces (the reference crashes)",
       BIND("PER_FACE_INDEXED") IFS(""), "IndexedFaceSet_1: (0 1 2 3 n0 0 0 0 t0 1 2 3 m0) (1 4 5 n1 1 1 t1 4 5 m1)"},
      {"PER_VERTEX: a running count of vertices; a face's material is its first corner's",
       BIND("PER_VERTEX") IFS(""), "IndexedFaceSet_1: (0 1 2 3 n0 1 2 3 t0 1 2 3 m0) (1 4 5 n4 5 6 t1 4 5 m4)"},
      {"PER_VERTEX_INDEXED: index fields parallel to coordIndex, terminators included",
       BIND("PER_VERTEX_INDEXED")
           IFS("normalIndex [ 9 8 7 6 -1 5 4 3 -1 ] materialIndex [ 2 0 0 0 -1 8 0 0 -1 ] "
               "textureCoordIndex [ 1 1 1 1 -1 2 2 2 -1 ]"),
       "IndexedFaceSet_1: (0 1 2 3 n9 8 7 6 t1 1 1 1 m2) (1 4 5 n5 4 3 t2 2 2 m8)"},
      {"PER_VERTEX_INDEXED with the default [-1] index fields takes coordIndex",
       BIND("PER_VERTEX_INDEXED") IFS("normalIndex -1 materialIndex [ -1 ]"),
       "IndexedFaceSet_1: (0 1 2 3 n0 1 2 3 t0 1 2 3 m0) (1 4 5 n1 4 5 t1 4 5 m1)"},
      {"DEFAULT: PER_VERTEX_INDEXED for normals, OVERALL for materials", BIND("DEFAULT") IFS(""),
       "IndexedFaceSet_1: (0 1 2 3 n0 1 2 3 t0 1 2 3 m0) (1 4 5 n1 4 5 t1 4 5 m0)"},
      {"no binding nodes at all: the same defaults", IFS(""),
       "IndexedFaceSet_1: (0 1 2 3 n0 1 2 3 t0 1 2 3 m0) (1 4 5 n1 4 5 t1 4 5 m0)"},
      {"texture coordinates PER_VERTEX: a running count, not coordIndex",
       "TextureCoordinateBinding { value PER_VERTEX } " IFS(""),
       "IndexedFaceSet_1: (0 1 2 3 n0 1 2 3 t0 1 2 3 m0) (1 4 5 n1 4 5 t4 5 6 m0)"},
      {"index fields before coordIndex work as well as after",
       BIND("PER_FACE_INDEXED")
           "IndexedFaceSet { normalIndex [ 5 2 ] materialIndex [ 7 3 ] coordIndex [ 0 1 2 3 -1 1 4 5 -1 ] }",
       "IndexedFaceSet_1: (0 1 2 3 n5 5 5 5 t0 1 2 3 m7) (1 4 5 n2 2 2 t1 4 5 m3)"},
  });
}

// A FaceSet takes consecutive coordinates and has no index fields, so indexed bindings fall back
// on counting. With startIndex 1 and counts 3 and 4 the corners are 1 2 3 and 4 5 6 7, while
// normals and texture coordinates still count from 0: 0 1 2, then 3 4 5 6.
TEST(SceneAttributesTest, FaceSetCountsWhereIndexedBindingsWouldLookUp) {
  // In the last case the count of 2 makes no face, but uses up points 0 and 1 and face entry 0.
  // The triangle is therefore 2 3 4 with entry 1; otherwise one bad count would shift the values
  // of the faces after it.
  ExpectBindings({
      {"OVERALL", BIND("OVERALL") "FaceSet { numVertices [ 4 3 ] }",
       "FaceSet_1: (0 1 2 3 n0 0 0 0 t0 1 2 3 m0) (4 5 6 n0 0 0 t4 5 6 m0)"},
      {"PER_PART: per face", BIND("PER_PART") "FaceSet { numVertices [ 4 3 ] }",
       "FaceSet_1: (0 1 2 3 n0 0 0 0 t0 1 2 3 m0) (4 5 6 n1 1 1 t4 5 6 m1)"},
      {"PER_FACE_INDEXED acts as PER_FACE: no index fields", BIND("PER_FACE_INDEXED") "FaceSet { numVertices [ 4 3 ] }",
       "FaceSet_1: (0 1 2 3 n0 0 0 0 t0 1 2 3 m0) (4 5 6 n1 1 1 t4 5 6 m1)"},
      {"PER_VERTEX_INDEXED acts as PER_VERTEX; startIndex moves the coordinates only",
       BIND("PER_VERTEX_INDEXED") "FaceSet { startIndex 1 numVertices [ 3 4 ] }",
       "FaceSet_1: (1 2 3 n0 1 2 t0 1 2 m0) (4 5 6 7 n3 4 5 6 t3 4 5 6 m3)"},
      {"a skipped short face still uses up its entries", BIND("PER_FACE") "FaceSet { numVertices [ 2 3 ] }",
       "FaceSet_1: (2 3 4 n1 1 1 t2 3 4 m1)", "short-face"},
  });
}

// A strip of 0 1 2 3 becomes 0 1 2 and 2 1 3: the second triangle swaps two corners so that both
// face the same way. Values go with their corners through the swap, so normalIndex [ 9 8 7 6 ... ]
// gives it 7 8 6, and its PER_VERTEX material is that of corner 2, not 1.
TEST(SceneAttributesTest, StripsTakePartsPerStripAndFacesPerTriangle) {
  // Strips of four and three vertices tell the counts apart: the last triangle is in strip 1 but
  // is triangle 2, so it takes entry 1 per part and entry 2 per face.
  ExpectBindings({
      {"PER_PART: one entry per strip", BIND("PER_PART") "TriangleStripSet { numVertices [ 4 3 ] }",
       "TriangleStripSet_1: (0 1 2 n0 0 0 t0 1 2 m0) (2 1 3 n0 0 0 t2 1 3 m0) (4 5 6 n1 1 1 t4 5 6 m1)"},
      {"PER_FACE: one entry per triangle, whichever strip", BIND("PER_FACE") "TriangleStripSet { numVertices [ 4 3 ] }",
       "TriangleStripSet_1: (0 1 2 n0 0 0 t0 1 2 m0) (2 1 3 n1 1 1 t2 1 3 m1) (4 5 6 n2 2 2 t4 5 6 m2)"},
      {"PER_VERTEX: triangles carry their corners' entries; a material is the first corner's",
       BIND("PER_VERTEX") "TriangleStripSet { numVertices [ 4 3 ] }",
       "TriangleStripSet_1: (0 1 2 n0 1 2 t0 1 2 m0) (2 1 3 n2 1 3 t2 1 3 m2) (4 5 6 n4 5 6 t4 5 6 m4)"},
      {"indexed strips: PER_PART_INDEXED looks up per strip",
       BIND("PER_PART_INDEXED") "IndexedTriangleStripSet { coordIndex [ 0 1 2 3 -1 4 5 6 ] normalIndex [ 7 8 ] "
                                "materialIndex [ 9 5 ] }",
       "IndexedTriangleStripSet_1: (0 1 2 n7 7 7 t0 1 2 m9) (2 1 3 n7 7 7 t2 1 3 m9) (4 5 6 n8 8 8 t4 5 6 m5)"},
      {"indexed strips: PER_FACE_INDEXED looks up per triangle",
       BIND("PER_FACE_INDEXED") "IndexedTriangleStripSet { coordIndex [ 0 1 2 3 -1 4 5 6 ] normalIndex [ 7 8 9 ] "
                                "materialIndex [ 3 4 5 ] }",
       "IndexedTriangleStripSet_1: (0 1 2 n7 7 7 t0 1 2 m3) (2 1 3 n8 8 8 t2 1 3 m4) (4 5 6 n9 9 9 t4 5 6 m5)"},
      {"indexed strips: PER_VERTEX_INDEXED parallel to coordIndex (materials by coordIndex: no index field)",
       BIND("PER_VERTEX_INDEXED") "IndexedTriangleStripSet { coordIndex [ 0 1 2 3 -1 4 5 6 ] "
                                  "normalIndex [ 9 8 7 6 -1 5 4 3 ] textureCoordIndex [ 1 1 1 1 -1 2 2 2 ] }",
       "IndexedTriangleStripSet_1: (0 1 2 n9 8 7 t1 1 1 m0) (2 1 3 n7 8 6 t1 1 1 m2) (4 5 6 n5 4 3 t2 2 2 m4)"},
  });
}

// The quad 0 1 2 3 becomes 0 1 2 and 0 2 3. The second triangle keeps normals 0 2 3, as its
// corners had them in the quad, and does not count on from 3. Both triangles begin at corner 0, so
// both take material 0, or 4 through materialIndex [ 4 5 6 7 -1 ].
TEST(SceneAttributesTest, SplitPolygonsKeepEachCornersEntries) {
  ExpectBindings(
      {
          {"a quad split in two: the second triangle starts at corner 0 again",
           BIND("PER_VERTEX") "IndexedFaceSet { coordIndex [ 0 1 2 3 -1 ] }",
           "IndexedFaceSet_1: (0 1 2 n0 1 2 t0 1 2 m0) (0 2 3 n0 2 3 t0 2 3 m0)"},
          {"a strip-like material list: each triangle's own first corner",
           "MaterialBinding { value PER_VERTEX_INDEXED } "
           "IndexedFaceSet { coordIndex [ 0 1 2 3 -1 ] materialIndex [ 4 5 6 7 -1 ] }",
           "IndexedFaceSet_1: (0 1 2 n0 1 2 t0 1 2 m4) (0 2 3 n0 2 3 t0 2 3 m4)"},
      },
      true);
}

TEST(SceneAttributesTest, PropertyNodesSetWhatTheyGive) {
  // Returns a value, so its check has to be a non-fatal one: gtest's ASSERT macros return nothing
  // and compile only in functions returning void.
  auto one = [](std::string_view body) {
    Result result = Read(body);
    EXPECT_FALSE(result.error);
    return result;
  };
  // No lists given: no normals, no texture coordinates, no material calls.
  {
    // Read would bring kLists along, so this text has its own header and its own call of the
    // reader, to start with no normals, texture coordinates or materials in force.
    const std::string plain = "#Inventor V2.1 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } FaceSet { }";
    MemorySource source(plain, SIZE_MAX);
    RecordingSink sink;
    Warnings warnings;
    EXPECT_FALSE(ReadScene(source, ReadOptions{}, sink, warnings));
    ASSERT_EQ(sink.shapes.size(), 1u);
    EXPECT_FALSE(sink.shapes[0].hasNormals);
    EXPECT_FALSE(sink.shapes[0].hasTexCoords);
    EXPECT_TRUE(sink.materials.empty());
  }
  // An empty or ignored list: none, or the one before.
  EXPECT_EQ(one("Normal { vector [] } TextureCoordinate2 { point [] } FaceSet { numVertices 3 }")
                .sink.AttributeSummary(),
            "FaceSet_1: (0 1 2 m0)");
  // The ~ marks the field as ignored, so this Normal leaves the ten normals of kLists in force,
  // where the empty list above took them away. PER_FACE then gives the single face normal 0 at
  // each corner.
  EXPECT_EQ(one("Normal { vector ~ } NormalBinding { value PER_FACE } FaceSet { numVertices 3 }")
                .sink.AttributeSummary(),
            "FaceSet_1: (0 1 2 n0 0 0 t0 1 2 m0)");
  // A texture coordinate function computes them instead: none written.
  EXPECT_EQ(one("TextureCoordinatePlane { } FaceSet { numVertices 3 }").sink.AttributeSummary(),
            "FaceSet_1: (0 1 2 n0 1 2 m0)");
  // A shape's VertexProperty is its own; a VertexProperty node stays in force.
  Result property = one(
      "IndexedFaceSet { vertexProperty VertexProperty { normal [ 0 0 1, 0 1 0 ] normalBinding PER_FACE "
      "orderedRGBA [ 0xff000080, 0x00ff00ff ] materialBinding PER_FACE texCoord [ 1 1 ] } "
      "coordIndex [ 0 1 2 -1 1 2 3 -1 ] textureCoordIndex [ 0 0 0 -1 0 0 0 -1 ] } "
      "IndexedFaceSet { coordIndex [ 0 1 2 ] } "
      "VertexProperty { orderedRGBA [ 0x0000ffff ] } IndexedFaceSet { coordIndex [ 0 1 2 ] }");
  // The m shows the diffuse red alone: 0xff000080 has red 1 and gives m1; the green 0x00ff00ff
  // gives m0, as do the first colour of kLists and the blue of the third set, so the colours are
  // checked below. The second set is back to normals 0 1 2 by coordIndex: neither the first set's
  // normals nor its PER_FACE binding outlived it.
  EXPECT_EQ(property.sink.AttributeSummary(),
            "IndexedFaceSet_1: (0 1 2 n0 0 0 t0 0 0 m1) (1 2 3 n1 1 1 t0 0 0 m0); "
            "IndexedFaceSet_2: (0 1 2 n0 1 2 t0 1 2 m0); IndexedFaceSet_3: (0 1 2 n0 1 2 t0 1 2 m0)");
  ASSERT_EQ(property.sink.materials.size(), 4u);
  // The colour is packed red, green, blue, alpha from the highest byte down, and transparency is
  // one minus alpha: 0x80 is 128, so about 0.498. The comparison is exact, so the reader's result
  // must round as this float expression does.
  EXPECT_EQ(property.sink.materials[0].transparency, 1 - 128 / 255.0f);  // 0x80 alpha
  EXPECT_EQ(property.sink.materials[1].diffuse, (Vec3{0, 1, 0}));
  EXPECT_EQ(property.sink.materials[3].diffuse, (Vec3{0, 0, 1}));
  // Material sets every field, leaving out none: those not written take
  // their defaults; BaseColor sets the diffuse colour alone. Only the
  // diffuse colour and the transparency are indexed; beyond the list is its last.
  Result material = one(
      "Material { ambientColor 0.5 0.5 0.5 specularColor 1 0 0 shininess 0.5 transparency [ 0.25, 0.75 ] } "
      "Material { emissiveColor 0 1 0 transparency ~ } BaseColor { rgb [ 0.1 0.2 0.3, 0.4 0.5 0.6 ] } "
      "MaterialBinding { value PER_VERTEX } FaceSet { numVertices [ 3 3 ] startIndex 0 }");
  ASSERT_EQ(material.sink.materials.size(), 2u);
  const SurfaceMaterial& first = material.sink.materials[0];
  EXPECT_EQ(first.ambient, (Vec3{0.2f, 0.2f, 0.2f}));
  EXPECT_EQ(first.specular, (Vec3{0, 0, 0}));
  EXPECT_EQ(first.emissive, (Vec3{0, 1, 0}));
  EXPECT_EQ(first.shininess, 0.2f);
  EXPECT_EQ(first.diffuse, (Vec3{0.1f, 0.2f, 0.3f}));
  // The second Material's transparency is ignored by its ~, not left unwritten, so the first one's
  // list of 0.25 and 0.75 stays instead of giving way to the default.
  EXPECT_EQ(first.transparency, 0.25f);
  const SurfaceMaterial& second = material.sink.materials[1];  // vertex 3: beyond both lists
  EXPECT_EQ(second.diffuse, (Vec3{0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(second.transparency, 0.75f);
}

TEST(SceneAttributesTest, LightModelBaseColorMakesSurfacesUnlit) {
  // Unlit even without a Material (the default one then says so), through
  // later Materials, until PHONG; an ignored model changes nothing.
  Result result = ReadFromMemory(
      "#Inventor V2.1 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
      "LightModel { model BASE_COLOR } FaceSet { numVertices 3 } "
      "Material { diffuseColor 1 0 0 } FaceSet { numVertices 3 } "
      "LightModel { model BASE_COLOR ~ } FaceSet { numVertices 3 } "
      "LightModel { } FaceSet { numVertices 3 }",
      ReadOptions{});
  EXPECT_FALSE(result.error);
  // One call for each FaceSet in the order written, so the indices below are also those of the
  // sets.
  ASSERT_EQ(result.sink.materials.size(), 4u);
  EXPECT_FALSE(result.sink.materials[0].lit);
  EXPECT_EQ(result.sink.materials[0].diffuse, (Vec3{0.8f, 0.8f, 0.8f}));
  EXPECT_FALSE(result.sink.materials[1].lit);
  EXPECT_EQ(result.sink.materials[1].diffuse, (Vec3{1, 0, 0}));
  // An ignored model must not be taken for an unwritten one, which would mean the default, PHONG,
  // and light this set.
  EXPECT_FALSE(result.sink.materials[2].lit);
  EXPECT_TRUE(result.sink.materials[3].lit);
}

TEST(SceneAttributesTest, Texture2PutsItsImageInForceUntilOneWithNeitherImageNorFile) {
  // Each material names the texture in force, the default one included;
  // a Texture2 with no image and no file turns texturing off, and a
  // Separator brings it back.
  ReadOptions options;
  options.folder = "models";
  Result result = ReadFromMemory(
      "#Inventor V2.1 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
      "Texture2 { image 2 1 3 0xff0000 0x00ff80 wrapS CLAMP model DECAL } FaceSet { numVertices 3 } "
      "Material { diffuseColor 1 0 0 } FaceSet { numVertices 3 } "
      "Texture2 { filename \"wood.png\" image 0 0 0 } "
      "Separator { Texture2 { } FaceSet { numVertices 3 } } "
      "FaceSet { numVertices 3 } "
      "Texture2 { image 1 1 4 0x11223344 } FaceSet { numVertices 3 } "
      "Texture2 { image 2 1 1 0x10 0xf0 } FaceSet { numVertices 3 } "
      "Texture2 { image 1 1 2 0x8040 } FaceSet { numVertices 3 } "
      "Texture2 { filename \"\" } FaceSet { numVertices 3 }",
      options);
  ASSERT_FALSE(result.error) << result.error->message;
  const auto& materials = result.sink.materials;
  // One material for each FaceSet: 0 and 1 under the RGB image, 2 inside the Separator, 3 after
  // it, 4 to 6 under the images of 4, 1 and 2 components, 7 under the empty filename.
  ASSERT_EQ(materials.size(), 8u);
  ASSERT_TRUE(materials[0].texture && materials[0].texture->image);
  const Texture& rgb = *materials[0].texture;
  EXPECT_EQ(rgb.image->width, 2u);
  EXPECT_EQ(rgb.image->height, 1u);
  // Each pixel is written as one number whose highest byte is the first component: 0x00ff80 gives
  // 0, 0xff, 0x80. Two pixels of three components make six bytes, with no padding.
  EXPECT_EQ(rgb.image->pixels, (std::vector<uint8_t>{0xff, 0, 0, 0, 0xff, 0x80}));
  EXPECT_TRUE(rgb.clampS);
  EXPECT_FALSE(rgb.clampT);
  EXPECT_EQ(rgb.model, TextureModel::kDecal);
  // No Material has been given yet: a texture is enough for a material call, which then has the
  // default grey.
  EXPECT_EQ(materials[0].diffuse, (Vec3{0.8f, 0.8f, 0.8f}));
  EXPECT_EQ(materials[1].diffuse, (Vec3{1, 0, 0}));
  EXPECT_EQ(materials[1].texture, materials[0].texture);
  EXPECT_FALSE(materials[2].texture);  // under Texture2 { }
  ASSERT_TRUE(materials[3].texture);   // the file, after the Separator
  // The size 0 0 0 means no image, so although it is written after the filename it does not
  // displace the file, as a real image written last would.
  EXPECT_EQ(materials[3].texture->filename, "wood.png");
  EXPECT_EQ(materials[3].texture->folders, std::vector<std::filesystem::path>{"models"});
  EXPECT_FALSE(materials[3].texture->image);
  EXPECT_EQ(materials[4].texture->image->pixels, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(materials[5].texture->image->pixels, (std::vector<uint8_t>{0x10, 0xf0}));
  // Two components share one number: 0x8040 is grey 0x80, then alpha 0x40.
  EXPECT_EQ(materials[6].texture->image->pixels, (std::vector<uint8_t>{0x80, 0x40}));
  EXPECT_FALSE(materials[7].texture);  // under Texture2 { filename "" }
}

TEST(SceneAttributesTest, Texture2WithImageAndFilenameShowsTheOneWrittenLast) {
  // A filename after the image shows the file (where it can be read: the
  // image stays as the fallback); an image after the filename replaces it.
  Result result = ReadFromMemory(
      "#Inventor V2.1 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
      "Texture2 { image 1 1 1 0x80 filename \"wood.png\" } FaceSet { numVertices 3 } "
      "Texture2 { filename \"wood.png\" image 1 1 1 0x80 } FaceSet { numVertices 3 }",
      ReadOptions{});
  ASSERT_FALSE(result.error) << result.error->message;
  ASSERT_EQ(result.sink.materials.size(), 2u);
  const Texture& file = *result.sink.materials[0].texture;
  EXPECT_EQ(file.filename, "wood.png");
  ASSERT_TRUE(file.image);
  const Texture& image = *result.sink.materials[1].texture;
  EXPECT_EQ(image.filename, "");
  ASSERT_TRUE(image.image);
  EXPECT_EQ(image.image->pixels, std::vector<uint8_t>{0x80});
}

TEST(SceneAttributesTest, ImagesOfNoSizeOrTooManyPixelsAreErrors) {
  // The text after the field's name: width, height, components, then the pixels. A width of 0 with
  // a height of 1 is an error, although 0 0 0 is a valid way to write no image.
  const struct {
    const char* image;
    const char* error;
  } kCases[] = {
      {"0 1 3", "an image of 0 x 1 pixels of 3 components in 'image'"},
      {"1 1 5 0", "an image of 1 x 1 pixels of 5 components in 'image'"},
      {"1 1 0 0", "an image of 1 x 1 pixels of 0 components in 'image'"},
      {"9000 9000 3", "an image of 9000 x 9000 pixels, more than the 67108864 (8192 x 8192) an image may have "
                      "here in 'image'"},
      {"2 2 3 0 0 0", "expected an integer in 'image', found '}'"},
  };
  // 9000 x 9000 is 81000000, above the limit, and the text gives no pixels, so the error about the
  // size shows that it is refused before a pixel is read. 2 x 2 needs four numbers and gets three,
  // so the reader runs into the closing brace.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.image);
    Result result = ReadFromMemory(std::string("#Inventor V2.1 ascii\nTexture2 { image ") + c.image + " }",
                                   ReadOptions{});
    // Fatal, because the message is read next; the cases after a failing one are then not run.
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->message, c.error);
  }
}

TEST(SceneAttributesTest, IndicesBeyondTheListsDropThatFacesValuesWithAWarning) {
  Result result = Read(BIND("PER_VERTEX_INDEXED") IFS("normalIndex [ 0 1 2 3 -1 1 10 2 -1 ] "
                                                      "materialIndex [ 0 0 0 0 -1 12 0 0 -1 ]"));
  EXPECT_FALSE(result.error);
  // Ten entries make 9 the last valid index. The normal index 10 at one corner costs the triangle
  // all its normals, while the quad keeps its own. The material is not dropped: 12 is brought down
  // to the last entry, 9, without a warning of its own.
  EXPECT_EQ(result.sink.AttributeSummary(), "IndexedFaceSet_1: (0 1 2 3 n0 1 2 3 t0 1 2 3 m0) (1 4 5 t1 4 5 m9)");
  ASSERT_EQ(result.warnings.all().size(), 1u);
  EXPECT_EQ(result.warnings.all()[0].kind, "normal-range");
  EXPECT_EQ(result.sink.materials.back().diffuse, (Vec3{9, 0, 0}));  // the last of ten
}

// Without normalIndex, the normals follow coordIndex: a list shorter than a
// face's coordinates drops that face's normals, and the warning names the
// first coordinate beyond it (not the largest), as it does for an index
// field. Faces within the list keep theirs.
TEST(SceneAttributesTest, NormalsByCoordIndexBeyondTheListDropThatFacesNormals) {
  // Three normals replace the ten of kLists, so only coordinates 0 to 2 have one. The middle face
  // meets 4 first, then 5 and 3, all beyond the list, yet is reported once; the last face shows
  // that the loss does not carry over.
  Result result = Read("Normal { vector [ 0 0 1, 0 1 0, 1 0 0 ] } "
                       "IndexedFaceSet { coordIndex [ 0 1 2 -1 0 4 5 3 -1 2 1 0 -1 ] }");
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.sink.AttributeSummary(),
            "IndexedFaceSet_1: (0 1 2 n0 1 2 t0 1 2 m0) (0 4 5 3 t0 4 5 3 m0) (2 1 0 n2 1 0 t2 1 0 m0)");
  ASSERT_EQ(result.warnings.all().size(), 1u);
  EXPECT_EQ(result.warnings.all()[0].kind, "normal-range");
  EXPECT_EQ(result.warnings.all()[0].message, "normal index 4 is beyond the 3 in force; the face is written without them");
}

// Under a texture, a function that makes no coordinates leaves face sets
// without, with one warning; a primitive keeps its own mapping except
// under the environment, which replaces it as it does a face set's.
// Coordinates given after the function win again, silently.
TEST(SceneAttributesTest, TextureFunctionsThatMakeNoneWarnOnce) {
  struct Case {
    std::string_view function, warning;
    bool primitiveTextured;
  };
  for (const Case& c : {Case{"TextureCoordinateEnvironment { }", "texture-environment", false},
                        Case{"TextureCoordinateCube { }", "texture-function", true}}) {
    SCOPED_TRACE(c.function);
    // Shapes 0 and 1 are the face sets under the function, 2 is the Cube, and 3 the FaceSet after
    // the new coordinates. The ten texture coordinates of kLists are in force before the function,
    // so it is the function that takes them from 0 and 1.
    Result result = Read("Texture2 { image 1 1 1 255 } " + std::string(c.function) +
                         " FaceSet { numVertices 3 } IndexedFaceSet { coordIndex [ 0 1 2 ] } Cube { } "
                         "TextureCoordinate2 { point [ 0 0, 1 0, 1 1 ] } FaceSet { numVertices 3 }");
    EXPECT_FALSE(result.error);
    ASSERT_EQ(result.sink.shapes.size(), 4u);
    EXPECT_FALSE(result.sink.shapes[0].hasTexCoords);
    EXPECT_FALSE(result.sink.shapes[1].hasTexCoords);
    EXPECT_EQ(result.sink.shapes[2].hasTexCoords, c.primitiveTextured);
    EXPECT_TRUE(result.sink.shapes[3].hasTexCoords);
    // Both face sets go without coordinates, and under the environment the Cube too, yet there is
    // one warning for the whole read.
    ASSERT_EQ(result.warnings.all().size(), 1u);
    EXPECT_EQ(result.warnings.all()[0].kind, c.warning);
  }
}

}  // namespace
