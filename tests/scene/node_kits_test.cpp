// ReadScene on node kits: a kit draws its parts in its catalog's order,
// whatever order the file wrote them in, inside a separator of its own.
// Every scene starts with one point at x = 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"
#include "tests/support/recording_sink.h"

namespace {

// "name x; name x": each shape in the order drawn, with where its first
// point lands along x.
std::string ShapesAndX(const RecordingSink& sink) {
  std::string text;
  for (const RecordedShape& shape : sink.shapes) {
    // A shape that lists no drawn points is measured at its point 0 instead, so World is always
    // given an index.
    uint32_t corner = shape.drawnPoints.empty() ? 0 : shape.drawnPoints[0];
    char number[32];
    // %g writes whole numbers without decimals, so the table can say "S 102" and not "S
    // 102.000000".
    std::snprintf(number, sizeof number, "%g", double(shape.World(corner).x));
    text += (text.empty() ? "" : "; ") + shape.name + " " + number;
  }
  return text;
}

TEST(NodeKitsTest, PartsAreDrawnInCatalogOrderInsideTheKit) {
  struct Case {
    const char* why;
    std::string_view body;
    std::string_view drawn;  // ShapesAndX
  };
  // Each x can be worked out from the starting point at 1. In the first case C is moved by
  // transform alone, 1 + 1 = 2, while S also gets localTransform, 1 + 100 + 1 = 102. After stays
  // at 1 because the kit's moves end with it.
  const Case kCases[] = {
      {"file order is back to front: transform first, the child list before localTransform, "
       "and nothing leaks out of the kit",
       "ShapeKit { shape DEF S PointSet { } localTransform Transform { translation 100 0 0 }"
       " childList NodeKitListPart { containerNode Separator { DEF C PointSet { } } }"
       " transform Transform { translation 1 0 0 } } DEF After PointSet { }",
       "C 2; S 102; After 1"},
      {"a Group container leaks into the shape, which comes after the child list",
       "ShapeKit { shape DEF S PointSet { }"
       " childList NodeKitListPart { containerTypeName \"Group\" containerNode Group { Translation { translation 5 0 0 } } } }",
       "S 6"},
      {"a ShapeKit without a shape draws its default Cube", "DEF K ShapeKit { transform Transform { translation 2 0 0 } }",
       "K_1 3"},
      {"a SeparatorKit's appearance applies before its transform and child list",
       "SeparatorKit { childList NodeKitListPart { containerNode Group { DEF C PointSet { } } }"
       " transform Transform { scaleFactor 3 1 1 } appearance AppearanceKit { complexity Complexity { value 1 } } }"
       " DEF After PointSet { }",
       "C 3; After 1"},
      {"a WrapperKit draws its contents last, after localTransform",
       "WrapperKit { contents Separator { DEF W PointSet { } } localTransform Transform { scaleFactor 7 1 1 }"
       " childList NodeKitListPart { containerNode Separator { DEF C PointSet { } } } }",
       "C 1; W 7"},
      {"a DEF'd kit draws again where it is used",
       "DEF K ShapeKit { shape PointSet { } transform Transform { translation 4 0 0 } }"
       " Scale { scaleFactor 2 1 1 } USE K",
       "K_1 5; K_2 10"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // The coordinate stands ahead of the body, outside any kit, so every PointSet that names no
    // points of its own draws this one.
    std::string file = "#Inventor V2.1 ascii\nCoordinate3 { point [ 1 0 0 ] }\n" + std::string(c.body);
    MemorySource source(file);
    // A new sink and new warnings for each case keep one scene's shapes out of the next one's
    // text.
    RecordingSink sink;
    Warnings warnings;
    std::optional<ReadError> error = ReadScene(source, ReadOptions{}, sink, warnings);
    // A scene that cannot be read ends the whole test here, and the cases after it do not run.
    ASSERT_FALSE(error) << error->message;
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings.all().empty()) << warnings.all().front().kind;
    // One string holds names, order and places, so a part drawn out of turn, twice or not at all
    // fails here.
    EXPECT_EQ(ShapesAndX(sink), c.drawn);
  }
}

}  // namespace
