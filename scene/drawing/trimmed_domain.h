// scene/drawing/trimmed_domain.h - a NURBS surface's parameter domain cut into
// triangles along a grid, keeping only what its trimming loops keep.
//
// The domain is the rectangle the grid lines span. With no loops all of it
// is kept: two triangles per cell, (i,j) (i+1,j) (i+1,j+1) and (i,j)
// (i+1,j+1) (i,j+1), cell by cell along u, rows of cells upward in v. With
// loops, a point is kept when the loops wind around it a positive number of
// times: the inside of a counter-clockwise loop, less the inside of a
// clockwise one within it; a lone clockwise loop keeps nothing. (The
// tessellator the reference library uses keeps the same: what lies to the
// left of each trimming curve.) Loops are closed: the last point joins the
// first. Cells no loop crosses are whole cells; a cell a loop crosses is cut
// into vertical slabs at every loop vertex and crossing in it, and each
// slab into the bands between the loop edges that run through it.
//
// Every triangle turns counter-clockwise in (u, v). Vertices are shared by
// the triangles that meet there; a vertex on the edge of a cut cell that
// its whole neighbour does not have makes a T-junction, whose gap on the
// surface is as small as the chord error of the grid.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

using DomainPoint = std::array<double, 2>;  // (u, v)
using TrimLoop = std::vector<DomainPoint>;

struct DomainMesh {
  std::vector<DomainPoint> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;  // indices into vertices
  // The edge (i,j) (i+1,j+1) of every whole cell: the one its two
  // triangles share, which a mesh of quads does not have.
  std::vector<std::array<uint32_t, 2>> diagonals;
};

// `uLines` and `vLines` rise strictly, at least 2 each.
DomainMesh TessellateDomain(std::span<const double> uLines, std::span<const double> vLines,
                            std::span<const TrimLoop> loops);
