// scene/drawing/scene_drawer.cpp - node effects and the drawing of kept nodes.
#include "scene/drawing/scene_drawer.h"

#include "scene/drawing/anti_squish.h"
#include "scene/drawing/attribute_nodes.h"
#include "scene/drawing/group_copies.h"
#include "scene/drawing/indexed_drawing.h"
#include "scene/drawing/level_of_detail.h"
#include "scene/drawing/shape_lines.h"
#include "scene/drawing/texture_nodes.h"
#include "scene/transforms.h"

namespace {

// Does no bounds check of its own: the caller must have made sure that at least at + 3 floats are
// there.
Vec3 Vec3At(const std::vector<float>& floats, size_t at) { return Vec3{floats[at], floats[at + 1], floats[at + 2]}; }

// The field's floats, or `fallback` when the file did not give it.
Vec3 VectorField(const SceneNode& node, std::string_view name, Vec3 fallback) {
  // The ignored mark is not looked at here, so a field marked ~ still gives its value. A caller
  // for which that matters asks IsIgnored first.
  const FieldValue* value = node.Field(name);
  // Fewer than three floats count as no value at all, so a half-read vector can't mix with the
  // fallback.
  return value && value->floats.size() >= 3 ? Vec3At(value->floats, 0) : fallback;
}

// The defaults turn nothing: an angle of 0 about +z, an axis that still has a length.
struct AxisAngle {
  Vec3 axis{0, 0, 1};
  float angle = 0;
};

// Takes four floats, the axis and then the angle. A missing or shorter field gives the default
// no-turn, so callers can multiply the result in without testing it.
AxisAngle RotationField(const SceneNode& node, std::string_view name) {
  const FieldValue* value = node.Field(name);
  if (!value || value->floats.size() < 4) return {};
  return AxisAngle{Vec3At(value->floats, 0), value->floats[3]};
}

int64_t IntegerField(const SceneNode& node, std::string_view name, int64_t fallback) {
  const FieldValue* value = node.Field(name);
  // Only the first integer counts; an empty list is treated like a missing field.
  return value && !value->integers.empty() ? value->integers[0] : fallback;
}

bool IsIgnored(const SceneNode& node, std::string_view name) {
  const FieldValue* value = node.Field(name);
  return value && value->ignored;
}

// A Complexity sets its type and its value, the defaults included, each
// unless it is marked ignored (~).
void ApplyComplexity(const SceneNode& node, Complexity& complexity) {
  // A missing field is not the same as an ignored one. A node giving only `value 0.8` also puts
  // the type back to OBJECT_SPACE, while `type ... ~` keeps the type in force.
  const FieldValue* type = node.Field("type");
  if (!type || !type->ignored) {
    std::string_view name = type ? std::string_view(type->word) : "OBJECT_SPACE";
    complexity.type = name == "SCREEN_SPACE"   ? ComplexityType::kScreenSpace
                      : name == "BOUNDING_BOX" ? ComplexityType::kBoundingBox
                                               : ComplexityType::kObjectSpace;
  }
  const FieldValue* value = node.Field("value");
  if (!value || !value->ignored) complexity.value = value && !value->floats.empty() ? value->floats[0] : 0.5f;
}

// An AntiSquish: the matrix in force made uniform in scale. With
// recalcAlways FALSE the matrix found at its first draw serves every later
// one (a USE, a copy of an Array), as in the reference library.
void ApplyAntiSquish(const SceneNode& node, Matrix& model) {
  // The kept matrix is used as it stands, even if `model` now differs from the one it was worked
  // out for. It is stored on the node itself, so it lasts beyond this traversal state.
  if (node.keptUnsquishing) {
    PreMultiply(model, *node.keptUnsquishing);
    return;
  }
  const FieldValue* sizing = node.Field("sizing");
  // A missing, empty or unknown sizing word ends up as the average dimension.
  std::optional<AntiSquishSizing> named = AntiSquishSizingNamed(sizing ? std::string_view(sizing->word) : "");
  std::optional<Matrix> unsquishing =
      UnsquishingMatrix(model, named.value_or(AntiSquishSizing::kAverageDimension));
  // With no matrix to be had the model stays as it is and nothing is kept, so the next draw of
  // this node tries again.
  if (!unsquishing) return;
  PreMultiply(model, *unsquishing);
  // Only an explicit 0 keeps the matrix; a missing recalcAlways reads as 1 and has it worked out
  // at every draw.
  if (IntegerField(node, "recalcAlways", 1) == 0) node.keptUnsquishing = std::make_unique<const Matrix>(*unsquishing);
}

}  // namespace

