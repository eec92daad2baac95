// scene/drawing/primitive_shapes.cpp - the primitive shapes' points and triangles.
#include "scene/drawing/primitive_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scene/transforms.h"

namespace {

// What a float product of the recipes comes to, slices and stacks alike:
// truncated toward zero, held within [low, high] before the conversion so
// that a huge or NaN complexity is not undefined behaviour.
int TruncatedWithin(float product, int low, int high) {
  if (!(product >= float(low))) return low;  // NaN too
  if (product >= float(high)) return high;
  return int(product);
}

// The points of a circle of `slices` points at height y, as the reference
// makes its cones and cylinders: the angle steps by a binary32 delta and
// accumulates in binary32 (so it strays from exact multiples of the delta),
// and the circle starts at (0, y, -r), going towards -x.
std::vector<Vec3> RingDirections(int slices) {
  std::vector<Vec3> directions;
  directions.reserve(size_t(slices));
  const float delta = float(2.0 * std::numbers::pi / double(slices));
  float angle = 0.0f;
  for (int i = 0; i < slices; ++i) {
    directions.push_back(Vec3{-std::sin(angle), 0, -std::cos(angle)});
    angle += delta;
  }
  return directions;
}

std::vector<Vec3> Ring(const std::vector<Vec3>& directions, float radius, float y) {
  std::vector<Vec3> ring;
  ring.reserve(directions.size());
  for (const Vec3& d : directions) ring.push_back(Vec3{d.x * radius, y, d.z * radius});
  return ring;
}

Vec3 Unit(const Vec3& n) {
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(length > 0)) return {0, 0, 0};
  return {n.x / length, n.y / length, n.z / length};
}

// A cone's side normal over the ring direction `d`: the slope's normal.
// A negative radius puts the ring at -d; Coin's normal then points away
// from that ring as for a positive one (the slope's normal turned round).
Vec3 SlopeNormal(const Vec3& d, float radius, float height) {
  const float side = radius < 0 ? -1.0f : 1.0f;
  return Unit(Vec3{side * d.x * height, side * radius, side * d.z * height});
}

uint32_t AppendNormal(PrimitiveMesh& mesh, Vec3 normal) {
  mesh.normals.push_back(normal);
  return uint32_t(mesh.normals.size() - 1);
}

// The normals of the triangle just added.
void SetNormals(PrimitiveMesh& mesh, uint32_t a, uint32_t b, uint32_t c) { mesh.triangles.back().normals = {a, b, c}; }

// Appends the texture coordinate (s, t) and returns its index.
uint32_t AppendTexCoord(PrimitiveMesh& mesh, float s, float t) {
  mesh.texCoords.push_back(Vec3{s, t, 0});
  return uint32_t(mesh.texCoords.size() - 1);
}

// The texture coordinates of the triangle just added.
void SetTexCoords(PrimitiveMesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
  mesh.triangles.back().texCoords = {a, b, c};
}

// A cap's texture coordinates, parallel to its ring: the disc in the
// middle of the image, x to the right; a top seen from above (-z up the
// image), a bottom from below (+z up). Returns the first one's index.
uint32_t CapTexCoords(PrimitiveMesh& mesh, const std::vector<Vec3>& directions, bool top) {
  const auto first = uint32_t(mesh.texCoords.size());
  for (const Vec3& d : directions) {
    AppendTexCoord(mesh, d.x * 0.5f + 0.5f, top ? 0.5f - d.z * 0.5f : d.z * 0.5f + 0.5f);
  }
  return first;
}

// The sides' texture coordinates along a ring of `slices` points at height
// t: slices + 1 of them, s from 0 up by 1 / slices, or from 1 down when
// `downward`, accumulated in binary32 as the reference steps it (so the
// last one, on the seam, is about 1 or 0). Returns the first one's index.
uint32_t SideTexCoords(PrimitiveMesh& mesh, int slices, float t, bool downward) {
  const auto first = uint32_t(mesh.texCoords.size());
  const float step = 1.0f / float(slices);
  float s = downward ? 1.0f : 0.0f;
  for (int k = 0; k <= slices; ++k) {
    AppendTexCoord(mesh, s, t);
    s = downward ? s - step : s + step;
  }
  return first;
}

