// scene/drawing/tessellator.cpp - ear clipping by smallest circumcircle.
#include "scene/drawing/tessellator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace {

constexpr float kInfinite = std::numeric_limits<float>::infinity();

struct Point2 {
  float x, y;
};

// The corners by where they lie, so that an ear asks only the corners near
// it whether they are inside: a polygon of 10^5 corners would otherwise ask
// every corner for every ear. A uniform grid of about one corner per cell
// over the projected polygon; a corner cut off leaves its cell, so that the
// ears late in a large polygon, which cover much of it, find few corners.
class CornerGrid {
 public:
  CornerGrid() = default;
  explicit CornerGrid(const std::vector<Point2>& points);
  // A corner cut off the ring.
  void Remove(uint32_t corner);

  // Calls `visit(index)` for every corner in the cells that the triangle
  // abc, widened by `margin` on every side, touches; stops and returns true
  // when `visit` does. Row by row, so that a long thin triangle across the
  // polygon asks only the cells along it.
  template <class Visit>
  bool AnyNear(Point2 a, Point2 b, Point2 c, Point2 margin, Visit visit) const {
    double low = std::fmin(a.y, std::fmin(b.y, c.y)) - double(margin.y);
    double high = std::fmax(a.y, std::fmax(b.y, c.y)) + double(margin.y);
    size_t y0 = Cell(low, minY_, scaleY_, rows_), y1 = Cell(high, minY_, scaleY_, rows_);
    for (size_t y = y0; y <= y1; ++y) {
      // The row's band of y, widened by the margin; the outer rows reach on.
      double bandLow = y == 0 ? -HUGE_VAL : minY_ + double(y) / scaleY_ - double(margin.y);
      double bandHigh = y + 1 == rows_ ? HUGE_VAL : minY_ + double(y + 1) / scaleY_ + double(margin.y);
      double left = HUGE_VAL, right = -HUGE_VAL;
      for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
        AddEdgeInBand(p, q, bandLow, bandHigh, left, right);
      }
      if (left > right) continue;
      size_t x0 = Cell(left - double(margin.x), minX_, scaleX_, columns_);
      size_t x1 = Cell(right + double(margin.x), minX_, scaleX_, columns_);
      for (size_t x = x0; x <= x1; ++x) {
        size_t cell = y * columns_ + x;
        for (uint32_t i = starts_[cell]; i < starts_[cell] + counts_[cell]; ++i) {
          if (visit(corners_[i])) return true;
        }
      }
    }
    return false;
  }

 private:
  static size_t Cell(double value, double min, double scale, size_t cells) {
    double at = (value - min) * scale;
    if (!(at > 0)) return 0;  // NaN too
    return at >= double(cells) ? cells - 1 : size_t(at);
  }

  static void AddEdgeInBand(Point2 p, Point2 q, double low, double high, double& left, double& right);

  size_t columns_ = 1, rows_ = 1;
  std::vector<uint32_t> cellOf_;   // each corner's cell
  std::vector<uint32_t> slotOf_;   // each corner's place in corners_
  std::vector<uint32_t> counts_;   // corners still in each cell
  double minX_ = 0, minY_ = 0, scaleX_ = 0, scaleY_ = 0;
  std::vector<uint32_t> starts_;   // cell c holds corners_[starts_[c], starts_[c + 1])
  std::vector<uint32_t> corners_;  // corner indices, cell by cell
};

CornerGrid::CornerGrid(const std::vector<Point2>& points) {
  float minX = kInfinite, maxX = -kInfinite, minY = kInfinite, maxY = -kInfinite;
  bool finite = true;
  for (Point2 p : points) {
    finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
    minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
  }
  // Corners at infinity or NaN have no cell: one cell for all asks them all.
  // Cells as near square as the polygon's shape allows: a long thin
  // polygon gets a row of cells, not a square of thin ones.
  if (finite) {
    double width = double(maxX) - minX, height = double(maxY) - minY, n = double(points.size());
    double columns = width <= 0 ? 1 : height <= 0 ? n : std::sqrt(n * width / height);
    columns_ = size_t(std::clamp(columns, 1.0, n));
    rows_ = std::max<size_t>(1, points.size() / columns_);
    minX_ = minX, minY_ = minY;
    scaleX_ = width > 0 ? double(columns_) / width : 0;
    scaleY_ = height > 0 ? double(rows_) / height : 0;
  }
  cellOf_.resize(points.size());
  counts_.assign(columns_ * rows_, 0);
  for (size_t i = 0; i < points.size(); ++i) {
    size_t cell = Cell(points[i].y, minY_, scaleY_, rows_) * columns_ + Cell(points[i].x, minX_, scaleX_, columns_);
    cellOf_[i] = uint32_t(cell);
    ++counts_[cell];
  }
  starts_.assign(counts_.size() + 1, 0);
  for (size_t c = 0; c < counts_.size(); ++c) starts_[c + 1] = starts_[c] + counts_[c];
  corners_.resize(points.size());
  slotOf_.resize(points.size());
  std::vector<uint32_t> filled(starts_.begin(), starts_.end() - 1);
  for (size_t i = 0; i < points.size(); ++i) {
    slotOf_[i] = filled[cellOf_[i]]++;
    corners_[slotOf_[i]] = uint32_t(i);
  }
}

