// scene/shown_text.cpp - escaping and cutting input bytes for messages.
#include "scene/shown_text.h"

#include <cstdint>

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// The length of the character that starts at `at` when it may be shown as
// it is, or 0 when its first byte must be escaped.
size_t ShowableLength(std::string_view text, size_t at) {
  const unsigned char first = static_cast<unsigned char>(text[at]);
  if (first < 0x20 || first == 0x7f) return 0;
  if (first < 0x80) return 1;
  size_t length;
  uint32_t code;
  uint32_t smallest;
  if (first >= 0xc2 && first <= 0xdf) {
    length = 2, code = first & 0x1fu, smallest = 0xa0;  // below 0xa0: C1 controls
  } else if (first >= 0xe0 && first <= 0xef) {
    length = 3, code = first & 0x0fu, smallest = 0x800;
  } else if (first >= 0xf0 && first <= 0xf4) {
    length = 4, code = first & 0x07u, smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if (!IsContinuation(next)) return 0;
    code = code << 6 | (next & 0x3fu);
  }
  const bool surrogate = code >= 0xd800 && code <= 0xdfff;
  if (code < smallest || surrogate || code > 0x10ffff) return 0;
  return length;
}

}  // namespace

std::string ShownText(std::string_view text, size_t maxBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    const size_t length = ShowableLength(text, at);
    const size_t pieceBytes = length == 0 ? 4 : length;
    if (shown.size() + pieceBytes > maxBytes) return shown + "...";
    if (length == 0) {
      const unsigned char byte = static_cast<unsigned char>(text[at]);
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
      ++at;
    } else {
      shown.append(text, at, length);
      at += length;
    }
  }
  return shown;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += ShownText(text, kShownPieceBytes);
  quoted += '\'';
  return quoted;
}
