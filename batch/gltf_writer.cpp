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

// The inverse of an affine `matrix` (IsTrs) in binary64: its 3 x 3 part
// through the cofactors, its translation turned back, so that a pure
// translation's inverse is exact. Nothing when the inverse is not finite.
std::optional<std::array<double, 16>> Inverse(const Matrix& matrix) {
  auto m = [&matrix](size_t row, size_t column) { return double{matrix.m[row][column]}; };
  auto cofactor = [&m](size_t row, size_t column) {
    const size_t r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
    return m(r0, c0) * m(r1, c1) - m(r0, c1) * m(r1, c0);
  };
  const double determinant = m(0, 0) * cofactor(0, 0) + m(0, 1) * cofactor(0, 1) + m(0, 2) * cofactor(0, 2);
  std::array<double, 16> inverse{};
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) inverse[row * 4 + column] = cofactor(column, row) / determinant;
  }
  for (size_t column = 0; column < 3; ++column) {
    double sum = 0;
    for (size_t k = 0; k < 3; ++k) sum += m(3, k) * inverse[k * 4 + column];
    inverse[12 + column] = -sum;
  }
  inverse[15] = 1;
  for (const double value : inverse) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return inverse;
}

// `model` · `inverse` (row vectors, as Inventor's matrices are), computed
// in binary64 and rounded once.
Matrix Times(const Matrix& model, const std::array<double, 16>& inverse) {
  Matrix product;
  for (size_t row = 0; row < 4; ++row) {
    for (size_t column = 0; column < 4; ++column) {
      double sum = 0;
      for (size_t k = 0; k < 4; ++k) sum += double{model.m[row][k]} * inverse[k * 4 + column];
      product.m[row][column] = float(sum);
    }
  }
  return product;
}

// A hash of `bytes` eight at a time; equal hashes are compared byte for byte.
uint64_t HashBytes(uint64_t hash, std::string_view bytes) {
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  }
  for (; at < bytes.size(); ++at) hash = Mix(hash, static_cast<unsigned char>(bytes[at]));
  return Mix(hash, bytes.size());
}

void AppendNumber(std::string& out, float value) {
  if (!std::isfinite(value)) value = 0;  // JSON has no infinity
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void AppendNumber(std::string& out, uint64_t value) { out += std::to_string(value); }

// The length of the UTF-8 sequence at `text`, or 0 when it is not one.
size_t Utf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5                    ? 4
                                                                         : 0;
  if (length == 0 || length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// A JSON string: quotes, backslashes and control bytes escaped. JSON is
// UTF-8; a byte that starts no UTF-8 sequence (a name from an old file in
// Latin-1) is taken as the Latin-1 character it is there.
void AppendString(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  while (!text.empty()) {
    const char c = text[0];
    const auto byte = static_cast<unsigned char>(c);
    const size_t length = Utf8Length(text);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || length == 0) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length - 1);
    }
    text.remove_prefix(1);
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
  mesh_ = Mesh{};
  corners_.clear();
  hasNormals_ = false;
  hasTexCoords_ = false;
  hasColors_ = settings_.vertexColors && lists.colorsPerVertex;
  if (vertexOfPoint_.size() < points.points.size()) vertexOfPoint_.resize(points.points.size(), kNoVertex);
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
  // Most points come with one normal, coordinate and colour: the first
  // vertex of each point is found by its number, the rest by a table.
  uint32_t& first = vertexOfPoint_[point];
  if (first == kNoVertex) {
    first = uint32_t(corners_.size());
    corners_.push_back(corner);
    return first;
  }
  if (corners_[first] == corner) return first;
  const auto [entry, isNew] = otherCorners_.try_emplace(corner, uint32_t(corners_.size()));
  if (isNew) corners_.push_back(corner);
  return entry->second;
}

