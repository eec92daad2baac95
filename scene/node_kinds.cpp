// scene/node_kinds.cpp - the table of node types and their fields.
#include "scene/node_kinds.h"

#include <string>
#include <unordered_map>

#include "scene/kind_tables.h"

namespace {

// No field here carries a star, so a Separator's caching and culling settings are read past and
// never used. Separator and Annotation take this list as it stands; Selection, LocateHighlight,
// WWWAnchor and the first three kits spell out the same four names at the head of longer lists, so
// a change here has to be repeated there.
constexpr std::string_view kSeparatorFields =
    "SFEnum renderCaching, SFEnum boundingBoxCaching, SFEnum renderCulling, SFEnum pickCulling";
// Shared by the indexed face, strip, line and point sets, and starred throughout because those
// shapes are drawn. IndexedMarkerSet is not converted and keeps an unstarred list of its own with
// markerIndex added.
constexpr std::string_view kIndexedShapeFields =
    "SFNode vertexProperty*, MFInt32 coordIndex*, MFInt32 materialIndex*, MFInt32 normalIndex*, "
    "MFInt32 textureCoordIndex*";
// Only TransformManip takes this list. The Transform entry writes the same five fields out itself,
// so the two must be kept alike: both have the role kTransform and are handled as one kind of
// node.
constexpr std::string_view kTransformFields =
    "SFVec3f translation*, SFRotation rotation*, SFVec3f scaleFactor*, SFRotation scaleOrientation*, SFVec3f center*";
// A manip whose dragger holds its transform: the reference library passes
// the fields through the dragger, which has no scale orientation, so that
// one is read and dropped.
constexpr std::string_view kDraggedTransformFields =
    "SFVec3f translation*, SFRotation rotation*, SFVec3f scaleFactor*, SFRotation scaleOrientation, SFVec3f center*";
// Used by the manip; the DirectionalLight entry repeats the same fields. Lights have the role
// kIgnored, so nothing is starred, but the types are still needed to get past the values in a
// file.
constexpr std::string_view kDirectionalLightFields = "SFBool on, SFFloat intensity, SFColor color, SFVec3f direction";
// The same fields as the PointLight entry: a location where the directional light has a direction.
constexpr std::string_view kPointLightFields = "SFBool on, SFFloat intensity, SFColor color, SFVec3f location";
// The same fields as the SpotLight entry, which has both a location and a direction, then the two
// numbers that shape the cone.
constexpr std::string_view kSpotLightFields =
    "SFBool on, SFFloat intensity, SFColor color, SFVec3f location, SFVec3f direction, SFFloat dropOffRate, "
    "SFFloat cutOffAngle";
// For FaceSet, TriangleStripSet and LineSet, which take consecutive points from startIndex on, as
// many for each piece as numVertices says. PointSet has no pieces and lists a single numPoints
// instead.
constexpr std::string_view kCountedShapeFields = "SFNode vertexProperty*, SFInt32 startIndex*, MFInt32 numVertices*";

using enum NodeRole;

// Field lists as the reference library declares them (Coin 4.0.0), plus the
// V1.0 `hints` of ShapeHints.
const KindEntry kKinds[] = {
    // Grouping.
    {"Group", kGroup, true, ""},
    {"Separator", kSeparator, true, kSeparatorFields},
    {"TransformSeparator", kTransformSeparator, true, ""},
    {"Switch", kSwitch, true, "SFInt32 whichChild*"},
    // Drawn as a Switch on whichChild: the reference's own pick depends on its clock.
    {"Blinker", kSwitch, true, "SFInt32 whichChild*, SFFloat speed, SFBool on"},
    {"Annotation", kSeparator, true, kSeparatorFields},
    {"Selection", kSeparator, true, "SFEnum renderCaching, SFEnum boundingBoxCaching, SFEnum renderCulling, "
                                     "SFEnum pickCulling, SFEnum policy"},
    {"LocateHighlight", kSeparator, true, "SFEnum renderCaching, SFEnum boundingBoxCaching, SFEnum renderCulling, "
                                          "SFEnum pickCulling, SFColor color, SFEnum style, SFEnum mode"},
    {"WWWAnchor", kSeparator, true, "SFEnum renderCaching, SFEnum boundingBoxCaching, SFEnum renderCulling, "
                                    "SFEnum pickCulling, SFColor color, SFEnum style, SFEnum mode, "
                                    "SFString name, SFString description, SFEnum map"},
    {"Array", kArray, true, "SFEnum origin*, SFShort numElements1*, SFShort numElements2*, "
                            "SFShort numElements3*, SFVec3f separation1*, SFVec3f separation2*, "
                            "SFVec3f separation3*"},
    {"MultipleCopy", kMultipleCopy, true, "MFMatrix matrix*"},
    {"LOD", kLOD, true, "SFVec3f center*, MFFloat range*"},
    {"LevelOfDetail", kLevelOfDetail, true, "MFFloat screenArea*"},
    {"PathSwitch", kNotConverted, true, "SFPath path"},
    {"File", kFile, false, "SFString name*"},
    {"WWWInline", kNotConverted, false, "SFString name, SFVec3f bboxCenter, SFVec3f bboxSize, SFNode alternateRep"},
    // Transforms.
    {"Translation", kTranslation, false, "SFVec3f translation*"},
    {"Rotation", kRotation, false, "SFRotation rotation*"},
    {"RotationXYZ", kRotationXYZ, false, "SFFloat angle*, SFEnum axis*"},
    {"Scale", kScale, false, "SFVec3f scaleFactor*"},
    {"Transform", kTransform, false, "SFVec3f translation*, SFRotation rotation*, SFVec3f scaleFactor*, "
                                     "SFRotation scaleOrientation*, SFVec3f center*"},
    {"MatrixTransform", kMatrixTransform, false, "SFMatrix matrix*"},
    {"ResetTransform", kResetTransform, false, "SFBitMask whatToReset*"},
    {"Units", kUnits, false, "SFEnum units*"},
    {"AntiSquish", kAntiSquish, false, "SFEnum sizing*, SFBool recalcAlways*"},
    // Manips: the node they extend (Transform, the lights, ClipPlane), whose
    // fields they have; the dragger they carry is an interaction handle, not
    // part of the model, and files do not write it.
    {"TransformManip", kTransform, false, kTransformFields},
    {"CenterballManip", kTransform, false, kDraggedTransformFields},
    {"HandleBoxManip", kTransform, false, kDraggedTransformFields},
    {"JackManip", kTransform, false, kDraggedTransformFields},
    {"TabBoxManip", kTransform, false, kDraggedTransformFields},
    {"TrackballManip", kTransform, false, kDraggedTransformFields},
    {"TransformBoxManip", kTransform, false, kDraggedTransformFields},
    {"TransformerManip", kTransform, false, kDraggedTransformFields},
    {"PointLightManip", kIgnored, false, kPointLightFields},
    {"DirectionalLightManip", kIgnored, false, kDirectionalLightFields},
    {"SpotLightManip", kIgnored, false, kSpotLightFields},
    {"ClipPlaneManip", kIgnored, false, "SFPlane plane, SFBool on, SFVec3f draggerPosition"},
    // The animated ones, drawn as they stand at time zero.
    {"Rotor", kRotation, false, "SFRotation rotation*, SFFloat speed, SFBool on"},
    {"Pendulum", kPendulum, false, "SFRotation rotation, SFRotation rotation0*, SFRotation rotation1, "
                                   "SFFloat speed, SFBool on"},
    {"Shuttle", kShuttle, false, "SFVec3f translation, SFVec3f translation0*, SFVec3f translation1, "
                                 "SFFloat speed, SFBool on"},
    // Coordinates and hints.
    {"Coordinate3", kCoordinate3, false, "MFVec3f point*"},
    {"Coordinate4", kCoordinate4, false, "MFVec4f point*"},
    {"VertexProperty", kVertexProperty, false, "MFVec3f vertex*, MFVec3f normal*, MFVec2f texCoord*, "
                                               "MFUInt32 orderedRGBA*, MFVec3f texCoord3*, MFInt32 textureUnit, "
                                               "SFEnum normalBinding*, SFEnum materialBinding*"},
    {"ShapeHints", kShapeHints, false, "SFEnum vertexOrdering*, SFEnum shapeType, SFEnum faceType*, "
                                       "SFFloat creaseAngle*, SFBitMask hints"},
    // Shapes drawn, and the Complexity that primitives and NURBS are cut by.
    {"IndexedFaceSet", kIndexedFaceSet, false, kIndexedShapeFields},
    {"IndexedTriangleStripSet", kIndexedTriangleStripSet, false, kIndexedShapeFields},
    {"FaceSet", kFaceSet, false, kCountedShapeFields},
    {"TriangleStripSet", kTriangleStripSet, false, kCountedShapeFields},
    {"Cube", kCube, false, "SFFloat width*, SFFloat height*, SFFloat depth*"},
    {"Cone", kCone, false, "SFFloat bottomRadius*, SFFloat height*, SFBitMask parts*"},
    {"Cylinder", kCylinder, false, "SFFloat radius*, SFFloat height*, SFBitMask parts*"},
    {"Sphere", kSphere, false, "SFFloat radius*"},
    {"QuadMesh", kQuadMesh, false, "SFNode vertexProperty*, SFInt32 startIndex*, SFInt32 verticesPerColumn*, "
                                   "SFInt32 verticesPerRow*"},
    {"Complexity", kComplexity, false, "SFEnum type*, SFFloat value*, SFFloat textureQuality"},
    {"IndexedLineSet", kIndexedLineSet, false, kIndexedShapeFields},
    {"IndexedPointSet", kIndexedPointSet, false, kIndexedShapeFields},
    // More shapes: those marked kNotConverted are read and dropped, with a warning.
    {"IndexedMarkerSet", kNotConverted, false, "SFNode vertexProperty, MFInt32 coordIndex, MFInt32 materialIndex, "
                                               "MFInt32 normalIndex, MFInt32 textureCoordIndex, MFInt32 markerIndex"},
    {"LineSet", kLineSet, false, kCountedShapeFields},
    {"PointSet", kPointSet, false, "SFNode vertexProperty*, SFInt32 startIndex*, SFInt32 numPoints*"},
    {"MarkerSet", kNotConverted, false, "SFNode vertexProperty, SFInt32 startIndex, SFInt32 numPoints, "
                                        "MFInt32 markerIndex"},
    {"Text3", kText3, false, "MFString string*, SFFloat spacing*, SFEnum justification*, SFBitMask parts*"},
    {"AsciiText", kAsciiText, false, "MFString string*, SFFloat spacing*, SFEnum justification*, MFFloat width"},
    {"NurbsSurface", kNurbsSurface, false, "SFInt32 numUControlPoints*, SFInt32 numVControlPoints*, "
                                           "SFInt32 numSControlPoints*, SFInt32 numTControlPoints*, "
                                           "MFFloat uKnotVector*, MFFloat vKnotVector*, MFFloat sKnotVector*, "
                                           "MFFloat tKnotVector*"},
    {"IndexedNurbsSurface", kIndexedNurbsSurface, false, "SFInt32 numUControlPoints*, SFInt32 numVControlPoints*, "
                                                  "MFInt32 coordIndex*, MFFloat uKnotVector*, MFFloat vKnotVector*, "
                                                  "SFInt32 numSControlPoints*, SFInt32 numTControlPoints*, "
                                                  "MFInt32 textureCoordIndex*, MFFloat sKnotVector*, "
                                                  "MFFloat tKnotVector*"},
    {"NurbsCurve", kNurbsCurve, false, "SFInt32 numControlPoints*, MFFloat knotVector*"},
    {"IndexedNurbsCurve", kIndexedNurbsCurve, false, "SFInt32 numControlPoints*, MFInt32 coordIndex*, MFFloat knotVector*"},
    // Appearance, vertex attributes and the profiles that trim NURBS surfaces;
    // then what draws nothing: lights, cameras, text on screen, notes.
    {"Info", kIgnored, false, "SFString string"},
    {"Label", kIgnored, false, "SFName label"},
    {"Material", kMaterial, false, "MFColor ambientColor*, MFColor diffuseColor*, MFColor specularColor*, "
                                   "MFColor emissiveColor*, MFFloat shininess*, MFFloat transparency*"},
    {"BaseColor", kBaseColor, false, "MFColor rgb*"},
    {"PackedColor", kIgnored, false, "MFUInt32 orderedRGBA"},
    {"ColorIndex", kIgnored, false, "MFInt32 index"},
    {"MaterialBinding", kMaterialBinding, false, "SFEnum value*"},
    {"Normal", kNormal, false, "MFVec3f vector*"},
    {"NormalBinding", kNormalBinding, false, "SFEnum value*"},
    {"DrawStyle", kDrawStyle, false, "SFEnum style*, SFFloat pointSize, SFFloat lineWidth, SFUShort linePattern, "
                                   "SFInt32 linePatternScaleFactor"},
    {"LightModel", kLightModel, false, "SFEnum model*"},
    {"Environment", kIgnored, false, "SFFloat ambientIntensity, SFColor ambientColor, SFVec3f attenuation, "
                                     "SFEnum fogType, SFColor fogColor, SFFloat fogVisibility"},
    {"PickStyle", kIgnored, false, "SFEnum style"},
    {"Font", kFont, false, "SFName name*, SFFloat size*"},
    {"FontStyle", kFontStyle, false, "SFName name, SFFloat size*, SFEnum family*, SFBitMask style*"},
    {"Text2", kNotConverted, false, "MFString string, SFFloat spacing, SFEnum justification"},
    {"Image", kIgnored, false, "SFInt32 width, SFInt32 height, SFEnum vertAlignment, SFEnum horAlignment, "
                               "SFImage image, SFString filename"},
    {"DirectionalLight", kIgnored, false, "SFBool on, SFFloat intensity, SFColor color, SFVec3f direction"},
    {"PointLight", kIgnored, false, "SFBool on, SFFloat intensity, SFColor color, SFVec3f location"},
    {"SpotLight", kIgnored, false, "SFBool on, SFFloat intensity, SFColor color, SFVec3f location, "
                                   "SFVec3f direction, SFFloat dropOffRate, SFFloat cutOffAngle"},
    {"PerspectiveCamera", kCamera, false, "SFEnum viewportMapping, SFVec3f position*, SFRotation orientation, "
                                           "SFFloat nearDistance, SFFloat farDistance, SFFloat aspectRatio, "
                                           "SFFloat focalDistance, SFFloat heightAngle"},
    {"OrthographicCamera", kCamera, false, "SFEnum viewportMapping, SFVec3f position*, SFRotation orientation, "
                                            "SFFloat nearDistance, SFFloat farDistance, SFFloat aspectRatio, "
                                            "SFFloat focalDistance, SFFloat height"},
    {"Texture2", kTexture2, false, "SFString filename*, SFImage image*, SFEnum wrapS*, SFEnum wrapT*, SFEnum model*, "
                                  "SFColor blendColor*, SFBool enableCompressedTexture"},
    {"Texture2Transform", kTexture2Transform, false, "SFVec2f translation*, SFFloat rotation*, "
                                                      "SFVec2f scaleFactor*, SFVec2f center*"},
    {"TextureCoordinate2", kTextureCoordinate2, false, "MFVec2f point*"},
    {"TextureCoordinate3", kTextureCoordinate2, false, "MFVec3f point*"},  // a 2-D texture takes s and t
    {"TextureCoordinateBinding", kTextureCoordinateBinding, false, "SFEnum value*"},
    {"TextureCoordinateDefault", kTextureFunction, false, ""},
    {"TextureCoordinateEnvironment", kTextureFunction, false, ""},
    {"TextureCoordinatePlane", kTextureFunction, false, "SFVec3f directionS*, SFVec3f directionT*, SFVec3f directionR"},
    {"TextureCoordinateSphere", kTextureFunction, false, ""},
    {"TextureCoordinateCylinder", kTextureFunction, false, ""},
    {"TextureCoordinateCube", kTextureFunction, false, ""},
    {"TextureMatrixTransform", kTextureMatrixTransform, false, "SFMatrix matrix*"},
    {"TextureUnit", kIgnored, false, "SFInt32 unit, SFEnum mappingMethod"},
    {"TransparencyType", kIgnored, false, "SFEnum value"},
    {"ProfileCoordinate2", kProfileCoordinate2, false, "MFVec2f point*"},
    {"ProfileCoordinate3", kProfileCoordinate3, false, "MFVec3f point*"},
    {"LinearProfile", kLinearProfile, false, "MFInt32 index*, SFEnum linkage*"},
    {"NurbsProfile", kNurbsProfile, false, "MFInt32 index*, SFEnum linkage*, MFFloat knotVector*"},
    {"Callback", kIgnored, false, ""},
    {"EventCallback", kIgnored, false, ""},
    {"ClipPlane", kIgnored, false, "SFPlane plane, SFBool on"},
    {"PolygonOffset", kIgnored, false, "SFFloat factor, SFFloat units, SFBitMask styles, SFBool on"},
    {"DepthBuffer", kIgnored, false, "SFBool test, SFBool write, SFEnum function, SFVec2f range"},
    {"AlphaTest", kIgnored, false, "SFEnum function, SFFloat value"},
    {"CacheHint", kIgnored, false, "SFFloat memValue, SFFloat gfxValue"},
    {"Listener", kIgnored, false, "SFVec3f position, SFRotation orientation, SFVec3f dopplerVelocity, "
                                  "SFFloat dopplerFactor, SFFloat gain"},
    // Node kits: their parts are node fields, which a binary file cannot be
    // read without. A kit draws its parts in an order of its own, whatever
    // order the file wrote them in (node_kits.cpp); topSeparator and
    // shapeSeparator are the kit's own structure and are rebuilt, not read.
    {"ShapeKit", kShapeKit, false, "SFEnum renderCaching, SFEnum boundingBoxCaching, SFEnum renderCulling, "
                                   "SFEnum pickCulling, SFNode callbackList*, SFNode topSeparator, "
                                   "SFNode pickStyle*, SFNode appearance*, SFNode units*, SFNode transform*, "
                                   "SFNode texture2Transform*, SFNode childList*, SFNode materialBinding*, "
                                   "SFNode normalBinding*, SFNode textureCoordinateBinding*, SFNode shapeHints*, "
                                   "SFNode coordinate3*, SFNode coordinate4*, SFNode normal*, "
                                   "SFNode textureCoordinate2*, SFNode textureCoordinateFunction*, "
                                   "SFNode profileCoordinate2*, SFNode profileCoordinate3*, SFNode profileList*, "
                                   "SFNode localTransform*, SFNode shapeSeparator, SFNode shape*"},
    {"SeparatorKit", kSeparatorKit, false, "SFEnum renderCaching, SFEnum boundingBoxCaching, SFEnum renderCulling, "
                                           "SFEnum pickCulling, SFNode callbackList*, SFNode topSeparator, "
                                           "SFNode pickStyle*, SFNode appearance*, SFNode units*, SFNode transform*, "
                                           "SFNode texture2Transform*, SFNode childList*"},
    {"WrapperKit", kWrapperKit, false, "SFEnum renderCaching, SFEnum boundingBoxCaching, SFEnum renderCulling, "
                                       "SFEnum pickCulling, SFNode callbackList*, SFNode topSeparator, "
                                       "SFNode pickStyle*, SFNode appearance*, SFNode units*, SFNode transform*, "
                                       "SFNode texture2Transform*, SFNode childList*, SFNode localTransform*, "
                                       "SFNode contents*"},
    {"AppearanceKit", kAppearanceKit, false, "SFNode callbackList*, SFNode lightModel*, SFNode environment*, "
                                             "SFNode drawStyle*, SFNode material*, SFNode complexity*, "
                                             "SFNode texture2*, SFNode font*"},
    {"NodeKitListPart", kNodeKitListPart, false,
     "SFName containerTypeName, MFName childTypeNames, SFNode containerNode*"},
};

// What one type name means to the reader. The name leaves out the SF or MF in front, since that
// only says whether the field holds one value or a list, and ParseFieldType keeps that apart in
// `multiple`. `components` is how many numbers make up one value: 3 for a Color, 16 for a Matrix.
struct TypeEntry {
  std::string_view name;
  FieldType type;
  uint8_t components;
};

// Several names share a row's meaning: Color and Vec3f are both three floats, Rotation and Plane
// both four. Whether the numbers are doubles is not stored here; ParseFieldType works it out from
// the name, so renaming a row can change that too. A type used in a field list needs its row here
// first.
const TypeEntry kTypes[] = {
    {"Bool", FieldType::kBool, 1},       {"Int32", FieldType::kInteger, 1},    {"Short", FieldType::kInteger, 1},
    {"UShort", FieldType::kInteger, 1},  {"UInt32", FieldType::kInteger, 1},   {"Float", FieldType::kFloat, 1},
    {"Double", FieldType::kFloat, 1},    {"Time", FieldType::kFloat, 1},       {"Vec2f", FieldType::kFloats, 2},
    {"Vec3f", FieldType::kFloats, 3},    {"Vec4f", FieldType::kFloats, 4},     {"Vec2d", FieldType::kFloats, 2},
    {"Vec3d", FieldType::kFloats, 3},    {"Vec4d", FieldType::kFloats, 4},     {"Color", FieldType::kFloats, 3},
    {"ColorRGBA", FieldType::kFloats, 4}, {"Rotation", FieldType::kFloats, 4}, {"Plane", FieldType::kFloats, 4},
    {"Matrix", FieldType::kFloats, 16},  {"Vec2s", FieldType::kIntegers, 2},   {"Vec3s", FieldType::kIntegers, 3},
    {"Vec4s", FieldType::kIntegers, 4},  {"Vec2i32", FieldType::kIntegers, 2}, {"Vec3i32", FieldType::kIntegers, 3},
    {"Vec4i32", FieldType::kIntegers, 4}, {"Enum", FieldType::kEnum, 1},       {"BitMask", FieldType::kBitMask, 1},
    {"String", FieldType::kString, 1},   {"Name", FieldType::kString, 1},      {"Node", FieldType::kNode, 1},
    {"Image", FieldType::kImage, 1},     {"Path", FieldType::kPath, 1},
    // An engine's trigger input holds no value: files write its name alone.
    {"Trigger", FieldType::kIntegers, 0},
};

// Strips spaces only, not tabs or line breaks, which is enough for lists written as string
// literals. The result is a view into the same characters, and text made of nothing but spaces
// comes back empty, which is what ends the loops in AddFieldList.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Turns a field list in the notation of KindEntry into FieldSpecs, appended in the order written.
// For "SFFloat radius*, SFFloat height*, SFBitMask parts*" it adds three, all used. The names stay
// views into `list`, so the text must live as long as the table does; string literals do.
void AddFieldList(std::string_view list, std::vector<FieldSpec>& fields) {
  // An empty list, as Group has, adds nothing, and a comma at the end does no harm, since only
  // blank text is left after it.
  while (!Trim(list).empty()) {
    // Commas separate entries and may not occur inside one. For the last entry find gives npos,
    // and substr(0, npos) then takes all that is left.
    size_t comma = list.find(',');
    std::string_view entry = Trim(list.substr(0, comma));
    // The test for npos matters: npos + 1 wraps to 0, so without it the last entry would leave the
    // list whole and the loop would never end.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    // The first space parts the type from its names, so an entry must have at least one name. With
    // no space, space + 1 wraps to 0 and the type word itself would be taken for a field's name.
    size_t space = entry.find(' ');
    FieldSpec spec;
    // The type is parsed once and shared by the names after it. The result is not looked at here:
    // the tables are expected to use only names found in kTypes, as an unknown one leaves the type
    // a new FieldSpec starts with.
    [[maybe_unused]] bool known = ParseFieldType(entry.substr(0, space), spec);
    // One turn for each name. TriggerAny's single entry "SFTrigger input0 input1 ... input9" gives
    // ten fields this way, each with the type SFTrigger.
    for (std::string_view names = Trim(entry.substr(space + 1)); !names.empty();) {
      size_t next = names.find(' ');
      // Each name starts from a fresh copy of the type, so a star on one name does not carry over
      // to the next: in "SFFloat a* b" only a would be marked used.
      FieldSpec named = spec;
      named.name = names.substr(0, next);
      // The rest begins at the space just found, and Trim takes that off along with any more, so
      // two spaces in a row do not produce an empty name.
      names = next == std::string_view::npos ? std::string_view() : Trim(names.substr(next));
      // The star is notation, not part of the name. It has to come off before the field is stored,
      // or FindField would look for "radius" and meet only "radius*".
      if (named.name.ends_with('*')) {
        named.name.remove_suffix(1);
        named.used = true;
      }
      // The place in this vector is the index FindField later returns, so fields must be added in
      // list order.
      fields.push_back(named);
    }
  }
}

// Turns table entries into NodeKinds and puts them into the shared map. It can be called for one
// table after another, since it only adds. The keys are views of the entries' names, so the tables
// must outlive the map.
void AddKinds(std::span<const KindEntry> entries, std::unordered_map<std::string_view, NodeKind>& kinds) {
  for (const KindEntry& entry : entries) {
    std::vector<FieldSpec> fields;
    // Inherited fields go in first and so get the lower indices. Should a name stand in both
    // lists, FindField stops at the first one and finds the inherited field.
    AddFieldList(entry.inherited, fields);
    AddFieldList(entry.fields, fields);
    // emplace leaves an existing entry alone, so when a name occurs twice the first one added wins
    // and the later one is dropped without a word.
    kinds.emplace(entry.name, NodeKind{entry.name, entry.role, entry.group, std::move(fields)});
  }
}

// The one map behind FindNodeKind, holding nodes, draggers and engines together. It is const once
// built and nothing is ever removed, so a pointer to one of its NodeKinds stays good for the rest
// of the run.
const std::unordered_map<std::string_view, NodeKind>& KindTable() {
  // Built at the first call, not at program start. The language makes threads that arrive
  // meanwhile wait until the map is complete, so no lock is needed here.
  static const std::unordered_map<std::string_view, NodeKind> table = [] {
    std::unordered_map<std::string_view, NodeKind> kinds;
    // The order decides who wins a shared name: a scene node before a dragger, a dragger before an
    // engine.
    AddKinds(kKinds, kinds);
    AddKinds(DraggerKinds(), kinds);
    AddKinds(EngineKinds(), kinds);
    return kinds;
  }();
  return table;
}

}  // namespace

