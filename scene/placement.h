// scene/placement.h - where a shape's lists land in world space, for every
// writer.
//
// Every output format places the same way, as the reference library does,
// so that each agrees with it (and with the others) to the last bit:
//   points     p · M in binary32, divided by w (PlacePoint, transforms.h);
//              under the identity they stay as read, bit for bit
//   normals    turned by the inverse transpose of M's upper 3 x 3 (through
//              the cofactors, in binary32) and scaled to length 1, as a
//              renderer does; a zero normal stays zero
//   colours    each component within 0..1, as a renderer clamps them
// and a writer that writes each (list, matrix) pair once asks PlacedLists
// whether a pair came before.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include "scene/geometry.h"

// `point` in world space: p · M / w, or `point` itself under the identity.
Vec3 PlacedPoint(const Matrix& model, const Vec3& point);
// The matrix that turns a shape's normals: `model` without its translation
// and projection. A translation gives the same normals, so the pair
// (normals, NormalTurn(model)) is written once for every offset.
Matrix NormalTurn(const Matrix& model);
// `normal` turned by `turn` (a NormalTurn) and scaled to length 1; under
// the identity only scaled.
Vec3 PlacedNormal(const Matrix& turn, const Vec3& normal);
// `normal` scaled to length 1; a zero, infinite or NaN one as it is.
Vec3 Normalised(const Vec3& normal);
// A colour as a renderer shows it: each component within 0..1 (NaN as 0).
Vec3 UnitColor(const Vec3& color);
bool IsFinite(const Vec3& point);

// FNV-1a over `first` and `words`: for the small keys of placed lists and
// coloured corners, few distinct per file, where spread matters more than
// speed.
size_t HashWords(uint64_t first, std::span<const uint32_t> words);

// The lists already written under each matrix, with a number the writer
// chose for each (its first vertex line, its accessor). Matrices compare by
// their bits. A list that no longer exists is forgotten once the table has
// doubled since it last swept: a file of 10^6 shapes, each with its own
// list, must not hold them all.
class PlacedLists {
 public:
  struct Found {
    uint64_t number;  // the pair's number: `numberIfNew` when it is new
    bool isNew;       // the pair was not there: the caller writes the list now
  };
  Found Find(const PointList& list, const Matrix& model, uint64_t numberIfNew);

 private:
  struct Key {
    uint64_t listId;
    std::array<uint32_t, 16> matrixBits;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  struct Entry {
    uint64_t number;
    std::weak_ptr<const PointList> list;  // empty for a list not owned by a shared pointer
  };
  void ForgetGoneLists();

  std::unordered_map<Key, Entry, KeyHash> byList_;
  size_t sweepAt_ = 1024;  // the size at which lists that are gone are forgotten
};