void GltfWriter::StartPrimitive(Mode mode) {
  if (material_ == 0) material_ = library_.NumberOf(SurfaceMaterial{});
  if (material_ > materials_.size()) materials_.push_back(SurfaceMaterial{});
  // Runs in the order drawn: a viewer blends transparent surfaces in that
  // order, as the reference library draws them. The runs' indices follow
  // one another in the buffer, as 32-bit numbers until the shape ends.
  if (!mesh_.primitives.empty()) {
    const Primitive& last = mesh_.primitives.back();
    if (last.material == material_ && last.mode == mode) return;
  }
  if (mesh_.primitives.empty()) {
    Pad(buffer_, '\0');
    shapeStart_ = buffer_.size();
    shapeAccessors_ = accessors_.size();
  }
  mesh_.primitives.push_back(Primitive{material_, mode, buffer_.size(), 0, 0});
}

void GltfWriter::AddIndex(uint32_t index) {
  char bytes[4];
  std::memcpy(bytes, &index, 4);
  buffer_.append(bytes, 4);
  ++mesh_.primitives.back().count;
}

void GltfWriter::Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
                      std::span<const uint32_t> texCoords) {
  StartPrimitive(kTriangles);
  if (!normals.empty()) hasNormals_ = true;
  if (!texCoords.empty()) hasTexCoords_ = true;
  uint32_t fanFirst = 0, previous = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec3 color = i < cornerColors_.size() ? cornerColors_[i] : materialColor_;
    const uint32_t number = CornerNumber(corners[i], normals.empty() ? kNoVertex : normals[i],
                                         texCoords.empty() ? kNoVertex : texCoords[i], color);
    // A fan from the first corner, as OBJ readers split a polygon.
    if (i == 0) fanFirst = number;
    if (i >= 2) {
      AddIndex(fanFirst);
      AddIndex(previous);
      AddIndex(number);
    }
    previous = number;
  }
  cornerColors_.clear();
  ++faces_;
}

void GltfWriter::Line(std::span<const uint32_t> corners) {
  StartPrimitive(kLines);
  uint32_t previous = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec3 color = i < cornerColors_.size() ? cornerColors_[i] : materialColor_;
    const uint32_t number = CornerNumber(corners[i], kNoVertex, kNoVertex, color);
    if (i > 0) {
      AddIndex(previous);
      AddIndex(number);
    }
    previous = number;
  }
  cornerColors_.clear();
  ++lines_;
}

void GltfWriter::Point(uint32_t corner) {
  StartPrimitive(kPoints);
  const Vec3 color = cornerColors_.empty() ? materialColor_ : cornerColors_[0];
  AddIndex(CornerNumber(corner, kNoVertex, kNoVertex, color));
  cornerColors_.clear();
  ++points_;
}

void GltfWriter::BeginGroup(std::string_view name, const Matrix& model) {
  if (settings_.flatten) return;  // every shape in world space, under the root
  const Group* parent = groups_.empty() ? nullptr : &groups_.back();
  Group group{uint32_t(nodes_.size()), parent ? parent->anchor : Matrix{}, parent ? parent->inverse : std::nullopt};
  Matrix local;
  // A group where no transform came since its parent's stands where it
  // does (the common case, and exact); one under a matrix glTF holds
  // stands at that matrix; any other stands where its parent does, and
  // its shapes carry the rest.
  if (!(model == group.anchor) && IsTrs(model)) {
    const Matrix candidate = LocalMatrix(model);
    std::optional<std::array<double, 16>> inverse = Inverse(model);
    if (inverse && IsTrs(candidate)) {
      local = candidate;
      group.anchor = model;
      group.inverse = inverse;
    }
  }
  AddNode(Node{std::string(name), kNoMesh, local, {}});
  groups_.push_back(std::move(group));
}

void GltfWriter::EndGroup() {
  if (settings_.flatten || groups_.empty()) return;
  const uint32_t node = groups_.back().node;
  groups_.pop_back();
  // A group that drew nothing is not kept: it is the last node, and the last child of its parent.
  if (nodes_[node].children.empty()) {
    nodes_.pop_back();
    (groups_.empty() ? rootChildren_ : nodes_[groups_.back().node].children).pop_back();
  }
}