// Settles once, on entry, which state the children draw into and which of them are drawn;
// StateForChild then only reads the result. In chosen_, -3 means every child, any other negative
// number none, and 0 or more the one child with that index. A null `outer` makes a scope that
// draws nothing and has nothing to restore.
GroupScope::GroupScope(const SceneNode& group, TraversalState* outer, std::optional<size_t> childCount)
    : outer_(outer) {
  if (!outer_) return;
  switch (group.kind->role) {
    case NodeRole::kSeparator:
      // The children work on a copy, so whatever they set is dropped with the scope and `outer_`
      // needs no undoing.
      inner_ = *outer_;
      if (outer_->groups) {
        // The sink is kept in groups_ so that the destructor ends a group exactly when one was
        // begun here. The group is announced with the outer matrix, before any child can change
        // it.
        groups_ = outer_->groups;
        groups_->BeginGroup(group.name, outer_->model);
      }
      break;
    case NodeRole::kTransformSeparator:
      // Only the matrix is saved. The children write straight into `outer_`, so a material or
      // coordinates set inside stay in force after the group.
      savedMatrix_ = outer_->model;
      break;
    case NodeRole::kGroup:
      break;
    case NodeRole::kSwitch: {
      const FieldValue* which = group.Field("whichChild");
      // A missing or empty whichChild counts as -1, which draws no child.
      int32_t value = which && !which->integers.empty() ? which->integers[0] : -1;
      if (which && which->ignored) value = -1;  // an ignored whichChild draws nothing
      // A value of -2 means inherit: the choice comes from the last Switch with a value of its
      // own, or from the copy number that DrawCopies sets.
      if (value != -2) {
        chosen_ = value;
        outer_->switchValue = value;  // for later -2 Switches, inside and after this one
      } else if (outer_->switchValue < 0) {
        chosen_ = outer_->switchValue;  // none, or all
      } else if (!childCount) {
        // Wrapping the inherited number needs the number of children. Until that is known no child
        // is drawn, and the flag records why.
        needsChildCount_ = true;
        chosen_ = -1;
      } else {
        // The inherited number wraps around: 5 with three children gives 5 % 3 = 2, the last
        // child. The test for 0 children keeps the remainder from dividing by zero.
        chosen_ = *childCount == 0 ? -1 : int32_t(uint32_t(outer_->switchValue) % *childCount);
      }
      break;
    }
    case NodeRole::kLOD:
    case NodeRole::kLevelOfDetail:
      if (!childCount) {
        needsChildCount_ = true;
      } else {
        // The level is judged with the matrix and viewer in force as the group begins; a transform
        // or camera among its children comes too late to change it.
        std::optional<size_t> level = ChosenLevel(group, outer_->model, outer_->viewer, *childCount);
        chosen_ = level ? int32_t(*level) : -1;
      }
      break;
    case NodeRole::kArray:
    case NodeRole::kMultipleCopy:
      // SceneDrawer::DrawCopies draws them, once they are all read.
      needsChildCount_ = !childCount;
      // StateForChild gives null for each child, so a caller going through the children in the
      // usual way draws none of them a second time.
      drawsChildren_ = false;
      break;
    default:
      drawsChildren_ = false;  // not converted, or declared by the file
      break;
  }
}

// Ends the sink's group and puts back a saved matrix. `outer_` is written to here, so the outer
// state has to outlive the scope.
GroupScope::~GroupScope() {
  if (groups_) groups_->EndGroup();
  if (savedMatrix_) outer_->model = *savedMatrix_;
}

// Null means that this child is to be skipped. The drawn children of one scope share one state,
// which is how a property node affects the siblings after it. The pointer may lead into the scope
// itself and must not be kept longer than it.
TraversalState* GroupScope::StateForChild(size_t index) {
  if (!outer_ || !drawsChildren_) return nullptr;
  // With chosen_ at 2 only index 2 passes; a choice beyond the last child matches no index and
  // draws nothing.
  if (chosen_ != -3 && (chosen_ < 0 || size_t(chosen_) != index)) return nullptr;
  return inner_ ? &*inner_ : outer_;
}

