// batch/material_library.cpp - newmtl entries, written once per distinct material.
#include "batch/material_library.h"

#include <bit>
#include <functional>

#include "batch/obj_numbers.h"
#include "scene/shape_names.h"

namespace {

// Builds the text of a material file as materials are first met. NumberOf looks a material up by
// value and, when it is new, gives it the next number and a unique name and appends its entry to
// entries_. Text can therefore be asked for at any point: it puts a heading line before the
// entries gathered so far.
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

bool IsBlack(const Vec3& colour) { return colour.x == 0 && colour.y == 0 && colour.z == 0; }

}  // namespace

// Materials that compare equal must hash alike or the map would miss them.
size_t MaterialLibrary::Hash::operator()(const SurfaceMaterial& material) const {
  const float values[] = {material.ambient.x,  material.ambient.y,  material.ambient.z,  material.diffuse.x,
                          material.diffuse.y,  material.diffuse.z,  material.specular.x, material.specular.y,
                          material.specular.z, material.emissive.x, material.emissive.y, material.emissive.z,
                          material.shininess,  material.transparency, material.lit ? 1.0f : 0.0f};
  uint64_t hash = std::hash<std::string>()(material.name);
  for (const float value : values) {
    hash ^= std::bit_cast<uint32_t>(value + 0.0f);  // -0 equals 0, so it hashes as 0
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

uint32_t MaterialLibrary::NumberOf(const SurfaceMaterial& material) {
  // The number is stored before count_ grows, and count_ grows only for a new material, so numbers
  // run 1, 2, 3 without gaps.
  const auto [entry, isNew] = numbers_.try_emplace(material, count_ + 1);
  if (!isNew) return entry->second;
  ++count_;
  const std::string base = material.name.empty() ? "material_" + std::to_string(count_) : ReadableName(material.name);
  std::string name = base;
  // Different materials may share a name: three called steel become steel, steel_2 and steel_3.
  // Generated names pass through the same check, as a scene may use material_2 itself.
  for (uint32_t suffix = 2; !taken_.insert(name).second; ++suffix) name = base + "_" + std::to_string(suffix);
  names_.push_back(name);
  entries_ += "\nnewmtl " + name + "\n";
  AppendColour(entries_, "Ka", material.ambient);
  AppendColour(entries_, "Kd", material.diffuse);
  AppendColour(entries_, "Ks", material.specular);
  // A black Ke says nothing, and some readers warn about it.
  if (!IsBlack(material.emissive)) AppendColour(entries_, "Ke", material.emissive);
  entries_ += "Ns";
  AppendNumber(entries_, material.shininess * 128.0f);
  entries_ += "\nd";
  // Transparency is turned round into opacity: 0.25 is written as "d 0.75".
  AppendNumber(entries_, 1.0f - material.transparency);
  // Being unlit is tested first, so an unlit material gets 0 even with a specular colour.
  entries_ += !material.lit                 ? "\nillum 0\n"
              : !IsBlack(material.specular) ? "\nillum 2\n"
                                            : "\nillum 1\n";
  return count_;
}

std::string MaterialLibrary::Text(std::string_view source) const {
  std::string text = "# korvel " KORVEL_VERSION " from ";
  text += source;
  text += '\n';
  return text + entries_;
}