Matrix GltfWriter::LocalMatrix(const Matrix& model) const {
  if (groups_.empty() || !groups_.back().inverse) return model;
  return Times(model, *groups_.back().inverse);
}

void GltfWriter::AddNode(Node node) {
  const auto number = uint32_t(nodes_.size());
  (groups_.empty() ? rootChildren_ : nodes_[groups_.back().node].children).push_back(number);
  nodes_.push_back(std::move(node));
}

void GltfWriter::EndShape() {
  // The table of first vertices is the next shape's too: only what this one set is cleared.
  for (const Corner& corner : corners_) vertexOfPoint_[corner.point] = kNoVertex;
  otherCorners_.clear();
  if (mesh_.primitives.empty()) return;
  // The node's matrix: the shape's own, from where its group's node stands.
  const Matrix local = settings_.flatten ? model_ : LocalMatrix(model_);
  const bool world = settings_.flatten || !IsTrs(local);
  AddIndexAccessors();
  AddVertexAccessors(world ? local : Matrix{});
  // A large shape's vertices are not kept for the next one.
  if (corners_.capacity() > 65536) {
    std::vector<Corner>().swap(corners_);
  } else {
    corners_.clear();
  }
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = shapeAccessors_; i < accessors_.size(); ++i) {
    const Accessor& accessor = accessors_[i];
    hash = Mix(HashBytes(hash, {buffer_.data() + accessor.offset, accessor.bytes}), accessor.componentType);
  }
  for (const Primitive& primitive : mesh_.primitives) hash = Mix(Mix(hash, primitive.material), primitive.mode);
  if (!world) {
    // The same bytes: the same mesh, under another matrix; this shape's
    // copy leaves the buffer.
    const auto [first, last] = meshesByHash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (SameMesh(meshes_[it->second])) {
        buffer_.resize(shapeStart_);
        accessors_.resize(shapeAccessors_);
        AddNode(Node{name_, it->second, local, {}});
        return;
      }
    }
  }
  const auto number = uint32_t(meshes_.size());
  if (!world) meshesByHash_.emplace(hash, number);
  AddNode(Node{name_, number, world ? Matrix{} : local, {}});
  const uint32_t vertexCount = accessors_[mesh_.position - 1].count;
  vertices_ += vertexCount;
  if (hasNormals_) normals_ += vertexCount;
  if (hasTexCoords_) texCoords_ += vertexCount;
  meshes_.push_back(std::move(mesh_));
  mesh_ = Mesh{};
}

bool GltfWriter::SameMesh(const Mesh& mesh) const {
  if (mesh.primitives.size() != mesh_.primitives.size()) return false;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;  // accessors + 1: the old mesh's, this shape's
  for (size_t i = 0; i < mesh.primitives.size(); ++i) {
    if (mesh.primitives[i].material != mesh_.primitives[i].material ||
        mesh.primitives[i].mode != mesh_.primitives[i].mode) {
      return false;
    }
    pairs.emplace_back(mesh.primitives[i].accessor, mesh_.primitives[i].accessor);
  }
  pairs.emplace_back(mesh.position, mesh_.position);
  pairs.emplace_back(mesh.normal, mesh_.normal);
  pairs.emplace_back(mesh.texCoord, mesh_.texCoord);
  pairs.emplace_back(mesh.color, mesh_.color);
  for (const auto& [old, fresh] : pairs) {
    if ((old == 0) != (fresh == 0)) return false;
    if (old == 0) continue;
    const Accessor& a = accessors_[old - 1];
    const Accessor& b = accessors_[fresh - 1];
    if (a.componentType != b.componentType || a.type != b.type || a.bytes != b.bytes ||
        std::memcmp(buffer_.data() + a.offset, buffer_.data() + b.offset, a.bytes) != 0) {
      return false;
    }
  }
  return true;
}

uint32_t GltfWriter::AddAccessor(size_t offset, uint32_t count, uint32_t componentType, const char* type,
                                 bool indices) {
  const size_t size = componentType == kUnsignedShort ? 2 : 4;
  const size_t components = type[0] == 'S' ? 1 : size_t(type[3] - '0');
  accessors_.push_back(Accessor{offset, count * components * size, count, componentType, type, indices, false, {}, {}});
  return uint32_t(accessors_.size());
}

