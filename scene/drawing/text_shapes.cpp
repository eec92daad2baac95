// scene/drawing/text_shapes.cpp - letters laid out, flattened, filled and swept.
#include "scene/drawing/text_shapes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "scene/drawing/tessellator.h"

namespace {

using Point2 = std::array<double, 2>;
using Point3 = std::array<double, 3>;
using Polyline = std::vector<Point2>;

double Cross(const Point2& a, const Point2& b, const Point2& c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

double SignedArea(const Polyline& ring) {
  double area = 0;
  for (size_t i = 0, n = ring.size(); i < n; ++i) {
    const Point2& a = ring[i];
    const Point2& b = ring[(i + 1) % n];
    area += a[0] * b[1] - b[0] * a[1];
  }
  return area / 2;
}

// A contour as straight pieces, `steps` per curve, scaled and moved to `origin`.
Polyline Flatten(const Contour& contour, int steps, double scale, Point2 origin) {
  Polyline ring;
  auto put = [&](double x, double y) {
    Point2 p{origin[0] + x * scale, origin[1] + y * scale};
    if (ring.empty() || ring.back() != p) ring.push_back(p);
  };
  const size_t n = contour.size();
  if (n == 0) return ring;
  put(contour[0].x, contour[0].y);
  size_t i = 1;
  while (i <= n) {
    const OutlinePoint& a = contour[i % n];
    if (a.kind == OutlinePoint::Kind::kOn) {
      put(a.x, a.y);
      ++i;
      continue;
    }
    const OutlinePoint& from = contour[(i - 1) % n];
    if (a.kind == OutlinePoint::Kind::kQuadraticControl) {
      const OutlinePoint& to = contour[(i + 1) % n];
      for (int s = 1; s <= steps; ++s) {
        const double t = double(s) / steps, u = 1 - t;
        put(u * u * from.x + 2 * u * t * a.x + t * t * to.x, u * u * from.y + 2 * u * t * a.y + t * t * to.y);
      }
      i += 2;
    } else {
      const OutlinePoint& b = contour[(i + 1) % n];
      const OutlinePoint& to = contour[(i + 2) % n];
      for (int s = 1; s <= steps; ++s) {
        const double t = double(s) / steps, u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        put(w0 * from.x + w1 * a.x + w2 * b.x + w3 * to.x, w0 * from.y + w1 * a.y + w2 * b.y + w3 * to.y);
      }
      i += 3;
    }
  }
  // The contour closes on its first point, which is not repeated.
  if (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
  return ring;
}

bool Inside(const Point2& p, const Polyline& ring) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Point2& a = ring[i];
    const Point2& b = ring[j];
    if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0]) {
      inside = !inside;
    }
  }
  return inside;
}

bool SegmentsCross(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
  if (a == c || a == d || b == c || b == d) return false;  // sharing an end is no crossing
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// Joins `hole` (turning against `outer`) into `outer` by a cut from the
// hole's rightmost point to the nearest point of `outer` it can see, so
// that one polygon runs around both. `others` are the holes still to come,
// which the cut must not cross either.
void BridgeHole(Polyline& outer, const Polyline& hole, const std::vector<Polyline>& others, double gap) {
  size_t h = 0;
  for (size_t i = 1; i < hole.size(); ++i) {
    if (hole[i][0] > hole[h][0]) h = i;
  }
  const Point2 from = hole[h];
  auto crossesAny = [&](const Point2& to) {
    auto crossesRing = [&](const Polyline& ring) {
      for (size_t i = 0; i < ring.size(); ++i) {
        if (SegmentsCross(from, to, ring[i], ring[(i + 1) % ring.size()])) return true;
      }
      return false;
    };
    if (crossesRing(outer) || crossesRing(hole)) return true;
    return std::any_of(others.begin(), others.end(), crossesRing);
  };
  std::vector<size_t> order(outer.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto distance = [&](size_t i) {
    const double dx = outer[i][0] - from[0], dy = outer[i][1] - from[1];
    return dx * dx + dy * dy;
  };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distance(a) < distance(b); });
  size_t o = order.empty() ? 0 : order[0];
  for (size_t candidate : order) {
    if (!crossesAny(outer[candidate])) {
      o = candidate;
      break;
    }
  }
  Polyline joined;
  joined.reserve(outer.size() + hole.size() + 2);
  joined.insert(joined.end(), outer.begin(), outer.begin() + std::ptrdiff_t(o) + 1);
  for (size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(h + k) % hole.size()]);
  joined.insert(joined.end(), outer.begin() + std::ptrdiff_t(o), outer.end());
  // The cut is made a slit `gap` wide: the ear clipper counts a corner on
  // an ear's edge as inside it, so the cut's two sides must not share points.
  const Point2 to = outer[o];
  const double dx = from[0] - to[0], dy = from[1] - to[1], length = std::hypot(dx, dy);
  if (length > 0) {
    const Point2 left{-dy / length * gap / 2, dx / length * gap / 2};
    const size_t back = o + hole.size() + 1;
    for (size_t k : {o, o + 1}) joined[k] = Point2{joined[k][0] + left[0], joined[k][1] + left[1]};
    for (size_t k : {back, back + 1}) joined[k] = Point2{joined[k][0] - left[0], joined[k][1] - left[1]};
  }
  outer = std::move(joined);
}

