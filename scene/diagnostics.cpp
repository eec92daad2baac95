// scene/diagnostics.cpp - warnings counted per kind.
#include "scene/diagnostics.h"

void Warnings::Add(std::string_view kind, Place place, std::string_view message) {
  // A file has a handful of kinds, so a scan beats a map here.
  for (Warning& warning : warnings_) {
    if (warning.kind == kind) {
      ++warning.count;
      return;
    }
  }
  warnings_.push_back(Warning{std::string(kind), std::string(message), place, 1});
}