// Appends `points` and returns the index of the first.
uint32_t Append(PrimitiveMesh& mesh, const std::vector<Vec3>& points) {
  auto first = uint32_t(mesh.points.size());
  mesh.points.insert(mesh.points.end(), points.begin(), points.end());
  return first;
}

uint32_t Append(PrimitiveMesh& mesh, Vec3 point) {
  mesh.points.push_back(point);
  return uint32_t(mesh.points.size() - 1);
}

void Add(PrimitiveMesh& mesh, uint32_t a, uint32_t b, uint32_t c, PrimitivePart part) {
  mesh.triangles.push_back(PrimitiveTriangle{{a, b, c}, part});
}

// A cap on the ring starting at `first` with `slices` points, walked
// backwards from its last point: (last, s-1-j, s-2-j), facing -y.
void BottomFan(PrimitiveMesh& mesh, uint32_t first, const std::vector<Vec3>& directions) {
  auto s = uint32_t(directions.size());
  const uint32_t down = AppendNormal(mesh, Vec3{0, -1, 0});
  const uint32_t texture = CapTexCoords(mesh, directions, false);
  for (uint32_t j = 1; j + 1 < s; ++j) {
    Add(mesh, first + s - 1, first + s - 1 - j, first + s - 2 - j, PrimitivePart::kBottom);
    SetNormals(mesh, down, down, down);
    SetTexCoords(mesh, texture + s - 1, texture + s - 1 - j, texture + s - 2 - j);
  }
}

// One sphere ring at latitude rho: slices + 1 points, the last one at an
// angle of about 2 pi (computed, not copied from the first, as the
// reference does). The first ring's first point has x = +0, the others -0;
// only the sign of a zero differs. Each point's normal is its unit vector.
std::vector<Vec3> SphereRing(PrimitiveMesh& mesh, int slices, float radius, float rho, float dtheta, bool first) {
  const float tc = std::cos(rho);
  const float ts = -std::sin(rho);
  std::vector<Vec3> ring;
  ring.reserve(size_t(slices) + 1);
  float theta = 0.0f;
  for (int j = 0; j <= slices; ++j) {
    Vec3 unit{std::sin(theta) * ts, tc, std::cos(theta) * ts};
    if (j == 0 && first) unit.x = 0.0f;
    ring.push_back(Vec3{unit.x * radius, unit.y * radius, unit.z * radius});
    mesh.normals.push_back(unit);
    theta += dtheta;
  }
  return ring;
}

}  // namespace

float ComplexityFactor(const Complexity& complexity, const ObjectBox& box, const Matrix& model) {
  switch (complexity.type) {
    case ComplexityType::kObjectSpace:
      return complexity.value;
    case ComplexityType::kBoundingBox:
      return 0.5f;
    case ComplexityType::kScreenSpace:
      break;
  }
  return std::sqrt(float(ScreenPixels(box, model))) * 0.4f * complexity.value;
}

int ScreenPixels(const ObjectBox& box, const Matrix& model) {
  float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
  for (int k = 0; k < 8; ++k) {
    Vec3 corner{k & 1 ? box.min.x : box.max.x, k & 2 ? box.min.y : box.max.y, k & 4 ? box.min.z : box.max.z};
    Vec3 placed = PlacePoint(corner, model);
    low[0] = std::min(low[0], placed.x), high[0] = std::max(high[0], placed.x);
    low[1] = std::min(low[1], placed.y), high[1] = std::max(high[1], placed.y);
  }
  // The default view maps -1..1 onto 100 pixels: 50 pixels a unit.
  float span = std::max(high[0] - low[0], high[1] - low[1]) * 50.0f;
  return TruncatedWithin(span, 0, 500);
}

