// scene/kind_tables.h - how the tables of built-in types are written.
//
// node_kinds.cpp holds the nodes a scene is made of; the interaction
// handles (draggers, interaction_kinds.cpp) and the engines
// (engine_kinds.cpp) have tables of their own, since the conversion only
// needs their field types, to read past them. FindNodeKind looks in all three.
#pragma once

#include <span>
#include <string_view>

#include "scene/node_kinds.h"

struct KindEntry {
  std::string_view name;
  NodeRole role;
  bool group;
  // "Type name, Type name*, Type a b c": a * marks a field the conversion
  // reads; several names after one type are fields of that type.
  std::string_view fields;
  // The fields of the type it extends, read as if listed first.
  std::string_view inherited = {};
};

// Every dragger the reference library has.
std::span<const KindEntry> DraggerKinds();
// Every engine the reference library has.
std::span<const KindEntry> EngineKinds();
