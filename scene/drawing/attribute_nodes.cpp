// scene/drawing/attribute_nodes.cpp - property nodes into the attribute state.
#include "scene/drawing/attribute_nodes.h"

namespace {

// False both for a field the file leaves out and for one marked ignored. The setters below test
// the two cases apart instead, because there an absent field resets the value in force while an
// ignored one keeps it.
bool Given(const FieldValue* value) { return value && !value->ignored; }

// A colour field: absent takes `fallback`, ignored or empty leaves `list`.
void SetColours(const SceneNode& node, std::string_view name, std::vector<Vec3>& list, Vec3 fallback) {
  const FieldValue* value = node.Field(name);
  if (!value) {
    // Replaces the whole list, so several colours left by an earlier Material shrink to this
    // single default.
    list.assign(1, fallback);
  } else if (!value->ignored && value->points && !value->points->points.empty()) {
    list = value->points->points;
  }
}

// The same three cases as SetColours, for plain numbers: absent gives a one-element list of
// `fallback`, ignored or empty leaves `list`.
void SetFloats(const SceneNode& node, std::string_view name, std::vector<float>& list, float fallback) {
  const FieldValue* value = node.Field(name);
  if (!value) {
    list.assign(1, fallback);
  } else if (!value->ignored && !value->floats.empty()) {
    list = value->floats;
  }
}

// Gives the caller its own lists to edit. Copies of an AttributeState share the lists behind the
// pointer, so editing them in place would also change states copied earlier. With no material in
// force the copy starts from the defaults.
std::shared_ptr<MaterialLists> CopyOf(const AttributeState& state) {
  return state.materials ? std::make_shared<MaterialLists>(*state.materials) : std::make_shared<MaterialLists>();
}

// A binding node's `value`: absent means DEFAULT; ignored leaves `binding`.
void SetBinding(const SceneNode& node, std::string_view name, Binding fallback, Binding& binding) {
  const FieldValue* value = node.Field(name);
  if (!value) {
    binding = fallback;
  } else if (!value->ignored) {
    // A word that ParseBinding gives no binding for ends up as `fallback`, the same as an absent
    // field.
    binding = ParseBinding(value->word, fallback).value_or(fallback);
  }
}

// The pointer is borrowed from the node. ApplyVertexPropertyAttributes uses it only as a test,
// then takes the field's own shared pointer for the state.
const PointList* NonEmptyList(const SceneNode& node, std::string_view name) {
  const FieldValue* value = node.Field(name);
  return Given(value) && value->points && !value->points->points.empty() ? value->points.get() : nullptr;
}

// A view into the node's own integers, valid only while the node lives and the field stays
// unchanged. Absent and ignored fields both give an empty span.
std::span<const int32_t> Integers(const SceneNode& node, std::string_view name) {
  const FieldValue* value = node.Field(name);
  return Given(value) ? std::span<const int32_t>(value->integers) : std::span<const int32_t>();
}

}  // namespace

// Changes `state` by putting new pointers and bindings into it, never by writing through the lists
// it already points to, so a state copied before the call keeps what it had.
void ApplyAttributeNode(const SceneNode& node, AttributeState& state) {
  switch (node.kind->role) {
    case NodeRole::kNormal:
      if (const FieldValue* vector = node.Field("vector"); !vector) {
        state.normals = nullptr;  // the default: no normals
      } else if (!vector->ignored) {
        state.normals = vector->points;
      }
      break;
    case NodeRole::kNormalBinding:
      SetBinding(node, "value", Binding::kPerVertexIndexed, state.normalBinding);
      break;
    case NodeRole::kTextureCoordinate2: {
      // Unlike a Normal's vectors, Coin takes these even when the file marks
      // them ignored ('~'), as it takes a Coordinate3's points.
      const FieldValue* point = node.Field("point");
      state.texCoords = point ? point->points : nullptr;
      break;
    }
    case NodeRole::kTextureCoordinateBinding:
      SetBinding(node, "value", Binding::kPerVertexIndexed, state.texCoordBinding);
      break;
    case NodeRole::kTextureFunction:
      state.texCoords = nullptr;  // the renderer computes them: the file gives none
      break;
    case NodeRole::kMaterialBinding:
      SetBinding(node, "value", Binding::kOverall, state.materialBinding);
      break;
    case NodeRole::kMaterial: {
      // Starting from the lists in force is what lets an ignored or empty field keep its value,
      // and it also carries `lit` over from an earlier LightModel.
      std::shared_ptr<MaterialLists> lists = CopyOf(state);
      const MaterialLists defaults;
      SetColours(node, "ambientColor", lists->ambient, defaults.ambient[0]);
      SetColours(node, "diffuseColor", lists->diffuse, defaults.diffuse[0]);
      SetColours(node, "specularColor", lists->specular, defaults.specular[0]);
      SetColours(node, "emissiveColor", lists->emissive, defaults.emissive[0]);
      SetFloats(node, "shininess", lists->shininess, defaults.shininess[0]);
      SetFloats(node, "transparency", lists->transparency, defaults.transparency[0]);
      lists->name = node.name;
      state.materials = std::move(lists);
      break;
    }
    // Only the diffuse list is set, yet the name changes too: the lists now carry this node's
    // name, even when that is empty.
    case NodeRole::kBaseColor: {
      std::shared_ptr<MaterialLists> lists = CopyOf(state);
      SetColours(node, "rgb", lists->diffuse, MaterialLists().diffuse[0]);
      lists->name = node.name;
      state.materials = std::move(lists);
      break;
    }
    case NodeRole::kVertexProperty:
      ApplyVertexPropertyAttributes(node, state);
      break;
    case NodeRole::kLightModel: {
      // Unlit surfaces need a material to say so: the default one, when
      // the scene gives none.
      const FieldValue* model = node.Field("model");
      if (model && model->ignored) break;
      // Any word other than BASE_COLOR counts as lit, and so does an absent field.
      const bool lit = !model || model->word != "BASE_COLOR";
      // No material counts as lit. With none in force, BASE_COLOR compares false with true and
      // goes on to make an unlit default material, while a lit model changes nothing and makes no
      // copy.
      if (lit == (!state.materials || state.materials->lit)) break;
      std::shared_ptr<MaterialLists> lists = CopyOf(state);
      lists->lit = lit;
      state.materials = std::move(lists);
      break;
    }
    default:
      break;
  }
}

