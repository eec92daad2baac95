// scene/drawing/nurbs_surface.cpp - evaluating a NURBS surface and sampling its domain.
#include "scene/drawing/nurbs_surface.h"

#include <algorithm>
#include <cmath>

namespace {

using Vec3d = std::array<double, 3>;

Vec3d Cross(const Vec3d& a, const Vec3d& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Length(const Vec3d& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// The surface point and its two partial derivatives at (u, v).
struct Partials {
  Vec3d point, du, dv;
};

// Works in homogeneous coordinates throughout and divides only at the end, since a weighted sum's
// derivative has to account for the weight changing too. Both parameters are expected to lie
// within their domains.
Partials Evaluate(const NurbsSurfaceNet& net, double u, double v) {
  const int pu = net.u.degree(), pv = net.v.degree();
  const int su = FindSpan(net.u, u), sv = FindSpan(net.v, v);
  std::array<double, kMaxNurbsOrder> nu{}, du{}, nv{}, dv{};
  BasisFunctions(net.u, su, u, nu, du);
  BasisFunctions(net.v, sv, v, nv, dv);
  // The homogeneous sum and its derivatives, then the quotient rule.
  Homogeneous a{}, au{}, av{};
  const size_t rowLength = size_t(net.u.controlPoints);
  for (int l = 0; l <= pv; ++l) {
    const size_t row = size_t(sv - pv + l) * rowLength;
    for (int k = 0; k <= pu; ++k) {
      // Only pu + 1 by pv + 1 control points reach a given place. With 5 points along u, pu = 3,
      // su = 4 and net row 2, the row starts at 10 and k runs over points 11 to 14.
      const Homogeneous& p = net.points[row + size_t(su - pu + k)];
      const double n = nu[size_t(k)] * nv[size_t(l)];
      const double nU = du[size_t(k)] * nv[size_t(l)];
      const double nV = nu[size_t(k)] * dv[size_t(l)];
      for (size_t c = 0; c < 4; ++c) {
        a[c] += n * p[c];
        au[c] += nU * p[c];
        av[c] += nV * p[c];
      }
    }
  }
  Partials out;
  const double w = a[3] == 0 ? 1 : a[3];
  for (size_t c = 0; c < 3; ++c) {
    out.point[c] = a[c] / w;
    // The quotient rule with the finished point put in for a / w: for a = 6, w = 2, au = 4 and a
    // weight derivative of 1, the point is 3 and the derivative (4 - 1 * 3) / 2 = 0.5.
    out.du[c] = (au[c] - au[3] * out.point[c]) / w;
    out.dv[c] = (av[c] - av[3] * out.point[c]) / w;
  }
  return out;
}

// The steps of each non-empty span of `knots`.
std::vector<int> SpanSteps(const KnotVector& knots, double complexityValue, bool alongPole) {
  std::vector<int> steps;
  for (int span = knots.degree(); span < knots.controlPoints; ++span) {
    if (knots.knots[size_t(span + 1)] > knots.knots[size_t(span)]) {
      steps.push_back(SurfaceStepsPerSpan(knots.order, complexityValue, alongPole));
    }
  }
  return steps;
}

// True when the `count` control points from `first`, `stride` apart, are
// all one point: an edge of the net collapsed to a pole.
bool IsPole(const NurbsSurfaceNet& net, size_t first, size_t stride, int count) {
  auto euclidean = [&](size_t at) {
    const Homogeneous& p = net.points[at];
    const double w = p[3] == 0 ? 1 : p[3];
    return std::array<double, 3>{p[0] / w, p[1] / w, p[2] / w};
  };
  for (int k = 1; k < count; ++k) {
    if (euclidean(first + size_t(k) * stride) != euclidean(first)) return false;
  }
  return true;
}

uint64_t Total(const std::vector<int>& steps) {
  uint64_t total = 0;
  for (int s : steps) total += uint64_t(s);
  return total;
}

// The lines: span breaks with each span's steps between them; when even
// one step a span is too many, `most` lines evenly over the domain.
std::vector<double> Lines(const KnotVector& knots, const std::vector<int>& steps, uint64_t most) {
  const std::vector<double> breaks = SpanBreaks(knots);
  std::vector<double> lines;
  if (breaks.size() - 1 > most) {
    for (uint64_t k = 0; k <= most; ++k) lines.push_back(knots.first() + (knots.last() - knots.first()) * double(k) / double(most));
    // Sets the end to the last knot itself, so rounding in the formula cannot put the final line
    // beside the domain's edge.
    lines.back() = knots.last();
    return lines;
  }
  for (size_t span = 0; span + 1 < breaks.size(); ++span) {
    const double from = breaks[span], to = breaks[span + 1];
    // Each span gives its start but not its end, so a shared break appears once: breaks 0, 1, 3
    // with 2 steps each give 0, 0.5, 1, 2 and then the closing 3.
    for (int k = 0; k < steps[span]; ++k) lines.push_back(from + (to - from) * double(k) / double(steps[span]));
  }
  lines.push_back(breaks.back());
  return lines;
}

// Thins every span's steps by `factor` (at least one step a span).
std::vector<int> Thinned(std::vector<int> steps, double factor) {
  // Rounds down, so 7 steps at factor 2 become 3, while a single step stays 1 rather than
  // vanishing.
  for (int& s : steps) s = std::max(1, int(double(s) / factor));
  return steps;
}

Vec3 ToVec3(const Vec3d& a) { return Vec3{float(a[0]), float(a[1]), float(a[2])}; }

}  // namespace

SurfaceSample EvaluateSurface(const NurbsSurfaceNet& net, double u, double v) {
  Partials at = Evaluate(net, u, v);
  SurfaceSample sample;
  sample.point = at.point;
  Vec3d normal = Cross(at.du, at.dv);
  double length = Length(normal);
  // A zero, infinite or NaN length leaves the normal at zero, which TessellateSurface takes as the
  // sign that it must look for one nearby.
  if (length > 0 && std::isfinite(length)) {
    for (size_t c = 0; c < 3; ++c) sample.normal[c] = normal[c] / length;
  }
  return sample;
}

NurbsMesh TessellateSurface(const NurbsSurfaceNet& net, std::span<const TrimLoop> loops, double complexityValue,
                            uint64_t maxTriangles, const NurbsSurfaceNet* texture) {
  const int nu = net.u.controlPoints, nv = net.v.controlPoints;
  // The first and last rows of the net are its edges along u, the first and last columns those
  // along v; one collapsed edge is enough to set the flag for its direction.
  const bool uPole = IsPole(net, 0, 1, nu) || IsPole(net, size_t(nu) * size_t(nv - 1), 1, nu);
  const bool vPole = IsPole(net, 0, size_t(nu), nv) || IsPole(net, size_t(nu - 1), size_t(nu), nv);
  std::vector<int> uSteps = SpanSteps(net.u, complexityValue, uPole);
  std::vector<int> vSteps = SpanSteps(net.v, complexityValue, vPole);

  NurbsMesh mesh;
  // A whole grid cell makes two triangles, so the limit is kept in cells. The products below are
  // taken in double, where large step counts cannot wrap around.
  const uint64_t cells = std::max<uint64_t>(maxTriangles / 2, 1);
  double asked = double(Total(uSteps)) * double(Total(vSteps));
  if (asked > double(cells)) {
    mesh.capped = true;
    double factor = std::sqrt(asked / double(cells));
    // The square root shares the thinning between both directions, but a direction already at one
    // step a span cannot give its part. With 100 cells and single spans of 1 and 400 steps, factor
    // 2 still leaves 200 cells; growing it to about 4.29 leaves 93. Once the factor reaches
    // `asked`, every span is at one step and more thinning changes nothing, so the loop ends.
    while (double(Total(Thinned(uSteps, factor))) * double(Total(Thinned(vSteps, factor))) > double(cells) &&
           factor < asked) {
      factor *= 1.1;
    }
    uSteps = Thinned(uSteps, factor);
    vSteps = Thinned(vSteps, factor);
  }
  // Covers nets with too many spans even at one step each: Lines cuts a direction of more than
  // `side` spans into `side` even steps. For 100 cells, 20 by 20 spans become a 10 by 10 grid.
  const uint64_t side = std::max<uint64_t>(uint64_t(std::sqrt(double(cells))), 1);
  const std::vector<double> uLines = Lines(net.u, uSteps, side);
  const std::vector<double> vLines = Lines(net.v, vSteps, side);

  const DomainMesh domain = TessellateDomain(uLines, vLines, loops);
  const double u0 = net.u.first(), uSpan = net.u.last() - u0;
  const double v0 = net.v.first(), vSpan = net.v.last() - v0;
  mesh.points.reserve(domain.vertices.size());
  for (const DomainPoint& at : domain.vertices) {
    SurfaceSample sample = EvaluateSurface(net, at[0], at[1]);
    if (sample.normal == Vec3d{}) {
      // A pole or a collapsed edge: the normal just inside the domain.
      const double u = at[0] + (u0 + uSpan / 2 - at[0]) * 1e-4, v = at[1] + (v0 + vSpan / 2 - at[1]) * 1e-4;
      // Only the normal comes from the shifted place, one ten-thousandth of the way to the
      // domain's centre; the point stays on the edge. In a 0..1 domain, (0.5, 0) looks at (0.5,
      // 0.00005). If that place has no normal either, it remains zero.
      sample.normal = EvaluateSurface(net, u, v).normal;
    }
    // Every vertex adds one entry to each of the three lists, in vertex order, so the triangles'
    // vertex indices serve for points, normals and texture coordinates alike.
    mesh.points.push_back(ToVec3(sample.point));
    mesh.normals.push_back(ToVec3(sample.normal));
    const double s = (at[0] - u0) / uSpan, t = (at[1] - v0) / vSpan;
    if (texture) {
      // The two domains may differ, so the place is carried over as a fraction: u = 3 in a domain
      // 2..6 is 0.25, which lands on 2 in a texture domain 0..8.
      const double su = texture->u.first() + s * (texture->u.last() - texture->u.first());
      const double tv = texture->v.first() + t * (texture->v.last() - texture->v.first());
      const Vec3d st = Evaluate(*texture, su, tv).point;
      mesh.texCoords.push_back(Vec3{float(st[0]), float(st[1]), 0});
    } else {
      mesh.texCoords.push_back(Vec3{float(s), float(t), 0});
    }
  }
  mesh.triangles = std::move(domain.triangles);
  mesh.diagonals = std::move(domain.diagonals);
  return mesh;
}

namespace {

// The closed outline of the rectangle [u0, u1] x [v0, v1] of the domain,
// counter-clockwise from (u0, v0), in `uSteps` steps along u and `vSteps`
// along v.
std::vector<Vec3> RectangleOutline(const NurbsSurfaceNet& net, double u0, double u1, double v0, double v1,
                                   int uSteps, int vSteps) {
  std::vector<Vec3> outline;
  auto side = [&](double fromU, double fromV, double toU, double toV, int steps) {
    // Leaves out the side's end, which is the next side's start, so each corner is written once
    // until the first point is repeated to close the outline. At least one step is needed overall,
    // or there would be no first point to repeat.
    for (int k = 0; k < steps; ++k) {
      const double s = double(k) / double(steps);
      outline.push_back(ToVec3(Evaluate(net, fromU + (toU - fromU) * s, fromV + (toV - fromV) * s).point));
    }
  };
  side(u0, v0, u1, v0, uSteps);
  side(u1, v0, u1, v1, vSteps);
  side(u1, v1, u0, v1, uSteps);
  side(u0, v1, u0, v0, vSteps);
  outline.push_back(outline.front());
  return outline;
}

}  // namespace

std::vector<std::vector<Vec3>> SurfaceOutlines(const NurbsSurfaceNet& net, std::span<const TrimLoop> loops,
                                               double complexityValue, uint64_t maxPoints) {
  std::vector<std::vector<Vec3>> outlines;
  if (!loops.empty()) {
    for (const TrimLoop& loop : loops) {
      // A loop of fewer than two points has no line to draw. Even if every loop is skipped, the
      // result is an empty list, not the patch outlines.
      if (loop.size() < 2) continue;
      std::vector<Vec3>& outline = outlines.emplace_back();
      // Only the loop's own points are placed on the surface; nothing is added between them, so
      // the loop must arrive finely enough sampled.
      for (const DomainPoint& at : loop) outline.push_back(ToVec3(Evaluate(net, at[0], at[1]).point));
      if (loop.front() != loop.back()) outline.push_back(outline.front());
    }
    return outlines;
  }
  const int nu = net.u.controlPoints, nv = net.v.controlPoints;
  const bool uPole = IsPole(net, 0, 1, nu) || IsPole(net, size_t(nu) * size_t(nv - 1), 1, nu);
  const bool vPole = IsPole(net, 0, size_t(nu), nv) || IsPole(net, size_t(nu - 1), size_t(nu), nv);
  const std::vector<int> uSteps = SpanSteps(net.u, complexityValue, uPole);
  const std::vector<int> vSteps = SpanSteps(net.v, complexityValue, vPole);
  const std::vector<double> uBreaks = SpanBreaks(net.u), vBreaks = SpanBreaks(net.v);
  // Each patch's outline goes around it once, one step more a side.
  const double points = 2.0 * (double(Total(uSteps)) * double(vSteps.size()) + double(Total(vSteps)) * double(uSteps.size()) +
                               2.0 * double(uSteps.size()) * double(vSteps.size()));
  // Two u spans of 3 steps by one v span of 4 count as 2 * (6 + 8 + 4) = 36, that is 18 for each
  // patch with sides of 4 and 5 steps. The repeated closing points are not counted.
  if (points > double(maxPoints)) {
    const int steps = int(std::max<uint64_t>(maxPoints / 4, 1));
    outlines.push_back(RectangleOutline(net, net.u.first(), net.u.last(), net.v.first(), net.v.last(), steps, steps));
    return outlines;
  }
  for (size_t j = 0; j < vSteps.size(); ++j) {
    for (size_t i = 0; i < uSteps.size(); ++i) {
      // Neighbouring patches each draw their shared side, so inner breaks appear in two outlines.
      outlines.push_back(RectangleOutline(net, uBreaks[i], uBreaks[i + 1], vBreaks[j], vBreaks[j + 1],
                                          uSteps[i] + 1, vSteps[j] + 1));
    }
  }
  return outlines;
}
