// scene/drawing/shape_faces.cpp - faces and strips out to the sink.
#include "scene/drawing/shape_faces.h"

#include <algorithm>
#include <cassert>
#include <numeric>
#include <string>

#include "scene/drawing/tessellator.h"

// Turns a shape's index lists into begin, material, colour, face, line, point and end calls on a
// geometry sink. Decoders at the end of the code check counts and indices, then pass corner lists
// to the emitter's Polygon and Strip, which split, outline or note them by draw style. The sink
// hears of the shape at the first output, so a shape that sends nothing is neither begun nor
// ended. With smoothing on, faces and strips are stored until Finish, which computes the normals
// and runs them through the same Polygon and Strip again. Finish therefore has to be the last call
// for a shape.
FaceEmitter::FaceEmitter(GeometrySink& sink, std::shared_ptr<const PointList> points, const Matrix& model,
                         Options options, std::function<std::string()> nameShape, const AttributeState& attributes)
    : sink_(sink), points_(std::move(points)), model_(model), options_(options), nameShape_(std::move(nameShape)) {
  // An empty list is treated as no list, so a non-null normals_ set here has at least one entry.
  if (attributes.normals && !attributes.normals->points.empty()) normals_ = attributes.normals;
  if (attributes.texCoords && !attributes.texCoords->points.empty()) texCoords_ = attributes.texCoords;
  materials_ = attributes.materials;
  // Can be true only when materials_ is non-null, which is why SendColors uses materials_ without
  // testing it.
  colorsPerVertex_ = materials_ && IsPerVertex(attributes.materialBinding);
}

// Callers test begun_ first and call this just before their first output. Whatever BeginShape is
// handed, such as the normal list, must be settled by then, because it is passed only here.
void FaceEmitter::Begin() {
  begun_ = true;
  std::string name = nameShape_();
  sink_.ShapeAt(options_.place);
  // Outlines and vertices carry no normals or texture coordinates: the
  // lists would be written for nothing to use.
  const bool faces = options_.style == DrawStyle::kFilled;
  sink_.BeginShape(name, *points_, model_,
                   VertexLists{faces ? normals_.get() : nullptr, faces ? texCoords_.get() : nullptr, colorsPerVertex_});
  // No uint32_t index equals this value, so the first UseMaterial after it always sends, and
  // UseOverallMaterial can read it as "nothing sent yet".
  material_ = UINT64_MAX;
}

void FaceEmitter::UseMaterial(uint32_t index) {
  // Sends only on a change: faces with materials 3 3 5 cause two Material calls, not three.
  if (index == material_) return;
  material_ = index;
  // Without a material list the default material is sent, so that a texture still has a material
  // to travel with.
  SurfaceMaterial material = materials_ ? materials_->At(index) : SurfaceMaterial{};
  material.texture = options_.texture;
  sink_.Material(material);
}

// An empty span is still sent on when colours go per vertex: the empty list marks the next item's
// corners as plain. That is why callers without materials call SendColors({}) and don't skip the
// call.
void FaceEmitter::SendColors(std::span<const uint32_t> materials) {
  if (!colorsPerVertex_) return;
  colors_.clear();
  for (const uint32_t index : materials) colors_.push_back(materials_->DiffuseAt(index));
  sink_.VertexColors(colors_);
}

// a, b and c are positions within corners, not point indices, so the same three numbers also pick
// the normals, texture coordinates and materials that run parallel to corners.
void FaceEmitter::Triangle(std::span<const uint32_t> corners, const CornerValues& values, size_t a, size_t b,
                           size_t c, size_t triangle) {
  const uint32_t points[3] = {corners[a], corners[b], corners[c]};
  // The arrays are filled only when the matching values exist. The spans stay empty otherwise, so
  // unset entries never reach the sink.
  uint32_t normals[3], texCoords[3];
  std::span<const uint32_t> normalSpan, texCoordSpan;
  if (!values.normals.empty()) {
    if (values.normalsPerTriangle) {
      normals[0] = normals[1] = normals[2] = values.normals[triangle];
    } else {
      normals[0] = values.normals[a], normals[1] = values.normals[b], normals[2] = values.normals[c];
    }
    normalSpan = normals;
  }
  if (!values.texCoords.empty()) {
    texCoords[0] = values.texCoords[a], texCoords[1] = values.texCoords[b], texCoords[2] = values.texCoords[c];
    texCoordSpan = texCoords;
  }
  // Position a decides the material unless values go per triangle. In a strip's swapped triangles,
  // a is the strip's second corner of the three, so that vertex's material is used.
  if (!values.materials.empty()) UseMaterial(values.materials[values.materialsPerTriangle ? triangle : a]);
  if (colorsPerVertex_ && !values.materials.empty()) {
    const uint32_t materials[3] = {values.materials[a], values.materials[b], values.materials[c]};
    SendColors(materials);
  } else {
    SendColors({});
  }
  sink_.Face(points, normalSpan, texCoordSpan);
}

