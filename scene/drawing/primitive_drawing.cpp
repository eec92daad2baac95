// scene/drawing/primitive_drawing.cpp - Cube, Cone, Cylinder and Sphere out to the sink.
//
// The fields are read here; the triangles are made by primitive_shapes.
// Each shape gets a point list of its own, in object space, placed by the
// model matrix like any coordinate list.
#include <utility>

#include "scene/drawing/attribute_nodes.h"
#include "scene/drawing/primitive_shapes.h"
#include "scene/drawing/scene_drawer.h"
#include "scene/drawing/texture_coordinates.h"

namespace {

float FloatField(const SceneNode& node, std::string_view name, float fallback) {
  const FieldValue* value = node.Field(name);
  return value && !value->floats.empty() ? value->floats[0] : fallback;
}

// A shape uses its fields whether or not they are marked ignored (~), as the
// reference does; only `parts ~` without a value keeps the default.
uint32_t PartsField(const SceneNode& node, PrimitiveKind kind, uint32_t fallback) {
  const FieldValue* value = node.Field("parts");
  if (!value || (value->ignored && value->word.empty())) return fallback;
  return PartBits(kind, value->word);
}

struct Made {
  PrimitiveMesh mesh;
  float complexity = 0;  // c, as the shape used it
};

template <class Fields, class MakeMesh>
Made WithComplexity(const Fields& fields, const TraversalState& state, MakeMesh make) {
  float c = ComplexityFactor(state.complexity, BoxOf(fields), state.model);
  return Made{make(fields, c), c};
}

Made MakePrimitive(const SceneNode& node, const TraversalState& state) {
  switch (node.kind->role) {
    case NodeRole::kCube:
      return Made{CubeMesh({FloatField(node, "width", 2), FloatField(node, "height", 2), FloatField(node, "depth", 2)}),
                  0};
    case NodeRole::kCone:
      return WithComplexity(ConeFields{PartsField(node, PrimitiveKind::kCone, kConeAll),
                                       FloatField(node, "bottomRadius", 1), FloatField(node, "height", 2)},
                            state, ConeMesh);
    case NodeRole::kCylinder:
      return WithComplexity(CylinderFields{PartsField(node, PrimitiveKind::kCylinder, kCylinderAll),
                                           FloatField(node, "radius", 1), FloatField(node, "height", 2)},
                            state, CylinderMesh);
    default:
      return WithComplexity(SphereFields{FloatField(node, "radius", 1)}, state, SphereMesh);
  }
}

}  // namespace