SceneDrawer::SceneDrawer(GeometrySink& sink, Warnings& warnings, const ReadOptions& options,
                         ReadIncludedFunction readIncluded)
    : sink_(sink),
      warnings_(warnings),
      options_(options),
      readIncluded_(readIncluded),
      budget_(options.limits),
      stop_(options.stopRequested) {
  // Made once and shared by every initial state and every coordinate node without points, so the
  // default list keeps a single id for the whole drawing.
  auto origin = NewPointList();
  origin->points.push_back(Vec3{0, 0, 0});
  origin_ = std::move(origin);
}

// Numbers the lists from one counter, so two lists made by the same drawer never share an id
// through being equal in content.
std::shared_ptr<PointList> SceneDrawer::NewPointList() {
  auto list = std::make_shared<PointList>();
  list->id = nextListId_++;
  return list;
}

TraversalState SceneDrawer::InitialState() {
  TraversalState state;
  state.coordinates = origin_;  // the coordinates before any are given
  state.groups = &sink_;
  return state;
}

// Carries out a property node by changing `state` alone, AntiSquish apart, which may also keep a
// matrix on its node. How long the change lasts is up to whoever owns the state: with a
// Separator's copy it ends with the group.
void SceneDrawer::Apply(const SceneNode& node, TraversalState& state) {
  Matrix& model = state.model;
  switch (node.kind->role) {
    case NodeRole::kTranslation:
      PreMultiply(model, TranslationMatrix(VectorField(node, "translation", {0, 0, 0})));
      break;
    case NodeRole::kShuttle:
      // Of a Shuttle only translation0 is read, so it is drawn standing still at that end of its
      // path.
      PreMultiply(model, TranslationMatrix(VectorField(node, "translation0", {0, 0, 0})));
      break;
    case NodeRole::kRotation:
      // An ignored rotation turns nothing, unlike an ignored translation.
      if (!IsIgnored(node, "rotation")) {
        AxisAngle r = RotationField(node, "rotation");
        PreMultiply(model, RotationMatrix(r.axis, r.angle));
      }
      break;
    case NodeRole::kPendulum: {
      // A Pendulum likewise rests at rotation0.
      AxisAngle r = RotationField(node, "rotation0");
      PreMultiply(model, RotationMatrix(r.axis, r.angle));
      break;
    }
    case NodeRole::kRotationXYZ: {
      const FieldValue* axis = node.Field("axis");
      const FieldValue* angle = node.Field("angle");
      std::string_view name = axis ? std::string_view(axis->word) : "X";
      // Any word other than Y or Z turns about x, the default axis.
      Vec3 direction = name == "Y" ? Vec3{0, 1, 0} : name == "Z" ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
      PreMultiply(model, RotationMatrix(direction, angle && !angle->floats.empty() ? angle->floats[0] : 0));
      break;
    }
    case NodeRole::kScale:
      // The fallback is 1 on each axis; a zero vector here would flatten all that follows.
      PreMultiply(model, ScaleMatrix(VectorField(node, "scaleFactor", {1, 1, 1})));
      break;
    case NodeRole::kTransform: {
      TransformFields fields;
      fields.translation = VectorField(node, "translation", {0, 0, 0});
      AxisAngle rotation = RotationField(node, "rotation");
      fields.rotationAxis = rotation.axis, fields.rotationAngle = rotation.angle;
      fields.scaleFactor = VectorField(node, "scaleFactor", {1, 1, 1});
      AxisAngle orientation = RotationField(node, "scaleOrientation");
      fields.scaleOrientationAxis = orientation.axis, fields.scaleOrientationAngle = orientation.angle;
      fields.center = VectorField(node, "center", {0, 0, 0});
      ApplyTransform(model, fields);
      break;
    }
    case NodeRole::kMatrixTransform: {
      const FieldValue* matrix = node.Field("matrix");
      // Anything but exactly 16 floats leaves the model untouched, so a short matrix is never
      // filled up with made-up values.
      if (matrix && !matrix->ignored && matrix->floats.size() == 16) {
        Matrix local;
        // The floats fill the matrix row by row: number 12 goes to m[3][0], as 12 / 4 = 3 and 12 %
        // 4 = 0.
        for (int i = 0; i < 16; ++i) local.m[i / 4][i % 4] = matrix->floats[size_t(i)];
        PreMultiply(model, local);
      }
      break;
    }
    case NodeRole::kResetTransform: {
      const FieldValue* what = node.Field("whatToReset");
      // The word may name several things joined by |, so TRANSFORM is searched for, not compared.
      // A missing field resets the transform too.
      bool resets = !what || what->word.find("TRANSFORM") != std::string::npos;
      if (resets && !(what && what->ignored)) model = Matrix{};  // replaced, not multiplied
      break;
    }
    case NodeRole::kUnits: {
      const FieldValue* units = node.Field("units");
      std::optional<float> metres = MetresPerUnit(units ? std::string_view(units->word) : "METERS");
      // An unknown unit name gives no value and changes nothing, as does the unit already in
      // force.
      if (metres && !(units && units->ignored) && *metres != state.metresPerUnit) {
        // Units are absolute and do not pile up, so the factor is relative to the unit in force.
        // Going from 1 to 0.01 metres per unit scales by 0.01; going back scales by 1 / 0.01 =
        // 100. The matrix and metresPerUnit have to change together for this to hold.
        float factor = *metres / state.metresPerUnit;
        PreMultiply(model, ScaleMatrix(Vec3{factor, factor, factor}));
        state.metresPerUnit = *metres;
      }
      break;
    }
    case NodeRole::kCoordinate3:
    case NodeRole::kCoordinate4:
      // Only the presence of a list is tested: an empty one that was given does replace the
      // coordinates in force.
      if (const FieldValue* point = node.Field("point"); point && point->points) {
        state.coordinates = point->points;
      } else {
        state.coordinates = origin_;  // the default list: one point at the origin
      }
      break;
    case NodeRole::kVertexProperty:
      // Here, unlike for a Coordinate3, an empty vertex list leaves the earlier coordinates in
      // force. The node's other attributes are applied either way.
      if (const FieldValue* vertex = node.Field("vertex"); vertex && vertex->points && !vertex->points->points.empty()) {
        state.coordinates = vertex->points;
      }
      ApplyAttributeNode(node, state.attributes);
      break;
    case NodeRole::kNormal:
    case NodeRole::kNormalBinding:
    case NodeRole::kTextureCoordinate2:
    case NodeRole::kTextureCoordinateBinding:
    case NodeRole::kMaterial:
    case NodeRole::kBaseColor:
    case NodeRole::kMaterialBinding:
    case NodeRole::kLightModel:
      ApplyAttributeNode(node, state.attributes);
      break;
    case NodeRole::kTextureFunction:
      // This node bears on both the attributes and the texture mapping, so both handlers see it.
      ApplyAttributeNode(node, state.attributes);
      ApplyTextureNode(node, state.textureMapping);
      break;
    case NodeRole::kTexture2Transform:
    case NodeRole::kTextureMatrixTransform:
      ApplyTextureNode(node, state.textureMapping);
      break;
    case NodeRole::kDrawStyle: {
      const FieldValue* style = node.Field("style");
      if (style && style->ignored) break;
      // A missing style, or a word not known below, goes back to filled faces.
      const std::string_view name = style ? std::string_view(style->word) : "FILLED";
      state.drawStyle = name == "LINES"       ? DrawStyle::kLines
                        : name == "POINTS"    ? DrawStyle::kPoints
                        : name == "INVISIBLE" ? DrawStyle::kInvisible
                                              : DrawStyle::kFilled;
      break;
    }
    case NodeRole::kTexture2:
      state.texture = TextureOf(node);
      break;
    case NodeRole::kCamera:
      // Only where it stands matters to a LOD; it is placed as a point is.
      // SCREEN_SPACE complexity would look through it, which is not done.
      state.viewer = PlacePoint(VectorField(node, "position", {0, 0, 1}), model);
      state.cameraInForce = true;
      break;
    case NodeRole::kShapeHints: {
      // Every ShapeHints sets the face type, its default CONVEX included;
      // only an ignored one (~) leaves the type in force.
      const FieldValue* faceType = node.Field("faceType");
      if (!faceType) {
        state.convexFaces = true;
      } else if (!faceType->ignored) {
        // Any word but UNKNOWN_FACE_TYPE counts as convex.
        state.convexFaces = faceType->word != "UNKNOWN_FACE_TYPE";
      }
      // The crease angle and the vertex ordering likewise.
      const FieldValue* crease = node.Field("creaseAngle");
      // Without a creaseAngle field the angle goes back to 0, which turns off the smoothing in
      // StartShape.
      if (!crease || !crease->ignored) state.creaseAngle = crease && !crease->floats.empty() ? crease->floats[0] : 0;
      const FieldValue* ordering = node.Field("vertexOrdering");
      if (!ordering || !ordering->ignored) state.clockwise = ordering && ordering->word == "CLOCKWISE";
      break;
    }
    case NodeRole::kComplexity:
      ApplyComplexity(node, state.complexity);
      break;
    case NodeRole::kAntiSquish:
      ApplyAntiSquish(node, model);
      break;
    case NodeRole::kProfileCoordinate2:
    case NodeRole::kProfileCoordinate3:
      ApplyProfileCoordinates(node, state.profiles);
      break;
    case NodeRole::kLinearProfile:
    case NodeRole::kNurbsProfile:
      // The profile is given the complexity value in force at this point, whatever the
      // complexity's type; a Complexity node further on does not reach this call.
      ApplyProfile(node, state.profiles, state.complexity.value, warnings_);
      break;
    case NodeRole::kFont:
    case NodeRole::kFontStyle:
      ApplyFont(node, state);
      break;
    default:
      break;
  }
}