void FaceEmitter::UseOverallMaterial() {
  // Does nothing once any material has been sent, so a face without materials that follows one
  // with material 4 keeps material 4.
  if ((materials_ || options_.texture) && material_ == UINT64_MAX) UseMaterial(0);
}

// Setting smoothing_ is what makes Polygon and Strip store their input. The leading :: on the type
// is needed because this method has the same name and would hide it.
void FaceEmitter::SmoothNormals(float creaseAngle, bool clockwise, SmoothNormals::Sharing sharing,
                                std::shared_ptr<PointList> normals) {
  // After Begin it would be too late to give the sink a new normal list, and SendHeld overwrites
  // normals_.
  assert(!begun_ && !normals_);
  smoothing_ = std::make_unique<::SmoothNormals>(points_->points, creaseAngle, clockwise, sharing);
  smoothNormals_ = std::move(normals);
}

// Copies the corners and values, because the spans belong to callers that reuse their buffers.
// Offsets are kept instead of pointers, since the shared vectors may reallocate as they grow.
// Normals in values are not kept: SendHeld supplies them.
void FaceEmitter::Hold(std::span<const uint32_t> corners, const CornerValues& values, bool strip) {
  HeldFace face;
  face.corners = uint32_t(heldCorners_.size());
  face.count = uint32_t(corners.size());
  face.strip = strip;
  heldCorners_.insert(heldCorners_.end(), corners.begin(), corners.end());
  if (!values.texCoords.empty()) {
    face.texCoords = uint32_t(heldTexCoords_.size());
    heldTexCoords_.insert(heldTexCoords_.end(), values.texCoords.begin(), values.texCoords.end());
  }
  if (!values.materials.empty()) {
    face.materials = uint32_t(heldMaterials_.size());
    face.materialCount = uint32_t(values.materials.size());
    face.materialsPerTriangle = values.materialsPerTriangle;
    heldMaterials_.insert(heldMaterials_.end(), values.materials.begin(), values.materials.end());
  }
  held_.push_back(face);
  // Faces must reach smoothing_ in the same order as held_, because SendHeld matches the computed
  // corner normals to faces by a running offset alone.
  if (!strip) {
    smoothing_->AddFace(corners);
    return;
  }
  // A strip's triangles are faces of their own, in the winding Strip gives them.
  for (size_t k = 0; k + 2 < corners.size(); ++k) {
    // For a strip 10 11 12 13, k = 0 gives 10 11 12 and k = 1 gives 12 11 13.
    const uint32_t triangle[3] = {corners[k % 2 ? k + 1 : k], corners[k % 2 ? k : k + 1], corners[k + 2]};
    smoothing_->AddFace(triangle);
  }
}

