// texture_readback SCENE.iv CONVERTED.obj
//
// The read-back check of texture images: every image the reference
// library hands a triangle of SCENE (SoCallbackAction::getTextureImage,
// the Texture2's SFImage as Coin read it, ASCII or binary) must be the
// pixels of a PNG that korvel's .mtl names for a material, as assimp loads
// the OBJ and .mtl; the PNG is decoded with libpng, and its top row is the
// SFImage's last (an SFImage lists its bottom row first). Every texture a
// material names must be a file that exists.
//
// Prints one line of counts; exit status 0 when all agree, 1 otherwise
// (the differences on standard error), 2 usage or unreadable files.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>
#include <png.h>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0, components = 0;
  std::vector<unsigned char> pixels;  // bottom row first
  bool operator<(const Image& other) const {
    return std::tie(width, height, components, pixels) <
           std::tie(other.width, other.height, other.components, other.pixels);
  }
  bool operator==(const Image& other) const = default;
};

void CollectImage(void* data, SoCallbackAction* action, const SoPrimitiveVertex*, const SoPrimitiveVertex*,
                  const SoPrimitiveVertex*) {
  SbVec2s size;
  int components = 0;
  const unsigned char* bytes = action->getTextureImage(size, components);
  if (!bytes || size[0] <= 0 || size[1] <= 0) return;
  Image image{size[0], size[1], components, {}};
  image.pixels.assign(bytes, bytes + size_t(size[0]) * size_t(size[1]) * size_t(components));
  static_cast<std::set<Image>*>(data)->insert(std::move(image));
}

// The PNG's pixels with as many components as it has, bottom row first.
bool ReadPng(const std::string& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
  png.format = colour ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB) : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
  image.width = int(png.width);
  image.height = int(png.height);
  image.components = int(PNG_IMAGE_PIXEL_CHANNELS(png.format));
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  // A negative stride stores the last row first: the SFImage's order.
  const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(png));
  return png_image_finish_read(&png, nullptr, image.pixels.data(), stride, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: texture_readback SCENE.iv CONVERTED.obj\n");
    return 2;
  }
  SoDB::init();
  SoInput input;
  if (!input.openFile(argv[1])) return 2;
  SoSeparator* root = SoDB::readAll(&input);
  if (!root) return 2;
  root->ref();
  std::set<Image> expected;
  SoCallbackAction action;
  action.addTriangleCallback(SoShape::getClassTypeId(), CollectImage, &expected);
  action.apply(root);
  root->unref();

  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(argv[2], 0);
  if (!scene) {
    std::fprintf(stderr, "assimp: %s\n", importer.GetErrorString());
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[2]).parent_path();
  std::set<Image> written;
  int named = 0, faults = 0;
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    aiString path;
    if (scene->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS) continue;
    ++named;
    const std::filesystem::path file = folder / path.C_Str();
    Image image;
    if (!std::filesystem::is_regular_file(file)) {
      std::fprintf(stderr, "material %s names %s, which does not exist\n", scene->mMaterials[i]->GetName().C_Str(),
                   file.c_str());
      ++faults;
    } else if (file.extension() == ".png" && ReadPng(file.string(), image)) {
      written.insert(std::move(image));
    }
  }
  for (const Image& image : expected) {
    if (written.count(image) == 0) {
      std::fprintf(stderr, "the %d x %d image of %d components is in no PNG the .mtl names\n", image.width,
                   image.height, image.components);
      ++faults;
    }
  }
  std::printf("%zu images, %d materials with a texture, %zu PNGs read\n", expected.size(), named, written.size());
  return faults == 0 ? 0 : 1;
}
