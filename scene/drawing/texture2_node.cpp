// scene/drawing/texture2_node.cpp - what a Texture2 node puts in force.
#include "scene/drawing/scene_drawer.h"

namespace {

// The field's value, or null when the file did not give it or ignored it (~).
const FieldValue* GivenField(const SceneNode& node, std::string_view name) {
  const FieldValue* value = node.Field(name);
  return value && !value->ignored ? value : nullptr;
}

TextureModel ModelNamed(std::string_view name) {
  if (name == "DECAL") return TextureModel::kDecal;
  if (name == "BLEND") return TextureModel::kBlend;
  if (name == "REPLACE") return TextureModel::kReplace;
  return TextureModel::kModulate;
}

// True when the file gave field `first` before field `second` (both given).
bool ComesBefore(const SceneNode& node, std::string_view first, std::string_view second) {
  const int a = node.kind->FindField(first), b = node.kind->FindField(second);
  for (const auto& [index, value] : node.fields) {
    if (index == a) return true;
    if (index == b) return false;
  }
  return false;
}

}  // namespace

std::shared_ptr<const Texture> SceneDrawer::TextureOf(const SceneNode& node) const {
  const FieldValue* image = GivenField(node, "image");
  const FieldValue* filename = GivenField(node, "filename");
  const bool hasImage = image && image->image && !image->image->pixels.empty();
  const bool hasFile = filename && !filename->word.empty();
  if (!hasImage && !hasFile) return nullptr;  // neither: this Texture2 turns texturing off
  auto texture = std::make_shared<Texture>();
  texture->place = node.place;
  if (hasImage) texture->image = image->image;
  // In the reference library the field written last decides: an image
  // after the filename replaces the file's picture, and a filename after
  // the image replaces it with the file's, where that file can be read.
  if (hasFile && !(hasImage && ComesBefore(node, "filename", "image"))) {
    texture->filename = filename->word;
    for (auto folder = drawnFolders_.rbegin(); folder != drawnFolders_.rend(); ++folder) {
      texture->folders.push_back(*folder);
    }
    texture->folders.push_back(options_.folder);
  }
  if (const FieldValue* wrap = GivenField(node, "wrapS")) texture->clampS = wrap->word == "CLAMP";
  if (const FieldValue* wrap = GivenField(node, "wrapT")) texture->clampT = wrap->word == "CLAMP";
  if (const FieldValue* model = GivenField(node, "model")) texture->model = ModelNamed(model->word);
  if (const FieldValue* colour = GivenField(node, "blendColor"); colour && colour->floats.size() >= 3) {
    texture->blendColor = {colour->floats[0], colour->floats[1], colour->floats[2]};
  }
  return texture;
}