// Replays the held faces in arrival order. The computed cornerNormals hold one index per corner
// for a face and three per triangle for a strip, so next moves by a different amount for each
// kind.
void FaceEmitter::SendHeld() {
  std::vector<uint32_t> cornerNormals;
  smoothing_->Compute(smoothNormals_->points, cornerNormals);
  // Must be gone before the loop: while smoothing_ is set, Polygon and Strip would call Hold again
  // and grow held_ while it is being walked.
  smoothing_.reset();
  // Has to precede the loop too, because the first face sent calls Begin, which passes normals_ to
  // the sink.
  normals_ = std::move(smoothNormals_);
  std::vector<uint32_t> stripNormals;
  size_t next = 0;  // the first corner normal of the face
  for (const HeldFace& face : held_) {
    const std::span<const uint32_t> corners(heldCorners_.data() + face.corners, face.count);
    CornerValues values;
    if (face.texCoords != UINT32_MAX) values.texCoords = {heldTexCoords_.data() + face.texCoords, face.count};
    // Materials carry their own count, as a list per triangle differs in length from the corners;
    // texture coordinates are parallel to them and share face.count.
    if (face.materials != UINT32_MAX) {
      values.materials = {heldMaterials_.data() + face.materials, face.materialCount};
      values.materialsPerTriangle = face.materialsPerTriangle;
    }
    if (!face.strip) {
      values.normals = {cornerNormals.data() + next, face.count};
      next += face.count;
      Polygon(corners, values);
      continue;
    }
    // One normal per strip vertex: the one it has in the triangle it
    // completes (the first two, in the first triangle). Triangle k holds
    // vertex k + 2 last, and vertices k and k + 1 in its first two places.
    stripNormals.resize(face.count);
    // In a strip of 4, vertices 0, 1 and 2 read entries 0, 1 and 2 after next, and vertex 3 reads
    // entry 5, the last place of triangle 1.
    for (size_t k = 0; k < face.count; ++k) {
      const size_t triangle = k < 2 ? 0 : k - 2;
      const size_t place = k < 2 ? k : 2;
      stripNormals[k] = cornerNormals[next + 3 * triangle + place];
    }
    // A strip of 5 has 3 triangles and so uses 9 entries. The count must be at least 3, or the
    // unsigned subtraction would wrap.
    next += 3 * (face.count - 2);
    values.normals = stripNormals;
    Strip(corners, values);
  }
  held_.clear();
}

// Sends a closed line: corners 4 5 6 go out as 4 5 6 4. The list must not be empty, as its first
// corner is read to close the loop. The whole outline has one material, that of the first value.
void FaceEmitter::Outline(std::span<const uint32_t> corners, const CornerValues& values) {
  if (!begun_) Begin();
  if (values.materials.empty()) {
    UseOverallMaterial();
  } else {
    UseMaterial(values.materials[0]);
  }
  outline_.assign(corners.begin(), corners.end());
  outline_.push_back(corners[0]);
  // The colour list must match the closed outline in length, so the first corner's material is
  // repeated like the corner itself.
  if (colorsPerVertex_ && !values.materials.empty()) {
    outlineMaterials_.assign(values.materials.begin(), values.materials.end());
    outlineMaterials_.push_back(values.materials[0]);
    SendColors(outlineMaterials_);
  } else {
    SendColors({});
  }
  sink_.Line(outline_);
}

void FaceEmitter::TriangleOutlines(std::span<const uint32_t> corners, const CornerValues& values) {
  polygon_.clear();
  for (uint32_t corner : corners) polygon_.push_back(points_->points[corner]);
  triangles_.clear();
  TessellatePolygon(polygon_, triangles_, options_.stop);
  // A stop during the split leaves an unfinished triangle list, so none of it is drawn.
  if (options_.stop != nullptr && options_.stop->stopped()) return;
  for (const auto& t : triangles_) {
    // The tessellator's numbers are positions in the polygon it was given; corners maps them back
    // to point indices, and the materials below are picked by the same positions.
    const uint32_t triangle[3] = {corners[t[0]], corners[t[1]], corners[t[2]]};
    CornerValues triangleValues;
    uint32_t materials[3];
    if (!values.materials.empty()) {
      materials[0] = values.materials[t[0]], materials[1] = values.materials[t[1]], materials[2] = values.materials[t[2]];
      triangleValues.materials = materials;
    }
    Outline(triangle, triangleValues);
  }
}