// One letter's filled outline: its outer contours, each counter-clockwise
// with the holes inside it (clockwise) bridged in.
std::vector<Polyline> FilledRegions(std::vector<Polyline> rings, double gap) {
  // A contour inside an odd number of others is a hole.
  std::vector<int> depth(rings.size(), 0);
  for (size_t i = 0; i < rings.size(); ++i) {
    for (size_t j = 0; j < rings.size(); ++j) {
      if (i != j && Inside(rings[i][0], rings[j])) ++depth[i];
    }
  }
  std::vector<Polyline> regions;
  std::vector<size_t> regionOf(rings.size(), SIZE_MAX);
  for (size_t i = 0; i < rings.size(); ++i) {
    if (depth[i] % 2 != 0) continue;
    if (SignedArea(rings[i]) < 0) std::reverse(rings[i].begin(), rings[i].end());
    regionOf[i] = regions.size();
    regions.push_back(rings[i]);
  }
  // Each hole goes to the deepest outer contour that holds it.
  std::vector<std::vector<Polyline>> holes(regions.size());
  for (size_t i = 0; i < rings.size(); ++i) {
    if (depth[i] % 2 == 0) continue;
    size_t best = SIZE_MAX;
    for (size_t j = 0; j < rings.size(); ++j) {
      if (regionOf[j] != SIZE_MAX && Inside(rings[i][0], rings[j]) && (best == SIZE_MAX || depth[j] > depth[best])) {
        best = j;
      }
    }
    if (best == SIZE_MAX) continue;
    if (SignedArea(rings[i]) > 0) std::reverse(rings[i].begin(), rings[i].end());
    holes[regionOf[best]].push_back(rings[i]);
  }
  for (size_t r = 0; r < regions.size(); ++r) {
    // Rightmost holes first, so that each cut meets the outline as it stands.
    auto rightmost = [](const Polyline& ring) {
      double x = -INFINITY;
      for (const Point2& p : ring) x = std::max(x, p[0]);
      return x;
    };
    std::sort(holes[r].begin(), holes[r].end(),
              [&](const Polyline& a, const Polyline& b) { return rightmost(a) > rightmost(b); });
    for (size_t k = 0; k < holes[r].size(); ++k) {
      std::vector<Polyline> rest(holes[r].begin() + std::ptrdiff_t(k) + 1, holes[r].end());
      BridgeHole(regions[r], holes[r][k], rest, gap);
    }
  }
  return regions;
}

class MeshBuilder {
 public:
  explicit MeshBuilder(TextMesh& mesh) : mesh_(mesh) {}

  uint32_t Point(const Point2& p, double z, Vec3 normal) {
    mesh_.points.push_back(Vec3{float(p[0]), float(p[1]), float(z)});
    mesh_.normals.push_back(normal);
    return uint32_t(mesh_.points.size() - 1);
  }