std::shared_ptr<const PointList> SceneDrawer::ShapeCoordinates(const SceneNode& node,
                                                               const TraversalState& state) const {
  // Only a non-empty vertex list overrides, and only for this one shape.
  if (const FieldValue* property = node.Field("vertexProperty"); property && property->node) {
    const SceneNode& vertexProperty = *property->node;
    // Any other kind of node in the vertexProperty field is passed over, and the coordinates in
    // force serve.
    if (vertexProperty.kind->role == NodeRole::kVertexProperty) {
      const FieldValue* vertex = vertexProperty.Field("vertex");
      if (vertex && vertex->points && !vertex->points->points.empty()) return vertex->points;
    }
  }
  return state.coordinates;
}

// The default takes in every other role, lines, points and quad meshes included, so a caller that
// cares has to sort those out first, as CanStream does.
ShapeForm SceneDrawer::FormOf(const SceneNode& node) {
  switch (node.kind->role) {
    case NodeRole::kIndexedFaceSet: return ShapeForm::kIndexedFaces;
    case NodeRole::kIndexedTriangleStripSet: return ShapeForm::kIndexedStrips;
    case NodeRole::kTriangleStripSet: return ShapeForm::kCountedStrips;
    default: return ShapeForm::kCountedFaces;
  }
}

