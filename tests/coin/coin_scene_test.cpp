// korvel's reader against the reference library on small scenes: every
// triangle, line segment and point in world space, in order. The scenes are
// the ones whose traversal is easy to get subtly wrong: groups that draw
// their children once per copy or pick one of them, line and point sets, and
// node kits, which draw their parts in an order of their own. And the
// fields of vertex shapes in every order, ASCII and binary: the format lets
// fields come in any order, and a shape streamed too early would draw
// against the wrong lists.
#include <Inventor/SoOutput.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/draggers/SoDragger.h>
#include <Inventor/manips/SoClipPlaneManip.h>
#include <Inventor/manips/SoDirectionalLightManip.h>
#include <Inventor/manips/SoPointLightManip.h>
#include <Inventor/manips/SoSpotLightManip.h>
#include <Inventor/manips/SoTransformManip.h>
#include <Inventor/nodes/SoGroup.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"
#include "scene/transforms.h"
#include "tests/coin/coin_reference.h"
#include "tests/support/recording_sink.h"

namespace {

// What korvel's reader draws, placed in world space as the writer places it.
class WorldSink : public GeometrySink {
 public:
  void BeginShape(std::string_view, const PointList& points, const Matrix& model, VertexLists) override {
    points_ = &points;
    model_ = model;
  }
  void Face(std::span<const uint32_t> corners, std::span<const uint32_t>, std::span<const uint32_t>) override {
    for (size_t k = 1; k + 1 < corners.size(); ++k) {
      Triangle& triangle = primitives.triangles.emplace_back();
      Place({corners[0], corners[k], corners[k + 1]}, triangle.xyz.data());
    }
  }
  void Line(std::span<const uint32_t> corners) override {
    for (size_t k = 0; k + 1 < corners.size(); ++k) {
      Place({corners[k], corners[k + 1]}, primitives.segments.emplace_back().xyz.data());
    }
  }
  void Point(uint32_t corner) override { Place({corner}, primitives.points.emplace_back().xyz.data()); }
  void EndShape() override {}

  Primitives primitives;

