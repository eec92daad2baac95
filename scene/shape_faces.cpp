// scene/shape_faces.cpp - faces and strips out to the sink.
#include "scene/shape_faces.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "scene/tessellator.h"

// Turns corner indices into sink calls, splitting polygons and strips into triangles on the way.
// IndexedFaceDecoder, DrawCountedFaces and DrawQuadMesh check the indices and corner counts, warn
// about what they skip and pass the rest to one FaceEmitter. The emitter opens the shape at its
// first face, line or point, and Finish must follow the last one to close it.
FaceEmitter::FaceEmitter(GeometrySink& sink, std::shared_ptr<const PointList> points, const Matrix& model,
                         Options options, std::function<std::string()> nameShape)
    : sink_(sink), points_(std::move(points)), model_(model), options_(options), nameShape_(std::move(nameShape)) {}

// Runs at the first output, so a shape whose faces are all skipped never reaches the sink, and its
// name is not even made.
void FaceEmitter::Begin() {
  begun_ = true;
  std::string name = nameShape_();
  sink_.BeginShape(name, *points_, model_);
}

void FaceEmitter::Triangle(uint32_t a, uint32_t b, uint32_t c) {
  const uint32_t corners[3] = {a, b, c};
  sink_.Face(corners);
}

// Expects at least three corners, all within the points in force: the callers check both, and the
// tessellator branch indexes the points unchecked.
void FaceEmitter::Polygon(std::span<const uint32_t> corners) {
  if (!begun_) Begin();
  size_t n = corners.size();
  if (!options_.triangulate || n == 3) {
    sink_.Face(corners);
  } else if (n == 4 || options_.convexFaces) {
    // Quads are always split (0 1 2)(0 2 3), even when concave; larger
    // convex faces fan out from their first corner.
    for (size_t i = 1; i + 1 < n; ++i) Triangle(corners[0], corners[i], corners[i + 1]);
  } else {
    polygon_.clear();
    for (uint32_t corner : corners) polygon_.push_back(points_->points[corner]);
    triangles_.clear();
    TessellatePolygon(polygon_, triangles_);
    // The tessellator numbers corners by their position in polygon_, so its result is mapped back
    // to the scene's point indices.
    for (const auto& t : triangles_) Triangle(corners[t[0]], corners[t[1]], corners[t[2]]);
  }
}

void FaceEmitter::Strip(std::span<const uint32_t> corners) {
  if (!begun_) Begin();
  // (s0 s1 s2), (s2 s1 s3), (s2 s3 s4), (s4 s3 s5): every other triangle
  // swaps its first two corners so all keep the first one's winding.
  for (size_t k = 0; k + 2 < corners.size(); ++k) {
    if (k % 2 == 0) {
      Triangle(corners[k], corners[k + 1], corners[k + 2]);
    } else {
      Triangle(corners[k + 1], corners[k], corners[k + 2]);
    }
  }
}

void FaceEmitter::Line(std::span<const uint32_t> corners) {
  if (!begun_) Begin();
  sink_.Line(corners);
}

void FaceEmitter::Point(uint32_t corner) {
  if (!begun_) Begin();
  sink_.Point(corner);
}

// Sends EndShape only if BeginShape was sent, so the two stay paired even when nothing was drawn
// or Finish is called twice.
void FaceEmitter::Finish() {
  if (begun_) sink_.EndShape();
  begun_ = false;
}

namespace {

void WarnOutOfRange(Warnings& warnings, Place place, int64_t index, size_t pointCount, bool strips) {
  warnings.Add("index-range", place,
               "coordinate index " + std::to_string(index) + " is beyond the " + std::to_string(pointCount) +
                   " points in force; the " + (strips ? "strip" : "face") + " is skipped");
}

void WarnShort(Warnings& warnings, Place place, size_t corners, bool strips) {
  warnings.Add(strips ? "short-strip" : "short-face", place,
               std::string(strips ? "a strip" : "a face") + " of " + std::to_string(corners) +
                   (corners == 1 ? " corner" : " corners") + " is skipped");
}

}  // namespace

