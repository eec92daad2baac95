// coin_grid [--binary] [--attributes] TRIANGLES OUT.iv
//
// Writes the batch benchmarks' canonical model with the reference library's
// own writer (SoWriteAction), so the file has exactly the layout and number
// forms of a real Inventor file (with --binary, the writer's binary form:
// the same scene as big-endian words): a Separator holding a Coordinate3 and an
// IndexedFaceSet over a regular grid of square cells, each cell two
// triangles (a, a+1, a+W+1) and (a, a+W+1, a+W), W points to a row.
//
// The grid is 1000 cells wide (fewer for small counts), as many rows as
// TRIANGLES needs (rounded up to whole rows). Heights vary so that the
// coordinates have from one to eight significant digits, as scanned data
// does: x and y step by 0.1 and 0.13 from -50 and -30 (so both signs, and
// the binary32 neighbours of those decimals: "-49.900002"); z is a fixed
// function of the point, rounded to binary32. At 10^6 triangles the file is
// 50 MB: a third points, two thirds indices.
//
// --attributes adds a Normal (the grid's unit normal at each point, from
// the height's slopes) and a TextureCoordinate2 (the point's place in the
// grid, from 0 to 1) before the face set, both bound PER_VERTEX_INDEXED
// by coordIndex, as scanned and modelled meshes usually carry them.
#include <Inventor/SoDB.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const bool binary = argc > 1 && std::strcmp(argv[1], "--binary") == 0;
  if (binary) {
    --argc;
    ++argv;
  }
  const bool attributes = argc > 1 && std::strcmp(argv[1], "--attributes") == 0;
  if (attributes) {
    --argc;
    ++argv;
  }
  const long triangles = argc == 3 ? std::atol(argv[1]) : 0;
  if (triangles < 2) {
    std::fprintf(stderr, "usage: coin_grid [--binary] [--attributes] TRIANGLES OUT.iv   (TRIANGLES >= 2)\n");
    return 2;
  }
  const int columns = static_cast<int>(std::min(1000L, triangles / 2));
  const int rows = static_cast<int>((triangles / 2 + columns - 1) / columns);
  const int width = columns + 1;  // points to a row

  SoDB::init();
  SoSeparator* root = new SoSeparator;
  root->ref();
  SoCoordinate3* coordinates = new SoCoordinate3;
  coordinates->point.setNum((rows + 1) * width);
  SbVec3f* points = coordinates->point.startEditing();
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c < width; ++c) {
      const double height = std::sin(c * 0.05) * std::cos(r * 0.07) * 12.5;
      // One height in eight is round (a few digits), the rest are not.
      const float z = (r + c) % 8 == 0 ? static_cast<float>(std::round(height * 4) / 4) : static_cast<float>(height);
      points[r * width + c].setValue(static_cast<float>(c) * 0.1f - 50.0f, static_cast<float>(r) * 0.13f - 30.0f, z);
    }
  }
  coordinates->point.finishEditing();

  SoIndexedFaceSet* faces = new SoIndexedFaceSet;
  faces->coordIndex.setNum(rows * columns * 8);
  int32_t* index = faces->coordIndex.startEditing();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int32_t a = r * width + c;
      const int32_t cell[8] = {a, a + 1, a + width + 1, -1, a, a + width + 1, a + width, -1};
      std::copy(cell, cell + 8, index);
      index += 8;
    }
  }
  faces->coordIndex.finishEditing();

  root->addChild(coordinates);
  if (attributes) {
    SoNormal* normals = new SoNormal;
    normals->vector.setNum((rows + 1) * width);
    SbVec3f* vectors = normals->vector.startEditing();
    SoTextureCoordinate2* texture = new SoTextureCoordinate2;
    texture->point.setNum((rows + 1) * width);
    SbVec2f* coords = texture->point.startEditing();
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c < width; ++c) {
        // The slopes of height(c, r) over x = 0.1 c and y = 0.13 r.
        const double dx = std::cos(c * 0.05) * 0.05 * std::cos(r * 0.07) * 12.5 / 0.1;
        const double dy = -std::sin(c * 0.05) * std::sin(r * 0.07) * 0.07 * 12.5 / 0.13;
        SbVec3f normal(static_cast<float>(-dx), static_cast<float>(-dy), 1.0f);
        normal.normalize();
        vectors[r * width + c] = normal;
        coords[r * width + c].setValue(static_cast<float>(c) / static_cast<float>(columns),
                                       static_cast<float>(r) / static_cast<float>(rows));
      }
    }
    normals->vector.finishEditing();
    texture->point.finishEditing();
    root->addChild(normals);
    root->addChild(texture);
  }
  root->addChild(faces);
  SoOutput output;
  if (!output.openFile(argv[2])) {
    std::fprintf(stderr, "coin_grid: cannot write %s\n", argv[2]);
    return 1;
  }
  output.setBinary(binary ? TRUE : FALSE);
  SoWriteAction writer(&output);
  writer.apply(root);
  output.closeFile();
  root->unref();
  return 0;
}
