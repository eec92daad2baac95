// batch/gltf_writer.cpp - shapes gathered into one buffer, then spelled as
// glTF's JSON.
#include "batch/gltf_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "batch/png_image.h"
#include "scene/placement.h"

namespace {

constexpr uint32_t kFloat = 5126;
constexpr uint32_t kUnsignedShort = 5123;
constexpr uint32_t kUnsignedInt = 5125;

uint64_t Mix(uint64_t hash, uint64_t value) {
  hash ^= value;
  return hash * 1099511628211ull;
}

// glTF asks node matrices to be translation, rotation and scale: no
// projection, and rows (the axes' images) at right angles, none of length 0.
bool IsTrs(const Matrix& model) {
  const auto& m = model.m;
  if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0 || m[3][3] != 1) return false;
  float length[3];
  for (int row = 0; row < 3; ++row) {
    length[row] = std::sqrt(m[row][0] * m[row][0] + m[row][1] * m[row][1] + m[row][2] * m[row][2]);
    if (!(length[row] > 0) || !std::isfinite(length[row])) return false;
  }
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      const float dot = m[a][0] * m[b][0] + m[a][1] * m[b][1] + m[a][2] * m[b][2];
      if (std::fabs(dot) > 1e-5f * length[a] * length[b]) return false;
    }
  }
  for (const auto& row : m) {
    for (const float value : row) {
      if (!std::isfinite(value)) return false;
    }
  }
  return true;
}

void AppendNumber(std::string& out, float value) {
  if (!std::isfinite(value)) value = 0;  // JSON has no infinity
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void AppendNumber(std::string& out, uint64_t value) { out += std::to_string(value); }

// A JSON string: quotes, backslashes and control bytes escaped.
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void Pad(std::string& bytes, char with) {
  while (bytes.size() % 4 != 0) bytes += with;
}

void AppendWord(std::string& out, uint32_t value) {
  const char bytes[4] = {char(value & 0xff), char((value >> 8) & 0xff), char((value >> 16) & 0xff),
                         char(value >> 24)};
  out.append(bytes, 4);
}

// (2 / (n + 2))^(1/4), n = 128 · shininess: the Blinn-Phong exponent's
// usual equivalent alpha = 2 / (n + 2), with alpha = roughness².
float Roughness(float shininess) {
  const float exponent = 128.0f * std::clamp(shininess, 0.0f, 1.0f);
  return std::sqrt(std::sqrt(2.0f / (exponent + 2.0f)));
}

// A relative file name as a URI reference: bytes outside the unreserved
// set and '/' are percent-encoded (a blank, '#', '%', non-ASCII).
std::string UriOf(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  return uri;
}

}  // namespace

uint32_t GltfWriter::TextureOf(const SurfaceMaterial& material) const {
  if (!material.texture) return UINT32_MAX;
  const auto& textures = library_.textures();
  for (size_t i = 0; i < textures.size(); ++i) {
    if (textures[i] == material.texture || textures[i]->SameAs(*material.texture)) return uint32_t(i);
  }
  return UINT32_MAX;
}

size_t GltfWriter::CornerHash::operator()(const Corner& corner) const {
  uint64_t hash = 14695981039346656037ull;
  for (const uint32_t word : {corner.point, corner.normal, corner.texCoord, corner.r, corner.g, corner.b}) {
    hash = Mix(hash, word);
  }
  return static_cast<size_t>(hash);
}

void GltfWriter::BeginShape(std::string_view name, const PointList& points, const Matrix& model, VertexLists lists) {
  name_.assign(name);
  shapePoints_ = &points;
  model_ = model;
  lists_ = lists;
  material_ = 0;
  materialColor_ = SurfaceMaterial{}.diffuse;
  mesh_ = Mesh{points.id, lists.normals ? lists.normals->id : 0, lists.texCoords ? lists.texCoords->id : 0, 0, {}, {}};
  hasNormals_ = false;
  hasTexCoords_ = false;
  hasColors_ = settings_.vertexColors && lists.colorsPerVertex;
  cornerNumbers_.clear();
  cornerColors_.clear();
}

