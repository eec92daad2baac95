// scene/drawing/vertex_attributes.cpp - bindings read per shape, and the index of
// each corner's normal, texture coordinate and material.
#include "scene/drawing/vertex_attributes.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace {

struct BindingName {
  std::string_view name;
  Binding binding;
};
// Matching is exact, case included. DEFAULT and NONE have no entry because ParseBinding answers
// them from its fallback before it searches here.
constexpr BindingName kBindingNames[] = {
    {"OVERALL", Binding::kOverall},         {"PER_PART", Binding::kPerPart},
    {"PER_PART_INDEXED", Binding::kPerPartIndexed}, {"PER_FACE", Binding::kPerFace},
    {"PER_FACE_INDEXED", Binding::kPerFaceIndexed}, {"PER_VERTEX", Binding::kPerVertex},
    {"PER_VERTEX_INDEXED", Binding::kPerVertexIndexed},
};

// Looks at the binding alone. Whether an index field is really read also depends on the shape's
// form, so callers pair this with IsIndexedForm.
bool IsIndexed(Binding binding) {
  return binding == Binding::kPerPartIndexed || binding == Binding::kPerFaceIndexed ||
         binding == Binding::kPerVertexIndexed;
}

bool IsIndexedForm(ShapeForm form) { return form == ShapeForm::kIndexedFaces || form == ShapeForm::kIndexedStrips; }

// An index field left at its default ([-1], or nothing) defers to coordIndex.
bool IsDefaultIndex(std::span<const int32_t> index) { return index.empty() || (index.size() == 1 && index[0] < 0); }

// The list must not be empty: size() - 1 would wrap round and the index would go through
// unclamped. With 3 entries, index 7 gives entry 2. The reference returned lives only as long as
// the list does.
template <class T>
const T& Clamped(const std::vector<T>& list, uint32_t index) {
  return list[std::min<size_t>(index, list.size() - 1)];
}

}  // namespace

std::optional<Binding> ParseBinding(std::string_view name, Binding fallback) {
  if (name == "DEFAULT" || name == "NONE") return fallback;
  for (const BindingName& entry : kBindingNames) {
    if (entry.name == name) return entry.binding;
  }
  return std::nullopt;
}

// Diffuse and transparency clamp separately, so their lists may differ in length: with 5 colours
// and 1 transparency, index 3 takes colour 3 and transparency 0. The front() calls rely on no list
// being empty.
SurfaceMaterial MaterialLists::At(uint32_t index) const {
  SurfaceMaterial material;
  material.ambient = ambient.front();
  material.diffuse = Clamped(diffuse, index);
  material.specular = specular.front();
  material.emissive = emissive.front();
  material.shininess = shininess.front();
  material.transparency = Clamped(transparency, index);
  material.lit = lit;
  material.name = name;
  return material;
}

const Vec3& MaterialLists::DiffuseAt(uint32_t index) const { return Clamped(diffuse, index); }

// Has to agree with SetUp on what is indexed. Texture coordinates are therefore tested against
// kPerVertex and not with IsIndexed: on an indexed shape even kOverall looks them up.
bool NeedsIndexFields(const AttributeState& state, ShapeForm form) {
  if (!IsIndexedForm(form)) return false;
  bool normals = state.normals && !state.normals->points.empty();
  bool texCoords = state.texCoords && !state.texCoords->points.empty();
  return (normals && IsIndexed(state.normalBinding)) ||
         (texCoords && state.texCoordBinding != Binding::kPerVertex) ||
         (state.materials && IsIndexed(state.materialBinding));
}

CornerAttributes::CornerAttributes(const ShapeAttributes& attributes, ShapeForm form, Warnings& warnings, Place place)
    : form_(form), warnings_(warnings), place_(place) {
  const AttributeState& state = attributes.state;
  if (attributes.HasNormals()) {
    normals_.what = "normal";
    SetUp(normals_, state.normalBinding, attributes.normalIndex, state.normals->points.size(), false);
  }
  if (attributes.HasTexCoords()) {
    texCoords_.what = "texture coordinate";
    SetUp(texCoords_, state.texCoordBinding, attributes.texCoordIndex, state.texCoords->points.size(), true);
  }
  if (attributes.HasMaterials()) {
    materials_.what = "material";
    materials_.clamps = true;
    SetUp(materials_, state.materialBinding, attributes.materialIndex, state.materials->diffuse.size(), false);
  }
  active_ = normals_.on || texCoords_.on || materials_.on;
  coordsOnly_ = true;
  // Sorts the channels in use for the two paths of EndFace. coordsBelow_ ends as the shortest list
  // that does not clamp: with 10 normals and 6 texture coordinates it is 6, so a face whose
  // largest coord is 5 takes the short path and one with 6 goes to Finish, which finds the list
  // that is too short. pushed_ points at this object's own members, so a copied object would still
  // point at the first one's channels.
  for (Channel* channel : {&normals_, &texCoords_, &materials_}) {
    if (!channel->on) continue;
    const bool byCoord = channel->step == Step::kVertex && channel->byCoord;
    if (channel->step == Step::kVertex && !channel->byCoord) pushed_[pushedCount_++] = channel;
    coordsOnly_ = coordsOnly_ && byCoord;
    if (byCoord && !channel->clamps) coordsBelow_ = std::min(coordsBelow_, channel->count);
  }
}

