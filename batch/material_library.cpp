// batch/material_library.cpp - newmtl entries, written once per distinct material.
#include "batch/material_library.h"

#include <bit>
#include <functional>

#include "batch/obj_numbers.h"
#include "scene/drawing/shape_names.h"

namespace {

// Builds the text of an .mtl file as materials come in, and puts the image names in at the end.
// NumberOf looks a material up by value and, when it is new, gives it the next number and a unique
// name and appends its newmtl entry to entries_. A material with a texture closes the current
// piece, so that Text can later insert a map_Kd line at that cut. Pieces, their texture numbers
// and the texture list must therefore stay in step.
void AppendNumber(std::string& text, float value) {
  char digits[kCoordinateRoom];
  text += ' ';
  text.append(digits, WriteCoordinate(digits, value));
}

void AppendColour(std::string& text, const char* key, Vec3 colour) {
  text += key;
  AppendNumber(text, colour.x);
  AppendNumber(text, colour.y);
  AppendNumber(text, colour.z);
  text += '\n';
}

// Compares by value, so -0 counts as black too; a NaN component does not.
bool IsBlack(const Vec3& colour) { return colour.x == 0 && colour.y == 0 && colour.z == 0; }

// The map_Kd line of `texture`, whose image is named `image`.
std::string MapLine(const Texture& texture, std::string_view image) {
  std::string line = "map_Kd ";
  // MTL's -clamp holds for both directions at once.
  if (texture.clampS && texture.clampT) line += "-clamp on ";
  line += image;
  line += '\n';
  return line;
}

}  // namespace

// Mixes in one number at a time, multiplying after each, so the same values in another order
// generally hash differently.
size_t MaterialLibrary::Hash::operator()(const SurfaceMaterial& material) const {
  const float values[] = {material.ambient.x,  material.ambient.y,  material.ambient.z,  material.diffuse.x,
                          material.diffuse.y,  material.diffuse.z,  material.specular.x, material.specular.y,
                          material.specular.z, material.emissive.x, material.emissive.y, material.emissive.z,
                          material.shininess,  material.transparency, material.lit ? 1.0f : 0.0f};
  uint64_t hash = std::hash<std::string>()(material.name);
  if (const Texture* texture = material.texture.get()) {
    // What equal textures share cheaply; their pixels are compared only
    // when the rest is equal.
    hash ^= std::hash<std::string>()(texture->filename) + 0x9e3779b97f4a7c15ull;
    if (texture->image) hash ^= (uint64_t(texture->image->width) << 32) ^ texture->image->height;
  }
  for (const float value : values) {
    hash ^= std::bit_cast<uint32_t>(value + 0.0f);  // -0 equals 0, so it hashes as 0
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

uint32_t MaterialLibrary::NumberOf(const SurfaceMaterial& material) {
  // The number is count_ + 1 because count_ is raised only once the material proves new; an equal
  // material returns its earlier number and adds no text.
  const auto [entry, isNew] = numbers_.try_emplace(material, count_ + 1);
  if (!isNew) return entry->second;
  ++count_;
  const std::string base = material.name.empty() ? "material_" + std::to_string(count_) : ReadableName(material.name);
  std::string name = base;
  // Tries names until one is free: with "Chrome" and "Chrome_2" both taken, the next Chrome
  // becomes "Chrome_3".
  for (uint32_t suffix = 2; !taken_.insert(name).second; ++suffix) name = base + "_" + std::to_string(suffix);
  names_.push_back(name);
  entries_ += "\nnewmtl " + name + "\n";
  AppendColour(entries_, "Ka", material.ambient);
  AppendColour(entries_, "Kd", material.diffuse);
  AppendColour(entries_, "Ks", material.specular);
  // A black Ke says nothing, and some readers warn about it.
  if (!IsBlack(material.emissive)) AppendColour(entries_, "Ke", material.emissive);
  entries_ += "Ns";
  // A shininess of 0.2 gives 25.6; below, a transparency of 0.25 gives d 0.75.
  AppendNumber(entries_, material.shininess * 128.0f);
  entries_ += "\nd";
  AppendNumber(entries_, 1.0f - material.transparency);
  entries_ += !material.lit                 ? "\nillum 0\n"
              : !IsBlack(material.specular) ? "\nillum 2\n"
                                            : "\nillum 1\n";
  if (material.texture) {
    // The image's name depends on where the files go: filled in by Text.
    pieces_.push_back(std::move(entries_));
    // A moved-from string has no specified content, so it is emptied before the next entry is
    // appended.
    entries_.clear();
    textureOfPiece_.push_back(TextureNumber(material.texture));
  }
  return count_;
}

// A linear search by SameAs, so two separate objects holding equal textures get one number; the
// first one is kept.
uint32_t MaterialLibrary::TextureNumber(const std::shared_ptr<const Texture>& texture) {
  for (size_t i = 0; i < textures_.size(); ++i) {
    if (textures_[i]->SameAs(*texture)) return uint32_t(i + 1);
  }
  textures_.push_back(texture);
  return uint32_t(textures_.size());
}


std::string MaterialLibrary::Text(std::string_view source, std::span<const std::string> images) const {
  std::string text = "# korvel " KORVEL_VERSION " from ";
  text += source;
  text += '\n';
  for (size_t i = 0; i < pieces_.size(); ++i) {
    text += pieces_[i];
    const uint32_t texture = textureOfPiece_[i];
    // Texture numbers start at 1, so texture 2 needs at least two images and reads images[1].
    if (texture <= images.size() && !images[texture - 1].empty()) text += MapLine(*textures_[texture - 1], images[texture - 1]);
  }
  return text + entries_;
}