void GltfWriter::Material(const SurfaceMaterial& material) {
  if (material.texture) sawTextures_ = true;
  const uint32_t number = library_.NumberOf(material);
  if (number > materials_.size()) materials_.push_back(material);
  material_ = number;
  materialColor_ = material.diffuse;
}

void GltfWriter::VertexColors(std::span<const Vec3> colors) {
  if (hasColors_) cornerColors_.assign(colors.begin(), colors.end());
}

uint32_t GltfWriter::CornerNumber(uint32_t point, uint32_t normal, uint32_t texCoord, const Vec3& color) {
  Corner corner{point, normal, texCoord, 0, 0, 0};
  if (hasColors_) {
    const Vec3 unit = UnitColor(color);
    corner.r = std::bit_cast<uint32_t>(unit.x);
    corner.g = std::bit_cast<uint32_t>(unit.y);
    corner.b = std::bit_cast<uint32_t>(unit.z);
  }
  const auto [entry, isNew] = cornerNumbers_.try_emplace(corner, uint32_t(mesh_.corners.size()));
  if (isNew) mesh_.corners.push_back(corner);
  return entry->second;
}

std::vector<uint32_t>& GltfWriter::PrimitiveFor(Mode mode) {
  if (material_ == 0) material_ = library_.NumberOf(SurfaceMaterial{});
  if (material_ > materials_.size()) materials_.push_back(SurfaceMaterial{});
  // Runs in the order drawn: a viewer blends transparent surfaces in that
  // order, as the reference library draws them.
  if (!mesh_.primitives.empty()) {
    Primitive& last = mesh_.primitives.back();
    if (last.material == material_ && last.mode == mode) return last.indices;
  }
  mesh_.primitives.push_back(Primitive{material_, mode, {}, 0});
  return mesh_.primitives.back().indices;
}

void GltfWriter::Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
                      std::span<const uint32_t> texCoords) {
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t>& indices = PrimitiveFor(kTriangles);
  uint32_t numbers[3];
  for (size_t i = 0; i < corners.size(); ++i) {
    if (!normals.empty()) hasNormals_ = true;
    if (!texCoords.empty()) hasTexCoords_ = true;
    const Vec3 color = i < cornerColors_.size() ? cornerColors_[i] : materialColor_;
    const uint32_t number = CornerNumber(corners[i], normals.empty() ? kNone : normals[i],
                                         texCoords.empty() ? kNone : texCoords[i], color);
    // A fan from the first corner, as OBJ readers split a polygon.
    if (i == 0) numbers[0] = number;
    if (i >= 2) {
      indices.insert(indices.end(), {numbers[0], numbers[1], number});
    }
    numbers[1] = number;
  }
  cornerColors_.clear();
  ++faces_;
}

void GltfWriter::Line(std::span<const uint32_t> corners) {
  std::vector<uint32_t>& indices = PrimitiveFor(kLines);
  uint32_t previous = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec3 color = i < cornerColors_.size() ? cornerColors_[i] : materialColor_;
    const uint32_t number = CornerNumber(corners[i], UINT32_MAX, UINT32_MAX, color);
    if (i > 0) indices.insert(indices.end(), {previous, number});
    previous = number;
  }
  cornerColors_.clear();
  ++lines_;
}

void GltfWriter::Point(uint32_t corner) {
  std::vector<uint32_t>& indices = PrimitiveFor(kPoints);
  const Vec3 color = cornerColors_.empty() ? materialColor_ : cornerColors_[0];
  indices.push_back(CornerNumber(corner, UINT32_MAX, UINT32_MAX, color));
  cornerColors_.clear();
  ++points_;
}

