// scene/drawing/smooth_normals.cpp - face normals, the crease test, quad mesh normals.
#include "scene/drawing/smooth_normals.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <numbers>

namespace {

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Plus(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Turned(const Vec3& n) { return {-n.x, -n.y, -n.z}; }

// Length 1, or zero for a zero vector.
Vec3 Unit(const Vec3& n) {
  const float length = std::sqrt(Dot(n, n));
  if (!(length > 0)) return {0, 0, 0};
  return {n.x / length, n.y / length, n.z / length};
}

// A point's bits, with -0 as +0: equal coordinates are one vertex.
uint64_t PointKey(const Vec3& p) {
  const auto bits = [](float v) { return uint64_t(std::bit_cast<uint32_t>(v + 0.0f)); };
  // Folding the three words into 64 bits may join two points; the key only
  // picks the bucket, the points are compared below.
  return bits(p.x) * 0x9E3779B97F4A7C15ull ^ (bits(p.y) << 21) ^ (bits(p.z) << 42) ^ bits(p.z) >> 22;
}

}  // namespace

Vec3 FaceNormal(const std::vector<Vec3>& points, std::span<const uint32_t> corners, bool clockwise) {
  Vec3 n;
  if (corners.size() == 3) {
    const Vec3& a = points[corners[0]];
    const Vec3& b = points[corners[1]];
    const Vec3& c = points[corners[2]];
    n = Cross(Minus(c, b), Minus(a, b));
  } else {
    // Newell's sum over the edges: the polygon's area vector, sound for
    // concave and slightly warped polygons alike.
    for (size_t i = 0; i < corners.size(); ++i) {
      const Vec3& p = points[corners[i]];
      const Vec3& q = points[corners[(i + 1) % corners.size()]];
      n.x += (p.y - q.y) * (p.z + q.z);
      n.y += (p.z - q.z) * (p.x + q.x);
      n.z += (p.x - q.x) * (p.y + q.y);
    }
  }
  n = Unit(n);
  return clockwise ? Turned(n) : n;
}

SmoothNormals::SmoothNormals(const std::vector<Vec3>& points, float creaseAngle, bool clockwise, Sharing sharing)
    : points_(points),
      cosCrease_(std::cos(std::fmin(std::fmax(creaseAngle, 0.0f), std::numbers::pi_v<float>))),
      clockwise_(clockwise),
      sharing_(sharing) {
  faceStarts_.push_back(0);
}

uint32_t SmoothNormals::VertexOf(uint32_t corner) {
  if (sharing_ == Sharing::kByIndex) {
    if (corner >= vertexCount_) vertexCount_ = corner + 1;
    return corner;
  }
  // Chained through the map: a key already taken by a different point
  // moves on to the next key.
  const Vec3& point = points_[corner];
  for (uint64_t key = PointKey(point);; ++key) {
    const auto [entry, isNew] = byPoint_.try_emplace(key, vertexCount_);
    if (isNew) {
      representatives_.push_back(corner);
      return vertexCount_++;
    }
    const Vec3& seen = points_[representatives_[entry->second]];
    if (seen.x == point.x && seen.y == point.y && seen.z == point.z) return entry->second;
  }
}

void SmoothNormals::AddFace(std::span<const uint32_t> corners) {
  assert(corners.size() >= 3);
  faceNormals_.push_back(FaceNormal(points_, corners, clockwise_));
  for (const uint32_t corner : corners) {
    corners_.push_back(corner);
    vertices_.push_back(VertexOf(corner));
  }
  faceStarts_.push_back(uint32_t(corners_.size()));
}

void SmoothNormals::Compute(std::vector<Vec3>& normals, std::vector<uint32_t>& cornerNormals) {
  // The faces around each vertex, in the order they came: counted, then
  // filled in place (one array for all vertices).
  std::vector<uint32_t> firstFace(size_t(vertexCount_) + 1, 0);
  for (const uint32_t vertex : vertices_) ++firstFace[vertex + 1];
  for (size_t v = 0; v < vertexCount_; ++v) firstFace[v + 1] += firstFace[v];
  std::vector<uint32_t> faces(vertices_.size());
  std::vector<uint32_t> filled(firstFace.begin(), firstFace.end() - 1);
  const size_t faceCount = faceNormals_.size();
  for (uint32_t f = 0; f < faceCount; ++f) {
    for (uint32_t k = faceStarts_[f]; k < faceStarts_[f + 1]; ++k) faces[filled[vertices_[k]]++] = f;
  }

  std::unordered_map<uint64_t, uint32_t> numbers;  // a normal's bits to its entry in `normals`
  const auto numberOf = [&](const Vec3& n) {
    const uint64_t key = uint64_t(std::bit_cast<uint32_t>(n.x)) * 0x9E3779B97F4A7C15ull ^
                         (uint64_t(std::bit_cast<uint32_t>(n.y)) << 21) ^ std::bit_cast<uint32_t>(n.z);
    for (uint64_t k = key;; ++k) {
      const auto [entry, isNew] = numbers.try_emplace(k, uint32_t(normals.size()));
      if (isNew) {
        normals.push_back(n);
        return entry->second;
      }
      if (normals[entry->second] == n) return entry->second;
    }
  };

  cornerNormals.clear();
  cornerNormals.reserve(corners_.size());
  for (uint32_t f = 0; f < faceCount; ++f) {
    const Vec3& own = faceNormals_[f];
    for (uint32_t k = faceStarts_[f]; k < faceStarts_[f + 1]; ++k) {
      // Summed in the faces' order, the face's own among them: corners
      // whose vertex joins the same faces get the very same normal.
      // A face that has the vertex twice (a degenerate corner) counts
      // once at its own corners and twice at the other faces' corners, as
      // in the reference, which adds the own face and then every other
      // face's corner at the vertex.
      Vec3 sum;
      bool ownAdded = false;
      const uint32_t vertex = vertices_[k];
      for (uint32_t at = firstFace[vertex]; at < firstFace[vertex + 1]; ++at) {
        const uint32_t other = faces[at];
        if (other == f) {
          if (!ownAdded) sum = Plus(sum, own);
          ownAdded = true;
        } else if (Dot(own, faceNormals_[other]) > cosCrease_) {
          sum = Plus(sum, faceNormals_[other]);
        }
      }
      cornerNormals.push_back(numberOf(Unit(sum)));
    }
  }
}

std::vector<Vec3> QuadMeshNormals(const std::vector<Vec3>& points, uint32_t start, uint32_t rows, uint32_t columns) {
  assert(rows >= 2 && columns >= 2 && size_t(start) + size_t(rows) * columns <= points.size());
  const auto at = [&](uint32_t r, uint32_t c) -> const Vec3& { return points[start + r * columns + c]; };
  std::vector<Vec3> cells(size_t(rows - 1) * (columns - 1));
  for (uint32_t r = 0; r + 1 < rows; ++r) {
    for (uint32_t c = 0; c + 1 < columns; ++c) {
      cells[size_t(r) * (columns - 1) + c] = Unit(Cross(Minus(at(r + 1, c), at(r, c)), Minus(at(r, c + 1), at(r, c))));
    }
  }
  std::vector<Vec3> normals;
  normals.reserve(size_t(rows) * columns);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      Vec3 sum;
      for (uint32_t cr = r == 0 ? 0 : r - 1; cr <= r && cr + 1 < rows; ++cr) {
        for (uint32_t cc = c == 0 ? 0 : c - 1; cc <= c && cc + 1 < columns; ++cc) {
          sum = Plus(sum, cells[size_t(cr) * (columns - 1) + cc]);
        }
      }
      normals.push_back(Unit(sum));
    }
  }
  return normals;
}
