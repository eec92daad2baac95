// batch/font_files.h - the fonts on this machine, for text shapes.
//
// A font name is found as the reference library finds it: the part before
// the first ':' is parsed as a fontconfig name ("Times-Roman", "Courier-Bold"),
// the part after it is the style ("Bold", "Bold Italic"); fontconfig's
// aliases then give the file ("Times-Roman" is Nimbus Roman on Debian).
// "defaultFont" asks fontconfig for its default sans-serif face. A name
// that fontconfig answers with the very file it gives a name no font has
// (and whose family it is not) found no font of its own: Found() is false.
//
// Outlines are read with FreeType as the reference reads them: hinted at
// 40 pixels to the em and scaled back to one em, so that hinted heights
// and advances come out alike.
//
// Fontconfig and FreeType are started only when a text shape first asks,
// so a scene without text costs nothing. One FontFiles serves one read.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "scene/glyph_outlines.h"

class FontFiles : public FontSource {
 public:
  FontFiles();
  ~FontFiles() override;
  FontFiles(const FontFiles&) = delete;
  FontFiles& operator=(const FontFiles&) = delete;

  std::shared_ptr<FontFace> Open(const FontRequest& request, std::string& why) override;

 private:
  struct Library;
  std::unique_ptr<Library> library_;  // null until first asked
  std::map<std::string, std::shared_ptr<FontFace>> faces_;
};