// Gives the field's place in `fields`, or -1 when the kind has no such field. Case counts, and
// Calculator depends on it: its inputs a to h take 0 to 7 and A to H take 8 to 15, so "A" gives 8
// and "expression" 16.
int NodeKind::FindField(std::string_view fieldName) const {
  // A plain scan from the front, so the first of two equal names is the one found.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == fieldName) return int(i);
  }
  return -1;
}

// Looks up a type by the name a file gives it; null means it is not a built-in type. The name as
// written is tried first, and only a miss tries it again without "So". "SoCube" therefore gives
// the NodeKind whose own name is "Cube", while "SoSoCube" gives null, since one prefix at most is
// taken off.
const NodeKind* FindNodeKind(std::string_view name) {
  const auto& table = KindTable();
  auto found = table.find(name);
  // The reference library takes its own class names too: SoCube is Cube.
  if (found == table.end() && name.starts_with("So")) found = table.find(name.substr(2));
  // The address of the map's own entry is handed out, not a copy. The caller does not own it and
  // need not release it.
  return found == table.end() ? nullptr : &found->second;
}

// Fills in type, components, multiple and doubles from a name such as "MFVec3f": kFloats, 3, true,
// false. The field's name and its used mark are left to the caller. On false, spec is not to be
// relied on, as `multiple` may already have been set.
bool ParseFieldType(std::string_view typeName, FieldSpec& spec) {
  // The two letters must be capitals, and something must follow them, so a bare "SF" is refused
  // before spec is touched.
  if (typeName.size() < 3 || (!typeName.starts_with("SF") && !typeName.starts_with("MF"))) return false;
  // After the test above the first letter can only be S or M.
  spec.multiple = typeName[0] == 'M';
  for (const TypeEntry& entry : kTypes) {
    // The whole rest of the name must match, so "SFVec3" finds nothing although Vec3f, Vec3d and
    // Vec3s exist.
    if (entry.name == typeName.substr(2)) {
      spec.type = entry.type;
      spec.components = entry.components;
      std::string_view base = entry.name;
      // Float and Double share one FieldType, and so do Vec3f and Vec3d, so this flag is all that
      // tells them apart. Time is a double although its name does not show it. For the vectors the
      // last letter decides: Vec3d sets the flag, Vec3f, Vec3s and Vec3i32 do not.
      spec.doubles = base == "Double" || base == "Time" || (base.starts_with("Vec") && base.ends_with('d'));
      return true;
    }
  }
  // Reached with a good prefix but no such type, for example "SFFoo".
  return false;
}