// Tells whether a shape can be drawn while its coordIndex is still being read. The first two tests
// come before noIndexFieldsFollow because their reasons hold even when no other index field is to
// come.
bool SceneDrawer::CanStream(const SceneNode& node, const TraversalState& state, bool noIndexFieldsFollow) const {
  // A NURBS shape's coordIndex picks control points: the whole net is needed.
  if (IsNurbsRole(node.kind->role)) return false;
  // Made texture coordinates come from the box of every coordinate the
  // faces use, known only at the end of coordIndex.
  if (MakesTexCoords(node, state)) return false;
  if (noIndexFieldsFollow) return true;
  const AttributeState attributes = AttributesOfShape(node, state.attributes).state;
  const NodeRole role = node.kind->role;
  if (role == NodeRole::kIndexedLineSet || role == NodeRole::kIndexedPointSet) {
    // Materials looked up in materialIndex, which may follow coordIndex.
    const Binding binding = attributes.materialBinding;
    // Without materials, or with a binding that looks up no index, nothing read later can change
    // what a line or point is given.
    return !attributes.materials || (binding != Binding::kPerPartIndexed && binding != Binding::kPerFaceIndexed &&
                                     binding != Binding::kPerVertexIndexed);
  }
  return !NeedsIndexFields(attributes, FormOf(node));
}

