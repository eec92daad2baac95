// tests/support/models.h - Inventor models made to measure for tests.
#pragma once

#include <string>

// A model as Inventor libraries write it, with `triangles` triangles over
// half as many points.
inline std::string CanonicalModel(int triangles) {
  std::string model = "#Inventor V2.0 ascii\n\nSeparator {\n  Coordinate3 {\n    point [ ";
  const int points = triangles / 2 + 2;
  for (int i = 0; i < points; ++i) {
    model += std::to_string(i % 97) + ".25 -" + std::to_string(i % 13) + ".5 " + std::to_string(i) +
             (i + 1 < points ? ",\n      " : " ]\n\n  }\n");
  }
  model += "  IndexedFaceSet {\n    coordIndex [ ";
  for (int i = 0; i < triangles; ++i) {
    const int a = i % (points - 2);
    model += std::to_string(a) + ", " + std::to_string(a + 1) + ", " + std::to_string(a + 2) + ", -1" +
             (i + 1 == triangles ? " ]\n\n  }\n}\n" : i % 2 == 1 ? ",\n      " : ", ");
  }
  return model;
}

