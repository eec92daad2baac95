// batch/sgi_image.h - the pixels of an SGI image file (.rgb, .rgba, .bw,
// .sgi), the form old Inventor models keep their textures in.
//
// glTF takes only PNG and JPEG, so a .glb holds such a texture as a PNG of
// its pixels. Both storages (verbatim and run-length) are read, with 1 to
// 4 channels of 8 bits; 16-bit channels and damaged files are refused
// (nothing), and the caller refers to the file by name instead.
#pragma once

#include <optional>
#include <string_view>

#include "scene/texture.h"

// True when `bytes` start as an SGI image does (its magic number, 474).
bool LooksLikeSgiImage(std::string_view bytes);

// The image, bottom row first as an SFImage's, or nothing when it cannot be read.
std::optional<TextureImage> DecodeSgiImage(std::string_view bytes);