// Sends nothing itself. pointMaterials_ has one slot per point of the whole list, made on first
// use, so repeated vertices are found by direct lookup.
void FaceEmitter::Vertices(std::span<const uint32_t> corners, const CornerValues& values) {
  if (pointMaterials_.empty()) pointMaterials_.assign(points_->points.size(), kNotDrawn);
  for (size_t i = 0; i < corners.size(); ++i) {
    uint32_t& material = pointMaterials_[corners[i]];
    // Only the first visit fixes the order, while each visit replaces the material. Faces 0 1 2
    // with material 5 and then 2 1 3 with material 7 give the order 0 1 2 3 and the materials 5 7
    // 7 7.
    if (material == kNotDrawn) pointOrder_.push_back(corners[i]);
    // A list per triangle is not parallel to the corners, so i could run past its end; all corners
    // take its entry 0.
    material = values.materials.empty() ? kOverallMaterial : values.materials[values.materialsPerTriangle ? 0 : i];
  }
}

void FaceEmitter::SendVertices() {
  if (options_.stop != nullptr && options_.stop->stopped()) pointOrder_.clear();  // nothing after a stop
  for (const uint32_t corner : pointOrder_) {
    // Vertices doesn't begin the shape, so under the points style this is where faces and strips
    // first cause a Begin.
    if (!begun_) Begin();
    const uint32_t material = pointMaterials_[corner];
    if (material == kOverallMaterial) {
      UseOverallMaterial();
      SendColors({});
    } else {
      UseMaterial(material);
      SendColors({&material, 1});
    }
    sink_.Point(corner);
  }
  pointOrder_.clear();
  // The empty vector is also the signal for Vertices to set up fresh slots.
  pointMaterials_.clear();
}

void FaceEmitter::Polygon(std::span<const uint32_t> corners, const CornerValues& values) {
  if (Stopped(corners.size())) return;
  // Comes before the style switch, so faces are held in every style and meet the switch when
  // SendHeld passes them in again. A held face is thus put to the stop check twice but reaches
  // Count at most once.
  if (smoothing_) return Hold(corners, values, false);
  switch (options_.style) {
    case DrawStyle::kFilled: break;
    case DrawStyle::kLines:
      // A triangle is convex whatever the hint says, so it never needs the tessellator.
      if (options_.convexFaces || corners.size() == 3) return Outline(corners, values);
      return TriangleOutlines(corners, values);
    case DrawStyle::kPoints: return Vertices(corners, values);
    case DrawStyle::kInvisible: return;
  }
  if (!begun_) Begin();
  if (values.materials.empty()) UseOverallMaterial();
  size_t n = corners.size();
  // A polygon of n corners counts as n - 2 triangles, even if it goes out whole. Fewer than 3
  // corners would wrap the unsigned value, so callers filter short faces first.
  Count(n - 2);
  if (!options_.triangulate || n == 3) {
    // An unsplit face has one material, its first corner's; the other entries matter only as
    // colours.
    if (!values.materials.empty()) UseMaterial(values.materials[0]);
    SendColors(values.materials);
    sink_.Face(corners, values.normals, values.texCoords);
  } else if (n == 4 || options_.convexFaces) {
    // Quads are always split (0 1 2)(0 2 3), even when concave; larger
    // convex faces fan out from their first corner.
    for (size_t i = 1; i + 1 < n; ++i) Triangle(corners, values, 0, i, i + 1);
  } else {
    polygon_.clear();
    for (uint32_t corner : corners) polygon_.push_back(points_->points[corner]);
    triangles_.clear();
    TessellatePolygon(polygon_, triangles_, options_.stop);
    if (options_.stop != nullptr && options_.stop->stopped()) return;  // cut short: not the polygon
    for (const auto& t : triangles_) Triangle(corners, values, t[0], t[1], t[2]);
  }
}

