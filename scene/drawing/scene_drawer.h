// scene/drawing/scene_drawer.h - what nodes do to the traversal state, and drawing kept nodes.
//
// The streaming reader applies each node as it finishes reading it; a USE
// draws a kept node again under the state in force where it is used. Both
// go through this class, so a node means the same either way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/byte_source.h"
#include "scene/diagnostics.h"
#include "scene/drawing/draw_budget.h"
#include "scene/drawing/traversal_state.h"
#include "scene/geometry_sink.h"
#include "scene/read_options.h"
#include "scene/scene_node.h"
#include "scene/drawing/shape_faces.h"
#include "scene/drawing/shape_names.h"
#include "scene/stop_check.h"

// Nesting deeper than this, in the file or through USEs, stops the read: a
// real scene is a few dozen levels deep, and the stack must not run out.
constexpr int kMaxNestingDepth = 1000;

// How a group hands the state to its children, from its fields: a
// Separator gives them a copy, a TransformSeparator restores the matrix
// afterwards, a Switch, LOD or LevelOfDetail draws only the chosen child
// (state leaks out of all three, as from a Group), and a group not converted
// draws none. Array and MultipleCopy draw all their children once per copy;
// SceneDrawer::Draw does that, this only says they must be held.
//
// A Switch with whichChild -2 takes the choice in force, set by the last
// Switch with a choice of its own (which leaks out of Groups, as all state
// does), and wraps it around its own children: 5 picks child 2 of 3. So it
// must know how many children it has when the choice is 0 or more.
class GroupScope {
 public:
  // `outer` is null when the group itself is not drawn. `childCount` is
  // nothing while the children are still being read.
  GroupScope(const SceneNode& group, TraversalState* outer, std::optional<size_t> childCount);
  GroupScope(const GroupScope&) = delete;
  GroupScope& operator=(const GroupScope&) = delete;
  ~GroupScope();

  // The state child `index` is drawn into, or null when it is only read.
  TraversalState* StateForChild(size_t index);
  // True for a group that cannot draw before it has all its children: a
  // Switch whose choice wraps around its child count, a LOD or
  // LevelOfDetail whose pick may be the last child, an Array or
  // MultipleCopy that draws them again for every copy.
  bool NeedsChildCount() const { return needsChildCount_; }

 private:
  TraversalState* outer_;
  std::optional<TraversalState> inner_;  // a Separator's copy
  std::optional<Matrix> savedMatrix_;    // a TransformSeparator's
  GeometrySink* groups_ = nullptr;       // told of a drawn Separator's end
  bool drawsChildren_ = true;
  int32_t chosen_ = -3;                  // a Switch's child, or -3 for all
  bool needsChildCount_ = false;
};

// What a shape's made texture coordinates are looked up through (an
// indexed shape's own texture index), kept until the shape is drawn.
struct ShapeTexture {
  std::vector<int32_t> index;
};

class SceneDrawer;

// Reads a file a File node includes, whole, into `scene`'s children, for
// `drawer` to draw. Reading Inventor is the reader's work, and the reader
// draws through the drawer: so the reader hands the drawer this function
// when it makes it, and the drawer knows nothing of the reader.
using ReadIncludedFunction = std::optional<ReadError> (*)(ByteSource& input, SceneDrawer& drawer, Warnings& warnings,
                                                          SceneNode& scene, int depth);

class SceneDrawer {
 public:
  SceneDrawer(GeometrySink& sink, Warnings& warnings, const ReadOptions& options, ReadIncludedFunction readIncluded);

  // A new coordinate list with a number unique in this read.
  std::shared_ptr<PointList> NewPointList();
  // The state at the top of a file.
  TraversalState InitialState();

  // A property or transform node's effect on `state`; nothing for others.
  void Apply(const SceneNode& node, TraversalState& state);
  // The texture a Texture2 node puts in force; null where it turns
  // texturing off (texture_nodes.cpp).
  std::shared_ptr<const Texture> TextureOf(const SceneNode& node) const;
  // A kept node of any kind, with what is inside it. False when the drawing
  // had to stop; error() says why.
  bool Draw(const SceneNode& node, TraversalState& state, int depth);
  // A node kit's parts, or a NodeKitListPart's container, in the order the
  // reference library traverses them (node_kits.cpp).
  bool DrawKit(const SceneNode& kit, TraversalState& state, int depth);
  // A File node read and not kept: draws the file it names into `state`, as
  // a Group's children would be (file_include.cpp). False when the read
  // must stop (the file includes itself, does not read or is refused);
  // error() says why. A file that cannot be opened is a warning, and the
  // scene goes on.
  bool Include(const SceneNode& file, TraversalState& state, int depth);
  // A File node kept (DEF'd, or in a kept group or included file): reads
  // the file it names now, into its children, so that what it draws is
  // known before it is drawn. False as for Include.
  bool ResolveFile(SceneNode& file, int depth);
  // The scene of an included file, drawn with its folder known to the
  // Texture2 nodes in it.
  bool DrawIncluded(const SceneNode& scene, TraversalState& state, int depth);
  // The outermost file's identity (ByteSource::Identity), for cycles.
  void SetOutermostIdentity(std::string identity) { outermostIdentity_ = std::move(identity); }
  // False, with the error, once the shapes drawn give more faces than the limit.
  bool WithinFaceLimit(Place place);
  // A shape whose fields are all in `node` (its coordIndex too, if any).
  void DrawShape(const SceneNode& node, const TraversalState& state);
  // An emitter for a shape whose coordIndex is about to be streamed: the
  // coordinates are the vertexProperty's if it has vertices, else the state's.
  std::unique_ptr<FaceEmitter> StartShape(const SceneNode& node, const TraversalState& state,
                                          const ShapeAttributes& attributes);
  // The same for a shape that takes only the overall material in force
  // (primitives, quad meshes, lines and points).
  std::unique_ptr<FaceEmitter> StartShape(const SceneNode& node, const TraversalState& state);
  // False when the shape's attributes are looked up in index fields that
  // may follow its coordIndex, or its texture coordinates are made from the
  // box of the coordinates it uses: then the coordIndex is kept and the
  // shape drawn at its end. `noIndexFieldsFollow`: the reader has seen that
  // none of kRedrawingAndIndexFields follows, so the index fields read so
  // far are all the shape has.
  bool CanStream(const SceneNode& node, const TraversalState& state, bool noIndexFieldsFollow = false) const;
  static ShapeForm FormOf(const SceneNode& node);
  // The texture coordinates face shape `node` (a face or strip set or a
  // QuadMesh) is drawn with under `state`, into `attributes`, which hold
  // the shape's own: with no texture in force, those as they are; given
  // ones through the texture matrix; otherwise the ones the function in
  // force makes, and what `attributes` then looks them up through
  // (texture_drawing.cpp).
  ShapeTexture MapTexture(const SceneNode& node, const TraversalState& state, ShapeAttributes& attributes);
  // True when `node` will take made texture coordinates: an indexed one
  // needs its whole coordIndex for them.
  bool MakesTexCoords(const SceneNode& node, const TraversalState& state) const;

