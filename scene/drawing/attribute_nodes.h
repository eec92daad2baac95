// scene/drawing/attribute_nodes.h - what Normal, TextureCoordinate2, Material,
// BaseColor, the binding nodes and a VertexProperty do to the attribute
// state, and the attributes one shape draws with.
//
// As in the reference library: a Material sets all six of its fields, each
// to its default when the file leaves it out, except a field marked ignored
// (~) or given as an empty list, which leaves the one in force. BaseColor
// sets the diffuse colour only. A VertexProperty changes only what its
// non-empty lists give: `normal` brings its normalBinding with it,
// `orderedRGBA` (0xRRGGBBAA) sets the diffuse colours and transparencies and
// brings its materialBinding; `texCoord` leaves the binding as it is.
// A binding node's DEFAULT (and NONE) means PER_VERTEX_INDEXED for normals
// and texture coordinates, OVERALL for materials. A texture coordinate
// function (TextureCoordinatePlane, ...Environment, ...Default, and the
// like) replaces the given coordinates with computed ones: none are
// written after it.
#pragma once

#include "scene/scene_node.h"
#include "scene/drawing/vertex_attributes.h"

// The node's effect on `state`; nothing for nodes of other roles.
void ApplyAttributeNode(const SceneNode& node, AttributeState& state);

// The attribute lists of a VertexProperty node, applied to `state`.
void ApplyVertexPropertyAttributes(const SceneNode& vertexProperty, AttributeState& state);

// What shape `node` draws with under `state`: its own vertexProperty
// applied for it alone, and its index fields.
ShapeAttributes AttributesOfShape(const SceneNode& node, const AttributeState& state);

// The materials of `state` bound OVERALL, without normals or texture
// coordinates: what shapes that do not read bindings are drawn with.
ShapeAttributes OverallMaterialOnly(const AttributeState& state);

// A line or point set's materials (its vertexProperty's too) and their
// binding and materialIndex; no normals or texture coordinates.
ShapeAttributes MaterialsOfShape(const SceneNode& node, const AttributeState& state);