void CornerGrid::AddEdgeInBand(Point2 p, Point2 q, double low, double high, double& left, double& right) {
  // The part of the segment pq with y in [low, high]: its x range.
  double t0 = 0, t1 = 1;
  double dy = double(q.y) - p.y;
  if (dy == 0) {
    if (p.y < low || p.y > high) return;
  } else {
    double tLow = (low - p.y) / dy, tHigh = (high - p.y) / dy;
    t0 = std::fmax(t0, std::fmin(tLow, tHigh));
    t1 = std::fmin(t1, std::fmax(tLow, tHigh));
    if (t0 > t1) return;
  }
  double dx = double(q.x) - p.x;
  for (double t : {t0, t1}) {
    double x = p.x + t * dx;
    left = std::fmin(left, x), right = std::fmax(right, x);
  }
}

void CornerGrid::Remove(uint32_t corner) {
  // The cell's last corner takes the removed one's slot.
  uint32_t cell = cellOf_[corner];
  uint32_t last = starts_[cell] + --counts_[cell];
  uint32_t moved = corners_[last];
  corners_[slotOf_[corner]] = moved;
  slotOf_[moved] = slotOf_[corner];
  corners_[last] = corner;
  slotOf_[corner] = last;
}

struct Ring {
  std::vector<Point2> points;
  std::vector<uint32_t> next, previous;
  std::vector<float> weight;
  float direction = 1;  // +1 when the polygon turns counter-clockwise in the projection
  float epsilon = 0;
  CornerGrid grid;
  // The living corners by weight, then index: the lightest ear first, the
  // first in index order among equals.
  std::set<std::pair<float, uint32_t>> byWeight;
};

float SignedArea(Point2 a, Point2 b, Point2 c) { return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y); }

// Inside or on the triangle abc, by barycentric coordinates.
bool InTriangle(Point2 p, Point2 a, Point2 b, Point2 c) {
  float area = SignedArea(a, b, c);
  float u = SignedArea(p, b, c) / area;
  float v = SignedArea(a, p, c) / area;
  float w = 1 - u - v;
  return u >= 0 && v >= 0 && w >= 0 && u <= 1 && v <= 1 && w <= 1;
}

float SquaredCircumradius(Point2 a, Point2 b, Point2 c) {
  float bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  float d = 2 * (bx * cy - by * cx);
  float ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
  float uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
  return ux * ux + uy * uy;
}

// True when a living corner other than the ear's own three lies in the ear.
// Only corners near it are asked: one farther out is outside. The ear is
// widened by a thousandth of its size (and a little more for a point-like
// one) so that rounding at its edges judges as a scan of every corner would.
bool HoldsACorner(const Ring& ring, uint32_t v, uint32_t b, uint32_t c) {
  Point2 pa = ring.points[v], pb = ring.points[b], pc = ring.points[c];
  float width = std::fmax(pa.x, std::fmax(pb.x, pc.x)) - std::fmin(pa.x, std::fmin(pb.x, pc.x));
  float height = std::fmax(pa.y, std::fmax(pb.y, pc.y)) - std::fmin(pa.y, std::fmin(pb.y, pc.y));
  float size = std::fmax(width, height);
  Point2 margin{size / 1024 + FLT_MIN, size / 1024 + FLT_MIN};
  return ring.grid.AnyNear(pa, pb, pc, margin, [&](uint32_t other) {
    return other != v && other != b && other != c && InTriangle(ring.points[other], pa, pb, pc);
  });
}

float EarWeight(const Ring& ring, uint32_t v) {
  uint32_t b = ring.next[v], c = ring.next[b];
  Point2 pa = ring.points[v], pb = ring.points[b], pc = ring.points[c];
  float area = SignedArea(pa, pb, pc);
  if (std::fabs(area) <= ring.epsilon || area * ring.direction < 0) return kInfinite;
  if (HoldsACorner(ring, v, b, c)) return kInfinite;
  float weight = SquaredCircumradius(pa, pb, pc);
  // A radius beyond the float range is no ear to prefer (and NaN would not sort).
  return std::isnan(weight) ? kInfinite : weight;
}

