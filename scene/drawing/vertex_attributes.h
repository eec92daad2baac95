// scene/drawing/vertex_attributes.h - normals, texture coordinates and materials,
// and which of them each corner of a shape takes.
//
// A binding says what advances the index into a list: nothing (OVERALL),
// each part, each face, each vertex; the _INDEXED forms look the number up
// in the shape's own index field. Each shape reads the bindings in its own
// way (ShapeForm), as the reference library does:
//  * face sets: PER_PART is PER_FACE; a strip set's part is a strip and its
//    face a triangle;
//  * FaceSet and TriangleStripSet have no index fields: an _INDEXED binding
//    acts as the plain one;
//  * texture coordinates go per vertex, indexed on the indexed shapes unless
//    the binding is PER_VERTEX;
//  * PER_VERTEX_INDEXED without an index field (or with the default [-1])
//    takes coordIndex itself; PER_FACE_INDEXED or PER_PART_INDEXED without
//    one counts faces or parts (the reference library crashes there);
//  * counters run over every face and vertex as the file gives them,
//    skipped faces included, so a skipped face does not shift the rest;
//  * a strip's per-triangle value goes to all three corners of its
//    triangle. The reference sends it with the vertex that completes the
//    triangle, so its callbacks show the triangle before's value on the
//    other two corners; flat shading, which takes a triangle's last
//    vertex, shows what is written here.
//
// A normal or texture index beyond its list gives the face no normals (or
// texture coordinates), with a warning; the reference reads past its array.
// A material index beyond the list takes the last entry, as the reference
// does for transparencies and its debug build for diffuse colours (its
// release build reads past the list). Only the diffuse colour and the
// transparency are indexed; the other fields take their first value, as
// SoCallbackAction's getMaterial gives them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/geometry.h"

enum class Binding : uint8_t {
  kOverall,
  kPerPart,
  kPerPartIndexed,
  kPerFace,
  kPerFaceIndexed,
  kPerVertex,
  kPerVertexIndexed,
};

// The binding a name stands for; DEFAULT and NONE stand for `fallback`.
// Nothing for any other name.
std::optional<Binding> ParseBinding(std::string_view name, Binding fallback);

// The material fields in force, each a list as the file gave it (never empty).
struct MaterialLists {
  std::vector<Vec3> ambient{{0.2f, 0.2f, 0.2f}};
  std::vector<Vec3> diffuse{{0.8f, 0.8f, 0.8f}};
  std::vector<Vec3> specular{{0, 0, 0}};
  std::vector<Vec3> emissive{{0, 0, 0}};
  std::vector<float> shininess{0.2f};
  std::vector<float> transparency{0};
  bool lit = true;  // LightModel PHONG; false under BASE_COLOR
  std::string name;  // the DEF name of the last Material or BaseColor; empty for none

  // The material of index `index` (see above for what is indexed).
  SurfaceMaterial At(uint32_t index) const;
  // Its diffuse colour alone (a corner's colour), indexed as in At.
  const Vec3& DiffuseAt(uint32_t index) const;
};

// The attribute part of the traversal state.
struct AttributeState {
  std::shared_ptr<const PointList> normals;    // null or empty: none given
  Binding normalBinding = Binding::kPerVertexIndexed;
  std::shared_ptr<const PointList> texCoords;  // null or empty: none given
  Binding texCoordBinding = Binding::kPerVertexIndexed;
  std::shared_ptr<const MaterialLists> materials;  // null: the default material, never given
  Binding materialBinding = Binding::kOverall;
};

// What one shape draws with: the state, its vertexProperty applied, and its
// index fields (empty when it has none; they outlive the drawing).
struct ShapeAttributes {
  AttributeState state;
  std::span<const int32_t> normalIndex;
  std::span<const int32_t> texCoordIndex;
  std::span<const int32_t> materialIndex;

  bool HasNormals() const { return state.normals && !state.normals->points.empty(); }
  bool HasTexCoords() const { return state.texCoords && !state.texCoords->points.empty(); }
  bool HasMaterials() const { return state.materials != nullptr; }
};

// True for the bindings that give each vertex its own material.
inline bool IsPerVertex(Binding binding) {
  return binding == Binding::kPerVertex || binding == Binding::kPerVertexIndexed;
}

enum class ShapeForm : uint8_t { kIndexedFaces, kCountedFaces, kIndexedStrips, kCountedStrips };

