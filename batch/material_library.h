// batch/material_library.h - the materials of a scene as a Wavefront .mtl file.
//
// Materials are numbered in the order they are first used, equal values
// (by their bits, and their names) sharing one number. A material is named
// by the DEF name of the node that gave it, else "material_N" (N its
// number); blanks, '#' and control bytes become '_', which every reader
// takes as part of a name, and a name already taken gets "_2", "_3"...:
//
//   newmtl material_1       (or newmtl Chrome for a DEF'd Material)
//   Ka 0.2 0.2 0.2          ambient colour
//   Kd 0.8 0 0              diffuse colour
//   Ks 0 0 0                specular colour
//   Ke 0.1 0 0              emissive colour, when it is not black
//   Ns 25.6                 specular exponent: shininess · 128, the scale of
//                           the renderers Inventor scenes were made for
//                           (OpenGL's largest exponent is 128)
//   d 1                     opacity: 1 − transparency
//   illum 2                 0 for a surface drawn unlit (LightModel
//                           BASE_COLOR: its diffuse colour as it is), else
//                           2 when there is a specular colour, else 1
//   map_Kd -clamp on wood.png   the texture in force (Texture2), when there
//                           is one: its image, named as Text is told;
//                           -clamp on when wrapS and wrapT are both CLAMP
//
// Equal textures (the same image or file, wrapped and mixed alike) share a
// number, from 1 in the order first used; a material with a texture differs
// from the same colours without one.
//
// Numbers are binary32 in their shortest form, as in the OBJ. Lines end in LF.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/geometry.h"

class MaterialLibrary {
 public:
  // The number of `material`, from 1; a new value is added to the text.
  uint32_t NumberOf(const SurfaceMaterial& material);
  // The name of a number NumberOf gave.
  const std::string& Name(uint32_t number) const { return names_[number - 1]; }

  bool empty() const { return count_ == 0; }
  uint32_t size() const { return count_; }
  // The textures the materials name, by number - 1.
  const std::vector<std::shared_ptr<const Texture>>& textures() const { return textures_; }
  // The whole file: a comment naming `source`, then every material;
  // `images` names the image of each texture (by number - 1) as map_Kd
  // gives it, relative to the .mtl. A texture without a name in `images`
  // (or an empty one) gets no map_Kd line.
  std::string Text(std::string_view source, std::span<const std::string> images = {}) const;

 private:
  struct Hash {
    size_t operator()(const SurfaceMaterial& material) const;
  };
  std::unordered_map<SurfaceMaterial, uint32_t, Hash> numbers_;
  std::vector<std::string> names_;  // by number - 1
  std::unordered_set<std::string> taken_;
  uint32_t TextureNumber(const std::shared_ptr<const Texture>& texture);

  uint32_t count_ = 0;
  // The text, cut after each material with a texture, where its map_Kd goes.
  std::vector<std::string> pieces_;
  std::vector<uint32_t> textureOfPiece_;  // parallel to pieces_
  std::string entries_;                   // what follows the last piece
  std::vector<std::shared_ptr<const Texture>> textures_;
};