 private:
  void Place(std::initializer_list<uint32_t> corners, float* xyz) const {
    for (uint32_t corner : corners) {
      Vec3 world = PlacePoint(points_->points[corner], model_);
      *xyz++ = world.x, *xyz++ = world.y, *xyz++ = world.z;
    }
  }
  const PointList* points_ = nullptr;
  Matrix model_;
};

// What korvel draws of `file` equals `reference`; `warning` is the kinds of
// the warnings it gives, run together.
void ExpectKorvelDraws(const std::string& file, const Primitives& reference, std::string_view warning) {
  MemorySource source(file);
  ReadOptions options;
  options.triangulate = true;
  WorldSink sink;
  Warnings warnings;
  std::optional<ReadError> error = ReadScene(source, options, sink, warnings);
  ASSERT_FALSE(error) << error->message;
  std::string kinds;
  for (const Warning& given : warnings.all()) kinds += given.kind;
  EXPECT_EQ(kinds, warning);
  const Comparison comparison = ComparePrimitives(reference, sink.primitives);
  EXPECT_TRUE(comparison.equal) << comparison.why;
}

// `warning` is the kind of the one warning korvel gives, if any: where
// the reference skips something too, korvel says so.
void ExpectSameAsCoin(const std::string& body, std::string_view warning = "") {
  const std::string file = "#Inventor V2.1 ascii\n" + body;
  const CoinScene scene = CoinScene::FromText(file);
  ASSERT_NE(scene.root(), nullptr) << scene.errors();
  ASSERT_EQ(CoinFaults(scene.root()), std::vector<std::string>{});
  const Primitives reference = CoinPrimitives(scene.root());
  EXPECT_FALSE(reference.triangles.empty() && reference.segments.empty() && reference.points.empty());
  ExpectKorvelDraws(file, reference, warning);
}

// The scene as the reference library writes it in binary.
std::string CoinBinary(SoNode* root) {
  SoOutput output;
  output.setBinary(TRUE);
  output.setBuffer(std::malloc(1024), 1024, std::realloc);
  SoWriteAction writer(&output);
  writer.apply(root);
  void* buffer = nullptr;
  size_t size = 0;
  output.getBuffer(buffer, size);
  std::string bytes(static_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

// Every node of `type` in the scene, deepest last.
std::vector<SoPath*> PathsTo(SoNode* root, SoType type) {
  SoSearchAction search;
  search.setType(type);
  search.setInterest(SoSearchAction::ALL);
  search.setSearchingAll(TRUE);
  search.apply(root);
  std::vector<SoPath*> paths;
  const SoPathList& found = search.getPaths();
  for (int i = 0; i < found.getLength(); ++i) {
    paths.push_back(found[i]);
    found[i]->ref();
  }
  return paths;
}

// The reference's scene with its interaction handles taken out: each manip
// replaced by the node it extends, holding the same field values (the
// library's own replaceManip), and each dragger removed from its group.
void TakeOutHandles(SoNode* root) {
  for (SoPath* path : PathsTo(root, SoTransformManip::getClassTypeId())) {
    static_cast<SoTransformManip*>(path->getTail())->replaceManip(path, nullptr);
    path->unref();
  }
  for (SoType type : {SoPointLightManip::getClassTypeId(), SoDirectionalLightManip::getClassTypeId(),
                      SoSpotLightManip::getClassTypeId(), SoClipPlaneManip::getClassTypeId()}) {
    for (SoPath* path : PathsTo(root, type)) {
      SoNode* manip = path->getTail();
      static_cast<SoGroup*>(path->getNodeFromTail(1))->replaceChild(manip, new SoGroup);
      path->unref();
    }
  }
  for (SoPath* path : PathsTo(root, SoDragger::getClassTypeId())) {
    static_cast<SoGroup*>(path->getNodeFromTail(1))->removeChild(path->getTail());
    path->unref();
  }
}

// Manips and draggers: korvel draws what the reference draws less the
// handles, from the ASCII file and from the binary one the reference
// writes of it.
void ExpectSameAsCoinWithoutHandles(const std::string& body, std::string_view warning) {
  const std::string file = "#Inventor V2.1 ascii\n" + body;
  const CoinScene scene = CoinScene::FromText(file);
  ASSERT_NE(scene.root(), nullptr) << scene.errors();
  const std::string binary = CoinBinary(scene.root());
  // The corpus report sets such files apart by this finding.
  EXPECT_NE(CoinFaults(scene.root()), std::vector<std::string>{});
  TakeOutHandles(scene.root());
  ASSERT_EQ(CoinFaults(scene.root()), std::vector<std::string>{});
  const Primitives reference = CoinPrimitives(scene.root());
  EXPECT_FALSE(reference.triangles.empty());
  ExpectKorvelDraws(file, reference, warning);
  {
    SCOPED_TRACE("binary");
    ExpectKorvelDraws(binary, reference, warning);
  }
}

// A small shape of each kind: a triangle, a polyline, two points.
constexpr std::string_view kShapes =
    "Separator { Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 2 1 ] }\n"
    "  IndexedFaceSet { coordIndex [ 0, 1, 2 ] }\n"
    "  IndexedLineSet { coordIndex [ 0, 1, 2, -1, 3, 0 ] }\n"
    "  PointSet { startIndex 2 } }\n";

TEST(KorvelAgainstCoinTest, LineAndPointSetsMatchTheReference) {
  const std::string points = "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 2 2, 3 1 2 ] }\n";
  const char* const kBodies[] = {
      "IndexedLineSet { coordIndex [ 0, 1, 2, 3, -1, 4, 5, -1 ] }",
      "IndexedLineSet { coordIndex [ 5, 4, 3, 2, 1, 0 ] }",
      "LineSet { numVertices [ 2, 4 ] }",
      "LineSet { startIndex 2 }",
      "PointSet { }",
      "PointSet { startIndex 1 numPoints 3 }",
      "IndexedPointSet { coordIndex [ 5, -1, 0, 3 ] }",
      "Translation { translation 1 2 3 } Rotation { rotation 0 0 1 1.5 } LineSet { } PointSet { }",
      "IndexedLineSet { vertexProperty VertexProperty { vertex [ 7 7 7, 8 8 8 ] } coordIndex [ 0, 1 ] }",
  };
  for (const char* body : kBodies) {
    SCOPED_TRACE(body);
    ExpectSameAsCoin(points + body);
  }
  // A count of 1 uses up its coordinate in both, without a line.
  ExpectSameAsCoin(points + "LineSet { numVertices [ 1, 2, 0, 3 ] }", "short-line");
}

TEST(KorvelAgainstCoinTest, CopiesAndLevelsMatchTheReference) {
  const std::string shapes(kShapes);
  const std::string kBodies[] = {
      "Array { numElements1 3 numElements2 2 separation1 4 0 0 separation2 0 5 1 " + shapes + " }",
      "Array { origin CENTER numElements1 2 numElements2 3 numElements3 2 " + shapes + " }",
      "Array { origin LAST numElements1 3 separation1 2 1 0 " + shapes + " }",
      "Scale { scaleFactor 2 1 3 } Array { numElements1 2 Translation { translation 0 0 1 } " + shapes +
          " } " + shapes,
      "Translation { translation 1 0 0 } MultipleCopy { matrix [ 1 0 0 0  0 2 0 0  0 0 1 0  5 0 0 1,"
      " 0 1 0 0  -1 0 0 0  0 0 1 0  0 0 3 1 ] " +
          shapes + " }",
      "Array { numElements1 3 Switch { whichChild -2 " + shapes + " Group { } " + shapes + " } }",
      "MultipleCopy { matrix [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1, 1 0 0 0 0 1 0 0 0 0 1 0 0 9 0 1 ]"
      " Switch { whichChild -2 Separator { } " + shapes + " } }",
      "LOD { range [ 1, 4 ] center 0 0 2 " + shapes + " Separator { } Translation { translation 9 0 0 } } " +
          shapes,
      "Translation { translation 0 3 0 } LOD { range [ 1, 4 ] " + shapes + " Translation { translation 9 0 0 } } " +
          shapes,
      "LOD { range [ 0.5 ] center 0 0 9 Translation { translation 9 0 0 } } " + shapes,
      "Translation { translation 0 0 -10 } PerspectiveCamera { position 0 0 10 } LOD { range [ 1 ] center 0 0 10 " +
          shapes + " Group { } }",
      "OrthographicCamera { position 0 3 0 } LOD { range [ 2 ] Group { } " + shapes + " }",
      "Separator { PerspectiveCamera { position 0 3 0 } } LOD { range [ 2 ] " + shapes + " Group { } }",
      "LevelOfDetail { screenArea [ ] " + shapes + " Group { } }",
      "LevelOfDetail { screenArea [ 100 ] " + shapes + " }",
  };
  for (const std::string& body : kBodies) {
    SCOPED_TRACE(body);
    ExpectSameAsCoin(body);
  }
}

TEST(KorvelAgainstCoinTest, NodeKitsDrawTheirPartsInCatalogOrder) {
  const std::string shapes(kShapes);
  const std::string kBodies[] = {
      // No shape given: the kit draws its default Cube.
      "ShapeKit { }",
      // Parts written back to front: transform still comes first, the
      // child list before localTransform, and localTransform moves only the shape.
      "ShapeKit { shape Cone { } localTransform Transform { translation 0 0 4 scaleFactor 2 1 1 }"
      " childList NodeKitListPart { containerTypeName \"Separator\" containerNode Separator {"
      "   ShapeKit { shape Sphere { radius 0.5 } transform Transform { translation 3 0 0 } } } }"
      " transform Transform { translation 1 2 3 rotation 0 1 0 0.5 } } " + shapes,
      // A Group container leaks into the parts after it, but not out of the kit.
      "ShapeKit { childList NodeKitListPart { containerNode Group { Translation { translation 0 5 0 } } }"
      " shape Cylinder { } } Cube { }",
      // Appearance parts apply in the kit's separator; coordinates as a part feed the shape.
      "ShapeKit { appearance AppearanceKit { complexity Complexity { value 0.2 } } shape Sphere { } } Sphere { }",
      "ShapeKit { shape IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 2, 3, 0 ] }"
      " coordinate3 Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 1 ] } }",
      "SeparatorKit { transform Transform { translation 5 0 0 } childList NodeKitListPart {"
      " containerNode Separator { " + shapes + " } } } " + shapes,
      "WrapperKit { contents Separator { " + shapes + " } localTransform Transform { scaleFactor 1 3 1 }"
      " transform Transform { translation 0 0 -2 } } " + shapes,
      // A DEF'd kit drawn again where it is used.
      "DEF K ShapeKit { transform Transform { translation 1 0 0 } shape Cube { width 0.5 } }"
      " Translation { translation 0 4 0 } USE K",
  };
  for (const std::string& body : kBodies) {
    SCOPED_TRACE(body);
    ExpectSameAsCoin(body);
  }
}

TEST(KorvelAgainstCoinTest, ManipsActAsTheNodeTheyExtend) {
  const std::string cube = " Cube { width 0.5 } ";
  const std::string kBodies[] = {
      "TrackballManip { translation 5 0 0 }" + cube,
      "TransformManip { rotation 0 0 1 0.5 scaleFactor 1 2 3 scaleOrientation 0 1 0 0.3 center 1 0 0 }" + cube,
      "Separator { HandleBoxManip { translation 0 1 0 scaleFactor 2 2 2 }" + cube + "}" + cube,
      "CenterballManip { rotation 1 0 0 1 } JackManip { translation 0 0 2 }" + cube,
      "TabBoxManip { scaleFactor 1 1 3 } TransformBoxManip { translation 1 1 1 }" + cube,
      // A manip with a dragger drops the scale orientation, which its dragger cannot hold.
      "TransformerManip { translation -1 0 0 scaleOrientation 0 1 0 0.3 scaleFactor 2 1 1 }" + cube,
      "DEF M TrackballManip { translation 0 3 0 }" + cube + "USE M" + cube,
      // The light manips and ClipPlaneManip change no geometry.
      "PointLightManip { location 1 2 3 } DirectionalLightManip { } SpotLightManip { cutOffAngle 0.5 }"
      " ClipPlaneManip { plane 1 0 0 2 }" + cube,
  };
  for (const std::string& body : kBodies) {
    SCOPED_TRACE(body);
    ExpectSameAsCoinWithoutHandles(body, "");
  }
}

TEST(KorvelAgainstCoinTest, DraggersAreLeftOutWithAWarningPerKind) {
  const std::string cube = " Cube { width 0.5 } ";
  struct Case {
    std::string body;
    std::string_view warnings;
  } const kCases[] = {
      {"Translate1Dragger { }" + cube, "dragger:Translate1Dragger"},
      {"TrackballDragger { rotation 0 0 1 1 }" + cube + "TrackballDragger { } Translation { translation 2 0 0 }" +
           cube,
       "dragger:TrackballDragger"},
      // What a dragger holds stays in it: its parts move nothing after it.
      {"Separator { Translate2Dragger { translation 3 0 0 translator Separator { Translation { translation 0 4 0 } } }"
       " TabBoxDragger { scaleFactor 2 2 2 }" + cube + "}" + cube,
       "dragger:Translate2Draggerdragger:TabBoxDragger"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.body);
    ExpectSameAsCoinWithoutHandles(c.body, c.warnings);
  }
}

TEST(KorvelAgainstCoinTest, FieldsDrivenByEnginesKeepTheirWrittenValues) {
  const std::string cube = " Cube { width 0.5 } ";
  struct Case {
    std::string body;
    std::string_view warnings;
  } const kCases[] = {
      {"Translation { translation 1 0 0 = ComposeVec3f { x 3 } . vector }" + cube, "engine:ComposeVec3f"},
      {"Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] = SelectOne { type \"MFVec3f\" input [ 4 4 4, 5 5 5 ] index 1 }"
       " . output } IndexedFaceSet { coordIndex [ 0, 1, 2 ] }",
       "engine:SelectOne"},
      // A chain of engines, one DEF'd and used again; a trigger input without a value.
      {"Rotation { rotation 0 0 1 0.5 = ComposeRotation { axis 0 1 0 angle 1 } . rotation }"
       " Scale { scaleFactor 2 1 1 = DEF C Calculator { a 0 = Counter { trigger reset 2 } . output"
       " expression \"oA = vec3f(a, a, a)\" } . oA } Translation { translation 0 1 0 = USE C.oA }" + cube,
       "engine:ComposeRotationengine:Calculator"},
      {"Transform { translation 0 2 0 = Gate { type \"SoMFVec3f\" input 7 7 7 enable TRUE } . output"
       " scaleFactor 1 1 1 = Concatenate { type \"MFVec3f\" input0 [ 1 1 1 ] input3 2 2 2 } . output }" + cube,
       "engine:Gateengine:Concatenate"},
      // Fields the conversion does not use are driven quietly.
      {"Info { string \"x\" = ElapsedTime { speed 2 } . timeOut } "
       "DrawStyle { lineWidth 2 = InterpolateFloat { alpha 0.5 input0 1 } . output }" + cube,
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.body);
    ExpectSameAsCoin(c.body, c.warnings);
  }
}

TEST(KorvelAgainstCoinTest, AntiSquishMakesTheScaleInForceUniform) {
  const std::string_view kSizings[] = {"AVERAGE_DIMENSION", "BIGGEST_DIMENSION", "SMALLEST_DIMENSION",
                                       "LONGEST_DIAGONAL", "X", "Y", "Z"};
  const std::string_view kBefore[] = {
      "Scale { scaleFactor 1 2 4 }",
      "Translation { translation 1 2 3 } Rotation { rotation 0 0 1 0.5 } Scale { scaleFactor 1 2 4 }",
      // Scaled, then turned: the scale lies along rotated axes.
      "Scale { scaleFactor 3 1 0.5 } Rotation { rotation 1 1 0 0.7 } Translation { translation 0 1 0 }",
      "Transform { translation 2 0 0 rotation 0 1 0 1 scaleFactor 2 3 1 scaleOrientation 1 0 0 0.4 }",
  };
  const std::string shapes = " Cube { } Translation { translation 1 0 0 } Cone { } ";
  for (std::string_view before : kBefore) {
    for (std::string_view sizing : kSizings) {
      const std::string body = std::string(before) + " AntiSquish { sizing " + std::string(sizing) + " }" + shapes;
      SCOPED_TRACE(body);
      ExpectSameAsCoin(body);
    }
  }
  // Without recalculating, the matrix of the first draw serves the later ones.
  ExpectSameAsCoin("Separator { Scale { scaleFactor 1 2 4 } DEF A AntiSquish { recalcAlways FALSE }" + shapes +
                   "} Scale { scaleFactor 3 3 3 } USE A" + shapes);
  ExpectSameAsCoin("Array { numElements1 2 separation1 5 0 0 Scale { scaleFactor 1 1 2 }"
                   " AntiSquish { recalcAlways FALSE }" + shapes + "}");
  ExpectSameAsCoin("Array { numElements1 2 separation1 5 0 0 Scale { scaleFactor 1 1 2 } AntiSquish { }" + shapes +
                   "}");
}

TEST(KorvelAgainstCoinTest, ClassNamesWithTheSoPrefixAreTheirNodes) {
  ExpectSameAsCoin("SoSeparator { SoTranslation { translation 1 2 3 } SoCube { } } SoSphere { radius 0.5 }"
                   " DEF T SoTransform { scaleFactor 2 1 1 } SoIndexedFaceSet { vertexProperty SoVertexProperty {"
                   " vertex [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0, 1, 2 ] } USE T SoCube { }");
}

// A scene built once and written both ways: as ASCII text (which the
// reference reads) and as a V2.1 binary file (big-endian words, strings
// padded to 4), with the fields of each node in the order given.
struct OrderNode;
struct OrderField {
  std::string name;
  char type;  // 'i' MFInt32, 'u' MFUInt32, '3' MFVec3f, '2' MFVec2f, 'e' SFEnum, 'n' SFNode
  std::vector<double> values = {};
  std::string word = {};
  std::vector<OrderNode> node = {};  // the one node of an SFNode
};
struct OrderNode {
  std::string type;
  std::vector<OrderField> fields;
};

void PutAscii(std::string& text, const OrderNode& node);
void PutAscii(std::string& text, const OrderField& field) {
  text += field.name + " ";
  switch (field.type) {
    case 'e':
      text += field.word;
      break;
    case 'n':
      PutAscii(text, field.node[0]);
      break;
    default: {
      const size_t group = field.type == '3' ? 3 : field.type == '2' ? 2 : 1;
      text += "[";
      for (size_t i = 0; i < field.values.size(); ++i) {
        text += i == 0 ? " " : i % group == 0 ? ", " : " ";
        char number[32];
        if (field.type == 'u') {
          std::snprintf(number, sizeof number, "0x%08x", uint32_t(field.values[i]));
        } else {
          std::snprintf(number, sizeof number, "%g", field.values[i]);
        }
        text += number;
      }
      text += " ]";
    }
  }
  text += "\n";
}
void PutAscii(std::string& text, const OrderNode& node) {
  text += node.type + " {\n";
  for (const OrderField& field : node.fields) PutAscii(text, field);
  text += "}\n";
}

void PutWord(std::string& bytes, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes += char(word >> shift & 0xff);
}
void PutString(std::string& bytes, std::string_view text) {
  PutWord(bytes, uint32_t(text.size()));
  bytes += text;
  bytes.append((4 - text.size() % 4) % 4, '\0');
}
void PutBinary(std::string& bytes, const OrderNode& node) {
  PutString(bytes, node.type);
  PutWord(bytes, 0);  // node flags: not a group
  PutWord(bytes, uint32_t(node.fields.size()));
  for (const OrderField& field : node.fields) {
    PutString(bytes, field.name);
    if (field.type == 'e') {
      PutString(bytes, field.word);
    } else if (field.type == 'n') {
      PutBinary(bytes, field.node[0]);
    } else {
      const size_t group = field.type == '3' ? 3 : field.type == '2' ? 2 : 1;
      PutWord(bytes, uint32_t(field.values.size() / group));
      for (double value : field.values) {
        bool integer = field.type == 'i' || field.type == 'u';
        PutWord(bytes, integer ? uint32_t(int64_t(value)) : std::bit_cast<uint32_t>(float(value)));
      }
    }
    PutWord(bytes, 0);  // field flags
  }
}

// What korvel's reader hands a sink, less the list numbers (which follow
// the order the lists were read in): points, normals, texture coordinates,
// faces with their attribute indices and materials, lines and points.
std::string KorvelTrace(ByteSource& source) {
  RecordingSink sink;
  Warnings warnings;
  ReadOptions options;
  options.triangulate = true;
  std::optional<ReadError> error = ReadScene(source, options, sink, warnings);
  if (error) return "error: " + error->message;
  std::string text;
  auto vectors = [&text](const std::vector<Vec3>& list) {
    for (const Vec3& v : list) {
      text += " " + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
    }
  };
  for (const RecordedShape& shape : sink.shapes) {
    text += shape.name + " points";
    vectors(shape.points);
    text += " normals";
    vectors(shape.normals);
    text += " texture";
    vectors(shape.texCoords);
    text += " faces " + shape.Attributes() + " lines " + shape.Lines() + " points " + shape.Points() + "\n";
  }
  for (const Warning& warning : warnings.all()) text += "warning " + warning.kind + "\n";
  return text;
}

// A source that cannot read ahead, as a pipe: every node is then held to its end.
class PipeSource : public ByteSource {
 public:
  explicit PipeSource(std::string_view bytes) : inner_(bytes, 5) {}
  long Read(char* data, size_t size) override { return inner_.Read(data, size); }

 private:
  MemorySource inner_;
};

// One field order of `scene`: its ASCII text against the reference's
// triangles, and korvel's drawing of it from a source read in 7-byte
// blocks (so the look ahead reads past the buffer), from a pipe when asked,
// and of its binary twin, all against `expected`, korvel's drawing of the
// first order (set by that first call).
void ExpectOrderAlike(const std::vector<OrderNode>& scene, std::string& expected, bool fromPipe) {
  std::string ascii = "#Inventor V2.1 ascii\n";
  std::string binary = "#Inventor V2.1 binary  \n";
  for (const OrderNode& node : scene) {
    PutAscii(ascii, node);
    PutBinary(binary, node);
  }
  SCOPED_TRACE(ascii);
  ExpectSameAsCoin(ascii.substr(ascii.find('\n') + 1));
  MemorySource blocks(ascii, 7);
  const std::string trace = KorvelTrace(blocks);
  if (expected.empty()) expected = trace;
  EXPECT_EQ(trace, expected);
  if (fromPipe) {
    PipeSource pipe(ascii);
    EXPECT_EQ(KorvelTrace(pipe), expected) << "from a pipe";
  }
  MemorySource binaryBlocks(binary, 7);
  EXPECT_EQ(KorvelTrace(binaryBlocks), expected) << "binary";
}

// Draws `scene` (whose last node is the shape) with the last node's fields
// in every order, each as ExpectOrderAlike checks it, pipe included;
// korvel's drawings are compared with attribute indices included.
void ExpectEveryFieldOrderAsCoin(std::vector<OrderNode> scene) {
  OrderNode& shape = scene.back();
  std::vector<size_t> order(shape.fields.size());
  std::iota(order.begin(), order.end(), 0);
  const std::vector<OrderField> fields = shape.fields;
  std::string expected;
  do {
    for (size_t i = 0; i < order.size(); ++i) shape.fields[i] = fields[order[i]];
    ExpectOrderAlike(scene, expected, true);
  } while (std::next_permutation(order.begin(), order.end()));
}

OrderField Ints(std::string name, std::vector<double> values) { return {std::move(name), 'i', std::move(values)}; }
OrderField Enum(std::string name, std::string word) { return {std::move(name), 'e', {}, std::move(word)}; }

// Four points, four normals, four texture coordinates and three colours,
// with bindings that look them up by index.
OrderNode FullVertexProperty() {
  return {"VertexProperty",
          {{"vertex", '3', {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1}},
           {"normal", '3', {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, -1}},
           {"texCoord", '2', {0, 0, 1, 0, 1, 1, 0, 1}},
           {"orderedRGBA", 'u', {0x000000ff, 0x808080ff, 0xffffffff}},
           Enum("normalBinding", "PER_VERTEX_INDEXED"),
           Enum("materialBinding", "PER_FACE_INDEXED")}};
}

TEST(KorvelAgainstCoinTest, VertexShapesDrawAlikeWhateverTheirFieldOrder) {
  const OrderField vertexProperty{"vertexProperty", 'n', {}, {}, {FullVertexProperty()}};
  const OrderField pointsOnly{"vertexProperty", 'n', {}, {}, {{"VertexProperty", {FullVertexProperty().fields[0]}}}};
  struct Case {
    const char* why;
    std::vector<OrderNode> scene;
  } const kCases[] = {
      {"faces, every index field",
       {{"IndexedFaceSet",
         {vertexProperty, Ints("coordIndex", {0, 1, 2, -1, 0, 2, 3, -1}),
          Ints("normalIndex", {3, 2, 1, -1, 0, 1, 2, -1}),
          Ints("materialIndex", {2, 1}), Ints("textureCoordIndex", {1, 2, 3, -1, 3, 2, 1, -1})}}}},
      {"faces, vertices alone",
       {{"IndexedFaceSet", {pointsOnly, Ints("coordIndex", {0, 1, 2, -1, 0, 2, 3, -1})}}}},
      {"strips, every index field",
       {{"IndexedTriangleStripSet",
         {vertexProperty, Ints("coordIndex", {0, 1, 3, 2, -1}), Ints("normalIndex", {0, 1, 2, 3, -1}),
          Ints("materialIndex", {1}), Ints("textureCoordIndex", {3, 2, 1, 0, -1})}}}},
      {"lines",
       {{"IndexedLineSet", {vertexProperty, Ints("coordIndex", {0, 1, 2, -1, 3, 0}), Ints("materialIndex", {0, 1})}}}},
      {"points",
       {{"IndexedPointSet", {pointsOnly, Ints("coordIndex", {3, 1, 0}), Ints("normalIndex", {0, 1, 2})}}}},
      {"lists in force, bound by index in the shape",
       {{"Coordinate3", {{"point", '3', {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 1}}}},
        {"Normal", {{"vector", '3', {0, 0, 1, 0, 1, 0, 1, 0, 0}}}},
        {"NormalBinding", {Enum("value", "PER_VERTEX_INDEXED")}},
        {"IndexedFaceSet",
         {Ints("coordIndex", {0, 1, 2, -1, 2, 3, 0, -1}), Ints("normalIndex", {2, 1, 0, -1, 0, 1, 2, -1})}}}},
      {"a vertex list that replaces the one in force",
       {{"Coordinate3", {{"point", '3', {5, 5, 5, 6, 5, 5, 6, 6, 5, 5, 6, 6}}}},
        {"IndexedFaceSet", {Ints("coordIndex", {0, 1, 2, -1, 0, 2, 3}), pointsOnly}}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    ExpectEveryFieldOrderAsCoin(c.scene);
  }
}

TEST(KorvelAgainstCoinTest, VertexPropertyFieldsDrawAlikeInEveryOrder) {
  // The VertexProperty's own six fields in all 720 orders, before and after the coordIndex.
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "vertexProperty first" : "vertexProperty last");
    OrderNode property = FullVertexProperty();
    std::vector<size_t> order(property.fields.size());
    std::iota(order.begin(), order.end(), 0);
    const std::vector<OrderField> fields = property.fields;
    std::string expected;
    do {
      for (size_t i = 0; i < order.size(); ++i) property.fields[i] = fields[order[i]];
      OrderField vertexProperty{"vertexProperty", 'n', {}, {}, {property}};
      OrderField coordIndex = Ints("coordIndex", {0, 1, 2, -1, 0, 2, 3, -1});
      OrderNode shape{"IndexedFaceSet", {vertexProperty, coordIndex, Ints("normalIndex", {3, 2, 1, -1, 0, 1, 2, -1}),
                                         Ints("materialIndex", {2, 1})}};
      if (!first) std::rotate(shape.fields.begin(), shape.fields.begin() + 1, shape.fields.end());
      ExpectOrderAlike({shape}, expected, false);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

}  // namespace