// True when a shape of `form` looks up any of its attributes in an index
// field: its faces cannot go out before all its fields are read.
bool NeedsIndexFields(const AttributeState& state, ShapeForm form);

// The values one face or strip's corners take: each span is empty (none),
// or parallel to the corners, or, for strips whose binding goes per
// triangle, parallel to the triangles (one value per triangle).
struct CornerValues {
  std::span<const uint32_t> normals;
  std::span<const uint32_t> texCoords;
  std::span<const uint32_t> materials;  // material indices: MaterialLists::At
  bool normalsPerTriangle = false;
  bool materialsPerTriangle = false;
};

// Works out CornerValues face by face, while the decoders walk a shape.
class CornerAttributes {
 public:
  // `place` is the shape's, for warnings.
  CornerAttributes(const ShapeAttributes& attributes, ShapeForm form, Warnings& warnings, Place place);

  // False when the shape has no attributes: then nothing else need be called.
  bool active() const { return active_; }
  // One corner: `position` is its place in coordIndex (counted shapes: its
  // number from the first vertex), `coord` its coordinate index (>= 0).
  void AddCorner(uint64_t position, int64_t coord) {
    if (corners_ == 0) StartFace();
    if (coord > largestCoord_) largestCoord_ = coord;
    for (size_t i = 0; i < pushedCount_; ++i) Push(*pushed_[i], vertices_, position, coord);
    ++vertices_;
    ++corners_;
  }
  // The face or strip whose corners were added since the last call is
  // complete; `drawn` is false when it is skipped. `coords` are its
  // corners' coordinate indices as added (an indexed shape's face; counted
  // shapes, which never take coordIndex for an attribute, give none). The
  // values stay valid until the next AddCorner, or as long as `coords`.
  CornerValues EndFace(bool drawn, std::span<const uint32_t> coords = {}) {
    // Most shapes that carry attributes carry them by coordIndex: then a
    // drawn face within the lists takes its coords as they are.
    if (drawn && coordsOnly_ && (largestCoord_ < 0 || uint64_t(largestCoord_) < coordsBelow_)) [[likely]] {
      CornerValues values;
      if (normals_.on) values.normals = coords;
      if (texCoords_.on) values.texCoords = coords;
      if (materials_.on) values.materials = coords;
      NextFace();
      return values;
    }
    return EndFaceSlowly(drawn, coords);
  }

 private:
  enum class Step : uint8_t { kOverall, kPart, kFace, kTriangle, kVertex };
  struct Channel {
    bool on = false;
    Step step = Step::kOverall;
    bool indexed = false;  // looks up `index` (or the coordinate itself when `byCoord`)
    bool byCoord = false;  // per vertex by coordIndex: the values are the face's coords, not kept apart
    bool clamps = false;   // materials: beyond the list takes its last entry
    std::span<const int32_t> index;
    uint64_t count = 0;    // entries in the list
    const char* what = "";
    std::vector<uint32_t> values;
    bool bad = false;      // an index beyond the list in this face
    int64_t badIndex = 0;
  };
  void SetUp(Channel& channel, Binding binding, std::span<const int32_t> index, uint64_t count, bool texture);
  void StartFace();
  void Push(Channel& channel, uint64_t counter, uint64_t position, int64_t coord);
  std::span<const uint32_t> Finish(Channel& channel, bool drawn, std::span<const uint32_t> coords);
  CornerValues EndFaceSlowly(bool drawn, std::span<const uint32_t> coords);
  void NextFace() {
    ++faces_;
    triangles_ += corners_ >= 2 ? corners_ - 2 : 0;
    corners_ = 0;
    largestCoord_ = -1;
  }
  void WarnBeyondList(const Channel& channel);

  ShapeForm form_;
  Warnings& warnings_;
  Place place_;
  bool active_ = false;
  Channel normals_, texCoords_, materials_;
  uint64_t vertices_ = 0, faces_ = 0, triangles_ = 0;
  size_t corners_ = 0;       // of the face in progress
  int64_t largestCoord_ = -1;  // of the face in progress
  // The channels that keep a value per corner, as AddCorner works them out.
  Channel* pushed_[3] = {};
  size_t pushedCount_ = 0;
  // Every channel in use takes coordIndex itself; coords below coordsBelow_
  // are within all their lists.
  bool coordsOnly_ = false;
  uint64_t coordsBelow_ = UINT64_MAX;
};
