// batch/obj_format.h - the OBJ text of a scene, shape by shape.
//
// The reader hands shapes to this sink as it reads; each shape with at least
// one face, line or point becomes an object:
//
//   # korvel 0.2.0 from robot.iv      (WriteHeader, once, first)
//   mtllib robot.mtl                  (before the first object with a material)
//   o Body                            (the shape's name, at its first face)
//   v 0 1.5 -2                        (its points in world space, unless an
//   ...                                earlier shape wrote the same list
//                                      under the same matrix)
//   v 0 1.5 -2 1 0.5 0                (a shape whose material goes per
//   ...                                vertex: its own points with their
//                                      colours instead, see below)
//   vn 0 0 1                          (its normals, likewise, if it has any)
//   vt 0.5 1                          (its texture coordinates, unless an
//                                      earlier shape wrote the same list)
//   usemtl material_2                 (its material, once mtllib is written)
//   f 1 2 3                           (1-based numbers over the file)
//   f 1/1/1 3/2/1 4/3/1               (v/t/n, v//n, v/t: what the face has)
//   usemtl material_3                 (where the material changes)
//   l 1 2 3                           (a polyline of a line set)
//   p 4                               (a point of a point set)
//
// A shape without faces, lines or points writes nothing. Points, normals and
// colours are placed as scene/placement.h says, the same for every format;
// this file only spells them.
//
// Vertex colours are the `v x y z r g b` extension (each within 0..1, as a
// renderer clamps them; no alpha: transparency stays in the face's
// material, `d`). A shape that gives them writes its own vertices, one per
// distinct (point, colour) pair its corners use, just before the first
// face, line or point that uses it: a point drawn in two colours is written
// twice, one drawn in one colour once, and nothing is lost where
// materialIndex differs from coordIndex. From the first such vertex on,
// every shape writes its vertices so, its corners coloured by the diffuse
// colour of their material: some readers (assimp) pair colours with `v`
// lines by their count, and a plain `v` line after coloured ones would
// shift them. (Plain lines before the first coloured one still do there.)
// Turned off, colours are ignored and every shape writes as without them.
//
// Materials are written only when the writer is given a library name. The
// mtllib line then goes before the first object that has a material, and
// from there on every object says its material: shapes without one take
// the reference library's default. A scene without materials writes no
// mtllib and no usemtl, and its library stays empty (no .mtl is needed).
// Lines end in LF. The text goes to an OutputBuffer, whose error() tells
// whether it reached the file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch/material_library.h"
#include "batch/output_buffer.h"
#include "scene/geometry_sink.h"
#include "scene/placement.h"

class ObjWriter final : public GeometrySink {
 public:
  // `materialLibrary` is the .mtl file's name as the OBJ refers to it
  // (next to it); empty for no materials. `vertexColors` false ignores
  // the colours of shapes whose material goes per vertex.
  explicit ObjWriter(OutputBuffer& out, std::string materialLibrary = {}, bool vertexColors = true)
      : out_(out), libraryName_(std::move(materialLibrary)), vertexColors_(vertexColors) {}

  // "# korvel VERSION from SOURCE": SOURCE is the input's base name, or
  // whatever the caller calls standard input.
  void WriteHeader(std::string_view source);