void FaceEmitter::Strip(std::span<const uint32_t> corners, const CornerValues& values) {
  if (Stopped(corners.size())) return;
  // The strip is held whole and not as triangles, so that it comes back through Strip with its
  // corner order and per-triangle materials intact.
  if (smoothing_) return Hold(corners, values, true);
  switch (options_.style) {
    case DrawStyle::kFilled: break;
    case DrawStyle::kLines: {
      // Each triangle's outline, with its material: the triangle's, or its
      // first corner's (value k either way).
      for (size_t k = 0; k + 2 < corners.size(); ++k) {
        CornerValues triangle;
        // Per vertex, the outline's corners take their own colours.
        if (!values.materials.empty()) triangle.materials = values.materials.subspan(k, colorsPerVertex_ ? 3 : 1);
        // Odd triangles are not swapped here, because a closed outline has the same three edges in
        // either winding.
        Outline(corners.subspan(k, 3), triangle);
      }
      return;
    }
    case DrawStyle::kPoints: return Vertices(corners, values);
    case DrawStyle::kInvisible: return;
  }
  if (!begun_) Begin();
  if (values.materials.empty()) UseOverallMaterial();
  Count(corners.size() - 2);
  // (s0 s1 s2), (s2 s1 s3), (s2 s3 s4), (s4 s3 s5): every other triangle
  // swaps its first two corners so all keep the first one's winding.
  for (size_t k = 0; k + 2 < corners.size(); ++k) {
    // The last argument is the triangle's number: k = 1 uses positions 2 1 3 but still takes
    // per-triangle value 1.
    if (k % 2 == 0) {
      Triangle(corners, values, k, k + 1, k + 2, k);
    } else {
      Triangle(corners, values, k + 1, k, k + 2, k);
    }
  }
}

void FaceEmitter::Line(std::span<const uint32_t> corners, std::span<const uint32_t> segmentMaterials) {
  if (Stopped(corners.size())) return;
  if (options_.style == DrawStyle::kInvisible) return;
  if (options_.style == DrawStyle::kPoints) {
    // Per vertex, each point keeps its own material and colour.
    CornerValues values;
    // Per segment, n corners come with only n - 1 values, too few to index by corner, so the
    // points then use the overall material.
    if (colorsPerVertex_) values.materials = segmentMaterials;
    return Vertices(corners, values);
  }
  if (!begun_) Begin();
  // Relies on at least one corner; an empty list would wrap to a huge count.
  Count(corners.size() - 1);
  if (segmentMaterials.empty() || !materials_) {
    UseOverallMaterial();
    SendColors({});
    sink_.Line(corners);
    return;
  }
  // Per vertex, the list has one more entry, the last corner's: the
  // segments take their first corners' materials.
  const std::span<const uint32_t> cornerMaterials = segmentMaterials;
  // Drops the last corner's entry so that both bindings leave one value per segment.
  // cornerMaterials still views the full list for the colours.
  if (colorsPerVertex_) segmentMaterials = segmentMaterials.first(corners.size() - 1);
  // Runs of segments with one material: segments [first, k) share corners
  // first..k.
  size_t first = 0;
  // k goes one past the last segment so that the final run is sent as well. With materials 4 4 7
  // on corners c0 to c3, k = 2 sends c0 c1 c2 with 4, and k = 3 sends c2 c3 with 7. The shared
  // corner c2 keeps the line unbroken.
  for (size_t k = 1; k <= segmentMaterials.size(); ++k) {
    if (k < segmentMaterials.size() && segmentMaterials[k] == segmentMaterials[first]) continue;
    UseMaterial(segmentMaterials[first]);
    if (colorsPerVertex_) SendColors(cornerMaterials.subspan(first, k - first + 1));
    sink_.Line(corners.subspan(first, k - first + 1));
    first = k;
  }
}

// Goes to the sink at once in every visible style; it isn't noted and merged as the vertices of
// faces are under the points style.
void FaceEmitter::Point(uint32_t corner, int64_t material) {
  if (Stopped(1)) return;
  if (options_.style == DrawStyle::kInvisible) return;
  if (!begun_) Begin();
  Count(1);
  if (material < 0 || !materials_) {
    UseOverallMaterial();
  } else {
    UseMaterial(uint32_t(material));
  }
  // For a negative material this cast gives a meaningless number, but the span below is then empty
  // and the number is not read.
  const uint32_t index = uint32_t(material);
  SendColors(material < 0 ? std::span<const uint32_t>() : std::span<const uint32_t>(&index, 1));
  sink_.Point(corner);
}

