// batch/sgi_image.cpp - SGI image files: a 512-byte header, then each
// channel's rows bottom first, verbatim or as runs.
#include "batch/sgi_image.h"

#include <cstdint>
#include <vector>

namespace {

uint32_t BigEndian(std::string_view bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

// One run-length row of `width` bytes from `at` into `row`; false when the
// runs leave the file or overfill the row.
bool DecodeRow(std::string_view bytes, size_t at, uint8_t* row, uint32_t width) {
  uint32_t filled = 0;
  for (;;) {
    if (at >= bytes.size()) return false;
    const auto packet = uint8_t(bytes[at++]);
    const uint32_t count = packet & 0x7f;
    if (count == 0) return filled == width;
    if (filled + count > width) return false;
    if (packet & 0x80) {  // `count` bytes as they are
      if (at + count > bytes.size()) return false;
      for (uint32_t i = 0; i < count; ++i) row[filled++] = uint8_t(bytes[at++]);
    } else {  // one byte `count` times
      if (at >= bytes.size()) return false;
      const auto value = uint8_t(bytes[at++]);
      for (uint32_t i = 0; i < count; ++i) row[filled++] = value;
    }
  }
}

}  // namespace

bool LooksLikeSgiImage(std::string_view bytes) { return bytes.size() >= 512 && BigEndian(bytes, 0, 2) == 474; }

std::optional<TextureImage> DecodeSgiImage(std::string_view bytes) {
  if (!LooksLikeSgiImage(bytes)) return std::nullopt;
  const uint32_t storage = uint8_t(bytes[2]), bytesPerChannel = uint8_t(bytes[3]);
  const uint32_t dimension = BigEndian(bytes, 4, 2);
  const uint32_t width = BigEndian(bytes, 6, 2);
  const uint32_t height = dimension >= 2 ? BigEndian(bytes, 8, 2) : 1;
  const uint32_t channels = dimension >= 3 ? BigEndian(bytes, 10, 2) : 1;
  if (storage > 1 || bytesPerChannel != 1 || dimension < 1 || dimension > 3) return std::nullopt;
  if (width == 0 || height == 0 || channels == 0 || channels > 4) return std::nullopt;
  if (uint64_t(width) * height > kMaxImagePixels) return std::nullopt;
  TextureImage image;
  image.width = width, image.height = height, image.components = channels;
  image.pixels.resize(size_t(width) * height * channels);
  std::vector<uint8_t> row(width);
  const size_t rows = size_t(height) * channels;
  if (storage == 1 && 512 + rows * 8 > bytes.size()) return std::nullopt;
  for (uint32_t channel = 0; channel < channels; ++channel) {
    for (uint32_t y = 0; y < height; ++y) {
      const size_t index = size_t(channel) * height + y;
      if (storage == 0) {
        const size_t at = 512 + index * width;
        if (at + width > bytes.size()) return std::nullopt;
        for (uint32_t x = 0; x < width; ++x) row[x] = uint8_t(bytes[at + x]);
      } else if (!DecodeRow(bytes, BigEndian(bytes, 512 + index * 4, 4), row.data(), width)) {
        return std::nullopt;
      }
      // Interleave: the pixel's channels side by side, rows bottom first.
      for (uint32_t x = 0; x < width; ++x) {
        image.pixels[(size_t(y) * width + x) * channels + channel] = row[x];
      }
    }
  }
  return image;
}