void GltfWriter::AddIndexAccessors() {
  // Below 65535 vertices the 32-bit indices become 16-bit, in place (each
  // is written no later than it is read). 65535 itself restarts a strip.
  const bool small = corners_.size() < 65535;
  size_t to = shapeStart_;
  for (Primitive& primitive : mesh_.primitives) {
    const size_t from = primitive.offset;
    primitive.offset = to;
    if (small) {
      for (uint32_t i = 0; i < primitive.count; ++i) {
        uint32_t index;
        std::memcpy(&index, buffer_.data() + from + 4 * size_t(i), 4);
        const auto narrow = uint16_t(index);
        std::memcpy(buffer_.data() + to + 2 * size_t(i), &narrow, 2);
      }
    }
    primitive.accessor = AddAccessor(to, primitive.count, small ? kUnsignedShort : kUnsignedInt, "SCALAR", true);
    to += size_t(primitive.count) * (small ? 2 : 4);
  }
  buffer_.resize(to);
}

void GltfWriter::AddVertexAccessors(const Matrix& model) {
  const auto count = uint32_t(corners_.size());
  // Room for `perVertex` floats a vertex at the buffer's end (4-byte aligned).
  auto room = [&](const char* type, size_t perVertex) {
    Pad(buffer_, '\0');
    const size_t offset = buffer_.size();
    buffer_.resize(offset + size_t(count) * perVertex * sizeof(float));
    return std::pair{AddAccessor(offset, count, kFloat, type, false), buffer_.data() + offset};
  };
  {
    const auto [accessor, at] = room("VEC3", 3);
    mesh_.position = accessor;
    Vec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t i = 0; i < count; ++i) {
      const Vec3 placed = PlacedPoint(model, shapePoints_->points[corners_[i].point]);
      if (!IsFinite(placed) && nonFinite_++ == 0) firstNonFinitePlace_ = shapePlace_;
      low = {std::min(low.x, placed.x), std::min(low.y, placed.y), std::min(low.z, placed.z)};
      high = {std::max(high.x, placed.x), std::max(high.y, placed.y), std::max(high.z, placed.z)};
      std::memcpy(at + size_t(i) * sizeof(Vec3), &placed, sizeof(Vec3));
    }
    Accessor& bounds = accessors_[accessor - 1];
    bounds.hasBounds = true;
    bounds.min = low;
    bounds.max = high;
  }
  if (hasNormals_) {
    const Matrix turn = NormalTurn(model);
    const auto [accessor, at] = room("VEC3", 3);
    mesh_.normal = accessor;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t index = corners_[i].normal;
      Vec3 normal = index == kNoVertex ? Vec3{} : PlacedNormal(turn, lists_.normals->points[index]);
      // glTF asks every normal to be of length 1: a corner without one (a
      // line's, a point's) or with a zero one gets +z.
      const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
      if (!(std::fabs(length - 1) < 5e-4f)) normal = {0, 0, 1};
      std::memcpy(at + size_t(i) * sizeof(Vec3), &normal, sizeof(Vec3));
    }
  }
  if (hasTexCoords_) {
    const auto [accessor, at] = room("VEC2", 2);
    mesh_.texCoord = accessor;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t index = corners_[i].texCoord;
      const Vec3 point = index == kNoVertex ? Vec3{} : lists_.texCoords->points[index];
      const float st[2] = {point.x, 1.0f - point.y};
      std::memcpy(at + size_t(i) * sizeof st, st, sizeof st);
    }
  }
  if (hasColors_) {
    const auto [accessor, at] = room("VEC3", 3);
    mesh_.color = accessor;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t rgb[3] = {corners_[i].r, corners_[i].g, corners_[i].b};
      std::memcpy(at + size_t(i) * sizeof rgb, rgb, sizeof rgb);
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
  std::vector<std::string> imageMime;  // per embedded image
  for (size_t i = 0; i < images.size(); ++i) {
    const ImageSource& source_ = images[i];
    if (!source_.uri.empty()) {
      const auto [entry, isNew] = imageByUri.try_emplace(source_.uri, uint32_t(imageUris.size()));
      if (isNew) {
        imageUris.push_back(source_.uri);
        imageView.push_back(-1);
        imageMime.emplace_back();
      }
      imageOfTexture[i] = entry->second;
    } else if (source_.image || source_.file) {
      const void* key = source_.image ? static_cast<const void*>(source_.image.get()) : source_.file.get();
      const auto [entry, isNew] = embedded_.try_emplace(key, uint32_t(imageUris.size()));
      if (isNew) {
        std::optional<std::string> png;
        if (source_.image) {
          png = PngBytes(*source_.image);
          if (!png) throw std::bad_alloc();
        }
        const std::string& bytes = png ? *png : *source_.file;
        Pad(buffer_, '\0');
        imageView.push_back(int64_t(imageViews.size()));
        imageViews.emplace_back(buffer_.size(), bytes.size());
        buffer_ += bytes;
        imageUris.emplace_back();
        imageMime.push_back(png ? "image/png" : source_.mimeType);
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
  // The root is node 0; the others follow it, each one on.
  auto appendChildren = [&json](const std::vector<uint32_t>& children, bool first) {
    if (children.empty()) return;
    json += first ? "\"children\":[" : ",\"children\":[";
    for (size_t i = 0; i < children.size(); ++i) {
      if (i > 0) json += ',';
      AppendNumber(json, uint64_t(children[i]) + 1);
    }
    json += ']';
  };
  appendChildren(rootChildren_, false);
  json += '}';
  for (const Node& node : nodes_) {
    // A group's node may have no name; every node has a mesh or children.
    json += ",{";
    if (!node.name.empty()) {
      json += "\"name\":";
      AppendString(json, node.name);
      json += ',';
    }
    if (node.mesh != kNoMesh) {
      json += "\"mesh\":";
      AppendNumber(json, uint64_t(node.mesh));
    }
    appendChildren(node.children, node.mesh == kNoMesh);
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
        AppendNumber(json, uint64_t(primitive.accessor - 1));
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
  images_ = imageUris.size();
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
        json += ",\"mimeType\":";
        AppendString(json, imageMime[i]);
        json += '}';
      }
    }
    json += ']';
  }
  // An empty list or buffer is not allowed: a scene without shapes has none.
  if (!buffer_.empty()) AppendBufferParts(json, bufferUri, imageViews);
  json += '}';
  return json;
}

void GltfWriter::AppendBufferParts(std::string& json, std::string_view bufferUri,
                                   const std::vector<std::pair<size_t, size_t>>& imageViews) const {
  // The buffer holds shapes, images or both: the views of each.
  if (!accessors_.empty()) json += ",\"accessors\":[";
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
  json += accessors_.empty() ? ",\"bufferViews\":[" : "],\"bufferViews\":[";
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
    if (json.back() != '[') json += ',';
    json += "{\"buffer\":0,\"byteOffset\":";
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
}

std::string GltfWriter::GlbStart(std::string_view source, const std::vector<ImageSource>& images) {
  std::string json = Json(source, {}, images);
  Pad(json, ' ');
  std::string glb;
  glb.reserve(12 + 8 + json.size() + 8);
  AppendWord(glb, 0x46546C67);  // "glTF"
  AppendWord(glb, 2);
  const size_t binChunk = buffer_.empty() ? 0 : 8 + buffer_.size();  // none for an empty buffer
  AppendWord(glb, uint32_t(12 + 8 + json.size() + binChunk));
  AppendWord(glb, uint32_t(json.size()));
  AppendWord(glb, 0x4E4F534A);  // "JSON"
  glb += json;
  if (binChunk == 0) return glb;
  AppendWord(glb, uint32_t(buffer_.size()));
  AppendWord(glb, 0x004E4942);  // "BIN\0"
  return glb;
}
