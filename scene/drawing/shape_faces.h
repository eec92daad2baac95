// scene/drawing/shape_faces.h - a shape's index lists turned into the faces a sink gets.
//
// FaceEmitter hands faces to the sink: the shape begins at its first face
// (a shape without faces is never begun, so it takes no name), polygons are
// split as the reference library splits them when triangles are asked for,
// and strips become triangles that keep the first one's winding. Each
// corner keeps its own normal and texture coordinate through the split; a
// triangle of a strip whose binding goes per triangle takes that triangle's.
// A face's material is its first corner's (OBJ has one material per face):
// the first corner of each triangle when polygons are split. Where the
// material goes per vertex, each face, line and point also gives the sink
// its corners' colours (GeometrySink::VertexColors).
//
// The decoders read the lists as the shapes define them and, where the
// reference library misbehaves, do the sound thing and warn:
//  * a face or strip with fewer than 3 corners is skipped, and the rest of
//    the shape kept (the reference drops the rest of an IndexedFaceSet, and
//    reads garbage for a short indexed strip);
//  * a face with an index beyond the coordinate list is skipped (the
//    reference reads past its array);
//  * a FaceSet or TriangleStripSet count below 3 skips its coordinates, so
//    the next face starts after them (the reference crashes on short faces
//    and reuses the coordinates of short strips);
//  * a negative count takes every coordinate left, wherever it stands (the
//    reference understands -1 only as the sole count, and crashes or hangs
//    otherwise); counts beyond the coordinate list skip that face.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/drawing/traversal_state.h"
#include "scene/geometry_sink.h"
#include "scene/scene_node.h"
#include "scene/drawing/smooth_normals.h"
#include "scene/stop_check.h"
#include "scene/drawing/vertex_attributes.h"

class FaceEmitter {
 public:
  struct Options {
    bool triangulate = false;  // split polygons into triangles
    bool convexFaces = true;   // ShapeHints faceType CONVEX: fans; otherwise the ear clipper
    // Told of every face, line and point (and the ear clipper's work);
    // once it says stop, nothing more goes to the sink. Null: never stops.
    StopCheck* stop = nullptr;
    Place place;  // the shape's node, told to the sink before BeginShape
    // Counts the faces given, for the read's limit: a polygon its
    // triangles (split or not), a line its segments, a point one.
    uint64_t* faceCount = nullptr;
    DrawStyle style = DrawStyle::kFilled;  // faces become outlines or vertices under LINES or POINTS
    // The texture in force: every material sent names it, and a shape
    // under no Material gets the default material with it.
    std::shared_ptr<const Texture> texture;
  };

  // `nameShape` is asked once, when the first face goes out. `attributes`
  // gives the lists the corner values index.
  FaceEmitter(GeometrySink& sink, std::shared_ptr<const PointList> points, const Matrix& model, Options options,
              std::function<std::string()> nameShape, const AttributeState& attributes = {});
  FaceEmitter(const FaceEmitter&) = delete;
  FaceEmitter& operator=(const FaceEmitter&) = delete;

  // Gives the shape the smooth normals the reference makes for it
  // (smooth_normals.h), into `normals`, an empty list with a fresh id: its
  // faces are held until Finish, which works the normals out and sends
  // them all. Call before the first face, for a shape without normals.
  void SmoothNormals(float creaseAngle, bool clockwise, SmoothNormals::Sharing sharing,
                     std::shared_ptr<PointList> normals);

  // A face of at least 3 corners, all within points(), with their values.
  void Polygon(std::span<const uint32_t> corners, const CornerValues& values = {});
  // A triangle strip of at least 3 corners, all within points().
  void Strip(std::span<const uint32_t> corners, const CornerValues& values = {});
  // A polyline of at least 2 corners, all within points(); with materials,
  // one per segment (it goes out as one line per run of equal ones), or,
  // where the shape's material goes per vertex, one per corner.
  void Line(std::span<const uint32_t> corners, std::span<const uint32_t> segmentMaterials = {});
  // A point within points(), with its material number (-1: the overall one).
  void Point(uint32_t corner, int64_t material = -1);
  // Ends the shape, if it began.
  void Finish();