void CornerAttributes::SetUp(Channel& channel, Binding binding, std::span<const int32_t> index, uint64_t count,
                             bool texture) {
  channel.on = true;
  channel.count = count;
  const bool strips = form_ == ShapeForm::kIndexedStrips || form_ == ShapeForm::kCountedStrips;
  if (texture) {
    channel.step = Step::kVertex;
    channel.indexed = IsIndexedForm(form_) && binding != Binding::kPerVertex;
  } else {
    // The same binding steps differently by shape: kPerFace moves on once per face in a face set
    // but once per triangle in a strip set.
    switch (binding) {
      case Binding::kOverall: channel.step = Step::kOverall; break;
      case Binding::kPerPart:
      case Binding::kPerPartIndexed: channel.step = strips ? Step::kPart : Step::kFace; break;
      case Binding::kPerFace:
      case Binding::kPerFaceIndexed: channel.step = strips ? Step::kTriangle : Step::kFace; break;
      case Binding::kPerVertex:
      case Binding::kPerVertexIndexed: channel.step = Step::kVertex; break;
    }
    channel.indexed = IsIndexedForm(form_) && IsIndexed(binding);
  }
  // Must come after the step is chosen, since the step decides what a default field means. A field
  // of just -1 makes a per-vertex channel follow coordIndex, while a per-face one drops to
  // counting.
  if (channel.indexed && IsDefaultIndex(index)) {
    // Per vertex: coordIndex itself. Per face or part: counted instead.
    channel.byCoord = channel.step == Step::kVertex;
    channel.indexed = channel.byCoord;
  }
  channel.index = index;
}

// `counter` is the running number that an unindexed channel uses as its value; `position` is where
// an indexed one looks in its field.
void CornerAttributes::Push(Channel& channel, uint64_t counter, uint64_t position, int64_t coord) {
  int64_t value;
  if (!channel.indexed) {
    value = int64_t(counter);
  } else if (channel.byCoord) {
    value = coord;
  } else {
    // A field that is too short reads as -1, which spoils the face for normals and texture
    // coordinates but becomes entry 0 for materials.
    value = position < channel.index.size() ? channel.index[position] : -1;
  }
  if (channel.clamps) {
    value = std::clamp<int64_t>(value, 0, UINT32_MAX);  // MaterialLists::At takes the last entry beyond the list
  } else if (value < 0 || uint64_t(value) >= channel.count) {
    // Keeps the first bad index of the face for the warning; later ones do not replace it.
    if (!channel.bad) {
      channel.bad = true;
      channel.badIndex = value;
    }
  }
  // A value goes in even for a bad index, so that the list stays parallel to the corners. Finish
  // gives out none of them once `bad` is set.
  channel.values.push_back(uint32_t(value < 0 ? 0 : value));
}

// Clearing here, and not when a face ends, is what keeps the spans handed out by EndFace usable
// until the next corner arrives.
void CornerAttributes::StartFace() {
  for (size_t i = 0; i < pushedCount_; ++i) pushed_[i]->values.clear();
}

std::span<const uint32_t> CornerAttributes::Finish(Channel& channel, bool drawn, std::span<const uint32_t> coords) {
  if (!channel.on) return {};
  const size_t corners = corners_;
  const size_t triangles = corners >= 2 ? corners - 2 : 0;
  bool fromCoords = false;
  switch (channel.step) {
    case Step::kVertex:
      if (!channel.byCoord) break;
      // The coords themselves. A list shorter than the largest is named by
      // the first coord beyond it, as Push finds the first bad index.
      assert(coords.size() == corners);
      fromCoords = true;
      if (!channel.clamps && largestCoord_ >= 0 && uint64_t(largestCoord_) >= channel.count) {
        channel.bad = true;
        // The search cannot fail as long as `coords` are the corners just added, because
        // largestCoord_ is one of them.
        channel.badIndex = *std::find_if(coords.begin(), coords.end(),
                                         [&](uint32_t coord) { return coord >= channel.count; });
      }
      break;
    case Step::kOverall: channel.values.assign(corners, 0); break;
    case Step::kPart:
    case Step::kFace: {
      channel.values.clear();
      // One lookup serves the whole face, and its value is then repeated for every corner.
      Push(channel, faces_, faces_, 0);
      channel.values.assign(corners, channel.values.front());
      break;
    }
    case Step::kTriangle:
      channel.values.clear();
      // triangles_ counts the triangles of all earlier strips: after a first strip of 5 corners,
      // which has triangles 0 to 2, the next strip starts at 3.
      for (size_t t = 0; t < triangles; ++t) Push(channel, triangles_ + t, triangles_ + t, 0);
      break;
  }
  // Tested before `drawn`, so that a skipped face also resets the flag and cannot spoil the face
  // after it; it just gives no warning.
  if (channel.bad) [[unlikely]] {
    channel.bad = false;
    if (drawn) WarnBeyondList(channel);
    return {};
  }
  if (!drawn) return {};
  return fromCoords ? coords : std::span<const uint32_t>(channel.values);
}

void CornerAttributes::WarnBeyondList(const Channel& channel) {
  warnings_.Add(std::string(channel.what) + "-range", place_,
                std::string(channel.what) + " index " + std::to_string(channel.badIndex) + " is beyond the " +
                    std::to_string(channel.count) + " in force; the face is written without them");
}

// NextFace must come last: Finish still needs this face's corner count and largest coord, and the
// face and triangle counters as they stood before it. Skipped faces pass through here too, which
// keeps the counters in step with the file.
CornerValues CornerAttributes::EndFaceSlowly(bool drawn, std::span<const uint32_t> coords) {
  CornerValues values;
  values.normals = Finish(normals_, drawn, coords);
  values.texCoords = Finish(texCoords_, drawn, coords);
  values.materials = Finish(materials_, drawn, coords);
  values.normalsPerTriangle = normals_.step == Step::kTriangle;
  values.materialsPerTriangle = materials_.step == Step::kTriangle;
  NextFace();
  return values;
}
