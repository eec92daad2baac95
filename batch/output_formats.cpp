// batch/output_formats.cpp - looking formats up in their table.
#include "batch/output_formats.h"

#include <filesystem>

namespace {

// Folds only A to Z, so the answer does not depend on the locale: ".OBJ" equals ".obj", while
// bytes outside ASCII must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// The match is exact, unlike the one for extensions below: "GLB" gives nothing.
std::optional<OutputFormat> FormatNamed(std::string_view name) {
  for (const OutputFormatRow& row : kOutputFormats) {
    if (row.name == name) return row.format;
  }
  return std::nullopt;
}

std::string FormatNames() {
  std::string names;
  for (const OutputFormatRow& row : kOutputFormats) {
    if (!names.empty()) names += '|';
    names += row.name;
  }
  return names;
}

std::string_view ExtensionOf(OutputFormat format) {
  for (const OutputFormatRow& row : kOutputFormats) {
    if (row.format == format) return row.extension;
  }
  // Reached only by a value without a row in the table.
  return ".obj";
}

OutputFormat FormatOfOutput(const std::string& path, std::optional<OutputFormat> chosen) {
  if (chosen) return *chosen;
  // Only the last extension counts: "a.b.GLB" gives ".GLB", which matches kGlb. A name without one
  // gives an empty string, which matches no row.
  const std::string extension = std::filesystem::path(path).extension().string();
  for (const OutputFormatRow& row : kOutputFormats) {
    if (SameLetters(row.extension, extension)) return row.format;
  }
  return OutputFormat::kObj;
}
