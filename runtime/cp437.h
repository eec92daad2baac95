// runtime/cp437.h - the glyphs of the screen's character bytes (code page 437).
#pragma once

#include <cstdint>
#include <string>

// The Unicode character drawn for a cell byte: byte 0 is a blank, 1 to 31 and
// 127 their pictures (smileys, card suits, arrows, ...), 128 to 255 the
// accented letters, box drawing and Greek of the code page; 255 is U+00A0.
char32_t Cp437Glyph(uint8_t byte);

// Appends `character` to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t character);