int RingSlices(float complexity) { return TruncatedWithin(40.0f * complexity, 4, 128); }
int SphereSlices(float complexity) { return TruncatedWithin(30.0f * complexity, 4, 128); }
int SphereStacks(float complexity) { return TruncatedWithin(30.0f * complexity, 3, kMaxSphereStacks); }

int PerPartIndex(PrimitiveKind kind, PrimitivePart part) {
  switch (part) {
    case PrimitivePart::kFront:
    case PrimitivePart::kSides:
      return 0;
    case PrimitivePart::kBack:
      return 1;
    case PrimitivePart::kLeft:
      return 2;
    case PrimitivePart::kRight:
      return 3;
    case PrimitivePart::kTop:
      return kind == PrimitiveKind::kCube ? 4 : 1;
    case PrimitivePart::kBottom:
      return kind == PrimitiveKind::kCube ? 5 : kind == PrimitiveKind::kCone ? 1 : 2;
  }
  return 0;
}

uint32_t PartBits(PrimitiveKind kind, std::string_view word) {
  const bool cone = kind == PrimitiveKind::kCone;
  uint32_t bits = 0;
  while (!word.empty()) {
    size_t bar = word.find('|');
    std::string_view name = word.substr(0, bar);
    word = bar == std::string_view::npos ? std::string_view() : word.substr(bar + 1);
    if (name == "SIDES") bits |= kConeSides;  // the same bit for both
    if (name == "ALL") bits |= cone ? kConeAll : kCylinderAll;
    if (name == "BOTTOM") bits |= cone ? kConeBottom : kCylinderBottom;
    if (name == "TOP" && !cone) bits |= kCylinderTop;
  }
  return bits;
}

ObjectBox BoxOf(const CubeFields& cube) {
  Vec3 half{cube.width / 2, cube.height / 2, cube.depth / 2};
  return {{-half.x, -half.y, -half.z}, half};
}
// A cap alone has a flat box, at its own height.
ObjectBox BoxOf(const ConeFields& cone) {
  float r = cone.bottomRadius, h = cone.height / 2;
  return {{-r, -h, -r}, {r, cone.parts == kConeBottom ? -h : h, r}};
}
ObjectBox BoxOf(const CylinderFields& cylinder) {
  float r = cylinder.radius, h = cylinder.height / 2;
  return {{-r, cylinder.parts == kCylinderTop ? h : -h, -r}, {r, cylinder.parts == kCylinderBottom ? -h : h, r}};
}
ObjectBox BoxOf(const SphereFields& sphere) {
  float r = sphere.radius;
  return {{-r, -r, -r}, {r, r, r}};
}

PrimitiveMesh CubeMesh(const CubeFields& cube) {
  // Corner k: x from bit 0, y from bit 1, z from bit 2; a set bit is the
  // negative side.
  PrimitiveMesh mesh;
  const float w = cube.width / 2, h = cube.height / 2, d = cube.depth / 2;
  for (int k = 0; k < 8; ++k) mesh.points.push_back(Vec3{k & 1 ? -w : w, k & 2 ? -h : h, k & 4 ? -d : d});
  struct Face {
    std::array<uint32_t, 4> corners;
    PrimitivePart part;
  };
  static constexpr Face kFaces[] = {
      {{0, 1, 3, 2}, PrimitivePart::kFront}, {{5, 4, 6, 7}, PrimitivePart::kBack},
      {{1, 5, 7, 3}, PrimitivePart::kLeft},  {{4, 0, 2, 6}, PrimitivePart::kRight},
      {{4, 5, 1, 0}, PrimitivePart::kTop},   {{2, 3, 7, 6}, PrimitivePart::kBottom},
  };
  // Every face shows the whole image, its corners in the order above.
  mesh.texCoords = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
  for (const Face& face : kFaces) {
    const auto& c = face.corners;
    Add(mesh, c[0], c[1], c[2], face.part);
    SetTexCoords(mesh, 0, 1, 2);
    mesh.triangles.back().quadWithNext = true;
    Add(mesh, c[0], c[2], c[3], face.part);
    SetTexCoords(mesh, 0, 2, 3);
  }
  return mesh;
}

