// scene/drawing/shape_lines.cpp - polylines and points out to the sink.
#include "scene/drawing/shape_lines.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace {

// Turns the corner lists of line and point sets into Line and Point calls on a FaceEmitter, and
// reports what it leaves out through Warnings. Indexed corners gather in IndexedLineDecoder until
// Close settles the polyline, while counted shapes walk a running coordinate number. Both ask
// LineMaterials for material numbers; its counters are right only if polylines and points reach it
// in file order, skipped ones included.
void WarnBeyond(Warnings& warnings, Place place, int64_t index, size_t pointCount, std::string_view what) {
  warnings.Add("index-range", place,
               "coordinate index " + std::to_string(index) + " is beyond the " + std::to_string(pointCount) +
                   " points in force; the " + std::string(what) + " is skipped");
}

void WarnShortLine(Warnings& warnings, Place place, size_t corners) {
  warnings.Add("short-line", place,
               "a line of " + std::to_string(corners) + (corners == 1 ? " corner" : " corners") + " is skipped");
}

}  // namespace

// index_ is a span and copies nothing, so the numbers behind materialIndex must outlive this
// object.
LineMaterials::LineMaterials(const ShapeAttributes& attributes)
    : active_(attributes.HasMaterials() && attributes.state.materialBinding != Binding::kOverall),
      binding_(attributes.state.materialBinding),
      index_(attributes.materialIndex) {}

// `at` is the place in the index field, `fallback` the number used when there is no field; a lone
// -1 counts as none. With index_ {4, -1, 2}, places 0, 1 and 3 give 4, 0 and 0.
uint32_t LineMaterials::Looked(uint64_t at, uint64_t fallback) const {
  // Without an index field the count goes straight to the list; an entry
  // beyond the field or below 0 takes the first material.
  if (index_.empty() || (index_.size() == 1 && index_[0] == -1)) return uint32_t(std::min<uint64_t>(fallback, UINT32_MAX));
  if (at >= index_.size() || index_[at] < 0) return 0;
  return uint32_t(index_[at]);
}

void LineMaterials::Polyline(std::span<const uint32_t> corners, std::span<const uint64_t> positions, bool drawn,
                             std::vector<uint32_t>& out) {
  out.clear();
  const uint64_t line = lines_++;
  const uint64_t firstVertex = vertices_;
  vertices_ += corners.size();
  const uint64_t firstSegment = segments_;
  if (corners.size() >= 2) segments_ += corners.size() - 1;
  if (!drawn) return;
  for (size_t k = 0; k + 1 < corners.size(); ++k) {
    switch (binding_) {
      case Binding::kPerPart: out.push_back(uint32_t(firstSegment + k)); break;
      case Binding::kPerPartIndexed: out.push_back(Looked(firstSegment + k, firstSegment + k)); break;
      case Binding::kPerFace: out.push_back(uint32_t(line)); break;
      case Binding::kPerFaceIndexed: out.push_back(Looked(line, line)); break;
      case Binding::kPerVertex: out.push_back(uint32_t(firstVertex + k)); break;
      // Places in coordIndex count the end markers too: in 5 6 -1 7 8 the corner 7 looks at place
      // 3, and without an index field takes material 7.
      case Binding::kPerVertexIndexed: out.push_back(Looked(positions[k], corners[k])); break;
      case Binding::kOverall: out.push_back(0); break;
    }
  }
  // Per vertex the last corner has a colour of its own.
  const size_t last = corners.size() - 1;
  if (binding_ == Binding::kPerVertex) out.push_back(uint32_t(firstVertex + last));
  if (binding_ == Binding::kPerVertexIndexed) out.push_back(Looked(positions[last], corners[last]));
}

// A point is its own part, face and vertex, so the unindexed bindings share one count. That count
// must also advance for points that are not drawn.
uint32_t LineMaterials::Point(uint64_t position, uint32_t corner) {
  const uint64_t vertex = vertices_++;
  switch (binding_) {
    case Binding::kPerVertexIndexed:
    case Binding::kPerPartIndexed:
    case Binding::kPerFaceIndexed: return Looked(position, corner);
    case Binding::kOverall: return 0;
    default: return uint32_t(vertex);
  }
}

