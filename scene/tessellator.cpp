// scene/tessellator.cpp - ear clipping by smallest circumcircle.
#include "scene/tessellator.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Splits a polygon into triangles of corner indices by cutting ears. Project flattens the corners
// onto an axis plane and links them in a ring, EarWeight scores the ear that starts at each
// corner, and the main loop keeps cutting the lightest one and rescoring its neighbours. The
// weight stored at v belongs to the triangle of v and the two living corners after it, so cutting
// at v removes the corner after v, not v itself. A stop leaves the triangles cut so far in the
// list.
constexpr float kInfinite = std::numeric_limits<float>::infinity();

struct Point2 {
  float x, y;
};

struct Ring {
  std::vector<Point2> points;
  std::vector<uint32_t> next, previous;
  std::vector<float> weight;
  std::vector<bool> alive;
  float direction = 1;  // +1 when the polygon turns counter-clockwise in the projection
  float epsilon = 0;
};

// Twice the area, positive when a, b, c turn counter-clockwise; the factor cancels in the ratios
// of InTriangle.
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
  // Zero for corners on one line, so EarWeight turns flat ears away before calling this. With a
  // moved to the origin, (ux, uy) is the circumcentre: (0,0), (2,0), (0,2) give d = 8, centre
  // (1,1) and result 2.
  float d = 2 * (bx * cy - by * cx);
  float ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
  float uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
  return ux * ux + uy * uy;
}

float EarWeight(const Ring& ring, uint32_t v) {
  uint32_t b = ring.next[v], c = ring.next[b];
  Point2 pa = ring.points[v], pb = ring.points[b], pc = ring.points[c];
  float area = SignedArea(pa, pb, pc);
  // Flat ears and those turning against the polygon are ruled out. The comparison includes
  // equality so that zero area is caught even when epsilon is 0.
  if (std::fabs(area) <= ring.epsilon || area * ring.direction < 0) return kInfinite;
  // Starts after c and stops at v, so the ear's own corners are not tested against it.
  for (uint32_t other = ring.next[c]; other != v; other = ring.next[other]) {
    if (InTriangle(ring.points[other], pa, pb, pc)) return kInfinite;
  }
  return SquaredCircumradius(pa, pb, pc);
}

// Emits the ear at v and takes its middle corner out of the ring.
void CutEar(Ring& ring, uint32_t v, std::vector<std::array<uint32_t, 3>>& triangles) {
  uint32_t b = ring.next[v], c = ring.next[b];
  triangles.push_back({v, b, c});
  // The links and weight of b go stale here; Lightest relies on this flag to pass over them.
  ring.alive[b] = false;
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
  // The axis with the largest normal component is dropped, which keeps the projection from
  // collapsing. The pairs are cyclic, (z, x) rather than (x, z), so that the sign of the dropped
  // component gives the turning direction.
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
  uint32_t n = uint32_t(corners.size());
  for (uint32_t i = 0; i < n; ++i) {
    ring.next.push_back((i + 1) % n);
    // Adding n first keeps the unsigned value from wrapping at i = 0.
    ring.previous.push_back((i + n - 1) % n);
  }
  ring.alive.assign(n, true);
  ring.weight.resize(n);
  return ring;
}

// The living corner of smallest weight; the first such in index order on ties.
uint32_t Lightest(const Ring& ring) {
  uint32_t best = UINT32_MAX;
  for (uint32_t i = 0; i < ring.weight.size(); ++i) {
    if (ring.alive[i] && (best == UINT32_MAX || ring.weight[i] < ring.weight[best])) best = i;
  }
  return best;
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
  // Each weight, like each ear cut below, looks at every corner.
  for (uint32_t i = 0; i < ring.points.size(); ++i) {
    if (stop != nullptr && stop->Stopped(corners.size())) return;
    ring.weight[i] = EarWeight(ring, i);
  }
  uint32_t current = 0;
  while (left > 4) {
    if (stop != nullptr && stop->Stopped(corners.size())) return;
    uint32_t v = Lightest(ring);
    // Leaves with more than four corners, so the closing loop takes over.
    if (ring.weight[v] == kInfinite) break;
    CutEar(ring, v, triangles);
    --left;
    current = v;
    // Of the ears still in the ring, only those starting at v and at the corner before it had the
    // removed corner as one of theirs.
    ring.weight[v] = EarWeight(ring, v);
    ring.weight[ring.previous[v]] = EarWeight(ring, ring.previous[v]);
  }
  if (left == 4) {
    uint32_t v = current;
    uint32_t a = ring.next[v], b = ring.next[a], p = ring.previous[v];
    // Ears v and b share one diagonal, a and p the other. The split whose worse triangle has the
    // smaller circumcircle wins, and a tie goes to a. Both cuts use the same start because the
    // first one relinks it to the remaining two corners.
    uint32_t start = std::fmax(ring.weight[v], ring.weight[b]) < std::fmax(ring.weight[a], ring.weight[p]) ? v : a;
    CutEar(ring, start, triangles);
    CutEar(ring, start, triangles);
    return;
  }
  // No valid ear is left: the rest become ears in order, however thin.
  for (; left >= 3; --left) CutEar(ring, current, triangles);
}
