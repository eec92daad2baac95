// batch/scene_obj_writer.cpp - formats straight into the output buffer: one
// room request per line (per run of corners for long faces), to_chars for
// coordinates, a digit-pair table for vertex numbers; no strings per line.
#include "batch/scene_obj_writer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include "batch/obj_numbers.h"

namespace {

// "v " and three coordinates, two blanks, LF.
constexpr size_t kVertexLineRoom = 2 + 3 * kCoordinateRoom + 3;
// Corners formatted per room request: " " and a vertex number each.
constexpr size_t kCornersPerRun = 4096;
constexpr size_t kCornerRoom = 1 + kIndexRoom;

// p · M divided by w, in binary32 and in the reference library's order of
// operations, so that placed points agree with it to the last bit. (The
// build turns floating-point contraction off: a fused multiply-add would
// round differently.)
Vec3 PlacePoint(const Matrix& model, const Vec3& p) {
  const auto& m = model.m;
  const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
  return {(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0]) / w,
          (p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1]) / w,
          (p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]) / w};
}

// A colour as a renderer shows it: each component within 0..1 (NaN as 0).
Vec3 UnitColor(const Vec3& color) {
  auto unit = [](float value) { return value > 0 ? std::min(value, 1.0f) : 0.0f; };
  return {unit(color.x), unit(color.y), unit(color.z)};
}

bool IsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// n · (M⁻¹)ᵀ over the upper 3 x 3, which is n · C / det with C the cofactor
// matrix; only the sign of det matters once the result is scaled to length 1.
Vec3 TurnNormal(const Matrix& model, const Vec3& n) {
  const auto& m = model.m;
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float c10 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  const float c11 = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  const float c12 = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  const float c20 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  const float c21 = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  const float c22 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  const float sign = det < 0 ? -1.0f : 1.0f;
  return {sign * (n.x * c00 + n.y * c10 + n.z * c20), sign * (n.x * c01 + n.y * c11 + n.z * c21),
          sign * (n.x * c02 + n.y * c12 + n.z * c22)};
}

Vec3 Normalised(const Vec3& n) {
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(length > 0) || !std::isfinite(length)) return n;
  // + 0 makes a -0 (a mirrored zero component) plain 0.
  return {n.x / length + 0.0f, n.y / length + 0.0f, n.z / length + 0.0f};
}

// "v 1/2/3" forms: a corner's room with all three numbers.
constexpr size_t kFullCornerRoom = 1 + 3 * kIndexRoom + 2;

// Writes `value`; when it equals `written`, whose `length` digits are in
// `digits` (kIndexRoom bytes), copies them instead: a copy of a fixed
// size is a couple of moves, where one of the exact length is a call. The
// bytes past the number lie within the corner's room and are overwritten.
char* WriteSameIndex(char* out, uint64_t value, uint64_t written, const char* digits, size_t length) {
  if (value != written) return WriteIndex(out, value);
  std::memcpy(out, digits, kIndexRoom);
  return out + length;
}

}  // namespace

