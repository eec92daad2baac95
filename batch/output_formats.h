// batch/output_formats.h - the formats korvel writes, one row each.
//
// A job's format is the one --format names, else the one its output's
// extension names (case aside), else OBJ:
//   obj    Wavefront OBJ, with a .mtl and PNGs beside it   (obj_format.h)
//   gltf   glTF 2.0 JSON, with a .bin and PNGs beside it   (gltf_writer.h)
//   glb    glTF 2.0 binary: one file                       (gltf_writer.h)
// Outputs named from inputs take the format's extension.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class OutputFormat { kObj, kGltf, kGlb };

struct OutputFormatRow {
  OutputFormat format;
  std::string_view name;       // as --format takes it
  std::string_view extension;  // with its dot
};

inline constexpr OutputFormatRow kOutputFormats[] = {
    {OutputFormat::kObj, "obj", ".obj"},
    {OutputFormat::kGltf, "gltf", ".gltf"},
    {OutputFormat::kGlb, "glb", ".glb"},
};

// The format --format calls `name`; nothing for an unknown name.
std::optional<OutputFormat> FormatNamed(std::string_view name);
// "obj|gltf|glb", for messages and --help.
std::string FormatNames();
std::string_view ExtensionOf(OutputFormat format);
// `chosen` when given, else the format of `path`'s extension, else OBJ.
OutputFormat FormatOfOutput(const std::string& path, std::optional<OutputFormat> chosen);