// True for the roles that are drawn as shapes themselves. Marker sets and Text2 have the role
// kNotConverted and so do not count; nor do File nodes and kits, which only lead to shapes. The
// compiler does not notice a role left out, so a new kind of shape must be added here by hand.
bool IsShapeRole(NodeRole role) {
  // Primitives and NURBS are asked about through their own functions, so a role added to one of
  // those counts as a shape here too.
  return role == NodeRole::kIndexedFaceSet || role == NodeRole::kIndexedTriangleStripSet ||
         role == NodeRole::kFaceSet || role == NodeRole::kTriangleStripSet || role == NodeRole::kIndexedLineSet ||
         role == NodeRole::kLineSet || role == NodeRole::kIndexedPointSet || role == NodeRole::kPointSet ||
         role == NodeRole::kQuadMesh || IsPrimitiveRole(role) || IsNurbsRole(role) || role == NodeRole::kText3 ||
         role == NodeRole::kAsciiText;
}

// Kits hold their parts in SFNode fields, not in a list of children, and accordingly have `group`
// false in the table. NodeKitListPart belongs here for that reason as well: its children hang
// below its containerNode field.
bool IsKitRole(NodeRole role) {
  return role == NodeRole::kShapeKit || role == NodeRole::kSeparatorKit || role == NodeRole::kWrapperKit ||
         role == NodeRole::kAppearanceKit || role == NodeRole::kNodeKitListPart;
}

// The shapes given by a few measures, such as a radius or a height, with no coordinate list or
// indices in their fields. A role added here becomes a shape for IsShapeRole as well.
bool IsPrimitiveRole(NodeRole role) {
  return role == NodeRole::kCube || role == NodeRole::kCone || role == NodeRole::kCylinder ||
         role == NodeRole::kSphere;
}

// The surfaces and curves that are drawn, each plain or indexed. NurbsProfile is not among them
// despite its name: it has a role of its own and trims a surface instead of being drawn.
bool IsNurbsRole(NodeRole role) {
  return role == NodeRole::kNurbsSurface || role == NodeRole::kIndexedNurbsSurface || role == NodeRole::kNurbsCurve ||
         role == NodeRole::kIndexedNurbsCurve;
}