void GltfWriter::EndShape() {
  if (mesh_.primitives.empty()) return;
  const bool world = settings_.flatten || !IsTrs(model_);
  if (!hasNormals_) mesh_.normalsId = 0;
  if (!hasTexCoords_) mesh_.texCoordsId = 0;
  uint64_t hash = Mix(Mix(Mix(14695981039346656037ull, mesh_.pointsId), mesh_.normalsId), mesh_.texCoordsId);
  const CornerHash cornerHash;
  for (const Corner& corner : mesh_.corners) hash = Mix(hash, cornerHash(corner));
  for (const Primitive& primitive : mesh_.primitives) {
    hash = Mix(Mix(hash, primitive.material), primitive.mode);
    for (const uint32_t index : primitive.indices) hash = Mix(hash, index);
  }
  mesh_.hash = hash;
  if (!world) {
    // The same lists, corners and primitives: the same mesh under another matrix.
    const auto [first, last] = meshesByHash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      const Mesh& other = meshes_[it->second];
      bool same = other.pointsId == mesh_.pointsId && other.normalsId == mesh_.normalsId &&
                  other.texCoordsId == mesh_.texCoordsId && other.corners == mesh_.corners &&
                  other.primitives.size() == mesh_.primitives.size();
      for (size_t i = 0; same && i < other.primitives.size(); ++i) {
        same = other.primitives[i].material == mesh_.primitives[i].material &&
               other.primitives[i].mode == mesh_.primitives[i].mode &&
               other.primitives[i].indices == mesh_.primitives[i].indices;
      }
      if (same) {
        nodes_.push_back(Node{name_, it->second, model_});
        return;
      }
    }
  }
  WriteMesh(mesh_, world);
  const auto number = uint32_t(meshes_.size());
  if (!world) meshesByHash_.emplace(hash, number);
  nodes_.push_back(Node{name_, number, world ? Matrix{} : model_});
  // Only what a later shape is compared against stays.
  if (world) mesh_.corners = {};
  for (Primitive& primitive : mesh_.primitives) {
    if (world) primitive.indices = {};
  }
  meshes_.push_back(std::move(mesh_));
  mesh_ = Mesh{};
}

uint32_t GltfWriter::AddAccessor(const void* data, size_t bytes, uint32_t count, uint32_t componentType,
                                 const char* type, bool indices) {
  Pad(buffer_, '\0');
  Accessor accessor{buffer_.size(), bytes, count, componentType, type, indices, false, {}, {}};
  buffer_.append(static_cast<const char*>(data), bytes);
  accessors_.push_back(accessor);
  return uint32_t(accessors_.size());
}

void GltfWriter::WriteMesh(Mesh& mesh, bool world) {
  const Matrix& model = world ? model_ : Matrix{};
  const Matrix turn = NormalTurn(model);
  std::vector<Vec3> values;
  values.reserve(mesh.corners.size());
  Vec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
  for (const Corner& corner : mesh.corners) {
    const Vec3 placed = PlacedPoint(model, shapePoints_->points[corner.point]);
    if (!IsFinite(placed)) {
      if (nonFinite_++ == 0) firstNonFinitePlace_ = shapePlace_;
    }
    low = {std::min(low.x, placed.x), std::min(low.y, placed.y), std::min(low.z, placed.z)};
    high = {std::max(high.x, placed.x), std::max(high.y, placed.y), std::max(high.z, placed.z)};
    values.push_back(placed);
  }
  const auto count = uint32_t(values.size());
  mesh.position = AddAccessor(values.data(), values.size() * sizeof(Vec3), count, kFloat, "VEC3", false);
  accessors_.back().hasBounds = true;
  accessors_.back().min = low;
  accessors_.back().max = high;
  vertices_ += count;
  if (mesh.normalsId != 0) {
    values.clear();
    for (const Corner& corner : mesh.corners) {
      Vec3 normal = corner.normal == UINT32_MAX ? Vec3{} : PlacedNormal(turn, lists_.normals->points[corner.normal]);
      // glTF asks every normal to be of length 1: a corner without one (a
      // line's, a point's) or with a zero one gets +z.
      const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
      if (!(std::fabs(length - 1) < 5e-4f)) normal = {0, 0, 1};
      values.push_back(normal);
    }
    mesh.normal = AddAccessor(values.data(), values.size() * sizeof(Vec3), count, kFloat, "VEC3", false);
    normals_ += count;
  }
  if (mesh.texCoordsId != 0) {
    std::vector<float> st;
    st.reserve(2 * count);
    for (const Corner& corner : mesh.corners) {
      const Vec3 point = corner.texCoord == UINT32_MAX ? Vec3{} : lists_.texCoords->points[corner.texCoord];
      st.push_back(point.x);
      st.push_back(1.0f - point.y);
    }
    mesh.texCoord = AddAccessor(st.data(), st.size() * sizeof(float), count, kFloat, "VEC2", false);
    texCoords_ += count;
  }
  if (hasColors_) {
    values.clear();
    for (const Corner& corner : mesh.corners) {
      values.push_back({std::bit_cast<float>(corner.r), std::bit_cast<float>(corner.g), std::bit_cast<float>(corner.b)});
    }
    mesh.color = AddAccessor(values.data(), values.size() * sizeof(Vec3), count, kFloat, "VEC3", false);
  }
  for (Primitive& primitive : mesh.primitives) {
    const auto indexCount = uint32_t(primitive.indices.size());
    if (count < 65535) {
      std::vector<uint16_t> shorts(primitive.indices.begin(), primitive.indices.end());
      primitive.indicesAccessor = AddAccessor(shorts.data(), shorts.size() * 2, indexCount, kUnsignedShort, "SCALAR", true);
    } else {
      primitive.indicesAccessor =
          AddAccessor(primitive.indices.data(), primitive.indices.size() * 4, indexCount, kUnsignedInt, "SCALAR", true);
    }
  }
}