PrimitiveMesh ConeMesh(const ConeFields& cone, float complexity) {
  PrimitiveMesh mesh;
  const bool sides = cone.parts & kConeSides, bottom = cone.parts & kConeBottom;
  if (!sides && !bottom) return mesh;
  const int slices = RingSlices(complexity);
  const float h = cone.height / 2;
  const std::vector<Vec3> directions = RingDirections(slices);
  const uint32_t ring = Append(mesh, Ring(directions, cone.bottomRadius, -h));
  if (sides) {
    const uint32_t apex = Append(mesh, Vec3{0, h, 0});
    const auto slopes = uint32_t(mesh.normals.size());
    for (const Vec3& d : directions) AppendNormal(mesh, SlopeNormal(d, cone.bottomRadius, cone.height));
    const uint32_t around = SideTexCoords(mesh, slices, 0, true);
    for (int i = 0; i < slices; ++i) {
      // The last side closes on the ring's first point itself.
      const auto at = uint32_t(i), next = uint32_t((i + 1) % slices);
      Add(mesh, apex, ring + at, ring + next, PrimitivePart::kSides);
      // The apex takes the mean of its ring points' normals, which is
      // shorter than they are and leans up more than the slope does.
      const Vec3& a = mesh.normals[slopes + at];
      const Vec3& b = mesh.normals[slopes + next];
      const Vec3 apexNormal = Unit(Vec3{a.x + b.x, a.y + b.y, a.z + b.z});
      SetNormals(mesh, AppendNormal(mesh, apexNormal), slopes + at, slopes + next);
      const float middle = mesh.texCoords[around + at].x - 0.5f / float(slices);
      SetTexCoords(mesh, AppendTexCoord(mesh, middle, 1), around + at, around + at + 1);
    }
  }
  if (bottom) BottomFan(mesh, ring, directions);
  return mesh;
}

PrimitiveMesh CylinderMesh(const CylinderFields& cylinder, float complexity) {
  PrimitiveMesh mesh;
  const bool sides = cylinder.parts & kCylinderSides, top = cylinder.parts & kCylinderTop,
             bottom = cylinder.parts & kCylinderBottom;
  if (!sides && !top && !bottom) return mesh;
  const int slices = RingSlices(complexity);
  const float h = cylinder.height / 2;
  // Both rings are made at the bottom; the top one takes their x and z.
  const std::vector<Vec3> directions = RingDirections(slices);
  std::vector<Vec3> lower = Ring(directions, cylinder.radius, -h);
  std::vector<Vec3> upper = lower;
  for (Vec3& point : upper) point.y = h;
  const uint32_t bot = sides || bottom ? Append(mesh, lower) : 0;
  const uint32_t up = sides || top ? Append(mesh, upper) : 0;
  if (sides) {
    const auto out = uint32_t(mesh.normals.size());
    mesh.normals.insert(mesh.normals.end(), directions.begin(), directions.end());
    const uint32_t lowTex = SideTexCoords(mesh, slices, 0, false), highTex = SideTexCoords(mesh, slices, 1, false);
    for (int i = 0; i < slices; ++i) {
      auto at = uint32_t(i), next = uint32_t((i + 1) % slices);
      Add(mesh, up + at, bot + at, bot + next, PrimitivePart::kSides);
      SetNormals(mesh, out + at, out + at, out + next);
      SetTexCoords(mesh, highTex + at, lowTex + at, lowTex + at + 1);
      mesh.triangles.back().quadWithNext = true;
      Add(mesh, up + at, bot + next, up + next, PrimitivePart::kSides);
      SetNormals(mesh, out + at, out + next, out + next);
      SetTexCoords(mesh, highTex + at, lowTex + at + 1, highTex + at + 1);
    }
  }
  if (top) {
    const uint32_t upward = AppendNormal(mesh, Vec3{0, 1, 0});
    const uint32_t texture = CapTexCoords(mesh, directions, true);
    for (uint32_t j = 1; j + 1 < uint32_t(slices); ++j) {
      Add(mesh, up, up + j, up + j + 1, PrimitivePart::kTop);
      SetNormals(mesh, upward, upward, upward);
      SetTexCoords(mesh, texture, texture + j, texture + j + 1);
    }
  }
  if (bottom) BottomFan(mesh, bot, directions);
  return mesh;
}

