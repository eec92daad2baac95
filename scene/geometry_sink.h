// scene/geometry_sink.h - what the reader yields, shape by shape.
//
// The reader walks the scene as it reads it and calls a sink for every shape
// it draws; the sink knows nothing of Inventor and the reader nothing of
// files, so each is tested without the other.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "scene/diagnostics.h"
#include "scene/geometry.h"

// The lists a shape's faces index besides its points; null for a list the
// scene does not give (then no face of the shape refers to it). Like the
// points, they stay alive and unchanged until EndShape, and the same list
// (by id) may come again for another shape.
struct VertexLists {
  const PointList* normals = nullptr;    // in object space, as the file gave them (any length)
  const PointList* texCoords = nullptr;  // (s, t) in x and y; z is 0
  // The shape's material goes per vertex: each face, line and point comes
  // after a VertexColors call that gives its corners' colours.
  bool colorsPerVertex = false;
};

class GeometrySink {
 public:
  virtual ~GeometrySink() = default;

  // Where the node of the shape about to begin stands in its file, said
  // just before BeginShape, for a sink that reports what it found in the
  // shape's points (a vertex placed at infinity). Ignored by default.
  virtual void ShapeAt(Place /*place*/) {}

  // A Separator is entered: the shapes and groups that come before its
  // EndGroup are drawn inside it, so a sink can keep the scene's tree.
  // `name` is its DEF name (empty for none); `model` the matrix in force
  // where it begins, which its shapes' matrices start from. A USE'd
  // Separator is entered again at every use. Calls nest as the Separators
  // do, and every BeginGroup has its EndGroup, even when drawing stops.
  // Ignored by default.
  virtual void BeginGroup(std::string_view /*name*/, const Matrix& /*model*/) {}
  virtual void EndGroup() {}

  // A shape begins. `name` is a name for it (its DEF name, or its nearest
  // DEF'd ancestor's with a number, or its node kind with a number), made of
  // bytes above 0x20. Its faces, lines and points index `points`, which the reader keeps alive
  // and unchanged until EndShape; `model` places them in world space. The
  // same list under the same matrix may come again for another shape.
  virtual void BeginShape(std::string_view name, const PointList& points, const Matrix& model,
                          VertexLists lists = {}) = 0;

  // One face of the current shape: at least 3 corners, each an index below
  // points.size(), in the order that gives the face its winding. `normals`
  // and `texCoords` are either empty (this face has none) or parallel to
  // `corners`, indexing the shape's lists; they are empty whenever the
  // shape's list is null.
  virtual void Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals = {},
                    std::span<const uint32_t> texCoords = {}) = 0;

  // The material of the faces that follow, up to the next call or the end of
  // the shape. Called only for shapes drawn under a material the scene
  // gives (a Material, BaseColor or colours in a VertexProperty) or under a
  // texture (every material then names it; a shape under no Material gets
  // the default with it); a shape under neither gets no call, and has the
  // default. Called after BeginShape, before
  // the shape's first face, and again before any face whose material
  // differs from the one before it. A sink that writes no materials
  // ignores it.
  virtual void Material(const SurfaceMaterial& /*material*/) {}

  // The colours (diffuse red, green, blue, as the scene gives them) of the
  // corners of the face, line or point that comes next, parallel to its
  // corners, or empty (its corners take the colour of the material in
  // force).
  // Called only in shapes begun with colorsPerVertex, before each of their
  // faces, lines and points; the material call still gives each face its
  // first corner's material. A sink that writes no vertex colours ignores it.
  virtual void VertexColors(std::span<const Vec3> /*colors*/) {}

  // One polyline of the current shape: at least 2 corners, each an index
  // below points.size(), joined in order (a line set's lines).
  virtual void Line(std::span<const uint32_t> corners) = 0;

  // One point of the current shape, an index below points.size() (a point
  // set's points).
  virtual void Point(uint32_t corner) = 0;

  // The current shape is complete (it may have had no faces, lines or points).
  virtual void EndShape() = 0;
};