  // A region filled at depth z, facing +z (front) or -z (back).
  void Fill(const Polyline& region, double z, bool front, StopCheck* stop) {
    std::vector<Vec3> corners;
    corners.reserve(region.size());
    for (const Point2& p : region) corners.push_back(Vec3{float(p[0]), float(p[1]), 0});
    std::vector<std::array<uint32_t, 3>> triangles;
    TessellatePolygon(corners, triangles, stop);
    const Vec3 normal{0, 0, front ? 1.0f : -1.0f};
    const uint32_t base = uint32_t(mesh_.points.size());
    for (const Point2& p : region) Point(p, z, normal);
    for (const auto& t : triangles) {
      if (front) {
        mesh_.triangles.push_back({base + t[0], base + t[1], base + t[2]});
      } else {
        mesh_.triangles.push_back({base + t[0], base + t[2], base + t[1]});
      }
    }
  }

  // A contour (the letter on its left) swept along the profile, facing out.
  // `straight`: the default side, no profile given.
  void Sweep(const Polyline& ring, std::span<const std::array<double, 2>> profile, bool straight) {
    const size_t n = ring.size();
    // Each point pushed out along the sum of its two edges' outward
    // normals, each as long as its edge (as the reference does: a long
    // edge's neighbour corner moves nearly square to it).
    std::vector<Point2> out(n);
    for (size_t i = 0; i < n; ++i) {
      const Point2 e0 = EdgeNormal(ring[(i + n - 1) % n], ring[i], false);
      const Point2 e1 = EdgeNormal(ring[i], ring[(i + 1) % n], false);
      Point2 m{e0[0] + e1[0], e0[1] + e1[1]};
      const double length = std::hypot(m[0], m[1]);
      out[i] = length > 0 ? Point2{m[0] / length, m[1] / length} : e1;
    }
    for (size_t s = 0; s + 1 < profile.size(); ++s) {
      const auto& [z0, push0] = profile[s];
      const auto& [z1, push1] = profile[s + 1];
      for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Point2 e = EdgeNormal(ring[i], ring[j]);
        auto at = [&](size_t k, double push, double z) {
          return Point3{ring[k][0] + out[k][0] * push, ring[k][1] + out[k][1] * push, -z};
        };
        const auto a0 = at(i, push0, z0), b0 = at(j, push0, z0), a1 = at(i, push1, z1), b1 = at(j, push1, z1);
        // The reference cuts a straight side's quad from q0 to p1, and a
        // profile's (which need not be flat) from p0 to q1; each triangle
        // has its own normal, true to where its corners were pushed.
        if (straight) {
          Triangle(b0, a0, a1, e);
          Triangle(b0, a1, b1, e);
        } else {
          Triangle(a0, b1, b0, e);
          Triangle(a0, a1, b1, e);
        }
      }
    }
  }

 private:
  // A triangle of a side, facing its own way (`fallback` when it has no area).
  void Triangle(const Point3& a, const Point3& b, const Point3& c, const Point2& fallback) {
    const Point3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double nx = u[1] * w[2] - u[2] * w[1], ny = u[2] * w[0] - u[0] * w[2], nz = u[0] * w[1] - u[1] * w[0];
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const Vec3 normal = length > 0 ? Vec3{float(nx / length), float(ny / length), float(nz / length)}
                                   : Vec3{float(fallback[0]), float(fallback[1]), 0};
    auto put = [&](const Point3& p) { return Point(Point2{p[0], p[1]}, p[2], normal); };
    const uint32_t first = put(a), second = put(b), third = put(c);
    mesh_.triangles.push_back({first, second, third});
  }

  // The outward normal of the edge from a to b (the letter on its left),
  // of unit length or as long as the edge.
  static Point2 EdgeNormal(const Point2& a, const Point2& b, bool unit = true) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double length = unit ? std::hypot(dx, dy) : 1;
    return length > 0 ? Point2{dy / length, -dx / length} : Point2{0, 0};
  }

  TextMesh& mesh_;
};

// The rightmost point of a glyph's outline, its control points counted.
double InkRight(const GlyphOutline& glyph) {
  double right = 0;
  for (const Contour& contour : glyph.contours) {
    for (const OutlinePoint& point : contour) right = std::max(right, point.x);
  }
  return right;
}

// Where a line ends: after its last advance, or (`toInk`) where its last letter's outline does.
double LineWidth(const std::u32string& line, FontFace& face, bool toInk) {
  double width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const GlyphOutline& glyph = face.Glyph(line[i]);
    if (toInk && i + 1 == line.size()) return width + InkRight(glyph);
    width += glyph.advance;
    if (i + 1 < line.size()) width += face.Kerning(line[i], line[i + 1]);
  }
  return width;
}