  size_t pointCount() const { return points_->points.size(); }
  const std::vector<Vec3>& points() const { return points_->points; }
  DrawStyle style() const { return options_.style; }
  size_t normalCount() const { return normals_ ? normals_->points.size() : 0; }
  size_t texCoordCount() const { return texCoords_ ? texCoords_->points.size() : 0; }
  // The list the corners' normals index, when the shape makes its own:
  // before the first face.
  void SetNormals(std::shared_ptr<const PointList> normals) { normals_ = std::move(normals); }

 private:
  // The triangle of the corners at positions a, b, c; `triangle` is its
  // number within a strip, for values given per triangle.
  void Triangle(std::span<const uint32_t> corners, const CornerValues& values, size_t a, size_t b, size_t c,
                size_t triangle = 0);
  void Begin();
  // A face or strip held for smoothing, and all of them sent at the end.
  void Hold(std::span<const uint32_t> corners, const CornerValues& values, bool strip);
  void SendHeld();
  // Under DrawStyle LINES and POINTS: a face's outline, its new vertices.
  void Outline(std::span<const uint32_t> corners, const CornerValues& values);
  // The outlines of a face's triangles, for faces not known to be convex:
  // the reference's renderer splits every such face of more than 3 corners
  // and draws its triangles' edges, the inner ones too.
  void TriangleOutlines(std::span<const uint32_t> corners, const CornerValues& values);
  // Under POINTS a face's (strip's, line's) vertices are noted, and sent
  // at the end, each once: the reference's renderer draws a vertex once
  // for every face that has it, all at one place, where the last one drawn
  // shows (its depth test passes equal depths), so each goes out in the
  // order first drawn, with the material it was last drawn with.
  void Vertices(std::span<const uint32_t> corners, const CornerValues& values);
  void SendVertices();
  void UseMaterial(uint32_t index);
  // The colours of the next face's, line's or point's corners, from their
  // material indices (none: plain corners), where they go per vertex.
  void SendColors(std::span<const uint32_t> materials);
  // Material 0 when the shape has materials (or a texture) and none was
  // sent yet: faces (lines, points) without material values of their own.
  void UseOverallMaterial();
  void Count(uint64_t faces) {
    if (options_.faceCount) *options_.faceCount += faces;
  }
  // Counts `work` against the stop check; true when the shape must end here.
  bool Stopped(uint64_t work) { return options_.stop != nullptr && options_.stop->Stopped(work); }

  GeometrySink& sink_;
  std::shared_ptr<const PointList> points_;
  Matrix model_;
  Options options_;
  std::function<std::string()> nameShape_;
  bool begun_ = false;
  std::shared_ptr<const PointList> normals_;    // null when the shape has none
  std::shared_ptr<const PointList> texCoords_;  // null when the shape has none
  std::shared_ptr<const MaterialLists> materials_;
  uint64_t material_ = UINT64_MAX;              // the index last sent to the sink
  bool colorsPerVertex_ = false;                // materials bound per vertex: corners carry colours
  std::vector<Vec3> colors_;                             // the corners' colours, for the sink
  std::vector<uint32_t> outlineMaterials_;               // an outline's corners' materials
  std::vector<Vec3> polygon_;                            // a polygon's points, for the ear clipper
  std::vector<std::array<uint32_t, 3>> triangles_;       // what the ear clipper made
  std::vector<uint32_t> outline_;                        // a face's corners and its first again
  // Under POINTS: the vertices drawn, in the order first drawn, and each
  // point's last material (kOverallMaterial: none of its own; kNotDrawn).
  static constexpr uint32_t kNotDrawn = UINT32_MAX, kOverallMaterial = UINT32_MAX - 1;
  std::vector<uint32_t> pointOrder_;
  std::vector<uint32_t> pointMaterials_;

  // Smoothing: the faces as they came, until Finish.
  struct HeldFace {
    uint32_t corners = 0, count = 0;       // in heldCorners_
    uint32_t texCoords = UINT32_MAX;       // in heldTexCoords_, parallel to the corners; none
    uint32_t materials = UINT32_MAX;       // in heldMaterials_; none
    uint32_t materialCount = 0;
    bool materialsPerTriangle = false;
    bool strip = false;
  };
  std::unique_ptr<::SmoothNormals> smoothing_;
  std::shared_ptr<PointList> smoothNormals_;
  std::vector<HeldFace> held_;
  std::vector<uint32_t> heldCorners_, heldTexCoords_, heldMaterials_;
};

