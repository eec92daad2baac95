// scene/drawing/text_shapes.h - Text3 and AsciiText as triangles, from glyph outlines.
//
// As the reference library lays text out: each string is a line, the
// first on the baseline y = 0 and each next one `spacing` x size lower;
// letters follow each other by their advances and kerning; LEFT starts a
// line at x = 0, RIGHT ends it there, CENTER centres it. Curves are cut
// into max(1, floor(16 x complexity)) straight pieces each (the
// reference's count: 8 at the default 0.5).
//
// The front (facing +z) is every letter's outline filled, holes bridged
// into their outer contour and the whole cut by the ear clipper; the sides
// sweep each contour along the profile (z = -x, pushed out from the letter
// by y), facing out of the letter; the front stands where the profile
// begins, the back (facing -z) where it ends. Without a profile the sides
// run straight from z = 0 to z = -1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/geometry.h"
#include "scene/glyph_outlines.h"
#include "scene/stop_check.h"

enum class TextJustification : uint8_t { kLeft, kCenter, kRight };

struct TextParts {
  bool front = true, sides = false, back = false;
};

struct TextLayout {
  std::vector<std::string> lines;  // UTF-8
  float size = 10;                 // the em, in scene units
  float spacing = 1;               // between baselines, in ems
  TextJustification justification = TextJustification::kLeft;
  // A line's width for RIGHT and CENTER ends where its last letter's
  // outline does (AsciiText), not after its last advance (Text3).
  bool widthToInk = false;
  float complexity = 0.5f;
  TextParts parts;
  // The profile the sides follow, (depth, push out) pairs; empty for the
  // straight side of depth 1.
  std::vector<std::array<double, 2>> profile;
};

struct TextMesh {
  std::vector<Vec3> points;
  std::vector<Vec3> normals;                       // one per point
  std::vector<Vec3> texCoords;  // one per point: its x and y in ems, as the reference gives them
  std::vector<std::array<uint32_t, 3>> triangles;  // wound to face their normal
  bool capped = false;       // the letters after `lettersDrawn` were left out
  size_t lettersDrawn = 0;
};

// The triangles of `layout` in `face`, at most `maxTriangles` of them: a
// letter that would pass the limit ends the text there.
TextMesh MakeTextMesh(const TextLayout& layout, FontFace& face, uint64_t maxTriangles, StopCheck* stop);

// The code points of a UTF-8 string; a byte that begins no valid sequence
// stands for itself (Latin-1), as old files mean it.
std::u32string DecodeText(const std::string& text);
