// tests/coin/surface_compare.cpp - sampled distances, areas and facing.
#include "tests/coin/surface_compare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using V = std::array<double, 3>;

V Sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V Add(const V& a, const V& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V Scale(const V& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V Cross(const V& a, const V& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double Norm(const V& a) { return std::sqrt(Dot(a, a)); }

// The box and the normal are worked out once, in Tris, because each triangle is tested against
// many sample points. The normal keeps the raw length of the cross product, so half that length is
// the area, and a triangle without area has a zero normal.
struct Tri {
  V a, b, c;
  V low, high;  // box
  V normal;     // not normalised: twice the area
};

struct Seg {
  V a, b;
  V low, high;
};

V Corner(const std::array<float, 9>& xyz, size_t k) { return {xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]}; }

std::vector<Tri> Tris(const std::vector<Triangle>& triangles) {
  std::vector<Tri> out;
  for (const Triangle& t : triangles) {
    Tri tri{Corner(t.xyz, 0), Corner(t.xyz, 1), Corner(t.xyz, 2), {}, {}, {}};
    for (size_t c = 0; c < 3; ++c) {
      tri.low[c] = std::min({tri.a[c], tri.b[c], tri.c[c]});
      tri.high[c] = std::max({tri.a[c], tri.b[c], tri.c[c]});
    }
    tri.normal = Cross(Sub(tri.b, tri.a), Sub(tri.c, tri.a));
    out.push_back(tri);
  }
  return out;
}

std::vector<Seg> Segs(const std::vector<Segment>& segments) {
  std::vector<Seg> out;
  for (const Segment& s : segments) {
    Seg seg{{s.xyz[0], s.xyz[1], s.xyz[2]}, {s.xyz[3], s.xyz[4], s.xyz[5]}, {}, {}};
    for (size_t c = 0; c < 3; ++c) {
      seg.low[c] = std::min(seg.a[c], seg.b[c]);
      seg.high[c] = std::max(seg.a[c], seg.b[c]);
    }
    out.push_back(seg);
  }
  return out;
}

// A lower bound on the distance from p to anything inside the box, and 0 when p is in it. Each
// axis adds only what p sticks out by: for p (3 0.5 0) and a box from (0 0 0) to (1 1 0) that is
// 2, 0 and 0, so the result is 4.
double BoxDistanceSquared(const V& p, const V& low, const V& high) {
  double sum = 0;
  for (size_t c = 0; c < 3; ++c) {
    double d = p[c] < low[c] ? low[c] - p[c] : p[c] > high[c] ? p[c] - high[c] : 0;
    sum += d * d;
  }
  return sum;
}

double SegmentDistanceSquared(const V& p, const V& a, const V& b) {
  V ab = Sub(b, a);
  double length = Dot(ab, ab);
  // t is the foot of the perpendicular as a share of the way from a to b, held to the ends. For p
  // (3 1 0) and the segment (0 0 0) to (2 0 0) it is 6 / 4 = 1.5, cut to 1, and the squared
  // distance is 2. A segment of no length would divide by zero, so its point a stands for it.
  double t = length == 0 ? 0 : std::clamp(Dot(Sub(p, a), ab) / length, 0.0, 1.0);
  V d = Sub(p, Add(a, Scale(ab, t)));
  return Dot(d, d);
}

double TriangleDistanceSquared(const V& p, const Tri& t) {
  const double area2 = Dot(t.normal, t.normal);
  if (area2 > 0) {
    // Inside the prism over the triangle: the distance to its plane.
    V n = t.normal;
    // p is over the triangle when it lies on the inner side of all three edges, seen along the
    // normal. The normal comes from the same corner order, so the test works for either winding.
    bool inside = Dot(Cross(Sub(t.b, t.a), Sub(p, t.a)), n) >= 0 && Dot(Cross(Sub(t.c, t.b), Sub(p, t.b)), n) >= 0 &&
                  Dot(Cross(Sub(t.a, t.c), Sub(p, t.c)), n) >= 0;
    if (inside) {
      double d = Dot(Sub(p, t.a), n);
      // d still carries the length of the normal, so its square is divided by the squared length.
      // With a normal (0 0 4) and p 0.01 above the plane, d is 0.04 and 0.0016 / 16 = 0.0001,
      // which is 0.01 squared.
      return d * d / area2;
    }
  }
  return std::min({SegmentDistanceSquared(p, t.a, t.b), SegmentDistanceSquared(p, t.b, t.c),
                   SegmentDistanceSquared(p, t.c, t.a)});
}

// The nearest triangle to p and the squared distance to it.
std::pair<const Tri*, double> Nearest(const V& p, const std::vector<Tri>& tris) {
  const Tri* best = nullptr;
  double bestSquared = std::numeric_limits<double>::infinity();
  for (const Tri& t : tris) {
    // The box distance is a lower bound, so a box no nearer than the best so far cannot hold a
    // better triangle. Of triangles equally near, the first in the list stays the answer.
    if (BoxDistanceSquared(p, t.low, t.high) >= bestSquared) continue;
    double d = TriangleDistanceSquared(p, t);
    if (d < bestSquared) bestSquared = d, best = &t;
  }
  return {best, bestSquared};
}

double NearestSegmentSquared(const V& p, const std::vector<Seg>& segs) {
  double best = std::numeric_limits<double>::infinity();
  for (const Seg& s : segs) {
    if (BoxDistanceSquared(p, s.low, s.high) >= best) continue;
    best = std::min(best, SegmentDistanceSquared(p, s.a, s.b));
  }
  return best;
}

// Sample points of a triangle: corners, edge middles, the centroid and the
// centroids of the four sub-triangles.
std::vector<V> Samples(const Tri& t) {
  V ab = Scale(Add(t.a, t.b), 0.5), bc = Scale(Add(t.b, t.c), 0.5), ca = Scale(Add(t.c, t.a), 0.5);
  auto centroid = [](const V& x, const V& y, const V& z) { return Scale(Add(Add(x, y), z), 1.0 / 3); };
  // Ten points: the middle sub-triangle (ab bc ca) has the same centroid as the whole triangle, so
  // it needs no entry of its own.
  return {t.a, t.b, t.c, ab, bc, ca, centroid(t.a, t.b, t.c), centroid(t.a, ab, ca), centroid(ab, t.b, bc),
          centroid(ca, bc, t.c)};
}

// `most` holds squared distances, and the root is taken once at the end. `farthest` is written
// only when a sample is strictly farther than those before it, so it keeps the caller's value when
// all samples lie on the other set.
double OneWay(const std::vector<Tri>& from, const std::vector<Tri>& to, V& farthest) {
  double most = 0;
  if (to.empty()) return from.empty() ? 0 : std::numeric_limits<double>::infinity();
  for (const Tri& t : from) {
    for (const V& p : Samples(t)) {
      double d = Nearest(p, to).second;
      if (d > most) most = d, farthest = p;
    }
  }
  return std::sqrt(most);
}

double OneWay(const std::vector<Seg>& from, const std::vector<Seg>& to) {
  double most = 0;
  if (to.empty()) return from.empty() ? 0 : std::numeric_limits<double>::infinity();
  for (const Seg& s : from) {
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      most = std::max(most, NearestSegmentSquared(Add(s.a, Scale(Sub(s.b, s.a), t)), to));
    }
  }
  return std::sqrt(most);
}

void Grow(V& low, V& high, const V& p) {
  for (size_t c = 0; c < 3; ++c) low[c] = std::min(low[c], p[c]), high[c] = std::max(high[c], p[c]);
}

}  // namespace

