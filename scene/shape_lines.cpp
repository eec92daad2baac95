// scene/shape_lines.cpp - polylines and points out to the sink.
#include "scene/shape_lines.h"

#include <numeric>
#include <string>

namespace {

// Turns index lists and counts into line and point calls on the emitter. Indexed polylines gather
// in line_ and go out whole once a negative index or End closes them, while the counted functions
// walk consecutive coordinates from a start index. An index outside the emitter's points brings a
// warning and is not emitted. End must follow the last index, or a polyline without a closing
// negative index is lost.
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

void IndexedLineDecoder::WarnOutOfRange(Place place, int64_t index) {
  WarnBeyond(warnings_, place, index, pointCount_, "point");
}

void IndexedLineDecoder::End(Place place) {
  if (points_) return;
  closePlace_ = place;
  // After a closing negative index nothing is pending, so the end of the list doesn't count as a
  // further polyline of 0 corners.
  if (!line_.empty() || outOfRange_) Close();
}

void IndexedLineDecoder::Close() {
  // Tested before the length, so a polyline that is both short and out of range gets one warning,
  // and its indices, cut to 32 bits, never reach the emitter.
  if (outOfRange_) {
    WarnBeyond(warnings_, badPlace_, badIndex_, pointCount_, "line");
  } else if (line_.size() < 2) {
    WarnShortLine(warnings_, closePlace_, line_.size());
  } else {
    emitter_.Line(line_);
  }
  line_.clear();
  outOfRange_ = false;
}

void DrawCountedLines(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex,
                      std::span<const int32_t> numVertices, Place place) {
  int64_t pointCount = int64_t(emitter.pointCount());
  int64_t next = startIndex;
  std::vector<uint32_t> corners;
  for (int64_t count : numVertices) {
    if (count < 0 && next == pointCount) return;  // "the rest" of nothing
    if (next < 0 || next >= pointCount) {
      // A count of 0 needs no coordinate, so it ends the walk silently.
      if (count != 0) WarnBeyond(warnings, place, next < 0 ? next : pointCount, size_t(pointCount), "line");
      return;
    }
    bool rest = count < 0;
    if (rest) count = pointCount - next;
    // With 10 points and next at 8, a count of 3 exceeds the 2 left; the warning names index 10
    // and later counts are dropped.
    if (count > pointCount - next) {
      WarnBeyond(warnings, place, next + count - 1, size_t(pointCount), "line");
      return;
    }
    if (count == 1) {
      WarnShortLine(warnings, place, 1);
    } else if (count >= 2) {
      corners.resize(size_t(count));
      std::iota(corners.begin(), corners.end(), uint32_t(next));
      emitter.Line(corners);
    }
    // A count of 1 also uses up its coordinate: counts 1, 3 from 0 draw only 1-2-3.
    next += count;
    if (rest) return;
  }
}

void DrawCountedPoints(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex, int64_t numPoints, Place place) {
  int64_t pointCount = int64_t(emitter.pointCount());
  if (numPoints == 0) return;
  // A negative count starting at or past the end gets through here, and the loop below then runs
  // zero times.
  if (startIndex < 0 || (startIndex >= pointCount && numPoints > 0)) {
    WarnBeyond(warnings, place, startIndex, size_t(pointCount), "point");
    return;
  }
  int64_t end = numPoints < 0 ? pointCount : startIndex + numPoints;
  if (end > pointCount) {
    WarnBeyond(warnings, place, pointCount, size_t(pointCount), "point");
    end = pointCount;
  }
  for (int64_t i = startIndex; i < end; ++i) emitter.Point(uint32_t(i));
}
