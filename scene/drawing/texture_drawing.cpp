// scene/drawing/texture_drawing.cpp - the texture coordinates a shape is drawn with.
//
// Where a texture is in force, a face shape's given coordinates go through
// the texture matrix, and a shape given none takes the ones the function in
// force makes (texture_coordinates.h). Without a texture nothing changes:
// given coordinates are written as they are, and none are made.
#include <algorithm>
#include <span>
#include <utility>

#include "scene/drawing/attribute_nodes.h"
#include "scene/drawing/scene_drawer.h"
#include "scene/drawing/texture_coordinates.h"

namespace {

int64_t FirstInteger(const SceneNode& node, std::string_view name, int64_t fallback) {
  const FieldValue* value = node.Field(name);
  return value && !value->integers.empty() ? value->integers[0] : fallback;
}

bool IndexedFaces(NodeRole role) {
  return role == NodeRole::kIndexedFaceSet || role == NodeRole::kIndexedTriangleStripSet;
}

// How many coordinates from startIndex on a counted shape's vertices use:
// the sum of its counts, or all the rest when one is negative.
size_t CountedVertices(const SceneNode& node, size_t available) {
  if (node.kind->role == NodeRole::kQuadMesh) {
    const int64_t rows = FirstInteger(node, "verticesPerColumn", 1), columns = FirstInteger(node, "verticesPerRow", 1);
    return rows > 0 && columns > 0 ? size_t(std::min<int64_t>(rows * columns, int64_t(available))) : 0;
  }
  const FieldValue* counts = node.Field("numVertices");
  if (!counts || counts->integers.empty()) return available;
  size_t total = 0;
  for (int32_t count : counts->integers) {
    if (count < 0) return available;
    total += size_t(count);
    if (total >= available) return available;
  }
  return total;
}

// The coordinates the function makes for `used`, a shape's coordinates.
std::vector<Vec3> MadeTexCoords(std::span<const Vec3> used, const TextureMapping& mapping) {
  switch (mapping.function) {
    case TextureFunction::kPlane: return PlaneTexCoords(used, mapping.directionS, mapping.directionT);
    case TextureFunction::kSphere: return SphereTexCoords(used);
    case TextureFunction::kCylinder: return CylinderTexCoords(used, BoxOfPoints(used));
    default: return BoxTexCoords(used, BoxOfPoints(used));
  }
}

}  // namespace

bool SceneDrawer::MakesTexCoords(const SceneNode& node, const TraversalState& state) const {
  if (!state.texture) return false;
  const TextureFunction function = state.textureMapping.function;
  if (function == TextureFunction::kEnvironment || function == TextureFunction::kOther) return false;
  return !AttributesOfShape(node, state.attributes).HasTexCoords();
}

ShapeTexture SceneDrawer::MapTexture(const SceneNode& node, const TraversalState& state, ShapeAttributes& attributes) {
  ShapeTexture made;
  if (!state.texture) return made;
  const TextureMapping& mapping = state.textureMapping;
  if (attributes.HasTexCoords()) {
    if (!mapping.matrix.IsIdentity()) attributes.state.texCoords = Transformed(*attributes.state.texCoords, mapping);
    return made;
  }
  if (!MadeByFunction(node, mapping)) return made;

  // The list covers the coordinates the shape uses: an indexed shape's are
  // gathered from its coordIndex and looked up through a texture index of
  // their own; a counted shape's are those from startIndex on, one per vertex.
  const std::vector<Vec3>& all = ShapeCoordinates(node, state)->points;
  std::vector<Vec3> used;
  if (IndexedFaces(node.kind->role)) {
    // Sorted, so that the work follows the shape's size, not the list's.
    const FieldValue* coordIndex = node.Field("coordIndex");
    const std::span<const int32_t> indices = coordIndex ? std::span<const int32_t>(coordIndex->integers)
                                                        : std::span<const int32_t>();
    std::vector<int32_t> order;
    order.reserve(indices.size());
    for (int32_t index : indices) {
      if (index >= 0 && size_t(index) < all.size()) order.push_back(index);
    }
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    used.reserve(order.size());
    for (int32_t index : order) used.push_back(all[size_t(index)]);
    made.index.reserve(indices.size());
    for (int32_t index : indices) {
      if (index < 0 || size_t(index) >= all.size()) {
        made.index.push_back(index < 0 ? -1 : 0);  // an end, or a face skipped for its index
      } else {
        made.index.push_back(int32_t(std::lower_bound(order.begin(), order.end(), index) - order.begin()));
      }
    }
  } else {
    const auto start = size_t(std::max<int64_t>(FirstInteger(node, "startIndex", 0), 0));
    if (start < all.size()) {
      used.assign(all.begin() + ptrdiff_t(start),
                  all.begin() + ptrdiff_t(start + CountedVertices(node, all.size() - start)));
    }
  }
  auto list = NewPointList();
  list->points = MadeTexCoords(used, mapping);
  TransformInPlace(list->points, mapping.matrix);
  attributes.state.texCoords = std::move(list);
  attributes.state.texCoordBinding = Binding::kPerVertexIndexed;
  attributes.texCoordIndex = made.index;
  return made;
}

bool SceneDrawer::MadeByFunction(const SceneNode& node, const TextureMapping& mapping) {
  switch (mapping.function) {
    case TextureFunction::kDefault:
    case TextureFunction::kPlane:
    case TextureFunction::kSphere:
    case TextureFunction::kCylinder:
      return true;
    case TextureFunction::kEnvironment:
      warnings_.Add("texture-environment", node.place,
                    "TextureCoordinateEnvironment's coordinates follow the camera; the shapes under it are "
                    "written without texture coordinates");
      return false;
    case TextureFunction::kOther:
      warnings_.Add("texture-function", node.place,
                    std::string(mapping.functionName) +
                        "'s coordinates are not made; the shapes under it are written without texture coordinates");
      return false;
  }
  return false;
}

std::shared_ptr<const PointList> SceneDrawer::Transformed(const PointList& texCoords, const TextureMapping& mapping) {
  // Shapes that share a list under one matrix share its transformed copy.
  LastTransformed& last = lastTransformed_;
  if (last.list && last.source == texCoords.id && last.matrix == mapping.matrix) return last.list;
  auto list = NewPointList();
  list->points = texCoords.points;
  TransformInPlace(list->points, mapping.matrix);
  last = LastTransformed{texCoords.id, mapping.matrix, list};
  return list;
}
