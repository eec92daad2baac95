// korvel's reader against the reference library on small scenes: every
// triangle, line segment and point in world space, in order. The scenes are
// the ones whose traversal is easy to get subtly wrong: groups that draw
// their children once per copy or pick one of them, line and point sets, and
// node kits, which draw their parts in an order of their own.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "scene/memory_source.h"
#include "scene/read_scene.h"
#include "scene/transforms.h"
#include "tests/coin/coin_reference.h"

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

// `warning` is the kind of the one warning korvel gives, if any: where
// the reference skips something too, korvel says so.
void ExpectSameAsCoin(const std::string& body, std::string_view warning = "") {
  const std::string file = "#Inventor V2.1 ascii\n" + body;
  const CoinScene scene = CoinScene::FromText(file);
  ASSERT_NE(scene.root(), nullptr) << scene.errors();
  ASSERT_EQ(CoinFaults(scene.root()), std::vector<std::string>{});
  const Primitives reference = CoinPrimitives(scene.root());
  EXPECT_FALSE(reference.triangles.empty() && reference.segments.empty() && reference.points.empty());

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

}  // namespace