TextMesh MakeTriangles(const TextLayout& layout, FontFace& face, uint64_t maxTriangles, StopCheck* stop) {
  TextMesh mesh;
  MeshBuilder builder(mesh);
  const int steps = std::max(1, int(std::floor(16 * double(layout.complexity))));
  std::vector<std::array<double, 2>> profile = layout.profile;
  if (profile.size() < 2) profile = {{0, 0}, {1, 0}};
  // The front stands where the profile begins, the back where it ends.
  const double frontZ = -profile.front()[0], backZ = -profile.back()[0];
  const double back = layout.parts.back ? 1 : 0, front = layout.parts.front ? 1 : 0;
  for (size_t k = 0; k < layout.lines.size(); ++k) {
    const std::u32string line = DecodeText(layout.lines[k]);
    const double width = LineWidth(line, face, layout.widthToInk) * layout.size;
    double x = layout.justification == TextJustification::kLeft     ? 0
               : layout.justification == TextJustification::kRight ? -width
                                                                   : -width / 2;
    const double y = -double(k) * double(layout.spacing) * double(layout.size);
    for (size_t i = 0; i < line.size(); ++i) {
      if (stop && stop->Stopped()) return mesh;
      const GlyphOutline& glyph = face.Glyph(line[i]);
      std::vector<Polyline> rings;
      size_t corners = 0;
      for (const Contour& contour : glyph.contours) {
        Polyline ring = Flatten(contour, steps, layout.size, {x, y});
        if (ring.size() < 3) continue;
        corners += ring.size();
        rings.push_back(std::move(ring));
      }
      // The front and the back make a triangle per corner at most (with
      // the cuts to the holes), the sides two per corner per profile piece.
      const uint64_t asked = uint64_t(front + back) * (corners + 2 * rings.size()) +
                             (layout.parts.sides ? 2 * corners * (profile.size() - 1) : 0);
      if (mesh.triangles.size() + asked > maxTriangles) {
        mesh.capped = true;
        return mesh;
      }
      if (layout.parts.sides) {
        for (const Polyline& ring : rings) {
          // The letter lies left of an outer contour run counter-clockwise
          // and of a hole run clockwise, whatever way the font runs them.
          const bool hole = [&] {
            int around = 0;
            for (const Polyline& other : rings) {
              if (&other != &ring && Inside(ring[0], other)) ++around;
            }
            return around % 2 != 0;
          }();
          Polyline oriented = ring;
          if ((SignedArea(oriented) < 0) != hole) std::reverse(oriented.begin(), oriented.end());
          builder.Sweep(oriented, profile, layout.profile.size() < 2);
        }
      }
      if (layout.parts.front || layout.parts.back) {
        // A slit of 10^-4 em is far below what shows, and far above float rounding.
        for (const Polyline& region : FilledRegions(rings, 1e-4 * double(layout.size))) {
          if (layout.parts.front) builder.Fill(region, frontZ, true, stop);
          if (layout.parts.back) builder.Fill(region, backZ, false, stop);
        }
      }
      ++mesh.lettersDrawn;
      x += (glyph.advance + (i + 1 < line.size() ? face.Kerning(line[i], line[i + 1]) : 0)) * layout.size;
    }
  }
  return mesh;
}

}  // namespace

std::u32string DecodeText(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    bool valid = length > 0 && i + size_t(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
      valid = (next >> 6) == 0x2;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (!valid || (length > 1 && code < 0x80)) {
      out.push_back(lead);
      ++i;
    } else {
      out.push_back(code);
      i += size_t(length);
    }
  }
  return out;
}

TextMesh MakeTextMesh(const TextLayout& layout, FontFace& face, uint64_t maxTriangles, StopCheck* stop) {
  TextMesh mesh = MakeTriangles(layout, face, maxTriangles, stop);
  const double em = layout.size != 0 ? double(layout.size) : 1;
  mesh.texCoords.reserve(mesh.points.size());
  for (const Vec3& p : mesh.points) mesh.texCoords.push_back(Vec3{float(p.x / em), float(p.y / em), 0});
  return mesh;
}
