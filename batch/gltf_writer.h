// batch/gltf_writer.h - a scene as glTF 2.0, binary (.glb) or JSON (.gltf
// with its .bin).
//
// The Separator tree is kept: under one root node (named after the
// source), each Separator drawn (BeginGroup) is a node named by its DEF
// name, and each shape with at least one face, line or point a node under
// the innermost one, named as the OBJ names its object, with a mesh: its
// points in object space (POSITION, with min and
// max), a NORMAL where the OBJ would have vn, a TEXCOORD_0 where it would
// have vt (t as 1 - t: glTF's images start at the top), a COLOR_0 where
// its material goes per vertex. One vertex per distinct corner (point,
// normal, coordinate, colour); faces are fans of triangles (TRIANGLES),
// lines segments (LINES), points POINTS, one primitive per run of faces,
// lines or points of one material, in the order drawn; indices
// UNSIGNED_SHORT below 65535 vertices, else UNSIGNED_INT. Normals of
// lines and points (which glTF asks to be of length 1 like any other) and
// zero normals are written as +z. A Separator that draws nothing leaves
// no node.
//
// Each node's matrix is its own: a group's node stands at the matrix in
// force where the Separator begins, so its matrix is that one from its
// parent's (model · parent⁻¹, in binary64, rounded once; the identity,
// exactly, where no transform came between them), and a shape's is its
// model matrix from its group's. A shape drawn again under another matrix
// (a USE, an Array) adds only a node that names the same mesh: a mesh is
// shared when its bytes (positions, attributes, indices) and materials
// equal those of one written before, which are compared in the buffer
// itself. A USE'd Separator thus gets its nodes again at each use (glTF
// lets a node have one parent) over the meshes of the first. A matrix
// glTF cannot hold (a projection, a shear, a zero scale: glTF asks for
// translation, rotation and scale) makes a group stand where its parent
// does, and places a shape's points in its group's space instead (in
// world space under groups that stand at the identity, exactly as the
// OBJ does: placement.h); --flatten places every shape in world space,
// under the root, with no groups and no sharing.
//
// Materials are pbrMetallicRoughness: baseColorFactor the diffuse colour
// with alpha 1 - transparency (alphaMode BLEND below 1), metallicFactor 0,
// roughnessFactor (2 / (n + 2))^(1/4) with n = 128 · shininess, the
// Blinn-Phong exponent (so alpha = roughness² is the exponent's usual
// equivalent), emissiveFactor the emissive colour; a surface drawn unlit
// (LightModel BASE_COLOR) has KHR_materials_unlit. The texture in force is
// baseColorTexture, with its wrapping as the sampler's; how each image is
// reached (embedded, or a URI) is the caller's choice (gltf_images.h).
//
// Nothing can be written before the scene ends (the JSON comes first and
// says where everything is), so the whole output is held in memory: about
// the size of the .glb, plus 28 bytes per vertex of the shape being drawn
// (its indices go to the buffer as they come).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch/material_library.h"
#include "scene/geometry_sink.h"

class GltfWriter final : public GeometrySink {
 public:
  struct Settings {
    bool flatten = false;       // every shape in world space, none shared
    bool vertexColors = true;   // false: no COLOR_0
  };
  explicit GltfWriter(Settings settings) : settings_(settings) {}