QuadMeshShading SceneDrawer::QuadMeshNormalsOf(const SceneNode& node, const TraversalState& state,
                                               AttributeState& attributes) {
  // Left as it is, this asks for no normals, which is also the result for a source that neither
  // forbids nor makes them when the scene gives none.
  QuadMeshShading shading;
  if (options_.normals == NormalSource::kNone) return shading;
  const AttributeState given = AttributesOfShape(node, state.attributes).state;
  // An empty normal list counts as none given, so normals may still be made for the mesh.
  if (given.normals && !given.normals->points.empty()) {
    shading.given = given.normalBinding;
    // The caller's attributes were gathered for materials only, so the normals and their binding
    // are copied in here, before StartShape takes its own copy of the state.
    attributes.normals = given.normals;
    attributes.normalBinding = given.normalBinding;
  } else if (options_.normals == NormalSource::kCoin) {
    shading.made = NewPointList();
  }
  return shading;
}

// For shapes that bring no bound attributes of their own: only the overall material goes along.
std::unique_ptr<FaceEmitter> SceneDrawer::StartShape(const SceneNode& node, const TraversalState& state) {
  return StartShape(node, state, OverallMaterialOnly(state.attributes));
}

std::unique_ptr<FaceEmitter> SceneDrawer::StartShape(const SceneNode& node, const TraversalState& state,
                                                     const ShapeAttributes& attributes) {
  std::string_view own = node.name;
  // The innermost named group around the shape, as Draw keeps them; empty outside any.
  std::string_view ancestor = ancestors_.empty() ? std::string_view() : ancestors_.back();
  // The name is made when the first face goes out; the strings outlive the emitter.
  auto nameShape = [this, own, ancestor, kind = node.kind->name] { return names_.Next(own, ancestor, kind); };
  // The emitter shares this drawer's stop check and face counter, so its faces count towards the
  // limit that WithinFaceLimit tests afterwards.
  FaceEmitter::Options faceOptions{options_.triangulate, state.convexFaces, &stop_, node.place,
                                   budget_.faceCounter(), state.drawStyle, state.texture};
  AttributeState shapeState = attributes.state;
  // Taken out of the local copy only; the caller's attributes keep their normals.
  if (options_.normals == NormalSource::kNone) shapeState.normals = nullptr;
  auto emitter = std::make_unique<FaceEmitter>(sink_, ShapeCoordinates(node, state), state.model, faceOptions,
                                               nameShape, shapeState);
  // Face sets the scene gives no normals are flat unless a crease angle
  // smooths them, and a flat-shading reader shows flat faces as they are.
  const NodeRole role = node.kind->role;
  const bool faces = role == NodeRole::kIndexedFaceSet || role == NodeRole::kIndexedTriangleStripSet ||
                     role == NodeRole::kFaceSet || role == NodeRole::kTriangleStripSet;
  // A crease angle of 0 leaves the faces flat, and lines, points and invisible shapes need no
  // smoothing.
  if (faces && options_.normals == NormalSource::kCoin && !attributes.HasNormals() && state.creaseAngle > 0 &&
      state.drawStyle == DrawStyle::kFilled) {
    const bool indexed = role == NodeRole::kIndexedFaceSet || role == NodeRole::kIndexedTriangleStripSet;
    // Indexed sets tell shared corners by their index. Counted sets have no indices, so there
    // corners are matched by point.
    emitter->SmoothNormals(state.creaseAngle, state.clockwise,
                           indexed ? SmoothNormals::Sharing::kByIndex : SmoothNormals::Sharing::kByPoint,
                           NewPointList());
  }
  return emitter;
}

