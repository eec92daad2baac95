// batch/texture_files.cpp - image names for map_Kd, and the PNGs to write.
#include "batch/texture_files.h"

#include <optional>
#include <system_error>

#include "scene/shown_text.h"

namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// Where the reference library would read the image from, or nothing.
std::optional<fs::path> FindImage(const Texture& texture) {
  const fs::path name(texture.filename);
  if (IsFile(name)) return name;
  if (name.is_absolute()) return std::nullopt;
  for (const fs::path& folder : texture.folders) {
    if (IsFile(folder / name)) return folder / name;
  }
  return std::nullopt;
}

// `path` as seen from `folder`: relative when both are on one tree.
std::string RelativeTo(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path from = fs::absolute(folder.empty() ? fs::path(".") : folder, error).lexically_normal();
  const fs::path to = fs::absolute(path, error).lexically_normal();
  const fs::path relative = to.lexically_relative(from);
  return (relative.empty() ? to : relative).generic_string();
}

bool HasControlBytes(std::string_view name) {
  for (const char byte : name) {
    if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

const char* ModelName(TextureModel model) {
  switch (model) {
    case TextureModel::kDecal:
      return "DECAL";
    case TextureModel::kBlend:
      return "BLEND";
    case TextureModel::kReplace:
      return "REPLACE";
    case TextureModel::kModulate:
      break;
  }
  return "MODULATE";
}

void WarnWhatMtlCannotSay(const Texture& texture, Warnings& warnings) {
  if (texture.model != TextureModel::kModulate) {
    const std::string model = ModelName(texture.model);
    warnings.Add("texture-model:" + model, texture.place,
                 "Texture2 model " + model + " has no form in a .mtl file: readers multiply the image by the "
                 "diffuse colour, as MODULATE does");
  }
  if (texture.clampS != texture.clampT) {
    warnings.Add("texture-wrap", texture.place,
                 "Texture2 wrapS and wrapT differ; a .mtl clamps both directions or neither: written repeating");
  }
}

// The map_Kd name of a texture that shows a file; empty when no line can
// carry it.
std::string FileMapName(const Texture& texture, const fs::path& materialFolder, Warnings& warnings) {
  std::string name;
  if (std::optional<fs::path> found = FindImage(texture)) {
    name = RelativeTo(*found, materialFolder);
  } else {
    warnings.Add("texture-missing:" + texture.filename, texture.place,
                 "Texture2 image " + Quoted(texture.filename) +
                     " is not found (as written, nor beside the file naming it); map_Kd names it all the same");
    const fs::path written(texture.filename);
    name = written.is_absolute() || texture.folders.empty() ? written.generic_string()
                                                            : RelativeTo(texture.folders.front() / written, materialFolder);
  }
  if (HasControlBytes(name)) {
    warnings.Add("texture-name", texture.place,
                 "Texture2 image " + Quoted(name) +
                     " has a control byte in its name, which a map_Kd line cannot carry: no map_Kd written");
    name.clear();
  }
  return name;
}

// True when the texture shows its file: it has no image of its own, or
// the file is found (a file not found leaves the image given, as in the
// reference, with a warning).
bool ShowsFile(const Texture& texture, Warnings& warnings) {
  if (texture.filename.empty()) return false;
  if (!texture.image || FindImage(texture)) return true;
  warnings.Add("texture-missing:" + texture.filename, texture.place,
               "Texture2 image " + Quoted(texture.filename) +
                   " is not found (as written, nor beside the file naming it); the image given in place is written "
                   "instead");
  return false;
}

// The name of the PNG of `image`: the one already planned for equal
// pixels, else a new one, NAME_N.png beside the .mtl.
std::string PngName(const std::shared_ptr<const TextureImage>& image, const fs::path& folder,
                    const std::string& stem, std::vector<ImageFile>& images) {
  size_t index = 0;
  while (index < images.size() && *images[index].image != *image) ++index;
  const std::string file = stem + "_" + std::to_string(index + 1) + ".png";
  if (index == images.size()) images.push_back(ImageFile{(folder / file).string(), image});
  return file;
}

}  // namespace

TexturePlan PlanTextures(const std::vector<std::shared_ptr<const Texture>>& textures,
                         const fs::path& materialPath, Warnings& warnings) {
  TexturePlan plan;
  const fs::path folder = materialPath.parent_path();
  const std::string stem = materialPath.stem().string();
  for (const auto& texture : textures) {
    WarnWhatMtlCannotSay(*texture, warnings);
    plan.mapNames.push_back(ShowsFile(*texture, warnings) ? FileMapName(*texture, folder, warnings)
                                                          : PngName(texture->image, folder, stem, plan.images));
  }
  return plan;
}
