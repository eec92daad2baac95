// scene/scene_node.h - nodes kept in memory.
//
// The reader keeps a node only when a later USE may need it: a DEF'd node,
// with everything inside it. Other nodes are drawn while they are read and
// forgotten. A kept node holds only the field values the conversion uses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/geometry.h"
#include "scene/node_kinds.h"
#include "scene/texture.h"

struct SceneNode;

// One field's value as read. Which members are filled depends on the type:
// floats for float fields (all components in order), integers for integer
// and bool fields, word for enums and bit masks ("A|B"), points for
// coordinate lists, node for SFNode, image for SFImage; strings for MFString,
// word for SFString.
struct FieldValue {
  std::vector<float> floats;
  std::vector<int32_t> integers;
  std::string word;
  std::vector<std::string> strings;
  std::shared_ptr<const PointList> points;
  std::shared_ptr<SceneNode> node;
  std::shared_ptr<const TextureImage> image;  // an SFImage
  bool ignored = false;  // marked with ~
};

// The most that drawing a kept node once can draw (draw_budget.h).
struct DrawCost {
  uint64_t nodes = 0;
  uint64_t faces = 0;  // triangles, line segments and points
};

struct SceneNode {
  const NodeKind* kind = nullptr;
  std::string name;  // the DEF name that names shapes; empty for none and for "+3"
  Place place;       // of its type name
  std::vector<std::pair<int, FieldValue>> fields;     // the used fields the file gave, by field index
  std::vector<std::shared_ptr<SceneNode>> children;   // of a kept group
  // Of the scene a File node includes: the folder of its file, where the
  // relative image names of its Texture2 nodes are looked for.
  std::filesystem::path folder;
  bool complete = false;  // its closing brace was read; a USE of it before then is a cycle
  mutable std::optional<DrawCost> cost;  // counted when first drawn, once complete
  // An AntiSquish with recalcAlways FALSE: the matrix of its first draw,
  // which it applies again wherever it is drawn.
  mutable std::unique_ptr<const Matrix> keptUnsquishing;

  const FieldValue* Field(std::string_view fieldName) const {
    int index = kind->FindField(fieldName);
    for (const auto& [at, value] : fields) {
      if (at == index) return &value;
    }
    return nullptr;
  }
  // A field given again takes its new value, but stays ignored once a '~'
  // marked it: Coin's reader sets that flag and never clears it.
  FieldValue& SetField(int index) {
    for (auto& [at, value] : fields) {
      if (at != index) continue;
      const bool ignored = value.ignored;
      value = FieldValue{};
      value.ignored = ignored;
      return value;
    }
    return fields.emplace_back(index, FieldValue{}).second;
  }
};
