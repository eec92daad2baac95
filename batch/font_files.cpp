// batch/font_files.cpp - fontconfig finds the file, FreeType reads the letters.
#include "batch/font_files.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <strings.h>

#include <unordered_map>

namespace {

// The reference reads outlines hinted at this many pixels to the em.
constexpr FT_UInt kPixelsPerEm = 40;
// A distance of 1280 units at this size is 20 pixels, so dividing by 2560 gives 0.5 em.
constexpr double kUnitsPerEm = 64.0 * kPixelsPerEm;  // 26.6 fixed point

// An empty path means nothing matched, and Open tests for exactly that. The index picks one face
// from a file that holds several.
struct FontFile {
  std::string path;
  int index = 0;
  std::string family, style;
};

// The text fontconfig hands back belongs to the pattern, so it is copied here and outlives the
// pattern's destruction in Match. A missing property gives an empty string.
std::string StringOf(FcPattern* pattern, const char* property) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, property, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

// What fontconfig gives for a font name: "Family" or "Family:Style".
FontFile Match(FcConfig* config, const std::string& name) {
  // Only the first colon splits: "Times:Bold" gives family "Times" and style "Bold". Without a
  // colon, npos makes substr take the whole name.
  const size_t colon = name.find(':');
  std::string family = name.substr(0, colon);
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  // A family that does not parse goes on as an empty pattern, which the substitutions below fill
  // with defaults, so it can still match a font.
  if (pattern == nullptr) pattern = FcPatternCreate();
  if (colon != std::string::npos) {
    const std::string style = name.substr(colon + 1);
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  }
  // Both substitutions must come before FcFontMatch: they apply the configured aliases and fill in
  // the properties left unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  FontFile file;
  if (match == nullptr) return file;
  file.path = StringOf(match, FC_FILE);
  FcPatternGetInteger(match, FC_INDEX, 0, &file.index);
  file.family = StringOf(match, FC_FAMILY);
  file.style = StringOf(match, FC_STYLE);
  FcPatternDestroy(match);
  return file;
}

class FreeTypeFace : public FontFace {
 public:
  // The face keeps its library alive: the scene may hold it longer than the source.
  FreeTypeFace(std::shared_ptr<FT_LibraryRec_> library, FT_Face face, FontFile file, bool found)
      : library_(std::move(library)), face_(face), file_(std::move(file)), found_(found) {}
  // The body runs before the members are destroyed, so library_ still holds FreeType open while
  // the face is released.
  ~FreeTypeFace() override { FT_Done_Face(face_); }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  // Each character is loaded once. The reference stays valid while the face lives, since an
  // unordered_map does not move its elements when it grows. A glyph that failed to load is kept
  // too, as an empty outline with no advance.
  const GlyphOutline& Glyph(char32_t character) override {
    auto known = glyphs_.find(character);
    if (known != glyphs_.end()) return known->second;
    return glyphs_.emplace(character, Load(character)).first->second;
  }