SurfaceMeasures MeasureSurfaces(const Primitives& reference, const Primitives& converted) {
  const std::vector<Tri> ref = Tris(reference.triangles), con = Tris(converted.triangles);
  const std::vector<Seg> refLines = Segs(reference.segments), conLines = Segs(converted.segments);
  SurfaceMeasures m;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The box starts inside out so that the first point sets both sides. If nothing is added, low
  // stays above high and the diagonal becomes 0.
  V low{kInf, kInf, kInf}, high{-kInf, -kInf, -kInf};
  for (const auto* tris : {&ref, &con}) {
    for (const Tri& t : *tris) Grow(low, high, t.low), Grow(low, high, t.high);
  }
  for (const auto* segs : {&refLines, &conLines}) {
    for (const Seg& s : *segs) Grow(low, high, s.low), Grow(low, high, s.high);
  }
  m.diagonal = low[0] <= high[0] ? Norm(Sub(high, low)) : 0;
  V fromReference{}, fromConverted{};
  const double there = OneWay(ref, con, fromReference), back = OneWay(con, ref, fromConverted);
  m.hausdorff = std::max(there, back);
  m.farthestOnReference = there >= back;
  m.farthest = m.farthestOnReference ? fromReference : fromConverted;
  for (const Tri& t : ref) m.referenceArea += Norm(t.normal) / 2;
  for (const Tri& t : con) m.convertedArea += Norm(t.normal) / 2;
  // Triangles too small to have a direction of their own are not judged.
  const double smallest = 1e-6 * m.diagonal * m.diagonal;
  for (const Tri& t : con) {
    if (Norm(t.normal) / 2 <= smallest) continue;
    const V centroid = Scale(Add(Add(t.a, t.b), t.c), 1.0 / 3);
    const Tri* nearest = Nearest(centroid, ref).first;
    // The count is raised only after the facing test, so just the first misfacing triangle stores
    // its centroid. A product of 0, as for normals at right angles, counts as misfacing too.
    // Without reference triangles none are counted; the infinite distance reports that case.
    if (nearest && Dot(nearest->normal, t.normal) <= 0 && m.misfacing++ == 0) m.firstMisfacing = centroid;
  }
  m.lineHausdorff = std::max(OneWay(refLines, conLines), OneWay(conLines, refLines));
  for (const Seg& s : refLines) m.referenceLength += Norm(Sub(s.b, s.a));
  for (const Seg& s : conLines) m.convertedLength += Norm(Sub(s.b, s.a));
  return m;
}

