// scene/drawing/shape_names.cpp - unique shape names.
#include "scene/drawing/shape_names.h"

// Gives each shape a name not handed out before. Next keeps a shape's own cleaned name if Given
// does not know it; otherwise Numbered raises the base's counter past any number held in
// ownGiven_. Given reads used numbers off those counters, so they must never go down.
std::string ShapeNames::Numbered(std::string_view base) {
  uint64_t& counter = counters_[std::string(base)];
  for (;;) {
    std::string name = std::string(base) + "_" + std::to_string(++counter);
    if (!ownGiven_.contains(name)) return name;
  }
}

bool ShapeNames::Given(const std::string& name) const {
  if (ownGiven_.contains(name)) return true;
  size_t bar = name.rfind('_');
  if (bar == std::string::npos || bar + 1 == name.size()) return false;
  // With the counter of "Arm" at 12, "Arm_7" is taken and "Arm_13" is free. Nineteen digits cannot
  // overflow uint64_t.
  std::string_view digits = std::string_view(name).substr(bar + 1);
  // Numbers are written without leading zeros, and fit in 64 bits.
  if (digits[0] == '0' || digits.size() > 19) return false;
  uint64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + uint64_t(c - '0');
  }
  auto counter = counters_.find(name.substr(0, bar));
  return counter != counters_.end() && number <= counter->second;
}

std::string ReadableName(std::string_view name) {
  std::string safe(name);
  for (char& byte : safe) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes
    // without this cast.
    const auto value = static_cast<unsigned char>(byte);
    if (value <= 0x20 || value == 0x7f || byte == '#') byte = '_';
  }
  return safe;
}

std::string ShapeNames::Next(std::string_view own, std::string_view ancestor, std::string_view kind) {
  if (!own.empty()) {
    std::string name = ReadableName(own);
    if (!Given(name)) {
      ownGiven_.insert(name);
      return name;
    }
    // A second "Arm" becomes "Arm_1".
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
