// fuzz/checking_sink.h - a GeometrySink that stops the fuzzer on any call
// that breaks the contract in geometry_sink.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "scene/geometry_sink.h"

// Checks each call against the contract in geometry_sink.h.
class CheckingSink : public GeometrySink {
 public:
  // Keeps only the address of `points`, so the caller's list must stay alive until EndShape; later
  // calls read its size afresh.
  void BeginShape(std::string_view name, const PointList& points, const Matrix&, VertexLists lists) override {
    if (open_) InvariantBroken("BeginShape inside a shape");
    if (name.empty()) InvariantBroken("a shape without a name");
    for (char c : name) {
      // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
      // be taken for a control byte.
      if (static_cast<unsigned char>(c) <= 0x20) InvariantBroken("a blank or control byte in the name");
    }
    open_ = true;
    points_ = &points;
    lists_ = lists;
    // A count left over from an earlier shape must not satisfy this shape's first face.
    colors_ = kNoColors;
  }
  void Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
            std::span<const uint32_t> texCoords) override {
    if (!open_) InvariantBroken("a face outside a shape");
    if (corners.size() < 3) InvariantBroken("a face of fewer than 3 corners");
    UseColors(corners.size());
    for (uint32_t corner : corners) {
      if (corner >= points_->points.size()) InvariantBroken("a corner beyond the point list");
    }
    CheckValues(normals, lists_.normals, corners.size(), "a normal index: none in the list, too few or beyond");
    CheckValues(texCoords, lists_.texCoords, corners.size(), "a texture index: none in the list, too few or beyond");
  }
  void Material(const SurfaceMaterial&) override {
    if (!open_) InvariantBroken("a material outside a shape");
  }
  void VertexColors(std::span<const Vec3> colors) override {
    if (!open_ || !lists_.colorsPerVertex) InvariantBroken("vertex colours outside a shape that has them");
    // An empty span is stored as 0, which still counts as an announcement; a second call before
    // the next face, line or point replaces the count.
    colors_ = colors.size();
  }
  void Line(std::span<const uint32_t> corners) override {
    if (!open_) InvariantBroken("a line outside a shape");
    if (corners.size() < 2) InvariantBroken("a line of fewer than 2 corners");
    UseColors(corners.size());
    for (uint32_t corner : corners) {
      if (corner >= points_->points.size()) InvariantBroken("a corner beyond the point list");
    }
  }
  void Point(uint32_t corner) override {
    if (!open_) InvariantBroken("a point outside a shape");
    // A point has one corner, so the count before it must be 0 or 1.
    UseColors(1);
    if (corner >= points_->points.size()) InvariantBroken("a point beyond the point list");
  }
  void EndShape() override {
    if (!open_) InvariantBroken("EndShape outside a shape");
    open_ = false;
  }
  bool open() const { return open_; }

 private:
  // Empty `values` pass whether or not there is a list. Otherwise there must be a list and one
  // index per corner: 3 normals for a face of 4 corners stop the run.
  void CheckValues(std::span<const uint32_t> values, const PointList* list, size_t corners, const char* broken) {
    if (values.empty()) return;
    if (!list || values.size() != corners) InvariantBroken(broken);
    for (uint32_t value : values) {
      if (value >= list->points.size()) InvariantBroken(broken);
    }
  }
  // In a shape with vertex colours, each face, line and point follows its
  // colours: none (the material's) or one per corner.
  void UseColors(size_t corners) {
    if (!lists_.colorsPerVertex) return;
    if (colors_ == kNoColors || (colors_ != 0 && colors_ != corners)) {
      InvariantBroken("a face, line or point of a coloured shape without its corners' colours");
    }
    // Each announcement serves one call: after 4 colours a face of 4 corners passes, and a second
    // face without a new VertexColors stops.
    colors_ = kNoColors;
  }
  // Kept apart from 0, which is a valid count.
  static constexpr size_t kNoColors = SIZE_MAX;
  size_t colors_ = kNoColors;  // the count VertexColors gave for the next call
  VertexLists lists_;
  bool open_ = false;
  // Not owned, and read only after `open_` has been checked, so the null start value is never
  // followed.
  const PointList* points_ = nullptr;
};