  // Why the drawing stopped, if it did: an error, or kStoppedMessage once
  // options.stopRequested said stop (also when it said so inside a shape).
  std::optional<ReadError> error() const;

 private:
  // Where a QuadMesh's normals come from; given ones go into `attributes`.
  QuadMeshShading QuadMeshNormalsOf(const SceneNode& node, const TraversalState& state, AttributeState& attributes);
  std::shared_ptr<const PointList> ShapeCoordinates(const SceneNode& node, const TraversalState& state) const;
  // A Cube, Cone, Cylinder or Sphere: its own point list, in object space
  // (primitive_drawing.cpp).
  void DrawPrimitive(const SceneNode& node, const TraversalState& state);
  // A NURBS surface or curve: its own point list, in object space
  // (nurbs_drawing.cpp).
  void DrawNurbs(const SceneNode& node, const TraversalState& state);
  // False, with a warning, for a function in force that makes no coordinates.
  bool MadeByFunction(const SceneNode& node, const TextureMapping& mapping);
  // A copy of `texCoords` through the texture matrix, with an id of its own.
  std::shared_ptr<const PointList> Transformed(const PointList& texCoords, const TextureMapping& mapping);
  // A Text3 or AsciiText: its letters from options.fonts (text_drawing.cpp).
  void DrawText(const SceneNode& node, const TraversalState& state);
  // A Font or FontStyle: the font text is drawn in from here on.
  static void ApplyFont(const SceneNode& node, TraversalState& state);
  bool Stop(Place place, std::string message);
  // The scene of the file a File node names, read once per file; null
  // when it draws nothing or (with `ok` false) the read must stop.
  std::shared_ptr<SceneNode> IncludedScene(const SceneNode& file, int depth, bool& ok);
  // The parts of `kit` whose parent in its catalog is `parent`, in order.
  bool DrawKitParts(const SceneNode& kit, std::string_view parent, TraversalState& state, int depth);
  // Array and MultipleCopy: every child, once per copy.
  bool DrawCopies(const SceneNode& group, TraversalState& state, int depth);

  GeometrySink& sink_;
  Warnings& warnings_;
  const ReadOptions& options_;
  ReadIncludedFunction readIncluded_;  // for File nodes
  ShapeNames names_;
  std::vector<std::string_view> ancestors_;  // names of the DEF'd groups being drawn
  uint64_t nextListId_ = 1;
  // One point at the origin: the list before any is given, and the default
  // of a Coordinate3 or Coordinate4 without points.
  std::shared_ptr<const PointList> origin_;
  DrawBudget budget_;
  StopCheck stop_;  // every node drawn, every face, every ear counts
  std::optional<ReadError> error_;
  // A file being read, or read: its path as named, and its identity.
  struct OpenFile {
    std::filesystem::path path;
    std::string identity;  // ByteSource::Identity, or the path when it has none
  };
  // The files File nodes are reading, outermost first: relative names are
  // found in the last one's folder, and one that is already here is a cycle.
  std::vector<OpenFile> includeChain_;
  // The folders of the included files being drawn, outermost first: where a
  // Texture2's image is looked for after the name as written.
  std::vector<std::filesystem::path> drawnFolders_;
  std::string outermostIdentity_;
  // Every file included so far, by identity: read once, drawn wherever named.
  std::unordered_map<std::string, std::shared_ptr<SceneNode>> includedScenes_;
  // The given texture coordinates last put through a texture matrix.
  struct LastTransformed {
    uint64_t source = 0;  // the given list's id
    Matrix matrix;
    std::shared_ptr<const PointList> list;
  };
  LastTransformed lastTransformed_;
  // The font each name asked for gave, so that a stand-in is warned of once.
  std::unordered_map<std::string, std::shared_ptr<FontFace>> fonts_;
};
