// scene/drawing/texture_nodes.cpp - texture transforms and functions into the traversal state.
#include "scene/drawing/texture_nodes.h"

#include "scene/transforms.h"

namespace {

// A vector field's first `components` floats (the rest 0), or `fallback`.
Vec3 Floats(const SceneNode& node, std::string_view name, size_t components, Vec3 fallback) {
  const FieldValue* value = node.Field(name);
  // A field with too few floats falls back as a whole; its values are never mixed with the
  // default's.
  if (!value || value->ignored || value->floats.size() < components) return fallback;
  return Vec3{value->floats[0], components > 1 ? value->floats[1] : 0, components > 2 ? value->floats[2] : 0};
}

}  // namespace

void ApplyTextureNode(const SceneNode& node, TextureMapping& mapping) {
  switch (node.kind->role) {
    case NodeRole::kTexture2Transform: {
      // The rotation is a single float and comes back in x. The scale's z of 0 does no harm, since
      // Texture2TransformMatrix puts 1 in its place.
      const Matrix local =
          Texture2TransformMatrix(Floats(node, "translation", 2, {0, 0, 0}), Floats(node, "rotation", 1, {0, 0, 0}).x,
                                  Floats(node, "scaleFactor", 2, {1, 1, 0}), Floats(node, "center", 2, {0, 0, 0}));
      PreMultiply(mapping.matrix, local);
      break;
    }
    case NodeRole::kTextureMatrixTransform: {
      const FieldValue* matrix = node.Field("matrix");
      // Anything but exactly 16 values leaves the matrix in force untouched. They are read row by
      // row: value 13 lands in m[3][1], the t translation.
      if (matrix && !matrix->ignored && matrix->floats.size() == 16) {
        Matrix local;
        for (size_t i = 0; i < 16; ++i) local.m[i / 4][i % 4] = matrix->floats[i];
        PreMultiply(mapping.matrix, local);
      }
      break;
    }
    case NodeRole::kTextureFunction: {
      // All coordinate functions share one role, so the kind's name tells them apart. The mapping
      // keeps only a view of that name, so its characters must outlive every copy of the mapping.
      const std::string_view name = node.kind->name;
      mapping.functionName = name;
      if (name == "TextureCoordinateDefault") {
        mapping.function = TextureFunction::kDefault;
      } else if (name == "TextureCoordinatePlane") {
        mapping.function = TextureFunction::kPlane;
        // Both directions are set anew at each plane node, so an omitted one returns to its
        // default and does not keep an earlier plane's value. The other functions leave them
        // alone, as only kPlane reads them.
        mapping.directionS = Floats(node, "directionS", 3, {1, 0, 0});
        mapping.directionT = Floats(node, "directionT", 3, {0, 1, 0});
      } else if (name == "TextureCoordinateSphere") {
        mapping.function = TextureFunction::kSphere;
      } else if (name == "TextureCoordinateCylinder") {
        mapping.function = TextureFunction::kCylinder;
      } else if (name == "TextureCoordinateEnvironment") {
        mapping.function = TextureFunction::kEnvironment;
      } else {
        mapping.function = TextureFunction::kOther;
      }
      break;
    }
    default:
      break;
  }
}