PrimitiveMesh SphereMesh(const SphereFields& sphere, float complexity) {
  PrimitiveMesh mesh;
  const int slices = SphereSlices(complexity), stacks = SphereStacks(complexity);
  const float r = sphere.radius;
  const float drho = std::numbers::pi_v<float> / float(stacks - 1);
  const float dtheta = 2.0f * std::numbers::pi_v<float> / float(slices);
  const auto width = uint32_t(slices) + 1;  // points per ring
  mesh.points.reserve(size_t(width) * size_t(stacks - 2) + 2);
  mesh.triangles.reserve(size_t(2 * slices) * size_t(stacks - 2));

  // The normals are parallel to the points: the poles', then each ring's.
  mesh.normals.reserve(mesh.points.capacity());
  // The texture coordinates: each ring's, s stepping by 1 / slices, t
  // down from 1 by 1 / (stacks - 1) ring by ring (both accumulated, as the
  // reference steps them); a pole's in each slice, at its middle.
  mesh.texCoords.reserve(mesh.points.capacity() + size_t(2 * slices));
  const float tStep = 1.0f / float(stacks - 1);
  float t = 1.0f;
  auto ringTexCoords = [&mesh, slices, tStep, &t] {
    t -= tStep;
    return SideTexCoords(mesh, slices, t, false);
  };
  auto poleTexCoord = [&mesh, slices](uint32_t ringTex, uint32_t j, float poleT) {
    return AppendTexCoord(mesh, mesh.texCoords[ringTex + j].x + 0.5f / float(slices), poleT);
  };
  const uint32_t north = Append(mesh, Vec3{0, r, 0});
  AppendNormal(mesh, Vec3{0, 1, 0});
  float rho = drho;
  uint32_t ring = Append(mesh, SphereRing(mesh, slices, r, rho, dtheta, true));
  uint32_t ringTex = ringTexCoords();
  for (uint32_t j = 1; j <= uint32_t(slices); ++j) {
    Add(mesh, north, ring + j - 1, ring + j, PrimitivePart::kSides);
    SetTexCoords(mesh, poleTexCoord(ringTex, j - 1, 1), ringTex + j - 1, ringTex + j);
  }
  for (int i = 2; i < stacks - 1; ++i) {
    rho += drho;
    const uint32_t above = ring, aboveTex = ringTex;
    ring = Append(mesh, SphereRing(mesh, slices, r, rho, dtheta, false));
    ringTex = ringTexCoords();
    for (uint32_t j = 0; j < uint32_t(slices); ++j) {
      Add(mesh, above + j, ring + j, ring + j + 1, PrimitivePart::kSides);
      SetTexCoords(mesh, aboveTex + j, ringTex + j, ringTex + j + 1);
      mesh.triangles.back().quadWithNext = true;
      Add(mesh, above + j, ring + j + 1, above + j + 1, PrimitivePart::kSides);
      SetTexCoords(mesh, aboveTex + j, ringTex + j + 1, aboveTex + j + 1);
    }
  }
  const uint32_t south = Append(mesh, Vec3{0, -r, 0});
  AppendNormal(mesh, Vec3{0, -1, 0});
  for (uint32_t j = 0; j < uint32_t(slices); ++j) {
    Add(mesh, ring + j, south, ring + j + 1, PrimitivePart::kSides);
    SetTexCoords(mesh, ringTex + j, poleTexCoord(ringTex, j, 0), ringTex + j + 1);
  }
  for (PrimitiveTriangle& triangle : mesh.triangles) triangle.normals = triangle.corners;
  return mesh;
}
