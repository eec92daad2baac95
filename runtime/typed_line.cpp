/*
 * Accepts a typed line as one value or rejects it, the first byte choosing between the two rules.
 */
#include "runtime/typed_line.h"

std::optional<Text> TypedValue(std::string_view typed) {
  if (!typed.empty() && typed.front() == '"') {
    const std::string_view quoted = typed.substr(1);
    const size_t closing = quoted.find('"');
    // An unclosed quote runs to the end.
    if (closing == std::string_view::npos) return Text(quoted);
    if (closing + 1 != quoted.size()) return std::nullopt;  // bytes after the closing quote
    return Text(quoted.substr(0, closing));
  }
  if (typed.find(',') != std::string_view::npos) return std::nullopt;
  return Text(typed);
}
