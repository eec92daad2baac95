// batch/gltf_images.cpp - texture images as a .glb or .gltf holds them.
#include "batch/gltf_images.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>

#include "batch/sgi_image.h"
#include "scene/shown_text.h"

namespace {

std::optional<std::string> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool StartsWith(const std::string& bytes, std::string_view magic) { return bytes.starts_with(magic); }

// The file's image as a .glb embeds it, or a URI with the reason it is
// not embedded (empty when the file cannot be read: the plan has said so).
GltfWriter::ImageSource FileImage(const std::filesystem::path& path, const std::string& uri, std::string& why) {
  std::optional<std::string> bytes = FileBytes(path);
  if (!bytes) return {uri, nullptr, nullptr, {}};
  if (StartsWith(*bytes, "\x89PNG\r\n\x1a\n")) {
    return {{}, nullptr, std::make_shared<const std::string>(std::move(*bytes)), "image/png"};
  }
  if (StartsWith(*bytes, "\xff\xd8\xff")) {
    return {{}, nullptr, std::make_shared<const std::string>(std::move(*bytes)), "image/jpeg"};
  }
  if (LooksLikeSgiImage(*bytes)) {
    if (std::optional<TextureImage> image = DecodeSgiImage(*bytes)) {
      return {{}, std::make_shared<const TextureImage>(std::move(*image)), nullptr, {}};
    }
    why = "an SGI image of 16-bit channels or damaged";
  } else {
    why = "neither PNG, JPEG nor an SGI image";
  }
  return {uri, nullptr, nullptr, {}};
}

}  // namespace

GltfImages GltfImageSources(const std::vector<std::shared_ptr<const Texture>>& textures, const TexturePlan& plan,
                            bool binary, const std::filesystem::path& output, Warnings& warnings) {
  GltfImages result;
  result.sources.resize(plan.mapNames.size());
  // Textures naming one file share its bytes.
  std::unordered_map<std::string, GltfWriter::ImageSource> byName;
  for (size_t i = 0; i < plan.mapNames.size(); ++i) {
    const std::string& name = plan.mapNames[i];
    GltfWriter::ImageSource& source = result.sources[i];
    source.uri = name;
    if (name.empty()) continue;
    bool own = false;
    for (const ImageFile& image : plan.images) {
      if (std::filesystem::path(image.path).filename() != name) continue;
      if (binary) source = {{}, image.image, nullptr, {}};  // the scene's own image
      own = true;
    }
    if (own) continue;
    auto found = byName.find(name);
    if (found == byName.end()) {
      std::string why;
      GltfWriter::ImageSource file = FileImage(output.parent_path() / name, name, why);
      if (!why.empty()) {
        warnings.Add("texture-not-embedded:" + name, textures[i]->place,
                     "Texture2 image '" + ShownText(name, kShownPieceBytes) + "' is " + why +
                         ", which glTF cannot hold: the " + (binary ? ".glb" : ".gltf") + " refers to it by name");
      }
      if (!binary && file.file) {
        file = {name, nullptr, nullptr, {}};  // a PNG or JPEG file, named where it is
      } else if (!binary && file.image) {
        // An SGI image's PNG beside the .gltf.
        const std::string png = output.stem().string() + "_" +
                                std::to_string(plan.images.size() + result.pngs.size() + 1) + ".png";
        result.pngs.push_back(ImageFile{(output.parent_path() / png).string(), file.image});
        file = {png, nullptr, nullptr, {}};
      }
      found = byName.emplace(name, std::move(file)).first;
    }
    source = found->second;
  }
  return result;
}