void ApplyVertexPropertyAttributes(const SceneNode& vertexProperty, AttributeState& state) {
  // Without normals the node's normalBinding is not even read, and the binding in force stays.
  if (NonEmptyList(vertexProperty, "normal")) {
    state.normals = vertexProperty.Field("normal")->points;
    SetBinding(vertexProperty, "normalBinding", Binding::kPerVertexIndexed, state.normalBinding);
  }
  if (NonEmptyList(vertexProperty, "texCoord")) state.texCoords = vertexProperty.Field("texCoord")->points;
  // A 2-D texture takes texCoord3's s and t; given too, they win.
  if (NonEmptyList(vertexProperty, "texCoord3")) state.texCoords = vertexProperty.Field("texCoord3")->points;
  std::span<const int32_t> packed = Integers(vertexProperty, "orderedRGBA");
  if (!packed.empty()) {
    std::shared_ptr<MaterialLists> lists = CopyOf(state);
    // Diffuse and transparency are emptied together and refilled one entry each per packed value,
    // so equal positions belong to the same colour. The other lists stay as copied.
    lists->diffuse.clear();
    lists->transparency.clear();
    lists->name.clear();  // the colours are the vertex property's, not the Material's
    for (int32_t value : packed) {
      const uint32_t rgba = uint32_t(value);
      lists->diffuse.push_back(Vec3{float((rgba >> 24) & 0xff) / 255.0f, float((rgba >> 16) & 0xff) / 255.0f,
                                    float((rgba >> 8) & 0xff) / 255.0f});
      // The low byte is opacity, so it is inverted. 0xFF800040 gives red 1, green 128/255 (about
      // 0.502), blue 0 and transparency 1 - 64/255, about 0.749.
      lists->transparency.push_back(1.0f - float(rgba & 0xff) / 255.0f);
    }
    state.materials = std::move(lists);
    SetBinding(vertexProperty, "materialBinding", Binding::kOverall, state.materialBinding);
  }
}

ShapeAttributes AttributesOfShape(const SceneNode& node, const AttributeState& state) {
  // The shape works on its own copy of the state, so its vertexProperty does not reach the shapes
  // after it. The index spans set below point into `node`, which must outlive the result.
  ShapeAttributes attributes{state, {}, {}, {}};
  if (const FieldValue* property = node.Field("vertexProperty"); property && property->node) {
    if (property->node->kind->role == NodeRole::kVertexProperty) {
      ApplyVertexPropertyAttributes(*property->node, attributes.state);
    }
  }
  attributes.normalIndex = Integers(node, "normalIndex");
  attributes.texCoordIndex = Integers(node, "textureCoordIndex");
  attributes.materialIndex = Integers(node, "materialIndex");
  return attributes;
}

// Resolves everything first and then drops normals and texture coordinates, so that colours and a
// materialBinding from the shape's vertexProperty are kept.
ShapeAttributes MaterialsOfShape(const SceneNode& node, const AttributeState& state) {
  ShapeAttributes attributes = AttributesOfShape(node, state);
  attributes.state.normals = nullptr;
  attributes.state.texCoords = nullptr;
  attributes.normalIndex = {};
  attributes.texCoordIndex = {};
  return attributes;
}

// Built from an empty ShapeAttributes rather than a copy of `state`, so the index spans stay
// empty. The material lists are shared, and stay null if `state` has none.
ShapeAttributes OverallMaterialOnly(const AttributeState& state) {
  ShapeAttributes attributes;
  attributes.state.materials = state.materials;
  attributes.state.materialBinding = Binding::kOverall;
  return attributes;
}