void SetWeight(Ring& ring, uint32_t v, float weight) {
  ring.byWeight.erase({ring.weight[v], v});
  ring.weight[v] = weight;
  ring.byWeight.insert({weight, v});
}

// Emits the ear at v and takes its middle corner out of the ring.
void CutEar(Ring& ring, uint32_t v, std::vector<std::array<uint32_t, 3>>& triangles) {
  uint32_t b = ring.next[v], c = ring.next[b];
  triangles.push_back({v, b, c});
  ring.byWeight.erase({ring.weight[b], b});
  ring.grid.Remove(b);
  ring.next[v] = c;
  ring.previous[c] = v;
}

Ring Project(std::span<const Vec3> corners) {
  // Newell's normal.
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec3& a = corners[i];
    const Vec3& b = corners[(i + 1) % corners.size()];
    nx += double(a.y - b.y) * double(a.z + b.z);
    ny += double(a.z - b.z) * double(a.x + b.x);
    nz += double(a.x - b.x) * double(a.y + b.y);
  }
  Ring ring;
  double dropped;
  int axes;  // 0: (y, z), 1: (z, x), 2: (x, y)
  if (std::fabs(nx) > std::fabs(ny) && std::fabs(nx) > std::fabs(nz)) {
    axes = 0, dropped = nx;
  } else if (std::fabs(ny) > std::fabs(nz)) {
    axes = 1, dropped = ny;
  } else {
    axes = 2, dropped = nz;
  }
  ring.direction = dropped > 0 ? 1.0f : -1.0f;
  float minX = kInfinite, maxX = -kInfinite, minY = kInfinite, maxY = -kInfinite;
  for (const Vec3& corner : corners) {
    Point2 p = axes == 0 ? Point2{corner.y, corner.z} : axes == 1 ? Point2{corner.z, corner.x} : Point2{corner.x, corner.y};
    ring.points.push_back(p);
    minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
    minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
  }
  ring.epsilon = std::fmin(maxX - minX, maxY - minY) * FLT_EPSILON * FLT_EPSILON;
  ring.grid = CornerGrid(ring.points);
  uint32_t n = uint32_t(corners.size());
  for (uint32_t i = 0; i < n; ++i) {
    ring.next.push_back((i + 1) % n);
    ring.previous.push_back((i + n - 1) % n);
  }
  ring.weight.resize(n);
  return ring;
}

// The work of one ear's weight, told to the stop check: the corners near
// the ear that its test looks at, a dozen or so where corners crowd.
constexpr uint64_t kEarWork = 16;

// Weighs every ear; false when stopped on the way (a long crowded polygon
// takes a while even so).
bool WeighEars(Ring& ring, StopCheck* stop) {
  for (uint32_t i = 0; i < ring.weight.size(); ++i) {
    if (stop != nullptr && stop->Stopped(kEarWork)) return false;
    ring.weight[i] = EarWeight(ring, i);
    ring.byWeight.insert({ring.weight[i], i});
  }
  return true;
}

}  // namespace

void TessellatePolygon(std::span<const Vec3> corners, std::vector<std::array<uint32_t, 3>>& triangles,
                       StopCheck* stop) {
  size_t left = corners.size();
  if (left < 3) return;
  if (left == 3) {
    triangles.push_back({0, 1, 2});
    return;
  }
  Ring ring = Project(corners);
  if (!WeighEars(ring, stop)) return;
  uint32_t current = 0;
  while (left > 4) {
    // A cut weighs its two neighbours again.
    if (stop != nullptr && stop->Stopped(2 * kEarWork)) return;
    auto [weight, v] = *ring.byWeight.begin();
    if (weight == kInfinite) break;
    CutEar(ring, v, triangles);
    --left;
    current = v;
    SetWeight(ring, v, EarWeight(ring, v));
    SetWeight(ring, ring.previous[v], EarWeight(ring, ring.previous[v]));
  }
  if (left == 4) {
    uint32_t v = current;
    uint32_t a = ring.next[v], b = ring.next[a], p = ring.previous[v];
    uint32_t start = std::fmax(ring.weight[v], ring.weight[b]) < std::fmax(ring.weight[a], ring.weight[p]) ? v : a;
    CutEar(ring, start, triangles);
    CutEar(ring, start, triangles);
    return;
  }
  // No valid ear is left: the rest become ears in order, however thin.
  for (; left >= 3; --left) CutEar(ring, current, triangles);
}