std::string JudgeSurfaces(const SurfaceMeasures& m, double distanceShare, double sizeShare) {
  std::string why;
  auto add = [&why](const std::string& part) { why += (why.empty() ? "" : "; ") + part; };
  const double allowed = distanceShare * m.diagonal;
  // Written as a negated <= so that a NaN on either side fails as well.
  if (!(m.hausdorff <= allowed)) {
    add("surfaces " + std::to_string(m.hausdorff) + " apart, more than " + std::to_string(allowed) + ", at (" +
        std::to_string(m.farthest[0]) + " " + std::to_string(m.farthest[1]) + " " + std::to_string(m.farthest[2]) +
        ") on the " + (m.farthestOnReference ? "reference" : "converted") + " side");
  }
  // The share is taken of the larger value, so swapping the two changes nothing, and 0 against 0
  // passes. At 0.01, areas 1 and 0.5 fail because 0.5 is more than 0.01.
  auto within = [sizeShare](double a, double b) { return std::fabs(a - b) <= sizeShare * std::max(a, b); };
  if (!within(m.referenceArea, m.convertedArea)) {
    add("areas " + std::to_string(m.referenceArea) + " and " + std::to_string(m.convertedArea));
  }
  if (m.misfacing > 0) {
    add(std::to_string(m.misfacing) + " triangles face away from the reference's, the first at (" +
        std::to_string(m.firstMisfacing[0]) + " " + std::to_string(m.firstMisfacing[1]) + " " +
        std::to_string(m.firstMisfacing[2]) + ")");
  }
  if (!(m.lineHausdorff <= allowed)) {
    add("lines " + std::to_string(m.lineHausdorff) + " apart, more than " + std::to_string(allowed));
  }
  if (!within(m.referenceLength, m.convertedLength)) {
    add("line lengths " + std::to_string(m.referenceLength) + " and " + std::to_string(m.convertedLength));
  }
  return why;
}