// Ends the face collected so far. The range test comes first, so a face with a bad index gets that
// one warning, whatever its length. Both members are reset for the next face.
void IndexedFaceDecoder::Close() {
  if (outOfRange_) {
    WarnOutOfRange(warnings_, badPlace_, badIndex_, pointCount_, strips_);
  } else if (face_.size() < 3) {
    WarnShort(warnings_, closePlace_, face_.size(), strips_);
  } else if (strips_) {
    emitter_.Strip(face_);
  } else {
    emitter_.Polygon(face_);
  }
  face_.clear();
  outOfRange_ = false;
}

// Cuts consecutive points into faces: from index 0, counts 4 and 3 use points 0-3 and 4-6. A
// negative count takes all remaining points and ends the list.
void DrawCountedFaces(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex,
                      std::span<const int32_t> numVertices, bool strips, Place place) {
  int64_t pointCount = int64_t(emitter.pointCount());
  int64_t next = startIndex;
  std::vector<uint32_t> corners;
  for (int64_t count : numVertices) {
    if (count < 0 && next == pointCount) return;  // "the rest" of nothing
    if (next < 0 || next >= pointCount) {
      // Each later face would start at least as far on, so the first one out of range ends them
      // all.
      if (count != 0) WarnOutOfRange(warnings, place, next < 0 ? next : pointCount, size_t(pointCount), strips);
      return;
    }
    bool rest = count < 0;
    if (rest) count = pointCount - next;
    // With 10 points and next at 8, a count of 3 exceeds the 2 left, and index 10 is reported.
    if (count > pointCount - next) {
      WarnOutOfRange(warnings, place, next + count - 1, size_t(pointCount), strips);
      return;
    }
    if (count < 3) {
      WarnShort(warnings, place, size_t(count), strips);
    } else {
      corners.resize(size_t(count));
      std::iota(corners.begin(), corners.end(), uint32_t(next));
      if (strips) {
        emitter.Strip(corners);
      } else {
        emitter.Polygon(corners);
      }
    }
    // Also done after a short face, so the faces behind it keep their points.
    next += count;
    if (rest) return;
  }
}

void DrawQuadMesh(FaceEmitter& emitter, Warnings& warnings, const QuadMeshFields& mesh, Place place) {
  if (mesh.rows < 2 || mesh.columns < 2) return;
  const int64_t pointCount = int64_t(emitter.pointCount());
  const int64_t columns = mesh.columns, start = mesh.startIndex;
  // The rows whose coordinates all exist: row r uses start + r·columns on.
  int64_t rows = mesh.rows;
  if (start < 0 || start + rows * columns > pointCount) {
    // With 15 points, start 2 and 4 columns, 13 / 4 leaves 3 whole rows. A start beyond the points
    // can make this negative; the max below turns that into 0.
    int64_t fit = start < 0 ? 0 : std::min(rows, (pointCount - start) / columns);
    warnings.Add("index-range", place,
                 "QuadMesh asks for " + std::to_string(rows) + " rows of " + std::to_string(columns) +
                     " coordinates from index " + std::to_string(start) + ", beyond the " +
                     std::to_string(pointCount) + " points in force; " +
                     (fit >= 2 ? "only the first " + std::to_string(fit) + " rows are drawn" : "it is skipped"));
    rows = std::max<int64_t>(fit, 0);
  }
  for (int64_t r = 0; r + 1 < rows; ++r) {
    const auto above = uint32_t(start + r * columns), below = uint32_t(start + (r + 1) * columns);
    for (uint32_t c = 0; c + 1 < uint32_t(columns); ++c) {
      // With 3 columns from index 0, the first cell gives (0 3 4) and (0 4 1), which share the
      // diagonal 0-4.
      const uint32_t first[3] = {above + c, below + c, below + c + 1};
      const uint32_t second[3] = {above + c, below + c + 1, above + c + 1};
      emitter.Polygon(first);
      emitter.Polygon(second);
    }
  }
}
