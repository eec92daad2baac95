// scene/node_kinds.h - the node types the reader knows, and their fields.
//
// Every built-in node type has its field list here, because a field's type
// decides how its value is read: a reader that did not know that
// `Texture2.image` is an SFImage could not step over it. Each type has a
// role, which says what the conversion does with it; fields marked as used
// are kept as values, all others are read and dropped.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

enum class FieldType : uint8_t {
  kBool,      // TRUE, FALSE, 0, 1
  kInteger,   // SFInt32, SFShort, SFUInt32, ...: one integer
  kFloat,     // SFFloat, SFTime, SFDouble
  kFloats,    // fixed groups of floats: vectors, colours, rotations, matrices, planes
  kIntegers,  // fixed groups of integers: SFVec2s, SFVec3i32
  kEnum,      // one identifier
  kBitMask,   // NAME or ( A | B )
  kString,    // SFString, SFName
  kNode,      // a node, DEF and USE included
  kImage,     // width height components, then width·height integers
  kPath,      // a path to a node; never found in files this reader converts
};

struct FieldSpec {
  std::string_view name;
  FieldType type;
  uint8_t components = 1;  // numbers per value: 3 for SFVec3f, 16 for SFMatrix
  bool multiple = false;   // an MF field: a [ list ] or one value
  bool used = false;       // the conversion reads its value
  bool doubles = false;    // SFDouble, SFTime, SFVec3d...: 8 bytes a number in binary files
};

// What the conversion does with a node.
enum class NodeRole : uint8_t {
  kIgnored,        // changes no geometry: read and dropped quietly
  kNotConverted,   // changes geometry in ways not converted yet: read, dropped, and warned about
  kUnknown,        // a type declared by the file itself with `fields [...]`
  kGroup,
  kSeparator,
  kTransformSeparator,
  kSwitch,
  kTranslation,
  kRotation,
  kRotationXYZ,
  kScale,
  kTransform,
  kMatrixTransform,
  kResetTransform,
  kUnits,
  kPendulum,       // a Rotation whose picture at time zero is rotation0
  kShuttle,        // a Translation whose picture at time zero is translation0
  kCoordinate3,
  kCoordinate4,
  kVertexProperty,
  kShapeHints,
  kIndexedFaceSet,
  kIndexedTriangleStripSet,
  kFaceSet,
  kTriangleStripSet,
  // Lines and points, and the groups that choose, copy or include.
  kIndexedLineSet,
  kLineSet,
  kIndexedPointSet,
  kPointSet,
  kLOD,
  kLevelOfDetail,
  kArray,
  kMultipleCopy,
  kFile,
  // Primitive shapes, quad meshes, and what decides how finely they are cut.
  kCube,
  kCone,
  kCylinder,
  kSphere,
  kQuadMesh,
  kComplexity,
  kCamera,         // draws nothing; a LOD measures from it, SCREEN_SPACE complexity would look through it
  // Normals, texture coordinates and materials (attributes).
  kNormal,
  kNormalBinding,
  kTextureCoordinate2,
  kTextureCoordinateBinding,
  kMaterial,
  kBaseColor,
  kMaterialBinding,
  kTextureFunction,  // texture coordinates computed, not given (texture_coordinates.h)
  kLightModel,       // BASE_COLOR: surfaces shown unlit
  kDrawStyle,        // shapes drawn filled, as their edges, as their vertices, or not at all
  kTexture2,         // the image the surfaces that follow show
  kTexture2Transform,       // moves, turns and scales the texture coordinates
  kTextureMatrixTransform,  // the same by any matrix
  // Node kits: parts are node fields, drawn in the kit's own order (node_kits.h).
  kShapeKit,
  kSeparatorKit,
  kWrapperKit,
  kAppearanceKit,
  kNodeKitListPart,
  // Transforms that depend on the matrix in force.
  kAntiSquish,     // takes the non-uniform scale out of the matrix in force
  // Interaction and animation: read, never drawn.
  kDragger,        // an interaction handle: left out, with a warning
  kEngine,         // computes field values; a static scene keeps the values written
  kTypedEngine,    // an engine whose inputs take the field type its `type` names
  // NURBS surfaces and curves, and the trimming profiles surfaces are cut by.
  kNurbsSurface,
  kIndexedNurbsSurface,
  kNurbsCurve,
  kIndexedNurbsCurve,
  kProfileCoordinate2,
  kProfileCoordinate3,
  kLinearProfile,
  kNurbsProfile,
  // Text drawn from font outlines, and what picks the font (text_shapes.h).
  kText3,
  kAsciiText,
  kFont,
  kFontStyle,
};

struct NodeKind {
  std::string_view name;
  NodeRole role;
  bool group;  // fields first, then child nodes
  std::vector<FieldSpec> fields;

  // The index of field `name`, or -1.
  int FindField(std::string_view fieldName) const;
};

// The built-in type called `name`, with or without the So prefix the
// reference library's class names have (SoCube is Cube), or null.
const NodeKind* FindNodeKind(std::string_view name);

// The field type named in a `fields [ SFFloat size ]` declaration, or false.
bool ParseFieldType(std::string_view typeName, FieldSpec& spec);

// True for the roles that draw shapes: faces, strips, lines, points and NURBS.
bool IsShapeRole(NodeRole role);
// True for the node kits and the list part that holds their children.
bool IsKitRole(NodeRole role);
// True for Cube, Cone, Cylinder and Sphere: shapes made from a few sizes.
bool IsPrimitiveRole(NodeRole role);
// True for the NURBS surfaces and curves: shapes evaluated from a control net.
bool IsNurbsRole(NodeRole role);
