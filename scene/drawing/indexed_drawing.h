// scene/drawing/indexed_drawing.h - an indexed shape drawn from its coordIndex as the indices come.
//
// A coordIndex reaches the drawing three ways: read from ASCII text while
// it streams, read from a binary file's words while it streams, or held in
// a node drawn at its end (or used again). All three go through
// DrawCoordIndex, so the shape is begun, decoded and finished the same way
// whichever way its indices came.
#pragma once

#include <memory>

#include "scene/drawing/attribute_nodes.h"
#include "scene/drawing/scene_drawer.h"
#include "scene/drawing/shape_faces.h"
#include "scene/drawing/shape_lines.h"
#include "scene/drawing/traversal_state.h"
#include "scene/drawing/vertex_attributes.h"

// Draws `node` (IndexedFaceSet, IndexedTriangleStripSet, IndexedLineSet or
// IndexedPointSet) under `state`. `feed(decoder)` hands the decoder every
// index with decoder.Add(index, placeOf) and ends it with
// decoder.End(place); it returns false when the read behind it failed,
// and so does this. The shape is finished either way.
template <class Feed>
bool DrawCoordIndex(SceneDrawer& drawer, Warnings& warnings, const SceneNode& node, const TraversalState& state,
                    Feed&& feed) {
  const NodeRole role = node.kind->role;
  const bool lines = role == NodeRole::kIndexedLineSet || role == NodeRole::kIndexedPointSet;
  // Lines and points carry plain point indices and their materials.
  ShapeAttributes attributes =
      lines ? MaterialsOfShape(node, state.attributes) : AttributesOfShape(node, state.attributes);
  // Faces show the texture in force; `texture` holds what their made
  // coordinates are looked up through.
  const ShapeTexture texture = lines ? ShapeTexture{} : drawer.MapTexture(node, state, attributes);
  std::unique_ptr<FaceEmitter> emitter = drawer.StartShape(node, state, attributes);
  bool ok;
  if (lines) {
    IndexedLineDecoder decoder(*emitter, warnings, role == NodeRole::kIndexedPointSet, attributes);
    ok = feed(decoder);
  } else {
    CornerAttributes corners(attributes, SceneDrawer::FormOf(node), warnings, node.place);
    IndexedFaceDecoder decoder(*emitter, warnings, role == NodeRole::kIndexedTriangleStripSet, &corners);
    ok = feed(decoder);
  }
  emitter->Finish();
  return ok;
}
