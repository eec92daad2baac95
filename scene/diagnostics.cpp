// scene/diagnostics.cpp - warnings counted per kind.
#include "scene/diagnostics.h"

void Warnings::Add(std::string_view kind, Place place, std::string_view message) {
  if (auto found = positions_.find(kind); found != positions_.end()) {
    ++warnings_[found->second].count;
    return;
  }
  // The position is taken before the push, so it is the index the new warning gets: 0 for the
  // first kind.
  positions_.emplace(std::string(kind), warnings_.size());
  warnings_.push_back(Warning{std::string(kind), std::string(message), place, 1});
}