void FaceEmitter::Finish() {
  // Held faces go first: under the points style, sending them only notes their vertices, which
  // SendVertices then has to pick up. EndShape must follow both, since either may begin the shape.
  if (smoothing_) SendHeld();
  SendVertices();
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

void IndexedFaceDecoder::Close() {
  const bool drawn = !outOfRange_ && face_.size() >= 3;
  // EndFace is called for skipped faces too, with drawn false, because AddCorner has already been
  // told of their corners.
  const CornerValues values = attributes_ ? attributes_->EndFace(drawn, face_) : CornerValues{};
  // Tested before the length, so a face that is both short and out of range gets one warning. Such
  // a face must not be emitted: Add stored the bad index in face_ along with the good ones.
  if (outOfRange_) {
    WarnOutOfRange(warnings_, badPlace_, badIndex_, pointCount_, strips_);
  } else if (face_.size() < 3) {
    // A negative index right after another one closes an empty face and is reported here with 0
    // corners.
    WarnShort(warnings_, closePlace_, face_.size(), strips_);
  } else if (strips_) {
    emitter_.Strip(face_, values);
  } else {
    emitter_.Polygon(face_, values);
  }
  face_.clear();
  outOfRange_ = false;
}

// Walks the coordinates with next, giving each count the following run of points. A run past the
// end stops the walk, while a short one is only stepped over.
void DrawCountedFaces(FaceEmitter& emitter, Warnings& warnings, int64_t startIndex,
                      std::span<const int32_t> numVertices, bool strips, Place place,
                      CornerAttributes* attributes) {
  if (attributes && !attributes->active()) attributes = nullptr;
  int64_t pointCount = int64_t(emitter.pointCount());
  int64_t next = startIndex;
  std::vector<uint32_t> corners;
  for (int64_t count : numVertices) {
    // With every point used up, a negative count ends the shape without a warning.
    if (count < 0 && next == pointCount) return;  // "the rest" of nothing
    if (next < 0 || next >= pointCount) {
      // A zero count asks for no points, so it isn't reported. The index named is the first one
      // missing: the negative start itself, or pointCount.
      if (count != 0) WarnOutOfRange(warnings, place, next < 0 ? next : pointCount, size_t(pointCount), strips);
      return;
    }
    // Remembered now because count is overwritten on the next line, and the loop must end after
    // this face.
    bool rest = count < 0;
    if (rest) count = pointCount - next;
    if (count > pointCount - next) {
      // With 10 points, next = 8 and a count of 4, only 2 points are left and the warning names
      // index 11.
      WarnOutOfRange(warnings, place, next + count - 1, size_t(pointCount), strips);
      return;
    }
    CornerValues values;
    if (attributes) {
      // Counted shapes number their vertices from the first one drawn.
      for (int64_t k = next; k < next + count; ++k) attributes->AddCorner(uint64_t(k - startIndex), k);
      values = attributes->EndFace(count >= 3);
    }
    if (count < 3) {
      WarnShort(warnings, place, size_t(count), strips);
    } else {
      corners.resize(size_t(count));
      // Corners are consecutive: next = 4 with a count of 3 gives 4 5 6.
      std::iota(corners.begin(), corners.end(), uint32_t(next));
      if (strips) {
        emitter.Strip(corners, values);
      } else {
        emitter.Polygon(corners, values);
      }
    }
    // Also reached after a short face: counts 2 4 from index 0 skip points 0 and 1 and draw 2 3 4
    // 5.
    next += count;
    if (rest) return;
  }
}

namespace {

// The number of a QuadMesh's normal or material at each corner, by binding.
// Row pair r's vertex pair c (the vertex of row r and the one below it in
// column c) is how the reference hands them out: per row (PER_PART) r; per
// face, a normal r·columns + c for the pair, while the quad between pairs
// c and c + 1 takes material r·columns + c + 1 (the reference counts per
// vertex pair and sends a face's material with the pair that completes
// it); per vertex the grid vertex's own number.
struct QuadMeshNumbers {
  enum class Step : uint8_t { kOverall, kRow, kFace, kVertex };
  Step step = Step::kOverall;
  // While false, corners get no values of this kind.
  bool on = false;

  static Step StepOf(Binding binding) {
    switch (binding) {
      case Binding::kOverall: return Step::kOverall;
      case Binding::kPerPart:
      case Binding::kPerPartIndexed: return Step::kRow;
      case Binding::kPerFace:
      case Binding::kPerFaceIndexed: return Step::kFace;
      case Binding::kPerVertex:
      case Binding::kPerVertexIndexed: return Step::kVertex;
    }
    return Step::kOverall;
  }
  // The entries the first `rows` rows of `columns` need.
  static uint64_t Needed(Step step, int64_t rows, int64_t columns) {
    // Expects at least 2 rows. For 3 rows of 4 columns the results are 1 overall, 2 per row, 8 per
    // face and 12 per vertex.
    switch (step) {
      case Step::kOverall: return 1;
      case Step::kRow: return uint64_t(rows - 1);
      case Step::kFace: return uint64_t((rows - 1) * columns);
      case Step::kVertex: return uint64_t(rows * columns);
    }
    return 1;
  }
  // Corner (row pair r, vertex pair c, `below` or not) of the quad that
  // starts at vertex pair `quad`; `material` picks the material's numbering.
  uint32_t At(int64_t columns, int64_t r, int64_t c, bool below, int64_t quad, bool material) const {
    // With 4 columns, row pair 1 and quad 2, a per-face normal is 6 at the left corners and 7 at
    // the right ones, while the material is 7 at all four. Per vertex, the lower left corner is
    // 2·4 + 2 = 10.
    switch (step) {
      case Step::kOverall: return 0;
      case Step::kRow: return uint32_t(r);
      case Step::kFace: return uint32_t(r * columns + (material ? quad + 1 : c));
      case Step::kVertex: return uint32_t((r + (below ? 1 : 0)) * columns + c);
    }
    return 0;
  }
};

}  // namespace

// Cuts the grid down to rows that exist before anything else, because the made normals and the
// list length checks all depend on the final row count.
void DrawQuadMesh(FaceEmitter& emitter, Warnings& warnings, const QuadMeshFields& mesh, Place place,
                  const QuadMeshShading& shading, std::optional<Binding> materials) {
  if (mesh.rows < 2 || mesh.columns < 2) return;
  const int64_t pointCount = int64_t(emitter.pointCount());
  // Widened to 64 bits so that the products of rows and columns below can't overflow as 32-bit
  // ones could.
  const int64_t columns = mesh.columns, start = mesh.startIndex;
  // The rows whose coordinates all exist: row r uses start + r·columns on.
  int64_t rows = mesh.rows;
  if (start < 0 || start + rows * columns > pointCount) {
    // With 11 points, start 1 and 3 rows of 4, 13 points would be needed; (11 - 1) / 4 lets 2 rows
    // fit.
    int64_t fit = start < 0 ? 0 : std::min(rows, (pointCount - start) / columns);
    warnings.Add("index-range", place,
                 "QuadMesh asks for " + std::to_string(rows) + " rows of " + std::to_string(columns) +
                     " coordinates from index " + std::to_string(start) + ", beyond the " +
                     std::to_string(pointCount) + " points in force; " +
                     (fit >= 2 ? "only the first " + std::to_string(fit) + " rows are drawn" : "it is skipped"));
    // A start beyond the last point can make fit negative, hence the floor of 0.
    rows = std::max<int64_t>(fit, 0);
  }
  if (rows < 2) return;
  QuadMeshNumbers normals, colors;
  if (shading.made) {
    // Made only for the rows drawn and numbered from 0 by grid vertex, so they use the per-vertex
    // step. SetNormals must come before the first Polygon, which may begin the shape.
    shading.made->points = QuadMeshNormals(emitter.points(), uint32_t(start), uint32_t(rows), uint32_t(columns));
    emitter.SetNormals(shading.made);
    normals = {QuadMeshNumbers::Step::kVertex, true};
  } else if (shading.given) {
    normals = {QuadMeshNumbers::StepOf(*shading.given), true};
    const uint64_t needed = QuadMeshNumbers::Needed(normals.step, rows, columns);
    if (emitter.normalCount() < needed) {
      warnings.Add("index-range", place,
                   "QuadMesh needs " + std::to_string(needed) + " normals for its binding but has only " +
                       std::to_string(emitter.normalCount()) + "; it is drawn without them");
      normals.on = false;
    }
  }
  bool texCoords = shading.texCoords;
  if (texCoords && emitter.texCoordCount() < uint64_t(rows * columns)) {
    warnings.Add("index-range", place,
                 "QuadMesh has " + std::to_string(rows * columns) + " vertices but only " +
                     std::to_string(emitter.texCoordCount()) + " texture coordinates; it is drawn without them");
    texCoords = false;
  }
  // Materials beyond the list take its last entry (MaterialLists::At).
  if (materials) colors = {QuadMeshNumbers::StepOf(*materials), true};
  // Fills slot k and points values at the caller's arrays, which must therefore outlive the
  // Polygon call. The span covers all four slots, even if only three get filled.
  auto corner = [&](CornerValues& values, uint32_t (&normalOut)[4], uint32_t (&colorOut)[4], size_t k, int64_t r,
                    int64_t c, bool below, int64_t quad) {
    if (normals.on) normalOut[k] = normals.At(columns, r, c, below, quad, false), values.normals = normalOut;
    if (colors.on) colorOut[k] = colors.At(columns, r, c, below, quad, true), values.materials = colorOut;
  };
  for (int64_t r = 0; r + 1 < rows; ++r) {
    const auto above = uint32_t(start + r * columns), below = uint32_t(start + (r + 1) * columns);
    for (int64_t c = 0; c + 1 < columns; ++c) {
      const auto at = uint32_t(c);
      if (emitter.style() == DrawStyle::kLines) {
        // The renderer draws quads: their outlines have no diagonal.
        const uint32_t quad[4] = {above + at, below + at, below + at + 1, above + at + 1};
        CornerValues values;
        uint32_t quadNormals[4], quadColors[4];
        corner(values, quadNormals, quadColors, 0, r, c, false, c);
        corner(values, quadNormals, quadColors, 1, r, c, true, c);
        corner(values, quadNormals, quadColors, 2, r, c + 1, true, c);
        corner(values, quadNormals, quadColors, 3, r, c + 1, false, c);
        values.normals = {};
        emitter.Polygon(quad, values);
        continue;
      }
      // In a mesh of 4 columns from index 0, the first cell gives 0 4 5 and 0 5 1; both share the
      // diagonal from 0 to 5.
      const uint32_t first[3] = {above + at, below + at, below + at + 1};
      const uint32_t second[3] = {above + at, below + at + 1, above + at + 1};
      CornerValues firstValues, secondValues;
      uint32_t firstNormals[4], secondNormals[4], firstColors[4], secondColors[4];
      corner(firstValues, firstNormals, firstColors, 0, r, c, false, c);
      corner(firstValues, firstNormals, firstColors, 1, r, c, true, c);
      corner(firstValues, firstNormals, firstColors, 2, r, c + 1, true, c);
      corner(secondValues, secondNormals, secondColors, 0, r, c, false, c);
      corner(secondValues, secondNormals, secondColors, 1, r, c + 1, true, c);
      corner(secondValues, secondNormals, secondColors, 2, r, c + 1, false, c);
      // Triangles fill three of the four slots. Without the cut, the unset fourth entry would go
      // to the sink with the normals and colours.
      for (CornerValues* values : {&firstValues, &secondValues}) {
        if (!values->normals.empty()) values->normals = values->normals.first(3);
        if (!values->materials.empty()) values->materials = values->materials.first(3);
      }
      // Texture coordinates go per grid vertex, as per-vertex normals do.
      const uint32_t aboveTex = uint32_t(r * columns) + at, belowTex = uint32_t((r + 1) * columns) + at;
      // Numbered from the grid's own first vertex, not from startIndex: with a start of 20, the
      // first corner is point 20 but texture coordinate 0.
      const uint32_t firstTexCoords[3] = {aboveTex, belowTex, belowTex + 1};
      const uint32_t secondTexCoords[3] = {aboveTex, belowTex + 1, aboveTex + 1};
      if (texCoords) firstValues.texCoords = firstTexCoords, secondValues.texCoords = secondTexCoords;
      emitter.Polygon(first, firstValues);
      emitter.Polygon(second, secondValues);
    }
  }
}
