// scene/drawing/texture_nodes.h - what Texture2Transform, TextureMatrixTransform and
// the texture coordinate functions do to the traversal state's texture
// mapping (texture_coordinates.h says what the mapping makes).
//
// A transform multiplies the texture matrix in force as a transform node
// multiplies the model matrix: the one met last acts first. A field left
// out or marked ignored (~) keeps its default. Every function node sets the
// function; TextureCoordinatePlane's directions default to x and y.
#pragma once

#include "scene/scene_node.h"
#include "scene/drawing/texture_coordinates.h"

// The node's effect on `mapping`; nothing for nodes of other roles.
void ApplyTextureNode(const SceneNode& node, TextureMapping& mapping);
