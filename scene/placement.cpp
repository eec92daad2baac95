// scene/placement.cpp - placing points and normals, and the table of
// lists placed.
#include "scene/placement.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "scene/transforms.h"

Vec3 PlacedPoint(const Matrix& model, const Vec3& point) {
  // The identity is skipped, not applied: 1 · -0 + 0 would make a -0 plain 0.
  return model.IsIdentity() ? point : PlacePoint(point, model);
}

Matrix NormalTurn(const Matrix& model) {
  Matrix turn = model;
  turn.m[3] = {0, 0, 0, 1};
  for (auto& row : turn.m) row[3] = 0;
  turn.m[3][3] = 1;
  return turn;
}

namespace {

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

}  // namespace

Vec3 PlacedNormal(const Matrix& turn, const Vec3& normal) {
  return Normalised(turn.IsIdentity() ? normal : TurnNormal(turn, normal));
}

Vec3 Normalised(const Vec3& n) {
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(length > 0) || !std::isfinite(length)) return n;
  // + 0 makes a -0 (a mirrored zero component) plain 0.
  return {n.x / length + 0.0f, n.y / length + 0.0f, n.z / length + 0.0f};
}

Vec3 UnitColor(const Vec3& color) {
  auto unit = [](float value) { return value > 0 ? std::min(value, 1.0f) : 0.0f; };
  return {unit(color.x), unit(color.y), unit(color.z)};
}

bool IsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

size_t HashWords(uint64_t first, std::span<const uint32_t> words) {
  uint64_t hash = 14695981039346656037ull ^ first;
  hash *= 1099511628211ull;
  for (const uint32_t word : words) {
    hash ^= word;
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

size_t PlacedLists::KeyHash::operator()(const Key& key) const { return HashWords(key.listId, key.matrixBits); }

PlacedLists::Found PlacedLists::Find(const PointList& list, const Matrix& model, uint64_t numberIfNew) {
  Key key{list.id, {}};
  for (size_t row = 0; row < 4; ++row) {
    for (size_t column = 0; column < 4; ++column) {
      key.matrixBits[row * 4 + column] = std::bit_cast<uint32_t>(model.m[row][column]);
    }
  }
  const auto [entry, isNew] = byList_.try_emplace(key, Entry{numberIfNew, list.weak_from_this()});
  const Found found{entry->second.number, isNew};
  if (byList_.size() >= sweepAt_) ForgetGoneLists();
  return found;
}

void PlacedLists::ForgetGoneLists() {
  // A list not owned by a shared pointer (a caller's own) has an empty
  // weak pointer from the start, and is forgotten too; its id is unique, so
  // it costs at most its vertices written again if it comes back.
  std::erase_if(byList_, [](const auto& entry) { return entry.second.list.expired(); });
  sweepAt_ = std::max<size_t>(1024, 2 * byList_.size());
}
