// scene/drawing/nurbs_drawing.cpp - NurbsSurface, IndexedNurbsSurface, NurbsCurve and
// IndexedNurbsCurve out to the sink.
//
// The fields and the control points are gathered here; the surface and the
// curve are evaluated by nurbs_surface and nurbs_curve. Each shape gets a
// point list of its own, in object space, placed by the model matrix like
// any coordinate list; a surface also hands out a normal and a texture
// coordinate for every point.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "scene/drawing/attribute_nodes.h"
#include "scene/drawing/nurbs_curve.h"
#include "scene/drawing/nurbs_surface.h"
#include "scene/drawing/scene_drawer.h"

namespace {

// The most triangles one surface becomes, and segments one curve: a
// complexity near 1 on a surface of many spans would ask for millions.
constexpr uint64_t kMaxNurbsTriangles = uint64_t{1} << 21;
constexpr uint64_t kMaxNurbsSegments = uint64_t{1} << 20;

int64_t IntegerField(const SceneNode& node, std::string_view name, int64_t fallback) {
  const FieldValue* value = node.Field(name);
  return value && !value->integers.empty() ? value->integers[0] : fallback;
}

std::span<const float> FloatsField(const SceneNode& node, std::string_view name) {
  const FieldValue* value = node.Field(name);
  return value ? std::span<const float>(value->floats) : std::span<const float>();
}

// The control points, homogeneous: the first `count` coordinates in force,
// or those coordIndex picks. Nothing when there are too few, or an index
// is outside the coordinates; `why` says which.
std::optional<std::vector<Homogeneous>> ControlPoints(const SceneNode& node, const PointList& coordinates,
                                                      int64_t count, std::string& why,
                                                      std::string_view indexField = "coordIndex") {
  const FieldValue* coordIndex = node.Field(indexField);
  const bool indexed = node.kind->role == NodeRole::kIndexedNurbsSurface ||
                       node.kind->role == NodeRole::kIndexedNurbsCurve;
  const size_t available = indexed ? (coordIndex ? coordIndex->integers.size() : 0) : coordinates.points.size();
  if (count < 0 || uint64_t(count) > available) {
    why = std::to_string(count) + " control points asked, " + std::to_string(available) +
          (indexed ? " indices in " + std::string(indexField) : std::string(" coordinates in force"));
    return std::nullopt;
  }
  std::vector<Homogeneous> points;
  points.reserve(size_t(count));
  for (size_t k = 0; k < size_t(count); ++k) {
    size_t at = k;
    if (indexed) {
      int32_t index = coordIndex->integers[k];
      if (index < 0 || size_t(index) >= coordinates.points.size()) {
        why = std::string(indexField) + " " + std::to_string(index) + " is outside the " +
              std::to_string(coordinates.points.size()) + " coordinates in force";
        return std::nullopt;
      }
      at = size_t(index);
    }
    const Vec3& p = coordinates.points[at];
    const double w = at < coordinates.weights.size() ? double(coordinates.weights[at]) : 1.0;
    points.push_back(Homogeneous{p.x * w, p.y * w, p.z * w, w});
  }
  return points;
}

// The box of the control points (Euclidean).
ObjectBox BoxOf(const std::vector<Homogeneous>& points) {
  ObjectBox box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
  for (const Homogeneous& point : points) {
    const double w = point[3] == 0 ? 1 : point[3];
    Vec3 p{float(point[0] / w), float(point[1] / w), float(point[2] / w)};
    box.min = Vec3{std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = Vec3{std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
  }
  return box;
}

// The complexity value the steps follow (SurfaceStepsPerSpan,
// CurveStepsPerSpan). For SCREEN_SPACE (and BOUNDING_BOX, as SCREEN_SPACE
// at 0.5) the reference's step counts grow with the shape's size on screen:
// a 3-unit patch, 150 pixels in the default view, is cut as at 0.6 (0.7 at
// value 1), and each tenfold on screen adds about 0.45.
double SamplingValue(const Complexity& complexity, const ObjectBox& box, const Matrix& model) {
  if (complexity.type == ComplexityType::kObjectSpace) return complexity.value;
  const double value = complexity.type == ComplexityType::kBoundingBox ? 0.5 : complexity.value;
  const double pixels = std::max(ScreenPixels(box, model), 1);
  return 0.6 + 0.45 * std::log10(pixels / 150.0) + 0.2 * (value - 0.5);
}

// The texture coordinates' own net, when the node gives one (numSControlPoints,
// numTControlPoints and their knots) over the texture coordinates in force;
// nothing (the default coordinates) when it gives none or one that does not
// fit, which `why` then says.
std::optional<NurbsSurfaceNet> TextureNet(const SceneNode& node, const AttributeState& attributes, std::string& why) {
  const int64_t numS = IntegerField(node, "numSControlPoints", 0), numT = IntegerField(node, "numTControlPoints", 0);
  if (numS <= 0 || numT <= 0 || !attributes.texCoords || attributes.texCoords->points.empty()) return std::nullopt;
  std::optional<KnotVector> s = MakeKnotVector(FloatsField(node, "sKnotVector"), int(std::min<int64_t>(numS, INT32_MAX)), why);
  if (!s) return std::nullopt;
  std::optional<KnotVector> t = MakeKnotVector(FloatsField(node, "tKnotVector"), int(std::min<int64_t>(numT, INT32_MAX)), why);
  if (!t) return std::nullopt;
  std::optional<std::vector<Homogeneous>> points =
      ControlPoints(node, *attributes.texCoords, numS * numT, why, "textureCoordIndex");
  if (!points) return std::nullopt;
  return NurbsSurfaceNet{*s, *t, std::move(*points)};
}

// The edges the reference's renderer draws of a surface under DrawStyle
// LINES: every side of the tessellation's triangles, once, but for the
// diagonals of the whole grid cells, which it draws as quads.
std::vector<std::array<uint32_t, 2>> MeshEdges(const NurbsMesh& mesh) {
  auto edge = [](uint32_t a, uint32_t b) { return std::array<uint32_t, 2>{std::min(a, b), std::max(a, b)}; };
  std::vector<std::array<uint32_t, 2>> sides, diagonals, edges;
  sides.reserve(3 * mesh.triangles.size());
  for (const auto& t : mesh.triangles) {
    sides.push_back(edge(t[0], t[1]));
    sides.push_back(edge(t[1], t[2]));
    sides.push_back(edge(t[2], t[0]));
  }
  for (const auto& d : mesh.diagonals) diagonals.push_back(edge(d[0], d[1]));
  std::sort(sides.begin(), sides.end());
  sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
  std::sort(diagonals.begin(), diagonals.end());
  std::set_difference(sides.begin(), sides.end(), diagonals.begin(), diagonals.end(), std::back_inserter(edges));
  return edges;
}

}  // namespace

namespace {

// A NURBS shape's faces, lines and points are made already: only the
// texture in force matters. (Its lines are lines under every style but
// INVISIBLE: the reference's renderer draws a curve, and a surface's
// outlines under POINTS, as lines.)
FaceEmitter::Options TexturedOptions(const TraversalState& state) {
  FaceEmitter::Options options;
  options.texture = state.texture;
  return options;
}

}  // namespace

void SceneDrawer::DrawNurbs(const SceneNode& node, const TraversalState& state) {
  const NodeRole role = node.kind->role;
  const bool surface = role == NodeRole::kNurbsSurface || role == NodeRole::kIndexedNurbsSurface;
  const std::string kind(node.kind->name);
  auto skip = [&](const std::string& why) { warnings_.Add("nurbs:" + kind, node.place, kind + " not drawn: " + why); };
  if (state.drawStyle == DrawStyle::kInvisible) return;

  std::string why;
  std::optional<KnotVector> u, v;
  int64_t count = 0;
  if (surface) {
    const int64_t numU = IntegerField(node, "numUControlPoints", 0), numV = IntegerField(node, "numVControlPoints", 0);
    u = MakeKnotVector(FloatsField(node, "uKnotVector"), int(std::clamp<int64_t>(numU, 0, INT32_MAX)), why);
    if (u) v = MakeKnotVector(FloatsField(node, "vKnotVector"), int(std::clamp<int64_t>(numV, 0, INT32_MAX)), why);
    count = numU * numV;
  } else {
    const int64_t number = IntegerField(node, "numControlPoints", 0);
    u = MakeKnotVector(FloatsField(node, "knotVector"), int(std::clamp<int64_t>(number, 0, INT32_MAX)), why);
    count = number;
  }
  if (!u || (surface && !v)) return skip(why);
  std::optional<std::vector<Homogeneous>> points = ControlPoints(node, *state.coordinates, count, why);
  if (!points) return skip(why);

  const double value = SamplingValue(state.complexity, BoxOf(*points), state.model);
  auto list = NewPointList();
  std::string_view own = node.name;
  std::string_view ancestor = ancestors_.empty() ? std::string_view() : ancestors_.back();
  auto nameShape = [this, own, ancestor, kind = node.kind->name] { return names_.Next(own, ancestor, kind); };
  AttributeState attributes = OverallMaterialOnly(state.attributes).state;

  if (!surface) {
    CurveSamples samples = SampleCurve(*u, *points, CurveStepsPerSpan(value), kMaxNurbsSegments);
    if (samples.capped) {
      warnings_.Add("nurbs-cap", node.place,
                    kind + "'s complexity asks for more than " + std::to_string(kMaxNurbsSegments) +
                        " segments; it is cut into " + std::to_string(kMaxNurbsSegments));
    }
    std::vector<uint32_t> corners;
    for (const auto& p : samples.points) {
      corners.push_back(uint32_t(list->points.size()));
      list->points.push_back(Vec3{float(p[0]), float(p[1]), float(p[2])});
    }
    FaceEmitter emitter(sink_, std::move(list), state.model, TexturedOptions(state), nameShape, attributes);
    if (corners.size() >= 2) emitter.Line(corners);
    emitter.Finish();
    return;
  }

  const NurbsSurfaceNet net{*u, *v, std::move(*points)};
  if (state.drawStyle == DrawStyle::kPoints) {
    std::vector<std::vector<Vec3>> outlines =
        SurfaceOutlines(net, TrimLoops(state.profiles), value, kMaxNurbsSegments);
    std::vector<std::vector<uint32_t>> lines;
    for (const std::vector<Vec3>& outline : outlines) {
      std::vector<uint32_t>& corners = lines.emplace_back();
      for (const Vec3& p : outline) {
        corners.push_back(uint32_t(list->points.size()));
        list->points.push_back(p);
      }
    }
    FaceEmitter emitter(sink_, std::move(list), state.model, TexturedOptions(state), nameShape, attributes);
    for (const std::vector<uint32_t>& corners : lines) emitter.Line(corners);
    emitter.Finish();
    return;
  }
  // Texture coordinates only for faces: outlines have none.
  std::string textureWhy;
  std::optional<NurbsSurfaceNet> texture;
  if (state.drawStyle == DrawStyle::kFilled) texture = TextureNet(node, state.attributes, textureWhy);
  if (!textureWhy.empty()) {
    warnings_.Add("nurbs-texture:" + kind, node.place,
                  kind + "'s texture coordinates not used: " + textureWhy + "; the default ones are written");
  }
  NurbsMesh mesh = TessellateSurface(net, TrimLoops(state.profiles), value, kMaxNurbsTriangles,
                                     texture ? &*texture : nullptr);
  if (mesh.capped) {
    warnings_.Add("nurbs-cap", node.place,
                  kind + "'s complexity asks for more than " + std::to_string(kMaxNurbsTriangles) +
                      " triangles; it is cut to about " + std::to_string(kMaxNurbsTriangles));
  }
  list->points = std::move(mesh.points);
  if (state.drawStyle == DrawStyle::kLines) {
    FaceEmitter emitter(sink_, std::move(list), state.model, TexturedOptions(state), nameShape, attributes);
    for (const std::array<uint32_t, 2>& edge : MeshEdges(mesh)) emitter.Line(edge);
    emitter.Finish();
    return;
  }
  auto normals = NewPointList();
  normals->points = std::move(mesh.normals);
  auto texCoords = NewPointList();
  texCoords->points = std::move(mesh.texCoords);
  // The texture matrix, where a texture shows them (texture_coordinates.h).
  if (state.texture) TransformInPlace(texCoords->points, state.textureMapping.matrix);
  attributes.normals = std::move(normals);
  attributes.texCoords = std::move(texCoords);
  FaceEmitter emitter(sink_, std::move(list), state.model, TexturedOptions(state), nameShape, attributes);
  for (const auto& triangle : mesh.triangles) {
    CornerValues values;
    values.normals = triangle;
    values.texCoords = triangle;
    emitter.Polygon(triangle, values);
  }
  emitter.Finish();
}
