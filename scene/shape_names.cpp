// scene/shape_names.cpp - unique shape names.
#include "scene/shape_names.h"

// Hands out names that have not been given before: a shape's own name once cleaned, or else a
// numbered one built on that name, the ancestor's or the kind. The set given_ is shared by both
// routes, so if "Cube_1" was already taken as an own name, numbering "Cube" moves on to "Cube_2".
std::string ShapeNames::Numbered(std::string_view base) {
  uint64_t& counter = counters_[std::string(base)];
  for (;;) {
    std::string name = std::string(base) + "_" + std::to_string(++counter);
    if (given_.insert(name).second) return name;
  }
}

std::string ReadableName(std::string_view name) {
  std::string safe(name);
  for (char& byte : safe) {
    const auto value = static_cast<unsigned char>(byte);
    // Bytes from 0x80 up stay, which keeps UTF-8 characters whole.
    if (value <= 0x20 || value == 0x7f || byte == '#') byte = '_';
  }
  return safe;
}

std::string ShapeNames::Next(std::string_view own, std::string_view ancestor, std::string_view kind) {
  if (!own.empty()) {
    std::string name = ReadableName(own);
    if (given_.insert(name).second) return name;
    return Numbered(name);
  }
  return Numbered(ancestor.empty() ? kind : ReadableName(ancestor));
}

bool IsWriterSharingName(std::string_view name) {
  if (name.size() < 2 || name[0] != '+') return false;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