  // The default mode gives kerning in the same 26.6 pixels as the outlines, so the same divisor
  // applies. A font without kerning, or a failed lookup, adds nothing.
  double Kerning(char32_t left, char32_t right) override {
    if (!FT_HAS_KERNING(face_)) return 0;
    FT_Vector kerning{0, 0};
    if (FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right), FT_KERNING_DEFAULT,
                       &kerning) != 0) {
      return 0;
    }
    return double(kerning.x) / kUnitsPerEm;
  }

  std::string Description() const override {
    std::string name = file_.family;
    if (!file_.style.empty()) name += " " + file_.style;
    return name + " (" + file_.path + ")";
  }
  bool Found() const override { return found_; }

 private:
  // A character the font lacks has index 0, so the font's own missing-glyph shape is loaded for
  // it.
  GlyphOutline Load(char32_t character) {
    GlyphOutline glyph;
    if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, character), FT_LOAD_DEFAULT) != 0) return glyph;
    const FT_GlyphSlot slot = face_->glyph;
    glyph.advance = double(slot->advance.x) / kUnitsPerEm;
    // A glyph that is not an outline keeps its advance, so text after it is still spaced, but it
    // has no contours.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return glyph;
    // Zeroed shift and delta leave the coordinates unscaled. The callbacks capture nothing, as C
    // function pointers require, and reach the glyph through the user pointer; returning 0 lets
    // the decomposition go on.
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
      auto& contours = static_cast<GlyphOutline*>(user)->contours;
      contours.emplace_back();
      contours.back().push_back(On(to));
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
      static_cast<GlyphOutline*>(user)->contours.back().push_back(On(to));
      return 0;
    };
    // Only the control point and the end are stored; the curve starts at the point already last in
    // the contour.
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
      auto& contour = static_cast<GlyphOutline*>(user)->contours.back();
      contour.push_back(Control(control, OutlinePoint::Kind::kQuadraticControl));
      contour.push_back(On(to));
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* first, const FT_Vector* second, const FT_Vector* to, void* user) {
      auto& contour = static_cast<GlyphOutline*>(user)->contours.back();
      contour.push_back(Control(first, OutlinePoint::Kind::kCubicControl));
      contour.push_back(Control(second, OutlinePoint::Kind::kCubicControl));
      contour.push_back(On(to));
      return 0;
    };
    FT_Outline_Decompose(&slot->outline, &funcs, &glyph);
    // Each contour ends where it began; the point is not repeated.
    for (Contour& contour : glyph.contours) {
      // Exact comparison holds because equal integer coordinates divide to equal doubles. A square
      // arrives as five points and is left with four. When the closing segment is a curve, the
      // contour then ends in a control point, and the curve's end is the first point.
      if (contour.size() > 1 && contour.back().x == contour.front().x && contour.back().y == contour.front().y) {
        contour.pop_back();
      }
    }
    return glyph;
  }

  static OutlinePoint On(const FT_Vector* at) { return Control(at, OutlinePoint::Kind::kOn); }
  static OutlinePoint Control(const FT_Vector* at, OutlinePoint::Kind kind) {
    return OutlinePoint{double(at->x) / kUnitsPerEm, double(at->y) / kUnitsPerEm, kind};
  }

  std::shared_ptr<FT_LibraryRec_> library_;
  FT_Face face_;
  FontFile file_;
  bool found_;
  std::unordered_map<char32_t, GlyphOutline> glyphs_;
};

}  // namespace

struct FontFiles::Library {
  std::shared_ptr<FT_LibraryRec_> freetype;
  FcConfig* config = nullptr;
  ~Library() {
    if (config != nullptr) FcConfigDestroy(config);
  }
};

FontFiles::FontFiles() = default;
FontFiles::~FontFiles() = default;

// Faces are remembered under the full requested name, so two names that lead to one file get
// separate faces. Failures return null with the reason in `why` and are not remembered: the next
// request tries again.
std::shared_ptr<FontFace> FontFiles::Open(const FontRequest& request, std::string& why) {
  auto known = faces_.find(request.name);
  if (known != faces_.end()) return known->second;
  if (!library_) {
    auto library = std::make_unique<Library>();
    FT_Library freetype = nullptr;
    if (FT_Init_FreeType(&freetype) != 0) {
      why = "FreeType does not start";
      return nullptr;
    }
    library->freetype = std::shared_ptr<FT_LibraryRec_>(freetype, FT_Done_FreeType);
    library->config = FcInitLoadConfigAndFonts();
    if (library->config == nullptr) {
      why = "fontconfig does not start";
      return nullptr;
    }
    // Stored only once both libraries have started, so a non-null library_ is always usable; on an
    // earlier return the local pointer releases what was started.
    library_ = std::move(library);
  }
  const bool byDefault = request.name == "defaultFont" || request.name.empty();
  FontFile file = Match(library_->config, byDefault ? std::string("sans-serif") : request.name);
  if (file.path.empty()) {
    why = "fontconfig finds no font at all (install one, such as Debian's fonts-dejavu-core)";
    return nullptr;
  }
  // A name found nothing of its own when fontconfig gives it the file it
  // gives a family no font has, in the same style.
  const size_t colon = request.name.find(':');
  const std::string family = request.name.substr(0, colon);
  // The colon stays in the style here, so "Foo:Bold" is compared with the fallback name plus
  // ":Bold", and a difference in style alone does not count as a find.
  const std::string style = colon == std::string::npos ? std::string() : request.name.substr(colon);
  const bool found = byDefault || strcasecmp(family.c_str(), file.family.c_str()) == 0 ||
                     file.path != Match(library_->config, "korvel-no-such-font" + style).path;
  FT_Face face = nullptr;
  if (FT_New_Face(library_->freetype.get(), file.path.c_str(), file.index, &face) != 0) {
    why = "the font file " + file.path + " does not read";
    return nullptr;
  }
  if (FT_Set_Pixel_Sizes(face, kPixelsPerEm, kPixelsPerEm) != 0) {
    // No FreeTypeFace owns the face yet, so this path must release it by hand.
    FT_Done_Face(face);
    why = "the font file " + file.path + " has no scalable outlines";
    return nullptr;
  }
  auto opened = std::make_shared<FreeTypeFace>(library_->freetype, face, std::move(file), found);
  faces_.emplace(request.name, opened);
  return opened;
}