void IndexedLineDecoder::WarnOutOfRange(Place place, int64_t index) {
  WarnBeyond(warnings_, place, index, pointCount_, "point");
}

// A list that ends in a negative index has left line_ empty, so no extra polyline of 0 corners is
// reported here.
void IndexedLineDecoder::End(Place place) {
  if (points_) return;
  closePlace_ = place;
  if (!line_.empty() || outOfRange_) Close();
}

void IndexedLineDecoder::Close() {
  const bool drawn = !outOfRange_ && line_.size() >= 2;
  // Runs before the checks below so that skipped polylines are counted, and before the lists are
  // cleared. When inactive, segmentMaterials_ stays empty.
  if (materials_.active()) materials_.Polyline(line_, positions_, drawn, segmentMaterials_);
  // A bad index outranks shortness, so a polyline gets one warning at most.
  if (outOfRange_) {
    WarnBeyond(warnings_, badPlace_, badIndex_, pointCount_, "line");
  } else if (line_.size() < 2) {
    WarnShortLine(warnings_, closePlace_, line_.size());
  } else {
    emitter_.Line(line_, segmentMaterials_);
  }
  line_.clear();
  positions_.clear();
  outOfRange_ = false;
}

void DrawCountedLines(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex,
                      std::span<const int32_t> numVertices, Place place, const ShapeAttributes& attributes) {
  int64_t pointCount = int64_t(emitter.pointCount());
  int64_t next = startIndex;
  std::vector<uint32_t> corners, segmentMaterials;
  std::vector<uint64_t> positions;
  LineMaterials materials(attributes);
  for (int64_t count : numVertices) {
    if (count < 0 && next == pointCount) return;  // "the rest" of nothing
    if (next < 0 || next >= pointCount) {
      // Names the first coordinate missing, or the negative start itself.
      if (count != 0) WarnBeyond(warnings, place, next < 0 ? next : pointCount, size_t(pointCount), "line");
      return;
    }
    bool rest = count < 0;
    if (rest) count = pointCount - next;
    if (count > pointCount - next) {
      // With 10 points, next 8 and count 5, the last corner would be 12, which is the index
      // reported. Later counts are dropped too, since their start depends on this one.
      WarnBeyond(warnings, place, next + count - 1, size_t(pointCount), "line");
      return;
    }
    corners.resize(size_t(count));
    std::iota(corners.begin(), corners.end(), uint32_t(next));
    if (materials.active()) {
      // Counted shapes number their vertices from the first one drawn.
      positions.resize(size_t(count));
      // With startIndex 10 and next 14, the positions begin at 4.
      std::iota(positions.begin(), positions.end(), uint64_t(next - startIndex));
      materials.Polyline(corners, positions, count >= 2, segmentMaterials);
    }
    if (count == 1) {
      WarnShortLine(warnings, place, 1);
    } else if (count >= 2) {
      emitter.Line(corners, segmentMaterials);
    }
    // Counts of 0 and 1 come here too: a single corner draws nothing but still uses up its
    // coordinate.
    next += count;
    if (rest) return;
  }
}

void DrawCountedPoints(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex, int64_t numPoints, Place place,
                       const ShapeAttributes& attributes) {
  LineMaterials materials(attributes);
  int64_t pointCount = int64_t(emitter.pointCount());
  if (numPoints == 0) return;
  // A negative count starting at or past the end gets by without a warning; the loop below then
  // has nothing to draw.
  if (startIndex < 0 || (startIndex >= pointCount && numPoints > 0)) {
    WarnBeyond(warnings, place, startIndex, size_t(pointCount), "point");
    return;
  }
  int64_t end = numPoints < 0 ? pointCount : startIndex + numPoints;
  // With 10 points, start 7 and 5 asked for, end drops from 12 to 10 and points 7, 8 and 9 are
  // drawn.
  if (end > pointCount) {
    WarnBeyond(warnings, place, pointCount, size_t(pointCount), "point");
    end = pointCount;
  }
  for (int64_t i = startIndex; i < end; ++i) {
    const int64_t material =
        materials.active() ? int64_t(materials.Point(uint64_t(i - startIndex), uint32_t(i))) : -1;
    emitter.Point(uint32_t(i), material);
  }
}
