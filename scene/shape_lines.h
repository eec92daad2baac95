// scene/shape_lines.h - a line or point set's lists turned into the lines and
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
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/shape_faces.h"

// coordIndex of an IndexedLineSet (polylines) or IndexedPointSet (points),
// one index at a time. For lines any negative index ends a polyline, and
// the end of the list ends the last one; for points negative indices are
// passed over.
class IndexedLineDecoder {
 public:
  IndexedLineDecoder(FaceEmitter& emitter, Warnings& warnings, bool points)
      : emitter_(emitter), warnings_(warnings), points_(points), pointCount_(emitter.pointCount()) {}

  // `placeOf()` gives the index's place; it is asked only for a warning.
  template <class PlaceOf>
  void Add(int64_t index, PlaceOf placeOf) {
    if (points_) {
      if (index < 0) return;
      if (uint64_t(index) < pointCount_) {
        emitter_.Point(uint32_t(index));
      } else {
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
  std::vector<uint32_t> line_;
  bool outOfRange_ = false;
  int64_t badIndex_ = 0;
  Place badPlace_;    // of the first index out of range in this polyline
  Place closePlace_;  // where a short polyline ended
};

// numVertices of a LineSet over the coordinates from startIndex on; `place`
// is the shape's, for warnings.
void DrawCountedLines(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex,
                      std::span<const int32_t> numVertices, Place place);

// numPoints of a PointSet from startIndex on; a negative count takes all
// that are left.
void DrawCountedPoints(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex, int64_t numPoints, Place place);