  void ShapeAt(Place place) override { shapePlace_ = place; }
  void BeginShape(std::string_view name, const PointList& points, const Matrix& model,
                  VertexLists lists = {}) override;
  void Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals = {},
            std::span<const uint32_t> texCoords = {}) override;
  void Material(const SurfaceMaterial& material) override;
  void VertexColors(std::span<const Vec3> colors) override;
  void Line(std::span<const uint32_t> corners) override;
  void Point(uint32_t corner) override;
  void EndShape() override;

  // The materials used so far; empty when the OBJ refers to none.
  const MaterialLibrary& materials() const { return library_; }

  // What has been written so far, for the one-line summary of a file.
  uint64_t vertices() const { return vertices_; }
  uint64_t faces() const { return faces_; }
  uint64_t lines() const { return lines_; }
  uint64_t points() const { return pointsWritten_; }
  uint64_t normals() const { return normals_; }                // vn lines
  uint64_t textureCoordinates() const { return texCoords_; }   // vt lines
  // Vertices whose placed coordinates are infinite or NaN (a w of 0, or an
  // overflow), written as "inf" or "nan" all the same.
  uint64_t nonFiniteVertices() const { return nonFinite_; }
  // The node of the first shape that had one (line 0 when none was said).
  Place firstNonFinitePlace() const { return firstNonFinitePlace_; }
  // True when the scene gave materials, also when no library name was
  // given and none are written.
  bool sawMaterials() const { return sawMaterials_; }
  // True when a material named a texture (written or not).
  bool sawTextures() const { return sawTextures_; }

 private:
  // The `o` line, and the vertices when they are new; sets base_.
  void StartObject();
  // The number of the first entry of `points` under `model`, written now
  // (with `key` before each line) unless `firsts` has it already.
  uint64_t PlaceList(PlacedLists& firsts, const PointList& points, const Matrix& model, char kind);
  void WriteVertices(const PointList& points, const Matrix& model);
  // A colored shape's corners as numbers from base_, each (point, colour)
  // pair written as a vertex the first time it comes; the colours are
  // those VertexColors gave last (used up), or the material's.
  std::span<const uint32_t> ColoredCorners(std::span<const uint32_t> corners);
  void WriteColoredVertex(uint32_t corner, const Vec3& color);
  void WriteNormals(const PointList& normals, const Matrix& turn);
  void WriteTexCoords(const PointList& texCoords);
  void WriteCornerFace(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
                       std::span<const uint32_t> texCoords);
  void UseMaterial(uint32_t number);
  // "KEYWORD n n n...": a face's or a line's vertex numbers.
  void WriteCorners(char keyword, std::span<const uint32_t> corners);
  // True at every 4096th line of a list when the output has failed or was
  // stopped: a list may hold millions of points, and once nothing reaches
  // the file, formatting the rest only delays the end.
  bool Abandoned(size_t line) const { return line % 4096 == 0 && out_.error() != 0; }

  OutputBuffer& out_;
  PlacedLists firstVertex_;
  PlacedLists firstNormal_;    // under NormalTurn(model)
  PlacedLists firstTexCoord_;  // under the identity
  std::string libraryName_;
  MaterialLibrary library_;
  bool libraryNamed_ = false;    // the mtllib line is written
  uint32_t pendingMaterial_ = 0;  // asked for before the object started; 0: none
  uint32_t material_ = 0;         // the one the last usemtl named; 0: none
  // The shape in progress: between BeginShape and EndShape.
  std::string name_;
  const PointList* points_ = nullptr;
  VertexLists lists_;
  uint64_t normalBase_ = 0;    // vn number of the shape's normal 0
  uint64_t texCoordBase_ = 0;  // vt number of its texture coordinate 0
  uint64_t normals_ = 0;       // vn lines so far
  uint64_t texCoords_ = 0;     // vt lines so far
  Matrix model_;  // a copy: a caller's matrix need not outlive BeginShape
  bool objectStarted_ = false;
  uint64_t base_ = 0;  // vertex number of the shape's point 0
  uint64_t vertices_ = 0;
  uint64_t faces_ = 0;
  uint64_t lines_ = 0;
  uint64_t pointsWritten_ = 0;
  uint64_t nonFinite_ = 0;
  Place shapePlace_;          // from ShapeAt, for the shape in progress
  Place firstNonFinitePlace_;
  bool sawMaterials_ = false;
  bool sawTextures_ = false;
  // Vertex colours: the shape in progress writes its own vertices when
  // `colored_`, numbered from base_ in the order of coloredVertices_.
  struct ColoredCorner {
    uint32_t corner;
    std::array<uint32_t, 3> colorBits;
    friend bool operator==(const ColoredCorner&, const ColoredCorner&) = default;
  };
  struct ColoredCornerHash {
    size_t operator()(const ColoredCorner& key) const;
  };
  bool vertexColors_ = true;
  bool inColor_ = false;  // a coloured vertex is written: every shape is colored from here on
  bool colored_ = false;
  Vec3 materialColor_;    // the diffuse colour of the material in force in the shape
  std::vector<Vec3> cornerColors_;  // from VertexColors, for the next face, line or point
  std::unordered_map<ColoredCorner, uint32_t, ColoredCornerHash> coloredVertices_;
  std::vector<uint32_t> coloredCorners_;
};
