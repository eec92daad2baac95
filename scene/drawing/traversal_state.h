// scene/drawing/traversal_state.h - the state a traversal carries from node to node.
//
// Property and transform nodes change it as they are read (or drawn again
// through a USE); shapes are drawn under it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scene/drawing/primitive_shapes.h"
#include "scene/drawing/texture_coordinates.h"
#include "scene/drawing/trim_profiles.h"
#include "scene/drawing/vertex_attributes.h"
#include "scene/geometry.h"
#include "scene/texture.h"

class GeometrySink;

// DrawStyle's style: what a shape's faces become.
enum class DrawStyle : uint8_t {
  kFilled,     // faces
  kLines,      // each face's outline (a polygon's, not its triangles'), as lines
  kPoints,     // each vertex, once per shape, as a point
  kInvisible,  // nothing
};

// What a traversal carries from node to node. Separators save and restore
// all of it; TransformSeparators only the matrix.
struct TraversalState {
  Matrix model;
  std::shared_ptr<const PointList> coordinates;  // the list in force
  float metresPerUnit = 1;
  bool convexFaces = true;   // ShapeHints faceType
  float creaseAngle = 0;     // ShapeHints: above 0, face sets without normals are drawn smooth
  bool clockwise = false;    // ShapeHints vertexOrdering CLOCKWISE: made normals face the other way
  DrawStyle drawStyle = DrawStyle::kFilled;
  int32_t switchValue = -1;  // what whichChild -2 inherits
  Complexity complexity;       // how finely Cone, Cylinder, Sphere and NURBS shapes are cut
  bool cameraInForce = false;  // SCREEN_SPACE complexity is judged as if there were none
  Vec3 viewer{0, 0, 0};      // the last camera's place in world space: what a LOD measures from
  AttributeState attributes;  // normals, texture coordinates, materials (vertex_attributes.h)
  ProfileState profiles;      // what trims NURBS surfaces (trim_profiles.h)
  std::shared_ptr<const Texture> texture;  // the Texture2 in force; null for none
  TextureMapping textureMapping;           // the texture matrix and coordinate function (texture_coordinates.h)
  std::string fontName = "defaultFont";  // the Font or FontStyle in force: what text is drawn in
  float fontSize = 10;
  GeometrySink* groups = nullptr;  // told where each drawn Separator begins and ends
};
