// scene/drawing/trimmed_domain.cpp - grid cells, whole or cut by trimming loops.
#include "scene/drawing/trimmed_domain.h"

#include <algorithm>
#include <map>

namespace {

struct Edge {
  DomainPoint a, b;
  int sign;  // +1 when it runs toward +u: the kept side (its left) is above it

  // v where the edge's line meets u (the edge spans u).
  double VAt(double u) const {
    if (b[0] == a[0]) return a[1];
    return a[1] + (b[1] - a[1]) * ((u - a[0]) / (b[0] - a[0]));
  }
  // True when the vertical line at u crosses it, counting an end on the
  // line once: at the end with the larger u.
  bool Spans(double u) const { return (a[0] <= u) != (b[0] <= u); }
};

std::vector<Edge> EdgesOf(std::span<const TrimLoop> loops) {
  std::vector<Edge> edges;
  for (const TrimLoop& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const DomainPoint& a = loop[i];
      const DomainPoint& b = loop[(i + 1) % loop.size()];
      if (a == b) continue;
      edges.push_back(Edge{a, b, b[0] > a[0] ? 1 : -1});
    }
  }
  return edges;
}

// True when the segment touches the closed box [u0,u1] x [v0,v1].
bool Touches(const Edge& edge, double u0, double u1, double v0, double v1) {
  // Clip the parameter range of a + s (b - a) to the box, slab by slab.
  double low = 0, high = 1;
  for (int axis = 0; axis < 2; ++axis) {
    double from = edge.a[size_t(axis)], delta = edge.b[size_t(axis)] - from;
    double lo = axis == 0 ? u0 : v0, hi = axis == 0 ? u1 : v1;
    if (delta == 0) {
      if (from < lo || from > hi) return false;
      continue;
    }
    double s0 = (lo - from) / delta, s1 = (hi - from) / delta;
    if (s0 > s1) std::swap(s0, s1);
    low = std::max(low, s0);
    high = std::min(high, s1);
    if (low > high) return false;
  }
  return true;
}

class MeshBuilder {
 public:
  uint32_t Vertex(double u, double v) {
    auto [at, added] = index_.try_emplace(DomainPoint{u, v}, uint32_t(mesh_.vertices.size()));
    if (added) mesh_.vertices.push_back(DomainPoint{u, v});
    return at->second;
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    if (a != b && b != c && a != c) mesh_.triangles.push_back({a, b, c});
  }
  // A whole cell, corners counter-clockwise from (i,j): two triangles.
  void Cell(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
    mesh_.diagonals.push_back({a, c});
  }
  DomainMesh Take() { return std::move(mesh_); }

 private:
  DomainMesh mesh_;
  std::map<DomainPoint, uint32_t> index_;
};

// How many times the loops wind around (u, v), counted along the ray
// straight down from it; edges through the point itself do not count.
int WindingBelow(const std::vector<Edge>& edges, double u, double v) {
  int winding = 0;
  for (const Edge& edge : edges) {
    if (edge.Spans(u) && edge.VAt(u) < v) winding += edge.sign;
  }
  return winding;
}

// The part of cell [u0,u1] x [v0,v1] the loops keep, slab by slab.
void CutCell(MeshBuilder& mesh, const std::vector<Edge>& all, const std::vector<const Edge*>& near, double u0,
             double u1, double v0, double v1) {
  std::vector<double> cuts{u0, u1};
  auto cutAt = [&](double u) {
    if (u > u0 && u < u1) cuts.push_back(u);
  };
  for (const Edge* edge : near) {
    cutAt(edge->a[0]);
    cutAt(edge->b[0]);
    for (double line : {v0, v1}) {
      double dv = edge->b[1] - edge->a[1];
      if (dv == 0) continue;
      double s = (line - edge->a[1]) / dv;
      if (s > 0 && s < 1) cutAt(edge->a[0] + s * (edge->b[0] - edge->a[0]));
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  struct Level {
    double left, right, middle;  // v at the slab's two sides and its middle
    int sign;                    // of the edge; 0 for the cell's bottom and top
  };
  std::vector<Level> levels;
  for (size_t s = 0; s + 1 < cuts.size(); ++s) {
    const double left = cuts[s], right = cuts[s + 1], middle = (left + right) / 2;
    levels.clear();
    for (const Edge* edge : near) {
      if (!edge->Spans(middle)) continue;
      double at = edge->VAt(middle);
      if (at < v0 || at > v1) continue;
      levels.push_back(Level{std::clamp(edge->VAt(left), v0, v1), std::clamp(edge->VAt(right), v0, v1), at,
                             edge->sign});
    }
    std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.middle < b.middle; });
    levels.insert(levels.begin(), Level{v0, v0, v0, 0});
    levels.push_back(Level{v1, v1, v1, 0});
    int winding = WindingBelow(all, middle, v0);
    for (size_t k = 0; k + 1 < levels.size(); ++k) {
      winding += levels[k].sign;
      if (winding <= 0) continue;
      const Level& low = levels[k];
      const Level& high = levels[k + 1];
      uint32_t a = mesh.Vertex(left, low.left), b = mesh.Vertex(right, low.right);
      uint32_t c = mesh.Vertex(right, high.right), d = mesh.Vertex(left, high.left);
      mesh.Triangle(a, b, c);
      mesh.Triangle(a, c, d);
    }
  }
}

}  // namespace

