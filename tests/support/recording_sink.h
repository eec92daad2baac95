// tests/support/recording_sink.h - a GeometrySink that writes down what it gets.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "scene/geometry_sink.h"
#include "scene/transforms.h"

struct RecordedShape {
  std::string name;
  uint64_t listId = 0;
  std::vector<Vec3> points;  // the list as the shape saw it
  Matrix model;
  std::vector<std::vector<uint32_t>> faces;
  std::vector<std::vector<uint32_t>> lines;
  std::vector<uint32_t> drawnPoints;

  // "(0 1 2) (0 2 3)": the faces as corner numbers.
  std::string Faces() const { return Lists(faces); }
  // "(0 1 2) (3 4)": the lines as corner numbers.
  std::string Lines() const { return Lists(lines); }
  // "0 3 4": the points as corner numbers.
  std::string Points() const {
    std::ostringstream text;
    for (size_t i = 0; i < drawnPoints.size(); ++i) text << (i ? " " : "") << drawnPoints[i];
    return text.str();
  }
  static std::string Lists(const std::vector<std::vector<uint32_t>>& lists) {
    std::ostringstream text;
    for (size_t i = 0; i < lists.size(); ++i) {
      text << (i ? " (" : "(");
      for (size_t k = 0; k < lists[i].size(); ++k) text << (k ? " " : "") << lists[i][k];
      text << ")";
    }
    return text.str();
  }
  // The corner's point placed in world space.
  Vec3 World(uint32_t corner) const { return PlacePoint(points[corner], model); }
};

class RecordingSink : public GeometrySink {
 public:
  void BeginShape(std::string_view name, const PointList& points, const Matrix& model) override {
    shapes.push_back(RecordedShape{std::string(name), points.id, points.points, model, {}, {}, {}});
    open = true;
  }
  void Face(std::span<const uint32_t> corners) override {
    shapes.back().faces.emplace_back(corners.begin(), corners.end());
  }
  void Line(std::span<const uint32_t> corners) override {
    shapes.back().lines.emplace_back(corners.begin(), corners.end());
  }
  void Point(uint32_t corner) override { shapes.back().drawnPoints.push_back(corner); }
  void EndShape() override { open = false; }

  // "name: faces; name: faces".
  std::string Summary() const {
    std::string text;
    for (const RecordedShape& shape : shapes) {
      if (!text.empty()) text += "; ";
      text += shape.name + ": " + shape.Faces();
    }
    return text;
  }

  std::vector<RecordedShape> shapes;
  bool open = false;
};
