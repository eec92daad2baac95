// batch/material_library.h - the materials of a scene as a Wavefront .mtl file.
//
// Materials are numbered in the order they are first used, equal values
// (by their bits) sharing one number, and named "material_N":
//
//   newmtl material_1
//   Ka 0.2 0.2 0.2          ambient colour
//   Kd 0.8 0 0              diffuse colour
//   Ks 0 0 0                specular colour
//   Ke 0 0 0                emissive colour
//   Ns 25.6                 specular exponent: shininess · 128, the scale of
//                           the renderers Inventor scenes were made for
//                           (OpenGL's largest exponent is 128)
//   d 1                     opacity: 1 − transparency
//   illum 2                 2 when there is a specular colour, else 1
//
// Numbers are binary32 in their shortest form, as in the OBJ. Lines end in LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "scene/geometry.h"

class MaterialLibrary {
 public:
  // The number of `material`, from 1; a new value is added to the text.
  uint32_t NumberOf(const SurfaceMaterial& material);
  // "material_N" for a number NumberOf gave.
  static std::string Name(uint32_t number);

  bool empty() const { return count_ == 0; }
  uint32_t size() const { return count_; }
  // The whole file: a comment naming `source`, then every material.
  std::string Text(std::string_view source) const;

 private:
  struct Hash {
    size_t operator()(const SurfaceMaterial& material) const;
  };
  std::unordered_map<SurfaceMaterial, uint32_t, Hash> numbers_;
  uint32_t count_ = 0;
  std::string entries_;
};