// Primitives, NURBS and text have their own routines, and indexed sets go through a decoder. What
// is left, the counted sets and the quad mesh, is drawn below in a fixed order: attributes first,
// then the emitter that copies them, then the faces, then Finish.
void SceneDrawer::DrawShape(const SceneNode& node, const TraversalState& state) {
  NodeRole role = node.kind->role;
  if (IsPrimitiveRole(role)) {
    DrawPrimitive(node, state);
    return;
  }
  if (IsNurbsRole(role)) {
    DrawNurbs(node, state);
    return;
  }
  if (role == NodeRole::kText3 || role == NodeRole::kAsciiText) {
    DrawText(node, state);
    return;
  }
  if (role == NodeRole::kIndexedFaceSet || role == NodeRole::kIndexedTriangleStripSet ||
      role == NodeRole::kIndexedLineSet || role == NodeRole::kIndexedPointSet) {
    const FieldValue* coordIndex = node.Field("coordIndex");
    DrawCoordIndex(*this, warnings_, node, state, [&](auto& decoder) {
      // No coordIndex field means nothing to draw, so the decoder is fed nothing and not even
      // ended.
      if (!coordIndex) return true;
      // Replays the kept integers one at a time. Each index reports the node's own place, the only
      // one still at hand for a kept node.
      for (int32_t index : coordIndex->integers) decoder.Add(index, [&node] { return node.place; });
      decoder.End(node.place);
      return true;
    });
    return;
  }
  const bool faces = role == NodeRole::kFaceSet || role == NodeRole::kTriangleStripSet;
  // Face and strip sets carry normals, texture coordinates and bound
  // materials, line and point sets and quad meshes bound materials (a quad
  // mesh's normals come from QuadMeshNormalsOf).
  const bool lines = role == NodeRole::kLineSet || role == NodeRole::kPointSet;
  const bool boundMaterials = lines || role == NodeRole::kQuadMesh;
  ShapeAttributes attributes = faces            ? AttributesOfShape(node, state.attributes)
                               : boundMaterials ? MaterialsOfShape(node, state.attributes)
                                                : OverallMaterialOnly(state.attributes);
  QuadMeshShading quadShading;
  if (role == NodeRole::kQuadMesh) {
    quadShading = QuadMeshNormalsOf(node, state, attributes.state);
    // Its given texture coordinates go one per grid vertex, shown only
    // where a texture is in force.
    if (state.texture) attributes.state.texCoords = AttributesOfShape(node, state.attributes).state.texCoords;
  }
  const ShapeTexture texture = lines ? ShapeTexture{} : MapTexture(node, state, attributes);
  // Asked only now, once the mesh's given coordinates have been put into the attributes.
  if (role == NodeRole::kQuadMesh) quadShading.texCoords = attributes.HasTexCoords();
  std::unique_ptr<FaceEmitter> emitter = StartShape(node, state, attributes);
  CornerAttributes corners(attributes, FormOf(node), warnings_, node.place);
  switch (role) {
    case NodeRole::kPointSet:
      DrawCountedPoints(*emitter, warnings_, IntegerField(node, "startIndex", 0), IntegerField(node, "numPoints", -1),
                        node.place, attributes);
      break;
    case NodeRole::kQuadMesh: {
      // With the defaults of 1 by 1 the grid has a single vertex and so no cell to draw.
      QuadMeshFields mesh{int32_t(IntegerField(node, "startIndex", 0)), int32_t(IntegerField(node, "verticesPerColumn", 1)),
                          int32_t(IntegerField(node, "verticesPerRow", 1))};
      // Stays empty when the mesh has no materials, so that a leftover binding is not taken for
      // one in use.
      std::optional<Binding> materials;
      if (attributes.HasMaterials()) materials = attributes.state.materialBinding;
      DrawQuadMesh(*emitter, warnings_, mesh, node.place, quadShading, materials);
      break;
    }
    default: {
      const FieldValue* counts = node.Field("numVertices");
      // A missing numVertices stands for a single run of all the points. A field that is there but
      // empty stays an empty list. The span only borrows its numbers, from this array or from the
      // field.
      static const int32_t kAllPoints[] = {-1};
      std::span<const int32_t> numVertices = counts ? std::span<const int32_t>(counts->integers) : kAllPoints;
      int64_t start = IntegerField(node, "startIndex", 0);
      if (role == NodeRole::kLineSet) {
        DrawCountedLines(*emitter, warnings_, start, numVertices, node.place, attributes);
      } else {
        DrawCountedFaces(*emitter, warnings_, start, numVertices, role == NodeRole::kTriangleStripSet, node.place,
                         &corners);
      }
      break;
    }
  }
  emitter->Finish();
}

