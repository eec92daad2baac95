// scene/shape_names.cpp - unique shape names.
#include "scene/shape_names.h"

std::string ShapeNames::Numbered(std::string_view base) {
  uint64_t& counter = counters_[std::string(base)];
  for (;;) {
    std::string name = std::string(base) + "_" + std::to_string(++counter);
    if (given_.insert(name).second) return name;
  }
}

std::string ShapeNames::Next(std::string_view own, std::string_view ancestor, std::string_view kind) {
  if (!own.empty()) {
    if (given_.insert(std::string(own)).second) return std::string(own);
    return Numbered(own);
  }
  return Numbered(ancestor.empty() ? kind : ancestor);
}

bool IsWriterSharingName(std::string_view name) {
  if (name.size() < 2 || name[0] != '+') return false;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
