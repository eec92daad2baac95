// batch/scene_obj_writer.h - the OBJ text of a scene, shape by shape.
//
// The reader hands shapes to this sink as it reads; each shape with at least
// one face, line or point becomes an object:
//
//   # korvel 0.2.0 from robot.iv      (WriteHeader, once, first)
//   o Body                            (the shape's name, at its first face)
//   v 0 1.5 -2                        (its points in world space, unless an
//   ...                                earlier shape wrote the same list
//   f 1 2 3                            under the same matrix)
//   f 1 3 4 5                         (1-based vertex numbers over the file)
//   l 1 2 3                           (a polyline of a line set)
//   p 4                               (a point of a point set)
//
// A shape without faces, lines or points writes nothing. Points are placed as the reference
// library places them: p · M in binary32, divided by w; under the identity
// they are written as read, bit for bit. Lines end in LF. The text goes to an
// OutputBuffer, whose error() tells whether it reached the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "batch/output_buffer.h"
#include "scene/geometry_sink.h"

class SceneObjWriter final : public GeometrySink {
 public:
  explicit SceneObjWriter(OutputBuffer& out) : out_(out) {}

  // "# korvel VERSION from SOURCE": SOURCE is the input's base name, or
  // whatever the caller calls standard input.
  void WriteHeader(std::string_view source);

  void BeginShape(std::string_view name, const PointList& points, const Matrix& model) override;
  void Face(std::span<const uint32_t> corners) override;
  void Line(std::span<const uint32_t> corners) override;
  void Point(uint32_t corner) override;
  void EndShape() override;

  // What has been written so far, for the one-line summary of a file.
  uint64_t vertices() const { return vertices_; }
  uint64_t faces() const { return faces_; }
  uint64_t lines() const { return lines_; }
  uint64_t points() const { return pointsWritten_; }
  // Vertices whose placed coordinates are infinite or NaN (a w of 0, or an
  // overflow), written as "inf" or "nan" all the same.
  uint64_t nonFiniteVertices() const { return nonFinite_; }

 private:
  // A coordinate list as placed by one matrix: the same pair gives the same
  // vertices, so they are written once. Matrices compare by their bits.
  struct PlacedList {
    uint64_t listId;
    std::array<uint32_t, 16> matrixBits;
    friend bool operator==(const PlacedList&, const PlacedList&) = default;
  };
  struct PlacedListHash {
    size_t operator()(const PlacedList& key) const;
  };

  // The `o` line, and the vertices when they are new; sets base_.
  void StartObject();
  void WriteVertices(const PointList& points, const Matrix& model);
  // "KEYWORD n n n...": a face's or a line's vertex numbers.
  void WriteCorners(char keyword, std::span<const uint32_t> corners);

  OutputBuffer& out_;
  std::unordered_map<PlacedList, uint64_t, PlacedListHash> firstVertex_;  // 1-based number
  // The shape in progress: between BeginShape and EndShape.
  std::string name_;
  const PointList* points_ = nullptr;
  Matrix model_;  // a copy: a caller's matrix need not outlive BeginShape
  bool objectStarted_ = false;
  uint64_t base_ = 0;  // vertex number of the shape's point 0
  uint64_t vertices_ = 0;
  uint64_t faces_ = 0;
  uint64_t lines_ = 0;
  uint64_t pointsWritten_ = 0;
  uint64_t nonFinite_ = 0;
};