std::optional<ReadError> SceneDrawer::error() const {
  // An error recorded by Stop comes first, since it knows its place. A stop noticed elsewhere,
  // such as by an emitter, is reported without one.
  if (!error_ && stop_.stopped()) return ReadError{{}, kStoppedMessage};
  return error_;
}

// Returns false every time, so that a failing step can record its error and give up in one
// statement. A later call replaces the earlier error.
bool SceneDrawer::Stop(Place place, std::string message) {
  error_ = ReadError{place, std::move(message)};
  return false;
}

// Draws all children once per copy, each time from a fresh copy of `state`, which itself stays
// unchanged. The copy's number becomes the inherited switch value: a -2 Switch with two children
// inside shows 0, 1, 0, 1 and so on.
bool SceneDrawer::DrawCopies(const SceneNode& group, TraversalState& state, int depth) {
  // The stop and budget checks sit in Draw, which an empty group would never call; without this
  // line a huge count would loop with nothing to end it.
  if (group.children.empty()) return true;
  GroupCopies copies(group);
  for (uint64_t copy = 0; copy < copies.count(); ++copy) {
    TraversalState inner = state;  // nothing leaks out of a copy
    PreMultiply(inner.model, copies.CopyMatrix(copy));
    // The draw limit stops a scene long before the number outgrows 31 bits.
    inner.switchValue = int32_t(copy & 0x7fffffff);
    for (const auto& child : group.children) {
      if (!Draw(*child, inner, depth + 1)) return false;
    }
  }
  return true;
}

bool SceneDrawer::WithinFaceLimit(Place place) {
  // The faces are counted as the emitter works, so this is tested after a shape and ends the
  // traversal there.
  return !budget_.FacesExceeded() || Stop(place, budget_.FacesMessage());
}

// Draws one node with all below it. False means that the whole traversal is over and the error
// recorded; callers pass it straight up. A property node changes the caller's `state`, which is
// how the siblings after it see the effect.
bool SceneDrawer::Draw(const SceneNode& node, TraversalState& state, int depth) {
  if (stop_.Stopped()) return Stop(node.place, kStoppedMessage);
  // Groups recurse through here, so the limit also bounds the call stack.
  if (depth > kMaxNestingDepth) {
    return Stop(node.place, "groups nested more than " + std::to_string(kMaxNestingDepth) + " deep");
  }
  if (std::string refusal = budget_.Refusal(node); !refusal.empty()) return Stop(node.place, refusal);
  // Every visit counts, so a node reached again through a USE or a copy uses up the budget each
  // time.
  if (!budget_.CountNode()) return Stop(node.place, budget_.NodesMessage());
  NodeRole role = node.kind->role;
  if (node.kind->group) {
    bool named = !node.name.empty();
    // Has to be matched by the pop below, so the code in between collects failure in `ok` and does
    // not return early.
    if (named) ancestors_.push_back(node.name);
    bool ok = true;
    if (role == NodeRole::kArray || role == NodeRole::kMultipleCopy) {
      ok = DrawCopies(node, state, depth);
    } else {
      // The scope lives only in this block: it closes the group and restores the matrix before the
      // name is popped, after a failure too. The child count is known for a kept node, so every
      // choice can be made at once.
      GroupScope scope(node, &state, node.children.size());
      for (size_t i = 0; i < node.children.size() && ok; ++i) {
        // A null state skips the child altogether: it is neither drawn nor counted.
        if (TraversalState* child = scope.StateForChild(i)) ok = Draw(*node.children[i], *child, depth + 1);
      }
    }
    if (named) ancestors_.pop_back();
    return ok;
  }
  if (role == NodeRole::kFile) {
    // Its file, read when the node was (file_include.cpp).
    for (const auto& scene : node.children) {
      if (!DrawIncluded(*scene, state, depth)) return false;
    }
    return true;
  }
  if (IsKitRole(role)) return DrawKit(node, state, depth);
  if (IsShapeRole(role)) {
    DrawShape(node, state);
    return WithinFaceLimit(node.place);
  } else {
    // Whatever is no group, file, kit or shape is treated as a property; roles that Apply does not
    // know have no effect.
    Apply(node, state);
  }
  return true;
}
