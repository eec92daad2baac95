// batch/png_image.h - an SFImage as the bytes of a PNG file.
//
// Greyscale, greyscale with alpha, RGB and RGBA images (1 to 4 components)
// become PNGs of the same colour type, 8 bits a channel. An SFImage lists
// its bottom row first and a PNG its top row first, so the rows are written
// in the other order: the picture stands the same way in both.
#pragma once

#include <optional>
#include <string>

#include "scene/texture.h"

// The PNG file of `image` (at least one pixel); nothing when libpng fails
// (out of memory).
std::optional<std::string> PngBytes(const TextureImage& image);
