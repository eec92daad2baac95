// batch/obj_format.cpp - formats straight into the output buffer: one
// room request per line (per run of corners for long faces), to_chars for
// coordinates, a digit-pair table for vertex numbers; no strings per line.
#include "batch/obj_format.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include "batch/obj_numbers.h"
#include "scene/placement.h"

namespace {

// "v " and three coordinates, two blanks, LF.
constexpr size_t kVertexLineRoom = 2 + 3 * kCoordinateRoom + 3;
// Corners formatted per room request: " " and a vertex number each.
constexpr size_t kCornersPerRun = 4096;
// The blank before the number and the longest number itself; WriteCorners multiplies this by the
// corners in a run.
constexpr size_t kCornerRoom = 1 + kIndexRoom;

// "v 1/2/3" forms: a corner's room with all three numbers.
constexpr size_t kFullCornerRoom = 1 + 3 * kIndexRoom + 2;

// A corner whose texture coordinate and normal (those it has) take the
// vertex's own number, as lists laid out like the points give: the digits
// are worked out once and stored from a register at each place, "7/7/7",
// "7//7" or "7/7". The bytes stored past the number lie within the
// corner's room and are overwritten.
char* WriteSameCorner(char* at, ShortIndexText digits, bool texCoord, bool normal) {
  std::memcpy(at, &digits.text, 8);
  at += digits.length;
  *at++ = '/';
  if (texCoord) {
    std::memcpy(at, &digits.text, 8);
    at += digits.length;
  }
  if (normal) {
    *at++ = '/';
    std::memcpy(at, &digits.text, 8);
    at += digits.length;
  }
  return at;
}

}  // namespace

// Hash and equality both work on the bits of the colour, so even a NaN colour finds its own entry
// again.
size_t ObjWriter::ColoredCornerHash::operator()(const ColoredCorner& key) const {
  return HashWords(key.corner, key.colorBits);
}

void ObjWriter::WriteHeader(std::string_view source) {
  out_.Append("# korvel " KORVEL_VERSION " from ");
  out_.Append(source);
  out_.Append("\n");
}

// Only notes the shape; nothing is written until StartObject, at the first face, line or point.
// `points` and the lists are kept by pointer, so they must live until EndShape.
void ObjWriter::BeginShape(std::string_view name, const PointList& points, const Matrix& model,
                                VertexLists lists) {
  name_.assign(name);
  points_ = &points;
  model_ = model;
  lists_ = lists;
  colored_ = vertexColors_ && (lists.colorsPerVertex || inColor_);
  // The colour for a shape that never calls Material, so the last shape's colour does not carry
  // over.
  materialColor_ = SurfaceMaterial{}.diffuse;
  objectStarted_ = false;
  pendingMaterial_ = 0;
}

void ObjWriter::Face(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
                          std::span<const uint32_t> texCoords) {
  assert(points_ != nullptr && corners.size() >= 3);
  ++faces_;
  // Must come before the face line is begun: it may start the object and write v lines, which have
  // to stand above the face. The result points into coloredCorners_ and holds until the next call.
  if (colored_) corners = ColoredCorners(corners);
  if (!normals.empty() || !texCoords.empty()) return WriteCornerFace(corners, normals, texCoords);
  WriteCorners('f', corners);
}

void ObjWriter::Line(std::span<const uint32_t> corners) {
  assert(points_ != nullptr && corners.size() >= 2);
  if (colored_) corners = ColoredCorners(corners);
  WriteCorners('l', corners);
  ++lines_;
}

void ObjWriter::Point(uint32_t corner) {
  assert(points_ != nullptr && corner < points_->points.size());
  // The colour lookup takes a list of corners, so the single corner is passed as a span of one.
  if (colored_) corner = ColoredCorners({&corner, 1})[0];
  if (!objectStarted_) StartObject();
  char* at = out_.Room(2 + kIndexRoom + 1);
  *at++ = 'p';
  *at++ = ' ';
  at = WriteIndex(at, base_ + corner);
  *at++ = '\n';
  out_.Advance(at);
  ++pointsWritten_;
}

void ObjWriter::WriteCorners(char keyword, std::span<const uint32_t> corners) {
  if (!objectStarted_) StartObject();
  char* at = out_.Room(1 + std::min(corners.size(), kCornersPerRun) * kCornerRoom + 1);
  *at++ = keyword;
  size_t inRun = 0;
  for (const uint32_t corner : corners) {
    assert(colored_ || corner < points_->points.size());
    // A full run is handed over before more room is asked for, so a face of 5000 corners takes two
    // requests, of 4096 corners each, and still makes one line. The extra byte is for the LF.
    if (inRun == kCornersPerRun) {
      out_.Advance(at);
      at = out_.Room(kCornersPerRun * kCornerRoom + 1);
      inRun = 0;
    }
    *at++ = ' ';
    at = WriteIndex(at, base_ + corner);
    ++inRun;
  }
  *at++ = '\n';
  out_.Advance(at);
}

