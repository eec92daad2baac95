// batch/texture_files.h - where the images of a scene's textures go, and
// how the .mtl names them.
//
// A texture whose image is given in place (an SFImage) gets a PNG beside
// the .mtl, named after it: robot.mtl's images are robot_1.png,
// robot_2.png, ... in the order first used; textures with equal pixels
// share one. A texture that names a file is found as the reference library
// finds it: the name as written (from the working folder), then in the
// folder of the file holding the Texture2 and those of the files including
// it; map_Kd names the file found, relative to the .mtl's folder. A file
// found nowhere is a warning, and map_Kd names it as it would stand beside
// the file naming it, for when it is put there; a texture that also has an
// image of its own (given before the filename) shows that image instead.
//
// What a .mtl cannot say is a warning, once per kind: a model other than
// MODULATE (readers multiply the image by the diffuse colour), and wrapS
// and wrapT that differ (-clamp holds for both directions; written
// repeating).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/texture.h"

// A PNG to write: its path, and the image it holds.
struct ImageFile {
  std::string path;
  std::shared_ptr<const TextureImage> image;
};

struct TexturePlan {
  // Per texture (the library's number - 1): the name map_Kd gives, relative
  // to the .mtl; empty where no map_Kd line can carry the name (it holds a
  // line break or another control byte: a warning).
  std::vector<std::string> mapNames;
  std::vector<ImageFile> images;  // the PNGs to write beside the .mtl, one per distinct image
};

TexturePlan PlanTextures(const std::vector<std::shared_ptr<const Texture>>& textures,
                         const std::filesystem::path& materialPath, Warnings& warnings);
