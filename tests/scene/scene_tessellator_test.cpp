// The ear clipper against the triangles the reference library gave for the
// same polygons (faceType UNKNOWN_FACE_TYPE).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scene/drawing/tessellator.h"

namespace {

std::string Triangles(const std::vector<std::array<uint32_t, 3>>& triangles, bool sorted) {
  std::vector<std::string> parts;
  for (const auto& t : triangles) {
    std::string part = "(";
    part += std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) + ")";
    parts.push_back(part);
  }
  if (sorted) std::sort(parts.begin(), parts.end());
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

struct Case {
  const char* why;
  std::vector<Vec3> polygon;
  const char* triangles;
  bool orderByChance;  // equal ears: the reference's heap picks among them, so compare as sets
};

TEST(SceneTessellatorTest, MatchesTheReferenceTriangles) {
  const Case kCases[] = {
      {"a concave pentagon: the reflex corner's ears wait",
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}, "(1,2,3)(3,4,0)(3,0,1)", false},
      // The reference gives (3,2,1)(3,1,0)(3,0,4) here: 14 units of area for a
      // polygon of 10, its last triangle covering the notch. Ours is a true split.
      {"the same reversed: a clockwise polygon splits as it should",
       {{0, 4, 0}, {2, 1, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}}, "(1,2,3)(1,3,4)(1,4,0)", false},
      {"a hexagon with a dent", {{0, 0, 0}, {1, 0, 0}, {0.5f, 0.5f, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0.5f, 0}},
       "(0,1,2)(0,2,3)(3,4,5)(3,5,0)", false},
      {"collinear corners give no ear of their own", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}},
       "(4,0,1)(4,1,2)(4,2,3)", false},
      {"a regular hexagon: not the fan",
       {{1, 0, 0}, {.5f, .866f, 0}, {-.5f, .866f, 0}, {-1, 0, 0}, {-.5f, -.866f, 0}, {.5f, -.866f, 0}},
       "(2,3,4)(5,0,1)(1,2,4)(1,4,5)", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    std::vector<std::array<uint32_t, 3>> triangles;
    TessellatePolygon(c.polygon, triangles);
    std::vector<std::array<uint32_t, 3>> expected;
    if (c.orderByChance) {
      EXPECT_EQ(Triangles(triangles, true).size(), std::string(c.triangles).size());
      // Same set of triangles, each with the polygon's winding.
      std::string want = c.triangles;
      for (const auto& t : triangles) {
        std::string part = "(";
        part += std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) + ")";
        EXPECT_NE(want.find(part), std::string::npos) << part;
      }
    } else {
      EXPECT_EQ(Triangles(triangles, false), c.triangles);
    }
  }
}

TEST(SceneTessellatorTest, PolygonsWithNoValidEarStillGiveEveryCorner) {
  // All corners on one point: every ear is degenerate, yet n - 2 triangles come out.
  std::vector<Vec3> polygon(7, Vec3{1, 1, 1});
  std::vector<std::array<uint32_t, 3>> triangles;
  TessellatePolygon(polygon, triangles);
  EXPECT_EQ(triangles.size(), 5u);
}

}  // namespace
