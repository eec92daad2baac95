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
  std::vector<Vec3> normals;    // the shape's lists, as it saw them (empty: none)
  std::vector<Vec3> texCoords;
  bool hasNormals = false, hasTexCoords = false;
  // Per face: its normal and texture indices, and the material in force
  // (written as its diffuse red, "-" for none).
  std::vector<std::vector<uint32_t>> faceNormals, faceTexCoords;
  std::vector<std::string> faceMaterials;

  // "(0 1 2 n0 0 0 t0 1 2 m1)": the faces with what they carry.
  std::string Attributes() const {
    std::ostringstream text;
    for (size_t i = 0; i < faces.size(); ++i) {
      text << (i ? " (" : "(");
      for (size_t k = 0; k < faces[i].size(); ++k) text << (k ? " " : "") << faces[i][k];
      auto list = [&text](char key, const std::vector<uint32_t>& values) {
        if (values.empty()) return;
        text << ' ' << key;
        for (size_t k = 0; k < values.size(); ++k) text << (k ? " " : "") << values[k];
      };
      list('n', faceNormals[i]);
      list('t', faceTexCoords[i]);
      if (faceMaterials[i] != "-") text << " m" << faceMaterials[i];
      text << ")";
    }
    return text.str();
  }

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
  void BeginShape(std::string_view name, const PointList& points, const Matrix& model,
                  VertexLists lists) override {
    RecordedShape shape;
    shape.name = name;
    shape.listId = points.id;
    shape.points = points.points;
    shape.model = model;
    shape.hasNormals = lists.normals != nullptr;
    shape.hasTexCoords = lists.texCoords != nullptr;
    if (lists.normals) shape.normals = lists.normals->points;
    if (lists.texCoords) shape.texCoords = lists.texCoords->points;
    tree += std::string(name) + ' ';
    shapes.push_back(std::move(shape));
    material = "-";
    open = true;
  }
  void Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
            std::span<const uint32_t> texCoords) override {
    RecordedShape& shape = shapes.back();
    shape.faces.emplace_back(corners.begin(), corners.end());
    shape.faceNormals.emplace_back(normals.begin(), normals.end());
    shape.faceTexCoords.emplace_back(texCoords.begin(), texCoords.end());
    shape.faceMaterials.push_back(material);
  }
  void Material(const SurfaceMaterial& value) override {
    std::ostringstream text;
    text << value.diffuse.x;
    material = text.str();
    materials.push_back(value);
  }
  void Line(std::span<const uint32_t> corners) override {
    shapes.back().lines.emplace_back(corners.begin(), corners.end());
  }
  void Point(uint32_t corner) override { shapes.back().drawnPoints.push_back(corner); }
  void EndShape() override { open = false; }
  void BeginGroup(std::string_view name, const Matrix& model) override {
    tree += "(" + std::string(name) + "@" + std::to_string(int(model.m[3][0])) + " ";
    ++openGroups;
  }
  void EndGroup() override {
    tree += ") ";
    --openGroups;
  }

  // "name: faces with attributes; ...".
  std::string AttributeSummary() const {
    std::string text;
    for (const RecordedShape& shape : shapes) {
      if (!text.empty()) text += "; ";
      text += shape.name + ": " + shape.Attributes();
    }
    return text;
  }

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
  std::vector<SurfaceMaterial> materials;  // every Material call, in order
  std::string material = "-";
  bool open = false;
  // The shapes' names within the groups drawn: "(Name@X Shape_1 ) ", X the
  // x of the matrix's translation where the group begins.
  std::string tree;
  int openGroups = 0;
};
