// scene/drawing/shape_lines.h - a line or point set's lists turned into the lines and
// points a sink gets.
//
// The reference library hands line sets out as segments, (v0 v1) (v1 v2)
// ..., and point sets as single points; a polyline here is the same
// segments joined. Where the reference misbehaves, the decoders do the
// sound thing and warn, as the face decoders do:
//  * an IndexedLineSet polyline of 0 or 1 corners is skipped (the reference
//    joins it to the next one through a garbage point);
//  * a polyline or point with an index beyond the coordinate list is
//    skipped (the reference reads past its array);
//  * a LineSet count of 0 or 1 skips its coordinates without a line, as the
//    reference does; a negative count takes every coordinate left (the
//    reference understands -1 only as the sole count); counts beyond the
//    coordinate list stop the shape there;
//  * a PointSet asking for more points than exist draws those that do.
//
// Materials go as the reference hands them out: PER_PART one per segment,
// PER_FACE one per polyline, PER_VERTEX one per vertex (a segment takes its
// first vertex's: an OBJ line has one material; each corner keeps its own
// colour as a vertex colour), their _INDEXED forms
// through materialIndex (PER_VERTEX_INDEXED without one, through the
// coordinate index itself). A polyline whose segments differ is written as
// one line per run of equal ones. Counters run over every polyline, point
// and vertex as the file gives them, skipped ones included.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/drawing/shape_faces.h"
#include "scene/drawing/vertex_attributes.h"

// The material numbers of a line or point set's segments and points.
class LineMaterials {
 public:
  explicit LineMaterials(const ShapeAttributes& attributes);
  // False when the shape has one material throughout (or none).
  bool active() const { return active_; }
  // One polyline: `positions[i]` is corner i's place in coordIndex (or its
  // number from the first vertex), `corners[i]` its coordinate. Gives a
  // material per segment in `out` (per vertex, one per corner: the last
  // corner's too); `drawn` false only counts it.
  void Polyline(std::span<const uint32_t> corners, std::span<const uint64_t> positions, bool drawn,
                std::vector<uint32_t>& out);
  // One point, likewise.
  uint32_t Point(uint64_t position, uint32_t corner);

 private:
  uint32_t Looked(uint64_t at, uint64_t fallback) const;

  bool active_ = false;
  Binding binding_ = Binding::kOverall;
  std::span<const int32_t> index_;
  uint64_t segments_ = 0, lines_ = 0, vertices_ = 0;
};

// coordIndex of an IndexedLineSet (polylines) or IndexedPointSet (points),
// one index at a time. For lines any negative index ends a polyline, and
// the end of the list ends the last one; for points negative indices are
// passed over.
class IndexedLineDecoder {
 public:
  IndexedLineDecoder(FaceEmitter& emitter, Warnings& warnings, bool points, const ShapeAttributes& attributes = {})
      : emitter_(emitter),
        warnings_(warnings),
        points_(points),
        pointCount_(emitter.pointCount()),
        materials_(attributes) {}

  // `placeOf()` gives the index's place; it is asked only for a warning.
  template <class PlaceOf>
  void Add(int64_t index, PlaceOf placeOf) {
    const uint64_t position = position_++;
    if (points_) {
      if (index < 0) return;
      if (uint64_t(index) < pointCount_) {
        const int64_t material = materials_.active() ? int64_t(materials_.Point(position, uint32_t(index))) : -1;
        emitter_.Point(uint32_t(index), material);
      } else {
        if (materials_.active()) materials_.Point(position, 0);
        WarnOutOfRange(placeOf(), index);
      }
      return;
    }
    if (index < 0) {
      if (line_.size() < 2 && !outOfRange_) closePlace_ = placeOf();
      Close();
      return;
    }
    if (uint64_t(index) >= pointCount_ && !outOfRange_) {
      outOfRange_ = true;
      badIndex_ = index;
      badPlace_ = placeOf();
    }
    line_.push_back(uint32_t(index));
    positions_.push_back(position);
  }
  // The list ended at `place`.
  void End(Place place);

 private:
  void Close();
  void WarnOutOfRange(Place place, int64_t index);

  FaceEmitter& emitter_;
  Warnings& warnings_;
  bool points_;
  size_t pointCount_;
  LineMaterials materials_;
  uint64_t position_ = 0;  // in coordIndex
  std::vector<uint32_t> line_;
  std::vector<uint64_t> positions_;  // of line_'s corners
  std::vector<uint32_t> segmentMaterials_;
  bool outOfRange_ = false;
  int64_t badIndex_ = 0;
  Place badPlace_;    // of the first index out of range in this polyline
  Place closePlace_;  // where a short polyline ended
};

// numVertices of a LineSet over the coordinates from startIndex on; `place`
// is the shape's, for warnings.
void DrawCountedLines(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex,
                      std::span<const int32_t> numVertices, Place place, const ShapeAttributes& attributes = {});

// numPoints of a PointSet from startIndex on; a negative count takes all
// that are left.
void DrawCountedPoints(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex, int64_t numPoints, Place place,
                       const ShapeAttributes& attributes = {});