void ObjWriter::WriteCornerFace(std::span<const uint32_t> corners, std::span<const uint32_t> normals,
                                     std::span<const uint32_t> texCoords) {
  assert(normals.empty() || (lists_.normals != nullptr && normals.size() == corners.size()));
  assert(texCoords.empty() || (lists_.texCoords != nullptr && texCoords.size() == corners.size()));
  if (!objectStarted_) StartObject();
  char* at = out_.Room(1 + std::min(corners.size(), kCornersPerRun) * kFullCornerRoom + 1);
  *at++ = 'f';
  size_t inRun = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    if (inRun == kCornersPerRun) {
      out_.Advance(at);
      at = out_.Room(kCornersPerRun * kFullCornerRoom + 1);
      inRun = 0;
    }
    *at++ = ' ';
    const uint64_t vertex = base_ + corners[i];
    // A list the corner lacks counts as the same, so it cannot rule out the short way. With all
    // bases 1 and all indices 6 the corner is "7/7/7"; with normalBase_ 5 instead, the normal is
    // 11 and the long way writes "7/7/11".
    const bool sameTexCoord = texCoords.empty() || texCoordBase_ + texCoords[i] == vertex;
    const bool sameNormal = normals.empty() || normalBase_ + normals[i] == vertex;
    if (sameTexCoord && sameNormal && vertex < kShortIndexLimit) {
      at = WriteSameCorner(at, ShortIndexDigits(vertex), !texCoords.empty(), !normals.empty());
    } else {
      at = WriteIndex(at, vertex);
      *at++ = '/';
      // The slash before this stays when there is no texture coordinate, which gives the "v//n"
      // form.
      if (!texCoords.empty()) at = WriteIndex(at, texCoordBase_ + texCoords[i]);
      if (!normals.empty()) {
        *at++ = '/';
        at = WriteIndex(at, normalBase_ + normals[i]);
      }
    }
    ++inRun;
  }
  *at++ = '\n';
  out_.Advance(at);
}

// The flags and the colour are set even without a library name, as callers and vertex colours need
// them. Before the object starts the number only waits, since usemtl belongs after the o line, and
// a later call replaces it.
void ObjWriter::Material(const SurfaceMaterial& material) {
  sawMaterials_ = true;
  if (material.texture) sawTextures_ = true;
  materialColor_ = material.diffuse;
  if (libraryName_.empty()) return;
  const uint32_t number = library_.NumberOf(material);
  if (objectStarted_) {
    UseMaterial(number);
  } else {
    pendingMaterial_ = number;
  }
}

void ObjWriter::VertexColors(std::span<const Vec3> colors) {
  // Copied, so the caller's colours need not outlive the call; they are for the next face, line or
  // point only.
  if (colored_) cornerColors_.assign(colors.begin(), colors.end());
}

void ObjWriter::UseMaterial(uint32_t number) {
  // Avoids repeating a usemtl already in force; StartObject sets material_ to 0, which no material
  // has, to force one.
  if (number == material_) return;
  material_ = number;
  out_.Append("usemtl ");
  out_.Append(library_.Name(number));
  out_.Append("\n");
}

void ObjWriter::EndShape() {
  points_ = nullptr;
  lists_ = {};
  colored_ = false;
  // These numbers count from this shape's base_, so they would name wrong vertices in the next
  // shape.
  coloredVertices_.clear();
  cornerColors_.clear();
  objectStarted_ = false;
  pendingMaterial_ = 0;
}

// The count is read before anything is written, as it gives the new list's first number. With 8
// vertices so far a new list starts at 9; the same list under the same matrix later gets 9 again
// and writes nothing.
uint64_t ObjWriter::PlaceList(PlacedLists& firsts, const PointList& points, const Matrix& model, char kind) {
  const uint64_t count = kind == 'v' ? vertices_ : kind == 'n' ? normals_ : texCoords_;
  const PlacedLists::Found found = firsts.Find(points, model, count + 1);
  if (found.isNew) {
    if (kind == 'v') WriteVertices(points, model);
    if (kind == 'n') WriteNormals(points, model);
    if (kind == 't') WriteTexCoords(points);
  }
  return found.number;
}

void ObjWriter::StartObject() {
  objectStarted_ = true;
  // The mtllib line goes out once, before the o line of the first object with a material waiting.
  if (pendingMaterial_ != 0 && !libraryNamed_) {
    libraryNamed_ = true;
    out_.Append("mtllib ");
    out_.Append(libraryName_);
    out_.Append("\n");
  }
  out_.Append("o ");
  out_.Append(name_);
  out_.Append("\n");
  // An o line does not reset the material in every reader: say it again.
  material_ = 0;
  // A colored shape's vertices follow as its corners use them.
  base_ = colored_ ? vertices_ + 1 : PlaceList(firstVertex_, *points_, model_, 'v');
  if (lists_.normals) {
    normalBase_ = PlaceList(firstNormal_, *lists_.normals, NormalTurn(model_), 'n');
  }
  if (lists_.texCoords) texCoordBase_ = PlaceList(firstTexCoord_, *lists_.texCoords, Matrix{}, 't');
  if (pendingMaterial_ != 0) {
    UseMaterial(pendingMaterial_);
  } else if (libraryNamed_) {
    UseMaterial(library_.NumberOf(SurfaceMaterial{}));  // the default, not the last shape's
  }
}

