// scene/drawing/nurbs_surface.h - a NURBS surface evaluated and cut into triangles.
//
// Pure functions: the control net, its knot vectors, the trimming loops and
// a step count go in; points, normals, texture coordinates and triangles come
// out, in object space. The net is rational when its points carry weights
// (a Coordinate4): each point is then (w x, w y, w z, w) as the file wrote
// it, and the surface is the weighted sum divided by the summed weight.
//
// Control point (i, j), i along u, is point j * numU + i: u varies fastest,
// as the reference library hands the net to its tessellator.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "scene/geometry.h"
#include "scene/drawing/nurbs_basis.h"
#include "scene/drawing/trimmed_domain.h"

struct NurbsSurfaceNet {
  KnotVector u, v;
  std::vector<Homogeneous> points;  // u.controlPoints * v.controlPoints
};

struct SurfaceSample {
  std::array<double, 3> point{};
  std::array<double, 3> normal{};  // length 1, along dS/du x dS/dv; zero where the surface has none
};

// The surface at (u, v), within the domain.
SurfaceSample EvaluateSurface(const NurbsSurfaceNet& net, double u, double v);

struct NurbsMesh {
  std::vector<Vec3> points;
  std::vector<Vec3> normals;    // parallel to points
  std::vector<Vec3> texCoords;  // parallel to points: (s, t, 0)
  std::vector<std::array<uint32_t, 3>> triangles;
  std::vector<std::array<uint32_t, 2>> diagonals;  // of the grid cells the triangles halve (DomainMesh)
  bool capped = false;  // the steps asked for more than `maxTriangles` of a whole domain
};

// The triangles of the surface within its trimming loops (in (u, v); none:
// the whole domain). Each non-empty knot span is cut into equal steps
// along u and along v, as many as SurfaceStepsPerSpan gives for that
// direction's order and `complexityValue`. If the whole domain would then take more
// than `maxTriangles` triangles, the steps are thinned evenly until it
// does not, and `capped` says so. Triangles face the way dS/du x dS/dv
// points. Texture coordinates are the parameters scaled to 0..1 over the
// domain, as the reference library gives a NURBS surface without texture
// coordinates of its own. A normal the surface does not define (at a
// pole, where dS/du or dS/dv vanishes) is taken a little way in from the
// edge. With a `texture` net (its points (s, t, 0)), the texture
// coordinates are that net's surface instead, at the same place in its own
// domain.
NurbsMesh TessellateSurface(const NurbsSurfaceNet& net, std::span<const TrimLoop> loops, double complexityValue,
                            uint64_t maxTriangles, const NurbsSurfaceNet* texture = nullptr);

// What the reference's renderer draws of a surface under DrawStyle POINTS:
// not points but outlines (it has its NURBS tessellator draw the patches'
// outlines). Without trimming loops, the boundary of each patch (one
// non-empty knot span along u by one along v), each side cut into one
// step more than the patch's grid has along it; with loops, the loops
// themselves, on the surface. Each outline is closed: it ends where it
// begins. When the patches' outlines would take more than `maxPoints`
// points, the whole domain's boundary is outlined once instead, each side
// in `maxPoints / 4` steps.
std::vector<std::vector<Vec3>> SurfaceOutlines(const NurbsSurfaceNet& net, std::span<const TrimLoop> loops,
                                               double complexityValue, uint64_t maxPoints);
