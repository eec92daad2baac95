// fuzz/fake_font.h - a font source with no font files, for the reader's
// fuzz targets: every letter is a square with a square hole and a curved
// notch, so that text shapes reach the filling, the hole cuts, the curve
// cutting and the sides, without FreeType or fontconfig in the fuzz build.
#pragma once

#include <memory>
#include <string>

#include "scene/glyph_outlines.h"

class FakeFace : public FontFace {
 public:
  explicit FakeFace(bool found) : found_(found) {
    using Kind = OutlinePoint::Kind;
    glyph_.advance = 0.7;
    glyph_.contours.push_back({{0, 0, Kind::kOn},
                               {0.6, 0, Kind::kOn},
                               {0.6, 0.7, Kind::kOn},
                               {0.3, 0.9, Kind::kQuadraticControl},
                               {0, 0.7, Kind::kOn}});
    glyph_.contours.push_back({{0.2, 0.2, Kind::kOn},
                               {0.2, 0.5, Kind::kOn},
                               {0.3, 0.6, Kind::kCubicControl},
                               {0.4, 0.6, Kind::kCubicControl},
                               {0.4, 0.5, Kind::kOn},
                               {0.4, 0.2, Kind::kOn}});
  }
  const GlyphOutline& Glyph(char32_t) override { return glyph_; }
  double Kerning(char32_t left, char32_t right) override { return left == right ? -0.05 : 0; }
  std::string Description() const override { return "Fake Square (no file)"; }
  bool Found() const override { return found_; }

 private:
  GlyphOutline glyph_;
  bool found_;
};

class FakeFonts : public FontSource {
 public:
  std::shared_ptr<FontFace> Open(const FontRequest& request, std::string& why) override {
    if (request.name == "none") {
      why = "no font at all";
      return nullptr;
    }
    return std::make_shared<FakeFace>(request.name != "missing");
  }
};
