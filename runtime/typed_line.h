// runtime/typed_line.h - the value of a line typed at a prompt.
//
// One value is read: outside quotes a comma would begin a second one, so it
// makes the text invalid. A text whose first byte is a double quote is quoted:
// the value runs to the next double quote, a comma inside is an ordinary byte,
// and nothing may follow the closing quote. Nothing is trimmed.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/text.h"

// The longest typed text; a further byte is ignored.
constexpr size_t kTypedLineLimit = 255;

// The value of `typed`, or nothing when the text is invalid.
std::optional<Text> TypedValue(std::string_view typed);

// The number of blanks a Tab adds after `typedLength` bytes: to the next
// multiple of 8, at least one.
inline size_t TabBlanks(size_t typedLength) { return 8 - typedLength % 8; }
