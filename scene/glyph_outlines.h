// scene/glyph_outlines.h - where text shapes get their letters from.
//
// The reader knows nothing of font files: a FontSource, handed to it in
// ReadOptions, finds the font a Font or FontStyle names and gives each
// character's outline. The batch side implements it with fontconfig and
// FreeType (batch/font_files.h); tests give a fake.
//
// Outlines are in font units scaled so that the em is 1 (a Font `size` of
// 10 makes letters 10 units to the em), with y up and the baseline at 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/geometry.h"

// One point of a contour. A contour runs through its on-curve points; an
// off-curve point between two is the control of a quadratic Bezier, two
// off-curve points in a row the controls of a cubic one. (Quadratic
// contours with two controls in a row have the on-curve point between them
// put in by the font source: the contour says exactly what it draws.)
struct OutlinePoint {
  enum class Kind : uint8_t { kOn, kQuadraticControl, kCubicControl };
  double x = 0, y = 0;
  Kind kind = Kind::kOn;
};

// A closed contour, starting at an on-curve point; the last point joins the first.
using Contour = std::vector<OutlinePoint>;

struct GlyphOutline {
  std::vector<Contour> contours;  // as the font gives them: outer and inner in opposite turns
  double advance = 0;             // where the next letter starts
};

// What the scene asks for: a Font's name ("Times-Roman", "Arial:Bold",
// "defaultFont" for the source's default).
struct FontRequest {
  std::string name = "defaultFont";
};

class FontFace {
 public:
  virtual ~FontFace() = default;
  // The outline of `character` (a Unicode code point), or of the font's
  // missing-glyph box when it has none.
  virtual const GlyphOutline& Glyph(char32_t character) = 0;
  // The kerning between two letters, added to the first one's advance.
  virtual double Kerning(char32_t left, char32_t right) = 0;
  // The font used, as a user would name it: "DejaVu Sans Book (/usr/share/fonts/.../DejaVuSans.ttf)".
  virtual std::string Description() const = 0;
  // False when the name asked for found no font of its own and the
  // source's default stands in for it.
  virtual bool Found() const = 0;
};

class FontSource {
 public:
  virtual ~FontSource() = default;
  // The face for `request`, or null with `why` when there is no font at
  // all. The same request gives the same face again (it is kept).
  virtual std::shared_ptr<FontFace> Open(const FontRequest& request, std::string& why) = 0;
};
