// scene/drawing/text_drawing.cpp - Font, FontStyle, Text3 and AsciiText out to the sink.
//
// The font is looked up by name through options.fonts once per name and
// kept; a name that finds no font of its own is drawn in the source's
// default, with one warning naming the font used. The letters become
// triangles in text_shapes; each text node gets a point list of its own,
// in object space, with a normal per point, and a texture coordinate
// under a texture.
#include <algorithm>

#include "scene/drawing/attribute_nodes.h"
#include "scene/drawing/scene_drawer.h"
#include "scene/shown_text.h"
#include "scene/drawing/text_shapes.h"
#include "scene/drawing/texture_coordinates.h"

namespace {

// The most triangles one text node becomes: a string of 10^5 letters, or
// a few letters cut at a high complexity along a long profile, would ask
// for millions.
constexpr uint64_t kMaxTextTriangles = uint64_t{1} << 20;

// A FontStyle names its font by family and style, as the reference does:
// its `name` is not looked at.
std::string FontStyleName(const SceneNode& node) {
  const FieldValue* family = node.Field("family");
  const std::string_view word = family ? std::string_view(family->word) : "SERIF";
  std::string font = word == "SANS" ? "Arial" : word == "TYPEWRITER" ? "Courier New" : "Times New Roman";
  const FieldValue* style = node.Field("style");
  const std::string_view bits = style ? std::string_view(style->word) : "";
  const bool bold = bits.find("BOLD") != std::string_view::npos;
  const bool italic = bits.find("ITALIC") != std::string_view::npos;
  if (bold || italic) font += bold && italic ? ":Bold Italic" : bold ? ":Bold" : ":Italic";
  return font;
}

TextParts PartsOf(const SceneNode& node) {
  if (node.kind->role == NodeRole::kAsciiText) return TextParts{};
  const FieldValue* parts = node.Field("parts");
  const std::string_view bits = parts ? std::string_view(parts->word) : "FRONT";
  if (bits.find("ALL") != std::string_view::npos) return TextParts{true, true, true};
  return TextParts{bits.find("FRONT") != std::string_view::npos, bits.find("SIDES") != std::string_view::npos,
                   bits.find("BACK") != std::string_view::npos};
}

TextJustification JustificationOf(const SceneNode& node) {
  const FieldValue* justification = node.Field("justification");
  const std::string_view word = justification ? std::string_view(justification->word) : "LEFT";
  return word == "RIGHT" ? TextJustification::kRight
         : word == "CENTER" ? TextJustification::kCenter
                            : TextJustification::kLeft;
}

// The profiles in force, joined, as (depth, push out) pairs.
std::vector<std::array<double, 2>> ProfileOf(const ProfileState& state) {
  std::vector<std::array<double, 2>> profile;
  if (!state.profiles) return profile;
  for (const TrimProfile& piece : *state.profiles) {
    for (const DomainPoint& point : piece.points) {
      if (profile.empty() || profile.back() != point) profile.push_back(point);
    }
  }
  return profile;
}

}  // namespace

void SceneDrawer::ApplyFont(const SceneNode& node, TraversalState& state) {
  if (node.kind->role == NodeRole::kFontStyle) {
    state.fontName = FontStyleName(node);
  } else {
    const FieldValue* name = node.Field("name");
    state.fontName = name && !name->word.empty() ? name->word : "defaultFont";
  }
  const FieldValue* size = node.Field("size");
  state.fontSize = size && !size->floats.empty() ? size->floats[0] : 10;
}

void SceneDrawer::DrawText(const SceneNode& node, const TraversalState& state) {
  const std::string kind(node.kind->name);
  const FieldValue* strings = node.Field("string");
  if (!strings || strings->strings.empty()) return;
  if (!options_.fonts) {
    warnings_.Add("text-font", node.place, kind + " not drawn: no font source");
    return;
  }
  auto known = fonts_.find(state.fontName);
  if (known == fonts_.end()) {
    std::string why;
    std::shared_ptr<FontFace> face = options_.fonts->Open(FontRequest{state.fontName}, why);
    if (!face) {
      warnings_.Add("text-font", node.place, kind + " not drawn: " + why);
    } else if (!face->Found()) {
      warnings_.Add("font:" + state.fontName, node.place,
                    "font '" + ShownText(state.fontName, kShownPieceBytes) + "' not found; " + face->Description() + " used instead");
    }
    known = fonts_.emplace(state.fontName, std::move(face)).first;
  }
  if (!known->second) return;

  TextLayout layout;
  layout.lines = strings->strings;
  layout.size = state.fontSize;
  const FieldValue* spacing = node.Field("spacing");
  layout.spacing = spacing && !spacing->floats.empty() ? spacing->floats[0] : 1;
  layout.justification = JustificationOf(node);
  layout.widthToInk = node.kind->role == NodeRole::kAsciiText;
  layout.complexity = std::clamp(state.complexity.value, 0.0f, 1.0f);
  layout.parts = PartsOf(node);
  layout.profile = ProfileOf(state.profiles);
  TextMesh mesh = MakeTextMesh(layout, *known->second, kMaxTextTriangles, &stop_);
  if (mesh.capped) {
    warnings_.Add("text-cap", node.place,
                  kind + "'s strings ask for more than " + std::to_string(kMaxTextTriangles) +
                      " triangles; only the first " + std::to_string(mesh.lettersDrawn) + " letters are drawn");
  }
  if (mesh.triangles.empty()) return;

  auto list = NewPointList();
  list->points = std::move(mesh.points);
  AttributeState attributes = OverallMaterialOnly(state.attributes).state;
  if (options_.normals == NormalSource::kCoin) {
    auto normals = NewPointList();
    normals->points = std::move(mesh.normals);
    attributes.normals = std::move(normals);
  }
  // Letters are mapped as the reference maps them under a texture: each
  // point's x and y in ems, through the texture matrix. Without a texture
  // there is nothing to map.
  const bool textured = state.texture != nullptr;
  if (textured) {
    auto texCoords = NewPointList();
    texCoords->points = std::move(mesh.texCoords);
    TransformInPlace(texCoords->points, state.textureMapping.matrix);
    attributes.texCoords = std::move(texCoords);
  }
  std::string_view own = node.name;
  std::string_view ancestor = ancestors_.empty() ? std::string_view() : ancestors_.back();
  auto nameShape = [this, own, ancestor, kindName = node.kind->name] { return names_.Next(own, ancestor, kindName); };
  FaceEmitter::Options options{.stop = &stop_, .place = node.place, .faceCount = budget_.faceCounter(),
                               .style = state.drawStyle, .texture = state.texture};
  FaceEmitter emitter(sink_, std::move(list), state.model, options, nameShape, attributes);
  const bool withNormals = attributes.normals != nullptr;
  for (const auto& triangle : mesh.triangles) {
    CornerValues values;
    if (withNormals) values.normals = triangle;
    if (textured) values.texCoords = triangle;
    emitter.Polygon(triangle, values);
  }
  emitter.Finish();
}
