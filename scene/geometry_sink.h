// scene/geometry_sink.h - what the reader yields, shape by shape.
//
// The reader walks the scene as it reads it and calls a sink for every shape
// it draws; the sink knows nothing of Inventor and the reader nothing of
// files, so each is tested without the other.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "scene/geometry.h"

class GeometrySink {
 public:
  virtual ~GeometrySink() = default;

  // A shape begins. `name` is a name for it (its DEF name, or its nearest
  // DEF'd ancestor's with a number, or its node kind with a number), made of
  // bytes above 0x20. Its faces, lines and points index `points`, which the reader keeps alive
  // and unchanged until EndShape; `model` places them in world space. The
  // same list under the same matrix may come again for another shape.
  virtual void BeginShape(std::string_view name, const PointList& points, const Matrix& model) = 0;

  // One face of the current shape: at least 3 corners, each an index below
  // points.size(), in the order that gives the face its winding.
  virtual void Face(std::span<const uint32_t> corners) = 0;

  // One polyline of the current shape: at least 2 corners, each an index
  // below points.size(), joined in order (a line set's lines).
  virtual void Line(std::span<const uint32_t> corners) = 0;

  // One point of the current shape, an index below points.size() (a point
  // set's points).
  virtual void Point(uint32_t corner) = 0;

  // The current shape is complete (it may have had no faces, lines or points).
  virtual void EndShape() = 0;
};