std::string GltfWriter::Json(std::string_view source, std::string_view bufferUri,
                             const std::vector<ImageSource>& images) {
  // Embedded images go at the buffer's end, one view each.
  std::vector<std::pair<size_t, size_t>> imageViews;  // offset, bytes; by image number
  std::vector<uint32_t> imageOfTexture(images.size(), UINT32_MAX);
  std::vector<std::string> imageUris;
  std::unordered_map<std::string, uint32_t> imageByUri;
  std::vector<int64_t> imageView;  // per image: the view's number among imageViews, or -1 for a URI
  for (size_t i = 0; i < images.size(); ++i) {
    const ImageSource& source_ = images[i];
    if (!source_.uri.empty()) {
      const auto [entry, isNew] = imageByUri.try_emplace(source_.uri, uint32_t(imageUris.size()));
      if (isNew) {
        imageUris.push_back(source_.uri);
        imageView.push_back(-1);
      }
      imageOfTexture[i] = entry->second;
    } else if (source_.image) {
      const auto [entry, isNew] = embedded_.try_emplace(source_.image.get(), uint32_t(imageUris.size()));
      if (isNew) {
        std::optional<std::string> png = PngBytes(*source_.image);
        if (!png) throw std::bad_alloc();
        Pad(buffer_, '\0');
        imageView.push_back(int64_t(imageViews.size()));
        imageViews.emplace_back(buffer_.size(), png->size());
        buffer_ += *png;
        imageUris.emplace_back();
      }
      imageOfTexture[i] = entry->second;
    }
  }
  Pad(buffer_, '\0');

  std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"korvel " KORVEL_VERSION "\"}";
  bool unlit = false;
  for (const SurfaceMaterial& material : materials_) unlit = unlit || !material.lit;
  if (unlit) json += ",\"extensionsUsed\":[\"KHR_materials_unlit\"]";
  json += ",\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":";
  AppendString(json, source);
  if (!nodes_.empty()) {
    json += ",\"children\":[";
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (i > 0) json += ',';
      AppendNumber(json, uint64_t(i + 1));
    }
    json += ']';
  }
  json += '}';
  for (const Node& node : nodes_) {
    json += ",{\"name\":";
    AppendString(json, node.name);
    json += ",\"mesh\":";
    AppendNumber(json, uint64_t(node.mesh));
    if (!node.matrix.IsIdentity()) {
      // Column-major with column vectors is Inventor's row-vector matrix read row by row.
      json += ",\"matrix\":[";
      for (size_t row = 0; row < 4; ++row) {
        for (size_t column = 0; column < 4; ++column) {
          if (row + column > 0) json += ',';
          AppendNumber(json, node.matrix.m[row][column]);
        }
      }
      json += ']';
    }
    json += '}';
  }
  json += "]";
  if (!meshes_.empty()) {
    json += ",\"meshes\":[";
    for (size_t i = 0; i < meshes_.size(); ++i) {
      const Mesh& mesh = meshes_[i];
      if (i > 0) json += ',';
      json += "{\"primitives\":[";
      for (size_t p = 0; p < mesh.primitives.size(); ++p) {
        const Primitive& primitive = mesh.primitives[p];
        if (p > 0) json += ',';
        json += "{\"attributes\":{\"POSITION\":";
        AppendNumber(json, uint64_t(mesh.position - 1));
        if (mesh.normal != 0 && primitive.mode == kTriangles) {
          json += ",\"NORMAL\":";
          AppendNumber(json, uint64_t(mesh.normal - 1));
        }
        if (mesh.texCoord != 0) {
          json += ",\"TEXCOORD_0\":";
          AppendNumber(json, uint64_t(mesh.texCoord - 1));
        }
        if (mesh.color != 0) {
          json += ",\"COLOR_0\":";
          AppendNumber(json, uint64_t(mesh.color - 1));
        }
        json += "},\"indices\":";
        AppendNumber(json, uint64_t(primitive.indicesAccessor - 1));
        json += ",\"material\":";
        AppendNumber(json, uint64_t(primitive.material - 1));
        json += ",\"mode\":";
        AppendNumber(json, uint64_t(primitive.mode));
        json += '}';
      }
      json += "]}";
    }
    json += ']';
  }
  if (!materials_.empty()) {
    json += ",\"materials\":[";
    for (size_t i = 0; i < materials_.size(); ++i) {
      const SurfaceMaterial& material = materials_[i];
      if (i > 0) json += ',';
      json += "{\"name\":";
      AppendString(json, library_.Name(uint32_t(i + 1)));
      const Vec3 diffuse = UnitColor(material.diffuse);
      const float alpha = std::clamp(1.0f - material.transparency, 0.0f, 1.0f);
      json += ",\"pbrMetallicRoughness\":{\"baseColorFactor\":[";
      for (const float value : {diffuse.x, diffuse.y, diffuse.z, alpha}) {
        AppendNumber(json, value);
        json += ',';
      }
      json.back() = ']';
      json += ",\"metallicFactor\":0,\"roughnessFactor\":";
      AppendNumber(json, Roughness(material.shininess));
      const uint32_t texture = TextureOf(material);
      if (texture < imageOfTexture.size() && imageOfTexture[texture] != UINT32_MAX) {
        json += ",\"baseColorTexture\":{\"index\":";
        AppendNumber(json, uint64_t(texture));
        json += '}';
      }
      json += '}';
      const Vec3 emissive = UnitColor(material.emissive);
      if (!(emissive == Vec3{})) {
        json += ",\"emissiveFactor\":[";
        AppendNumber(json, emissive.x);
        json += ',';
        AppendNumber(json, emissive.y);
        json += ',';
        AppendNumber(json, emissive.z);
        json += ']';
      }
      if (alpha < 1) json += ",\"alphaMode\":\"BLEND\"";
      if (!material.lit) json += ",\"extensions\":{\"KHR_materials_unlit\":{}}";
      json += '}';
    }
    json += ']';
  }
  if (!images.empty()) {
    // One texture and one sampler per texture of the library, so that a
    // material's texture number is its index; one without an image
    // (texture_files.h could not name it) is never used.
    json += ",\"textures\":[";
    for (size_t i = 0; i < images.size(); ++i) {
      if (i > 0) json += ',';
      json += "{\"sampler\":";
      AppendNumber(json, uint64_t(i));
      if (imageOfTexture[i] != UINT32_MAX) {
        json += ",\"source\":";
        AppendNumber(json, uint64_t(imageOfTexture[i]));
      }
      json += '}';
    }
    json += "],\"samplers\":[";
    const auto& textures = library_.textures();
    for (size_t i = 0; i < images.size(); ++i) {
      if (i > 0) json += ',';
      const bool clampS = i < textures.size() && textures[i]->clampS;
      const bool clampT = i < textures.size() && textures[i]->clampT;
      json += "{\"wrapS\":";
      AppendNumber(json, uint64_t(clampS ? 33071 : 10497));  // CLAMP_TO_EDGE, REPEAT
      json += ",\"wrapT\":";
      AppendNumber(json, uint64_t(clampT ? 33071 : 10497));
      json += '}';
    }
    json += ']';
  }
  if (!imageUris.empty()) {
    json += ",\"images\":[";
    for (size_t i = 0; i < imageUris.size(); ++i) {
      if (i > 0) json += ',';
      if (imageView[i] < 0) {
        json += "{\"uri\":";
        AppendString(json, UriOf(imageUris[i]));
        json += '}';
      } else {
        json += "{\"bufferView\":";
        AppendNumber(json, uint64_t(accessors_.size()) + uint64_t(imageView[i]));
        json += ",\"mimeType\":\"image/png\"}";
      }
    }
    json += ']';
  }
  json += ",\"accessors\":[";
  for (size_t i = 0; i < accessors_.size(); ++i) {
    const Accessor& accessor = accessors_[i];
    if (i > 0) json += ',';
    json += "{\"bufferView\":";
    AppendNumber(json, uint64_t(i));
    json += ",\"componentType\":";
    AppendNumber(json, uint64_t(accessor.componentType));
    json += ",\"count\":";
    AppendNumber(json, uint64_t(accessor.count));
    json += ",\"type\":\"";
    json += accessor.type;
    json += '"';
    if (accessor.hasBounds) {
      json += ",\"min\":[";
      AppendNumber(json, accessor.min.x);
      json += ',';
      AppendNumber(json, accessor.min.y);
      json += ',';
      AppendNumber(json, accessor.min.z);
      json += "],\"max\":[";
      AppendNumber(json, accessor.max.x);
      json += ',';
      AppendNumber(json, accessor.max.y);
      json += ',';
      AppendNumber(json, accessor.max.z);
      json += ']';
    }
    json += '}';
  }
  json += "],\"bufferViews\":[";
  for (size_t i = 0; i < accessors_.size(); ++i) {
    const Accessor& accessor = accessors_[i];
    if (i > 0) json += ',';
    json += "{\"buffer\":0,\"byteOffset\":";
    AppendNumber(json, uint64_t(accessor.offset));
    json += ",\"byteLength\":";
    AppendNumber(json, uint64_t(accessor.bytes));
    json += accessor.indices ? ",\"target\":34963}" : ",\"target\":34962}";
  }
  for (const auto& [offset, bytes] : imageViews) {
    json += ",{\"buffer\":0,\"byteOffset\":";
    AppendNumber(json, uint64_t(offset));
    json += ",\"byteLength\":";
    AppendNumber(json, uint64_t(bytes));
    json += '}';
  }
  json += "],\"buffers\":[{\"byteLength\":";
  AppendNumber(json, uint64_t(buffer_.size()));
  if (!bufferUri.empty()) {
    json += ",\"uri\":";
    AppendString(json, UriOf(bufferUri));
  }
  json += "}]";
  json += '}';
  return json;
}

std::string GltfWriter::Glb(std::string_view source, const std::vector<ImageSource>& images) {
  std::string json = Json(source, {}, images);
  Pad(json, ' ');
  std::string glb;
  glb.reserve(12 + 8 + json.size() + 8 + buffer_.size());
  AppendWord(glb, 0x46546C67);  // "glTF"
  AppendWord(glb, 2);
  AppendWord(glb, uint32_t(12 + 8 + json.size() + 8 + buffer_.size()));
  AppendWord(glb, uint32_t(json.size()));
  AppendWord(glb, 0x4E4F534A);  // "JSON"
  glb += json;
  AppendWord(glb, uint32_t(buffer_.size()));
  AppendWord(glb, 0x004E4942);  // "BIN\0"
  glb += buffer_;
  return glb;
}
