// scene/texture.h - the image a shape's surface shows.
//
// A Texture2 node puts a texture in force, as a Material puts a colour;
// shapes drawn under it carry texture coordinates (given, or made as the
// reference library makes them) and name its image in their material.
#pragma once

#include "scene/diagnostics.h"

struct Texture {
  Place place;  // of the Texture2 node, for messages about its image
};