  void ShapeAt(Place place) override { shapePlace_ = place; }
  void BeginGroup(std::string_view name, const Matrix& model) override;
  void EndGroup() override;
  void BeginShape(std::string_view name, const PointList& points, const Matrix& model,
                  VertexLists lists = {}) override;
  void Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals = {},
            std::span<const uint32_t> texCoords = {}) override;
  void Material(const SurfaceMaterial& material) override;
  void VertexColors(std::span<const Vec3> colors) override;
  void Line(std::span<const uint32_t> corners) override;
  void Point(uint32_t corner) override;
  void EndShape() override;

  // The textures the materials name, by number - 1 (texture_files.h plans them).
  const std::vector<std::shared_ptr<const Texture>>& textures() const { return library_.textures(); }

  // How a texture's image is reached: by a URI, or embedded: an image
  // (as a PNG) or the bytes of an image file (as they are).
  struct ImageSource {
    std::string uri;                             // empty: embedded
    std::shared_ptr<const TextureImage> image;  // written as a PNG
    std::shared_ptr<const std::string> file;    // or a PNG or JPEG file's bytes
    std::string mimeType;                        // the file's
  };
  // The JSON; `bufferUri` names the .bin (empty: the buffer is the .glb's
  // own), `images` the image of each texture (by number - 1; empty uri and
  // no image: none).
  std::string Json(std::string_view source, std::string_view bufferUri, const std::vector<ImageSource>& images);
  // The binary buffer; with embedded images once Json has added them.
  // Empty for a scene without shapes: the JSON then names no buffer.
  const std::string& Buffer() const { return buffer_; }
  // The .glb up to its buffer: the header, the JSON chunk and the BIN
  // chunk's header; Buffer() follows it (apart, so it is not copied).
  std::string GlbStart(std::string_view source, const std::vector<ImageSource>& images);

  // What has been written, for the summary of a file.
  uint64_t vertices() const { return vertices_; }
  // The images the JSON names, once Json (or GlbStart) has made it.
  uint64_t images() const { return images_; }
  uint64_t faces() const { return faces_; }
  uint64_t lines() const { return lines_; }
  uint64_t points() const { return points_; }
  uint64_t normals() const { return normals_; }
  uint64_t textureCoordinates() const { return texCoords_; }
  uint64_t meshes() const { return meshes_.size(); }
  uint64_t nodes() const { return nodes_.size(); }
  uint32_t materialCount() const { return library_.size(); }
  uint64_t nonFiniteVertices() const { return nonFinite_; }
  Place firstNonFinitePlace() const { return firstNonFinitePlace_; }
  bool sawTextures() const { return sawTextures_; }

 private:
  // A vertex of the shape in progress: which entries of its lists, and its colour's bits.
  struct Corner {
    uint32_t point, normal, texCoord;
    uint32_t r, g, b;
    friend bool operator==(const Corner&, const Corner&) = default;
  };
  struct CornerHash {
    size_t operator()(const Corner& corner) const;
  };
  enum Mode : uint32_t { kPoints = 0, kLines = 1, kTriangles = 4 };
  struct Primitive {
    uint32_t material;  // from 1
    Mode mode;
    size_t offset;      // of its indices in the buffer
    uint32_t count;     // of its indices
    uint32_t accessor;  // of its indices, + 1, once the shape ends
  };
  struct Accessor {
    size_t offset, bytes;    // in the buffer
    uint32_t count;
    uint32_t componentType;  // 5126 float, 5123 ushort, 5125 uint
    const char* type;        // "VEC3"...
    bool indices;
    bool hasBounds;
    Vec3 min, max;
  };
  struct Mesh {
    std::vector<Primitive> primitives;
    uint32_t position = 0, normal = 0, texCoord = 0, color = 0;  // accessors + 1; 0 none
  };
  struct Node {
    std::string name;
    uint32_t mesh;                   // kNoMesh for a group's node
    Matrix matrix;                   // from its parent's
    std::vector<uint32_t> children;  // by number in nodes_
  };
  // A Separator being drawn, and the world matrix its node stands for
  // (with its inverse; nothing for the identity).
  struct Group {
    uint32_t node;
    Matrix anchor;
    std::optional<std::array<double, 16>> inverse;
  };
  static constexpr uint32_t kNoVertex = UINT32_MAX;
  static constexpr uint32_t kNoMesh = UINT32_MAX;

  // `model` from where the innermost group's node stands.
  Matrix LocalMatrix(const Matrix& model) const;
  // A node under the innermost group (or the root).
  void AddNode(Node node);

  // The library's number - 1 of the material's texture; UINT32_MAX for none.
  uint32_t TextureOf(const SurfaceMaterial& material) const;
  uint32_t CornerNumber(uint32_t point, uint32_t normal, uint32_t texCoord, const Vec3& color);
  // The primitive of `mode` in the material in force: the last one, or a new one.
  void StartPrimitive(Mode mode);
  void AddIndex(uint32_t index);
  // The shape's indices as accessors, 16-bit where they fit.
  void AddIndexAccessors();
  // Its positions (placed by `model`), then normals, coordinates and
  // colours where it has them.
  void AddVertexAccessors(const Matrix& model);
  // True when `mesh` holds the very bytes and materials of the shape's.
  bool SameMesh(const Mesh& mesh) const;
  // The accessors, buffer views and the buffer in the JSON.
  void AppendBufferParts(std::string& json, std::string_view bufferUri,
                         const std::vector<std::pair<size_t, size_t>>& imageViews) const;
  uint32_t AddAccessor(size_t offset, uint32_t count, uint32_t componentType, const char* type, bool indices);

  Settings settings_;
  MaterialLibrary library_;
  std::vector<SurfaceMaterial> materials_;  // by number - 1
  std::string buffer_;
  std::vector<Accessor> accessors_;
  std::vector<Mesh> meshes_;
  std::unordered_multimap<uint64_t, uint32_t> meshesByHash_;
  std::vector<Node> nodes_;            // the root's (node 0) are not among them
  std::vector<uint32_t> rootChildren_;
  std::vector<Group> groups_;          // the Separators being drawn, innermost last
  std::unordered_map<const void*, uint32_t> embedded_;  // image or file -> image number, once Json ran

  // The shape in progress.
  std::string name_;
  const PointList* shapePoints_ = nullptr;
  Matrix model_;
  VertexLists lists_;
  uint32_t material_ = 0;
  Vec3 materialColor_{0.8f, 0.8f, 0.8f};
  std::vector<Vec3> cornerColors_;
  std::vector<Corner> corners_;          // its vertices
  std::vector<uint32_t> vertexOfPoint_;  // each point's first vertex; kNoVertex between shapes
  std::unordered_map<Corner, uint32_t, CornerHash> otherCorners_;  // the others
  Mesh mesh_;
  size_t shapeStart_ = 0;      // where its bytes begin in the buffer
  size_t shapeAccessors_ = 0;  // its first accessor
  bool hasNormals_ = false, hasTexCoords_ = false, hasColors_ = false;

  uint64_t vertices_ = 0, faces_ = 0, lines_ = 0, points_ = 0, normals_ = 0, texCoords_ = 0;
  uint64_t nonFinite_ = 0;
  Place shapePlace_, firstNonFinitePlace_;
  uint64_t images_ = 0;
  bool sawTextures_ = false;
};