DomainMesh TessellateDomain(std::span<const double> uLines, std::span<const double> vLines,
                            std::span<const TrimLoop> loops) {
  MeshBuilder mesh;
  const size_t columns = uLines.size() - 1, rows = vLines.size() - 1;
  if (loops.empty()) {
    for (size_t j = 0; j < rows; ++j) {
      for (size_t i = 0; i < columns; ++i) {
        uint32_t a = mesh.Vertex(uLines[i], vLines[j]), b = mesh.Vertex(uLines[i + 1], vLines[j]);
        uint32_t c = mesh.Vertex(uLines[i + 1], vLines[j + 1]), d = mesh.Vertex(uLines[i], vLines[j + 1]);
        mesh.Cell(a, b, c, d);
      }
    }
    return mesh.Take();
  }
  const std::vector<Edge> edges = EdgesOf(loops);
  // The edges near each cell: those that touch it.
  std::vector<std::vector<const Edge*>> near(columns * rows);
  auto lineIndex = [](std::span<const double> lines, double at) {
    auto found = std::upper_bound(lines.begin(), lines.end(), at);
    size_t index = size_t(std::max<std::ptrdiff_t>(found - lines.begin() - 1, 0));
    return std::min(index, lines.size() - 2);
  };
  for (const Edge& edge : edges) {
    size_t i0 = lineIndex(uLines, std::min(edge.a[0], edge.b[0])), i1 = lineIndex(uLines, std::max(edge.a[0], edge.b[0]));
    size_t j0 = lineIndex(vLines, std::min(edge.a[1], edge.b[1])), j1 = lineIndex(vLines, std::max(edge.a[1], edge.b[1]));
    // A point on a line touches the cells on both sides of it.
    if (i0 > 0) --i0;
    if (j0 > 0) --j0;
    for (size_t j = j0; j <= j1; ++j) {
      for (size_t i = i0; i <= i1; ++i) {
        if (Touches(edge, uLines[i], uLines[i + 1], vLines[j], vLines[j + 1])) near[j * columns + i].push_back(&edge);
      }
    }
  }
  std::vector<std::pair<double, int>> crossings;  // along a row's middle: u, sign
  for (size_t j = 0; j < rows; ++j) {
    const double middle = (vLines[j] + vLines[j + 1]) / 2;
    // Whole cells: the winding at the centre, counted along the ray to +u.
    crossings.clear();
    for (const Edge& edge : edges) {
      if ((edge.a[1] <= middle) != (edge.b[1] <= middle)) {
        double s = (middle - edge.a[1]) / (edge.b[1] - edge.a[1]);
        crossings.emplace_back(edge.a[0] + s * (edge.b[0] - edge.a[0]), edge.b[1] > edge.a[1] ? 1 : -1);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    int toTheRight = 0;
    for (const auto& crossing : crossings) toTheRight += crossing.second;
    size_t passed = 0;
    for (size_t i = 0; i < columns; ++i) {
      const double centre = (uLines[i] + uLines[i + 1]) / 2;
      while (passed < crossings.size() && crossings[passed].first <= centre) toTheRight -= crossings[passed++].second;
      const auto& cellEdges = near[j * columns + i];
      if (!cellEdges.empty()) {
        CutCell(mesh, edges, cellEdges, uLines[i], uLines[i + 1], vLines[j], vLines[j + 1]);
      } else if (toTheRight > 0) {
        uint32_t a = mesh.Vertex(uLines[i], vLines[j]), b = mesh.Vertex(uLines[i + 1], vLines[j]);
        uint32_t c = mesh.Vertex(uLines[i + 1], vLines[j + 1]), d = mesh.Vertex(uLines[i], vLines[j + 1]);
        mesh.Cell(a, b, c, d);
      }
    }
  }
  return mesh.Take();
}
