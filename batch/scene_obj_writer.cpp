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
// batch library is built without floating-point contraction: a fused
// multiply-add would round differently.)
Vec3 PlacePoint(const Matrix& model, const Vec3& p) {
  const auto& m = model.m;
  const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
  return {(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0]) / w,
          (p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1]) / w,
          (p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]) / w};
}

bool IsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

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

void SceneObjWriter::WriteHeader(std::string_view source) {
  out_.Append("# korvel " KORVEL_VERSION " from ");
  out_.Append(source);
  out_.Append("\n");
}

void SceneObjWriter::BeginShape(std::string_view name, const PointList& points, const Matrix& model) {
  name_.assign(name);
  points_ = &points;
  model_ = model;
  objectStarted_ = false;
}

void SceneObjWriter::Face(std::span<const uint32_t> corners) {
  assert(points_ != nullptr && corners.size() >= 3);
  WriteCorners('f', corners);
  ++faces_;
}

void SceneObjWriter::Line(std::span<const uint32_t> corners) {
  assert(points_ != nullptr && corners.size() >= 2);
  WriteCorners('l', corners);
  ++lines_;
}

void SceneObjWriter::Point(uint32_t corner) {
  assert(points_ != nullptr && corner < points_->points.size());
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
    assert(corner < points_->points.size());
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

void SceneObjWriter::EndShape() {
  points_ = nullptr;
  objectStarted_ = false;
}

void SceneObjWriter::StartObject() {
  objectStarted_ = true;
  out_.Append("o ");
  out_.Append(name_);
  out_.Append("\n");
  PlacedList key{points_->id, {}};
  for (size_t row = 0; row < 4; ++row) {
    for (size_t column = 0; column < 4; ++column) {
      key.matrixBits[row * 4 + column] = std::bit_cast<uint32_t>(model_.m[row][column]);
    }
  }
  const auto [entry, isNew] = firstVertex_.try_emplace(key, vertices_ + 1);
  base_ = entry->second;
  if (isNew) WriteVertices(*points_, model_);
}

void SceneObjWriter::WriteVertices(const PointList& points, const Matrix& model) {
  const bool identity = model.IsIdentity();
  for (const Vec3& point : points.points) {
    const Vec3 placed = identity ? point : PlacePoint(model, point);
    if (!IsFinite(placed)) ++nonFinite_;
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