// coordIndex of an IndexedFaceSet (faces) or IndexedTriangleStripSet
// (strips), one index at a time: any negative index ends a face or strip,
// and the end of the list ends the last one.
class IndexedFaceDecoder {
 public:
  // `attributes` (if any) is told every corner and face.
  IndexedFaceDecoder(FaceEmitter& emitter, Warnings& warnings, bool strips, CornerAttributes* attributes = nullptr)
      : emitter_(emitter),
        warnings_(warnings),
        strips_(strips),
        pointCount_(emitter.pointCount()),
        attributes_(attributes && attributes->active() ? attributes : nullptr) {}

  // `placeOf()` gives the index's place; it is asked only for a warning.
  template <class PlaceOf>
  void Add(int64_t index, PlaceOf placeOf) {
    uint64_t position = position_++;
    if (index < 0) {
      if (face_.size() < 3 && !outOfRange_) closePlace_ = placeOf();
      Close();
      return;
    }
    if (attributes_) attributes_->AddCorner(position, index);
    if (uint64_t(index) >= pointCount_ && !outOfRange_) {
      outOfRange_ = true;
      badIndex_ = index;
      badPlace_ = placeOf();
    }
    face_.push_back(uint32_t(index));
  }
  // The list ended at `place`.
  void End(Place place) {
    closePlace_ = place;
    if (!face_.empty() || outOfRange_) Close();
  }

 private:
  void Close();

  FaceEmitter& emitter_;
  Warnings& warnings_;
  bool strips_;
  size_t pointCount_;
  CornerAttributes* attributes_;
  uint64_t position_ = 0;  // in coordIndex
  std::vector<uint32_t> face_;
  bool outOfRange_ = false;
  int64_t badIndex_ = 0;
  Place badPlace_;    // of the first index out of range in this face
  Place closePlace_;  // where a short face ended
};

// A QuadMesh: verticesPerColumn rows of verticesPerRow coordinates each,
// from startIndex on.
struct QuadMeshFields {
  int32_t startIndex = 0;
  int32_t rows = 1;     // verticesPerColumn
  int32_t columns = 1;  // verticesPerRow
};

// Where a QuadMesh's normals come from: none; the scene's, by the binding
// `given` (the reference reads a quad mesh's bindings without their
// _INDEXED part: it has no index fields); or, when `made` is given, made
// into it as the reference makes them (QuadMeshNormals in
// smooth_normals.h), for the rows that are drawn.
// With `texCoords`, the emitter's texture coordinates go one per grid
// vertex, as the reference binds them (a list too short for the grid is
// left out, with a warning).
struct QuadMeshShading {
  std::optional<Binding> given;
  std::shared_ptr<PointList> made;
  bool texCoords = false;
};

// Each cell between rows r and r + 1 and columns c and c + 1 becomes
// ((r,c) (r+1,c) (r+1,c+1)) and ((r,c) (r+1,c+1) (r,c+1)), cell by cell
// along a row pair, row pairs from the first down, as the reference splits
// its quad strips. Fewer than 2 rows or columns draw nothing. Rows that
// would reach past the coordinates (or a negative startIndex) are skipped
// with a warning, and the rows before them drawn (the reference reads past
// its array).
// Normals and materials go as the reference hands them out at each corner
// (shape_faces.cpp says how for each binding); `materials` is the binding
// of the materials in force, none when the scene gives none. A given
// normal list too short for its binding leaves the mesh without normals,
// with a warning.
void DrawQuadMesh(FaceEmitter& emitter, Warnings& warnings, const QuadMeshFields& mesh, Place place,
                  const QuadMeshShading& shading = {}, std::optional<Binding> materials = std::nullopt);

// numVertices of a FaceSet (faces) or TriangleStripSet (strips) over the
// coordinates from startIndex on; `place` is the shape's, for warnings.
void DrawCountedFaces(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex,
                      std::span<const int32_t> numVertices, bool strips, Place place,
                      CornerAttributes* attributes = nullptr);
