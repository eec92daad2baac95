// scene/texture.h - the image a shape's surface shows.
//
// A Texture2 node puts a texture in force, as a Material puts a colour;
// shapes drawn under it carry texture coordinates (given, or made as the
// reference library makes them) and name its image in their material.
//
// Like the reference library, a Texture2 shows the image given in place
// or the file it names (the field written last decides; a file that
// cannot be read leaves the image given, if any); a file that cannot be
// found or read still textures the shapes (the reference shows a stand-in
// image). One with neither turns texturing off: no Texture is in force
// after it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scene/diagnostics.h"

// An SFImage: `components` bytes a pixel (1 grey, 2 grey and alpha, 3 RGB,
// 4 RGBA), rows left to right, the bottom row first, as the file gives them.
struct TextureImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t components = 0;
  std::vector<uint8_t> pixels;  // width · height · components bytes
  friend bool operator==(const TextureImage&, const TextureImage&) = default;
};

// The most pixels one image may have: 8192 x 8192. The reader stops with
// an error beyond it rather than hold gigabytes for one texture.
inline constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;

// Why an SFImage of this size cannot be read, or empty when it can: as in
// the reference library, no pixels at all (0 0 0) is an empty image, while
// a zero width with a height (or the other way round), a negative size or
// components outside 1..4 is an error; so is more than kMaxImagePixels.
inline std::string ImageSizeProblem(int64_t width, int64_t height, int64_t components) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 && height == 0) return {};
  if (width <= 0 || height <= 0 || components < 1 || components > 4) {
    return "an image of " + size + " pixels of " + std::to_string(components) + " components";
  }
  if (uint64_t(width) * uint64_t(height) > kMaxImagePixels) {
    return "an image of " + size + " pixels, more than the " + std::to_string(kMaxImagePixels) +
           " (8192 x 8192) an image may have here";
  }
  return {};
}

// How the image meets the material's colour (Texture2 `model`).
enum class TextureModel : uint8_t { kModulate, kDecal, kBlend, kReplace };

struct Texture {
  Place place;  // of the Texture2 node, for messages about its image
  // The file the image is in, as written; empty when the image given in
  // place is shown. When both are set, the file is shown where it is
  // found, else `image`. A relative name is looked for as written (from the working
  // folder) and then in `folders`, the folder of the file that holds the
  // node and those of the files that include it, innermost first: the
  // reference library's order.
  std::string filename;
  std::vector<std::filesystem::path> folders;
  std::shared_ptr<const TextureImage> image;  // the image given in place; null for none
  bool clampS = false;                        // wrapS CLAMP (else REPEAT)
  bool clampT = false;
  TextureModel model = TextureModel::kModulate;
  std::array<float, 3> blendColor{0, 0, 0};  // what BLEND mixes in

  // The same picture drawn the same way: equal names and folders, equal
  // images (by their pixels), equal wrapping and model. The place does not
  // count.
  bool SameAs(const Texture& other) const {
    return filename == other.filename && folders == other.folders &&
           (image == other.image || (image && other.image && *image == *other.image)) && clampS == other.clampS &&
           clampT == other.clampT && model == other.model && blendColor == other.blendColor;
  }
};