void SceneDrawer::DrawPrimitive(const SceneNode& node, const TraversalState& state) {
  const NodeRole role = node.kind->role;
  if (role != NodeRole::kCube && state.complexity.type == ComplexityType::kScreenSpace && state.cameraInForce) {
    warnings_.Add("screen-space-camera", node.place,
                  std::string(node.kind->name) +
                      " under SCREEN_SPACE complexity after a camera: cut as if seen without the camera");
  }
  Made made = MakePrimitive(node, state);
  if (role == NodeRole::kSphere && 30.0f * made.complexity >= float(kMaxSphereStacks + 1)) {
    warnings_.Add("sphere-stacks", node.place,
                  "a Sphere's complexity asks for more than " + std::to_string(kMaxSphereStacks) +
                      " stacks; it is cut into " + std::to_string(kMaxSphereStacks));
  }
  // Texture coordinates where a texture is in force: the shape's own
  // mapping, or under TextureCoordinatePlane the plane's over its points,
  // which the corners then index. The reference's renderer lets the plane
  // (and the environment, which follows the camera: none are written)
  // replace the shape's own, while its other functions leave it; its
  // callbacks hand out the shape's own under every function, which nobody
  // sees under those two.
  const TextureMapping& mapping = state.textureMapping;
  const bool byPlane = mapping.function == TextureFunction::kPlane;
  std::shared_ptr<PointList> texCoords;
  if (state.texture && (mapping.function != TextureFunction::kEnvironment || MadeByFunction(node, mapping))) {
    texCoords = NewPointList();
    texCoords->points = byPlane ? PlaneTexCoords(made.mesh.points, mapping.directionS, mapping.directionT)
                                : std::move(made.mesh.texCoords);
    TransformInPlace(texCoords->points, mapping.matrix);
  }
  auto points = NewPointList();
  points->points = std::move(made.mesh.points);

  std::string_view own = node.name;
  std::string_view ancestor = ancestors_.empty() ? std::string_view() : ancestors_.back();
  auto nameShape = [this, own, ancestor, kind = node.kind->name] { return names_.Next(own, ancestor, kind); };
  // Materials: the one in force, or, bound PER_PART, each part's own.
  // Normals: the shape's own, which make its curved sides smooth.
  AttributeState attributes = OverallMaterialOnly(state.attributes).state;
  const bool withNormals = options_.normals == NormalSource::kCoin && !made.mesh.normals.empty();
  if (withNormals) {
    auto normals = NewPointList();
    normals->points = std::move(made.mesh.normals);
    attributes.normals = std::move(normals);
  }
  attributes.texCoords = texCoords;
  // Its triangles are made already: no splitting, but counted against the limit.
  FaceEmitter::Options options{.stop = &stop_, .place = node.place, .faceCount = budget_.faceCounter(),
                               .style = state.drawStyle, .texture = state.texture};
  FaceEmitter emitter(sink_, std::move(points), state.model, options, nameShape, attributes);
  const Binding binding = state.attributes.materialBinding;
  const PrimitiveKind kind = role == NodeRole::kCube     ? PrimitiveKind::kCube
                             : role == NodeRole::kCone   ? PrimitiveKind::kCone
                             : role == NodeRole::kCylinder ? PrimitiveKind::kCylinder
                                                           : PrimitiveKind::kSphere;
  // A Cube's parts are its faces: Coin binds per face as per part there
  // (and only there).
  const bool perFace = binding == Binding::kPerFace || binding == Binding::kPerFaceIndexed;
  const bool perPart = state.attributes.materials &&
                       (binding == Binding::kPerPart || binding == Binding::kPerPartIndexed ||
                        (kind == PrimitiveKind::kCube && perFace));
  // Parts left out by `parts` take no number: the reference counts the
  // parts it draws, so a Cylinder's bottom is 1 without its top.
  bool drawn[8] = {};
  for (const PrimitiveTriangle& triangle : made.mesh.triangles) drawn[PerPartIndex(kind, triangle.part)] = true;
  const std::vector<PrimitiveTriangle>& triangles = made.mesh.triangles;
  const bool outlines = state.drawStyle == DrawStyle::kLines;
  for (size_t t = 0; t < triangles.size(); ++t) {
    const PrimitiveTriangle& triangle = triangles[t];
    CornerValues values;
    if (withNormals) values.normals = triangle.normals;
    if (texCoords) values.texCoords = byPlane ? triangle.corners : triangle.texCoords;
    uint32_t materials[4];
    if (perPart) {
      uint32_t part = 0;
      for (int before = 0; before < PerPartIndex(kind, triangle.part); ++before) part += drawn[before] ? 1 : 0;
      materials[0] = materials[1] = materials[2] = materials[3] = part;
      values.materials = std::span<const uint32_t>(materials, 3);
    }
    if (outlines && triangle.quadWithNext && t + 1 < triangles.size()) {
      // Outlined as the renderer draws it: a quad, without its diagonal.
      const uint32_t quad[4] = {triangle.corners[0], triangle.corners[1], triangle.corners[2],
                                triangles[++t].corners[2]};
      CornerValues outline;
      if (perPart) outline.materials = materials;
      emitter.Polygon(quad, outline);
      continue;
    }
    emitter.Polygon(triangle.corners, values);
  }
  emitter.Finish();
}