size_t SceneObjWriter::PlacedListHash::operator()(const PlacedList& key) const {
  // FNV-1a over the words: few distinct keys per file, so spread matters
  // more than speed.
  uint64_t hash = 14695981039346656037ull ^ key.listId;
  hash *= 1099511628211ull;
  for (const uint32_t bits : key.matrixBits) {
    hash ^= bits;
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

size_t SceneObjWriter::ColoredCornerHash::operator()(const ColoredCorner& key) const {
  uint64_t hash = 14695981039346656037ull ^ key.corner;
  hash *= 1099511628211ull;
  for (const uint32_t bits : key.colorBits) {
    hash ^= bits;
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

void SceneObjWriter::WriteHeader(std::string_view source) {
  out_.Append("# korvel " KORVEL_VERSION " from ");
  out_.Append(source);
  out_.Append("\n");
}

void SceneObjWriter::BeginShape(std::string_view name, const PointList& points, const Matrix& model,
                                VertexLists lists) {
  name_.assign(name);
  points_ = &points;
  model_ = model;
  lists_ = lists;
  colored_ = vertexColors_ && (lists.colorsPerVertex || inColor_);
  materialColor_ = SurfaceMaterial{}.diffuse;
  objectStarted_ = false;
  pendingMaterial_ = 0;
}

void SceneObjWriter::Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
                          std::span<const uint32_t> texCoords) {
  assert(points_ != nullptr && corners.size() >= 3);
  ++faces_;
  if (colored_) corners = ColoredCorners(corners);
  if (!normals.empty() || !texCoords.empty()) return WriteCornerFace(corners, normals, texCoords);
  WriteCorners('f', corners);
}

void SceneObjWriter::Line(std::span<const uint32_t> corners) {
  assert(points_ != nullptr && corners.size() >= 2);
  if (colored_) corners = ColoredCorners(corners);
  WriteCorners('l', corners);
  ++lines_;
}

void SceneObjWriter::Point(uint32_t corner) {
  assert(points_ != nullptr && corner < points_->points.size());
  if (colored_) corner = ColoredCorners({&corner, 1})[0];
  if (!objectStarted_) StartObject();
  char* at = out_.Room(2 + kIndexRoom + 1);
  *at++ = 'p';
  *at++ = ' ';
  at = WriteIndex(at, base_ + corner);
  *at++ = '\n';
  out_.Advance(at);
  ++pointsWritten_;
}

void SceneObjWriter::WriteCorners(char keyword, std::span<const uint32_t> corners) {
  if (!objectStarted_) StartObject();
  char* at = out_.Room(1 + std::min(corners.size(), kCornersPerRun) * kCornerRoom + 1);
  *at++ = keyword;
  size_t inRun = 0;
  for (const uint32_t corner : corners) {
    assert(colored_ || corner < points_->points.size());
    if (inRun == kCornersPerRun) {
      out_.Advance(at);
      at = out_.Room(kCornersPerRun * kCornerRoom + 1);
      inRun = 0;
    }
    *at++ = ' ';
    at = WriteIndex(at, base_ + corner);
    ++inRun;
  }
  *at++ = '\n';
  out_.Advance(at);
}

void SceneObjWriter::WriteCornerFace(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
                                     std::span<const uint32_t> texCoords) {
  assert(normals.empty() || (lists_.normals != nullptr && normals.size() == corners.size()));
  assert(texCoords.empty() || (lists_.texCoords != nullptr && texCoords.size() == corners.size()));
  if (!objectStarted_) StartObject();
  char* at = out_.Room(1 + std::min(corners.size(), kCornersPerRun) * kFullCornerRoom + 1);
  *at++ = 'f';
  size_t inRun = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    if (inRun == kCornersPerRun) {
      out_.Advance(at);
      at = out_.Room(kCornersPerRun * kFullCornerRoom + 1);
      inRun = 0;
    }
    *at++ = ' ';
    const uint64_t vertex = base_ + corners[i];
    char digits[kIndexRoom];
    const size_t length = size_t(WriteIndex(digits, vertex) - digits);
    std::memcpy(at, digits, kIndexRoom);
    at += length;
    *at++ = '/';
    // Per-vertex lists laid out like the points give the same number
    // three times: its digits are copied rather than worked out again.
    if (!texCoords.empty()) at = WriteSameIndex(at, texCoordBase_ + texCoords[i], vertex, digits, length);
    if (!normals.empty()) {
      *at++ = '/';
      at = WriteSameIndex(at, normalBase_ + normals[i], vertex, digits, length);
    }
    ++inRun;
  }
  *at++ = '\n';
  out_.Advance(at);
}

void SceneObjWriter::Material(const SurfaceMaterial& material) {
  sawMaterials_ = true;
  if (material.texture) sawTextures_ = true;
  materialColor_ = material.diffuse;
  if (libraryName_.empty()) return;
  const uint32_t number = library_.NumberOf(material);
  if (objectStarted_) {
    UseMaterial(number);
  } else {
    pendingMaterial_ = number;
  }
}

void SceneObjWriter::VertexColors(std::span<const Vec3> colors) {
  if (colored_) cornerColors_.assign(colors.begin(), colors.end());
}

void SceneObjWriter::UseMaterial(uint32_t number) {
  if (number == material_) return;
  material_ = number;
  out_.Append("usemtl ");
  out_.Append(library_.Name(number));
  out_.Append("\n");
}

void SceneObjWriter::EndShape() {
  points_ = nullptr;
  lists_ = {};
  colored_ = false;
  coloredVertices_.clear();
  cornerColors_.clear();
  objectStarted_ = false;
  pendingMaterial_ = 0;
}

uint64_t SceneObjWriter::PlaceList(Placements& firsts, const PointList& points, const Matrix& model, char kind) {
  PlacedList key{points.id, {}};
  for (size_t row = 0; row < 4; ++row) {
    for (size_t column = 0; column < 4; ++column) {
      key.matrixBits[row * 4 + column] = std::bit_cast<uint32_t>(model.m[row][column]);
    }
  }
  uint64_t& count = kind == 'v' ? vertices_ : kind == 'n' ? normals_ : texCoords_;
  const auto [entry, isNew] = firsts.byList.try_emplace(key, Placement{count + 1, points.weak_from_this()});
  if (isNew) {
    if (kind == 'v') WriteVertices(points, model);
    if (kind == 'n') WriteNormals(points, model);
    if (kind == 't') WriteTexCoords(points);
  }
  const uint64_t first = entry->second.first;
  if (firsts.byList.size() >= firsts.sweepAt) ForgetGoneLists(firsts);
  return first;
}

void SceneObjWriter::ForgetGoneLists(Placements& placements) {
  // A list not owned by a shared pointer (a caller's own) has an empty
  // weak pointer from the start, and is forgotten too; its id is unique, so
  // it costs at most its vertices written again if it comes back.
  std::erase_if(placements.byList, [](const auto& entry) { return entry.second.list.expired(); });
  placements.sweepAt = std::max<size_t>(1024, 2 * placements.byList.size());
}

void SceneObjWriter::StartObject() {
  objectStarted_ = true;
  if (pendingMaterial_ != 0 && !libraryNamed_) {
    libraryNamed_ = true;
    out_.Append("mtllib ");
    out_.Append(libraryName_);
    out_.Append("\n");
  }
  out_.Append("o ");
  out_.Append(name_);
  out_.Append("\n");
  // An o line does not reset the material in every reader: say it again.
  material_ = 0;
  // A colored shape's vertices follow as its corners use them.
  base_ = colored_ ? vertices_ + 1 : PlaceList(firstVertex_, *points_, model_, 'v');
  if (lists_.normals) {
    // Normals turn with the upper 3 x 3 alone: a translation gives the same ones.
    Matrix turn = model_;
    turn.m[3] = {0, 0, 0, 1};
    for (auto& row : turn.m) row[3] = 0;
    turn.m[3][3] = 1;
    normalBase_ = PlaceList(firstNormal_, *lists_.normals, turn, 'n');
  }
  if (lists_.texCoords) texCoordBase_ = PlaceList(firstTexCoord_, *lists_.texCoords, Matrix{}, 't');
  if (pendingMaterial_ != 0) {
    UseMaterial(pendingMaterial_);
  } else if (libraryNamed_) {
    UseMaterial(library_.NumberOf(SurfaceMaterial{}));  // the default, not the last shape's
  }
}

void SceneObjWriter::WriteVertices(const PointList& points, const Matrix& model) {
  const bool identity = model.IsIdentity();
  for (size_t i = 0; i < points.points.size(); ++i) {
    if (Abandoned(i)) return;
    const Vec3& point = points.points[i];
    const Vec3 placed = identity ? point : PlacePoint(model, point);
    if (!IsFinite(placed) && nonFinite_++ == 0) firstNonFinitePlace_ = shapePlace_;
    char* at = out_.Room(kVertexLineRoom);
    *at++ = 'v';
    *at++ = ' ';
    at = WriteCoordinate(at, placed.x);
    *at++ = ' ';
    at = WriteCoordinate(at, placed.y);
    *at++ = ' ';
    at = WriteCoordinate(at, placed.z);
    *at++ = '\n';
    out_.Advance(at);
  }
  vertices_ += points.points.size();
}

void SceneObjWriter::WriteNormals(const PointList& normals, const Matrix& model) {
  const bool identity = model.IsIdentity();
  for (size_t i = 0; i < normals.points.size(); ++i) {
    if (Abandoned(i)) return;
    const Vec3& normal = normals.points[i];
    const Vec3 turned = Normalised(identity ? normal : TurnNormal(model, normal));
    char* at = out_.Room(kVertexLineRoom + 1);
    *at++ = 'v';
    *at++ = 'n';
    *at++ = ' ';
    at = WriteCoordinate(at, turned.x);
    *at++ = ' ';
    at = WriteCoordinate(at, turned.y);
    *at++ = ' ';
    at = WriteCoordinate(at, turned.z);
    *at++ = '\n';
    out_.Advance(at);
  }
  normals_ += normals.points.size();
}

void SceneObjWriter::WriteTexCoords(const PointList& texCoords) {
  for (size_t i = 0; i < texCoords.points.size(); ++i) {
    if (Abandoned(i)) return;
    const Vec3& point = texCoords.points[i];
    char* at = out_.Room(kVertexLineRoom);
    *at++ = 'v';
    *at++ = 't';
    *at++ = ' ';
    at = WriteCoordinate(at, point.x);
    *at++ = ' ';
    at = WriteCoordinate(at, point.y);
    *at++ = '\n';
    out_.Advance(at);
  }
  texCoords_ += texCoords.points.size();
}

std::span<const uint32_t> SceneObjWriter::ColoredCorners(std::span<const uint32_t> corners) {
  if (!objectStarted_) StartObject();
  coloredCorners_.clear();
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec3 color = UnitColor(i < cornerColors_.size() ? cornerColors_[i] : materialColor_);
    const ColoredCorner key{corners[i], {std::bit_cast<uint32_t>(color.x), std::bit_cast<uint32_t>(color.y),
                                         std::bit_cast<uint32_t>(color.z)}};
    const auto [entry, isNew] = coloredVertices_.try_emplace(key, uint32_t(coloredVertices_.size()));
    if (isNew) WriteColoredVertex(corners[i], color);
    coloredCorners_.push_back(entry->second);
  }
  cornerColors_.clear();
  inColor_ = true;
  return coloredCorners_;
}

void SceneObjWriter::WriteColoredVertex(uint32_t corner, const Vec3& color) {
  assert(corner < points_->points.size());
  const Vec3& point = points_->points[corner];
  const Vec3 placed = model_.IsIdentity() ? point : PlacePoint(model_, point);
  if (!IsFinite(placed) && nonFinite_++ == 0) firstNonFinitePlace_ = shapePlace_;
  char* at = out_.Room(kVertexLineRoom + 3 * (1 + kCoordinateRoom));
  *at++ = 'v';
  for (const float value : {placed.x, placed.y, placed.z}) {
    *at++ = ' ';
    at = WriteCoordinate(at, value);
  }
  for (const float value : {color.x, color.y, color.z}) {
    *at++ = ' ';
    at = WriteCoordinate(at, value);
  }
  *at++ = '\n';
  out_.Advance(at);
  ++vertices_;
}
