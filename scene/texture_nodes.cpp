// scene/texture_nodes.cpp - what a Texture2 node puts in force.
#include "scene/scene_drawer.h"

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

}  // namespace

std::shared_ptr<const Texture> SceneDrawer::TextureOf(const SceneNode& node) const {
  auto texture = std::make_shared<Texture>();
  texture->place = node.place;
  if (const FieldValue* image = GivenField(node, "image"); image && image->image && !image->image->pixels.empty()) {
    // An image given in place is what the reference library shows, also
    // when a filename is given too.
    texture->image = image->image;
  } else if (const FieldValue* filename = GivenField(node, "filename"); filename && !filename->word.empty()) {
    texture->filename = filename->word;
    for (auto folder = drawnFolders_.rbegin(); folder != drawnFolders_.rend(); ++folder) {
      texture->folders.push_back(*folder);
    }
    texture->folders.push_back(options_.folder);
  } else {
    return nullptr;  // neither: this Texture2 turns texturing off
  }
  if (const FieldValue* wrap = GivenField(node, "wrapS")) texture->clampS = wrap->word == "CLAMP";
  if (const FieldValue* wrap = GivenField(node, "wrapT")) texture->clampT = wrap->word == "CLAMP";
  if (const FieldValue* model = GivenField(node, "model")) texture->model = ModelNamed(model->word);
  if (const FieldValue* colour = GivenField(node, "blendColor"); colour && colour->floats.size() >= 3) {
    texture->blendColor = {colour->floats[0], colour->floats[1], colour->floats[2]};
  }
  return texture;
}
