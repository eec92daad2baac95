// batch/png_image.cpp - PNG bytes through libpng, written to memory.
#include "batch/png_image.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
  bytes->append(reinterpret_cast<const char*>(data), size);
}

void FlushNothing(png_structp) {}

int ColourType(uint32_t components) {
  switch (components) {
    case 1:
      return PNG_COLOR_TYPE_GRAY;
    case 2:
      return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3:
      return PNG_COLOR_TYPE_RGB;
    default:
      return PNG_COLOR_TYPE_RGBA;
  }
}

// libpng reports failure by a long jump back here; nothing here has a
// destructor to skip (the caller owns the rows and the bytes).
bool Encode(const TextureImage& image, png_bytep* rows, std::string& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, image.width, image.height, 8, ColourType(image.components), PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::string> PngBytes(const TextureImage& image) {
  const size_t rowBytes = size_t(image.width) * image.components;
  std::vector<png_bytep> rows(image.height);
  // The SFImage's last row is the top of the picture: the PNG's first.
  auto* pixels = const_cast<png_bytep>(image.pixels.data());
  for (size_t row = 0; row < image.height; ++row) rows[row] = pixels + (image.height - 1 - row) * rowBytes;
  std::string bytes;
  if (!Encode(image, rows.data(), bytes)) return std::nullopt;
  return bytes;
}