void ObjWriter::WriteVertices(const PointList& points, const Matrix& model) {
  for (size_t i = 0; i < points.points.size(); ++i) {
    if (Abandoned(i)) return;
    const Vec3 placed = PlacedPoint(model, points.points[i]);
    // The count rises only for a non-finite point, and its old value is tested, so only the first
    // such point sets the place.
    if (!IsFinite(placed) && nonFinite_++ == 0) firstNonFinitePlace_ = shapePlace_;
    char* at = out_.Room(kVertexLineRoom);
    *at++ = 'v';
    *at++ = ' ';
    at = WriteCoordinate(at, placed.x);
    *at++ = ' ';
    at = WriteCoordinate(at, placed.y);
    *at++ = ' ';
    at = WriteCoordinate(at, placed.z);
    *at++ = '\n';
    out_.Advance(at);
  }
  // Raised once for the whole list, after its last line; a list abandoned because the output
  // failed is not counted.
  vertices_ += points.points.size();
}

void ObjWriter::WriteNormals(const PointList& normals, const Matrix& turn) {
  for (size_t i = 0; i < normals.points.size(); ++i) {
    if (Abandoned(i)) return;
    const Vec3 turned = PlacedNormal(turn, normals.points[i]);
    // One byte more than a vertex line, for the longer keyword "vn".
    char* at = out_.Room(kVertexLineRoom + 1);
    *at++ = 'v';
    *at++ = 'n';
    *at++ = ' ';
    at = WriteCoordinate(at, turned.x);
    *at++ = ' ';
    at = WriteCoordinate(at, turned.y);
    *at++ = ' ';
    at = WriteCoordinate(at, turned.z);
    *at++ = '\n';
    out_.Advance(at);
  }
  normals_ += normals.points.size();
}

void ObjWriter::WriteTexCoords(const PointList& texCoords) {
  for (size_t i = 0; i < texCoords.points.size(); ++i) {
    if (Abandoned(i)) return;
    const Vec3& point = texCoords.points[i];
    // Only x and y are written, so the vertex line's room is enough despite the longer keyword.
    char* at = out_.Room(kVertexLineRoom);
    *at++ = 'v';
    *at++ = 't';
    *at++ = ' ';
    at = WriteCoordinate(at, point.x);
    *at++ = ' ';
    at = WriteCoordinate(at, point.y);
    *at++ = '\n';
    out_.Advance(at);
  }
  texCoords_ += texCoords.points.size();
}

// Starting the object first fixes base_ before any of the shape's vertices are written. Each new
// pair then takes the next number from 0: point 4 in red, green and red again gives 0, 1, 0 and
// writes two vertices.
std::span<const uint32_t> ObjWriter::ColoredCorners(std::span<const uint32_t> corners) {
  if (!objectStarted_) StartObject();
  coloredCorners_.clear();
  for (size_t i = 0; i < corners.size(); ++i) {
    // A corner beyond the colours given takes the material's colour, as does every corner when
    // VertexColors was not called for this face, line or point.
    const Vec3 color = UnitColor(i < cornerColors_.size() ? cornerColors_[i] : materialColor_);
    const ColoredCorner key{corners[i], {std::bit_cast<uint32_t>(color.x), std::bit_cast<uint32_t>(color.y),
                                         std::bit_cast<uint32_t>(color.z)}};
    const auto [entry, isNew] = coloredVertices_.try_emplace(key, uint32_t(coloredVertices_.size()));
    if (isNew) WriteColoredVertex(corners[i], color);
    coloredCorners_.push_back(entry->second);
  }
  // Used up here, so the next face, line or point does not inherit them.
  cornerColors_.clear();
  inColor_ = true;
  return coloredCorners_;
}

void ObjWriter::WriteColoredVertex(uint32_t corner, const Vec3& color) {
  assert(corner < points_->points.size());
  const Vec3 placed = PlacedPoint(model_, points_->points[corner]);
  if (!IsFinite(placed) && nonFinite_++ == 0) firstNonFinitePlace_ = shapePlace_;
  // The vertex line's room plus a blank and a number for each of the three colour parts.
  char* at = out_.Room(kVertexLineRoom + 3 * (1 + kCoordinateRoom));
  *at++ = 'v';
  for (const float value : {placed.x, placed.y, placed.z}) {
    *at++ = ' ';
    at = WriteCoordinate(at, value);
  }
  for (const float value : {color.x, color.y, color.z}) {
    *at++ = ' ';
    at = WriteCoordinate(at, value);
  }
  *at++ = '\n';
  out_.Advance(at);
  // Counted one by one, unlike in WriteVertices, because these vertices are written between faces;
  // the next shape's base_ is taken from this count.
  ++vertices_;
}
