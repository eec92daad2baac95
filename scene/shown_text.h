// scene/shown_text.h - bytes from the input made fit to show in a message.
//
// Names, tokens, strings and file names come from files and command lines
// that anyone may have written. Copied raw into a message they can retitle
// or reprogram the user's terminal (ESC ] 0 ; ... BEL), hide text behind a
// carriage return, or spill kilobytes of binary. Every message that carries
// such bytes shows them through ShownText.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `text` with every control byte (below 0x20, and DEL), every C1 control
// character (U+0080 to U+009F, which some terminals obey too) and every byte
// that is not part of valid UTF-8 written as \xNN, two lower-case hex
// digits: ESC is "\x1b". Valid UTF-8 characters stay as they are. Longer
// than `maxBytes` once shown, it is cut at a character boundary and "..."
// follows, so the result is at most maxBytes + 3 bytes. The result has
// nothing left to escape: showing it again changes it only by a cut.
std::string ShownText(std::string_view text, size_t maxBytes);

// How long a piece of the input quoted in a message may be: enough to
// recognise a name, short enough that a line stays a line.
inline constexpr size_t kShownPieceBytes = 64;

// 'text', for messages: a piece of the input, shown and cut as above to
// kShownPieceBytes.
std::string Quoted(std::string_view text);
