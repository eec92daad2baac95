// batch/gltf_images.h - how each texture's image reaches a glTF file.
//
// An image the scene gives in place is a PNG: inside a .glb, a file beside
// a .gltf (texture_files.h names it). A texture that names a file is
// embedded in a .glb when glTF can take it: PNG and JPEG files as they
// are, SGI images (.rgb and its kin, 8 bits a channel) as a PNG of their
// pixels; a .gltf names PNG and JPEG files where they are (relative to
// it) and an SGI image's PNG beside it (NAME_N.png, numbered on from the
// scene's own images). Any other file, and one not found, stays a URI
// relative to the output; a file found but not taken is a warning that
// names it and says why.
#pragma once

#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "batch/gltf_writer.h"
#include "batch/texture_files.h"
#include "scene/diagnostics.h"

struct GltfImages {
  std::vector<GltfWriter::ImageSource> sources;  // per texture (by number - 1)
  std::vector<ImageFile> pngs;                   // to write beside a .gltf, besides the plan's
};
// The images of a .glb (`binary`) or a .gltf written to `output` (a path
// whose folder the plan's names are relative to).
GltfImages GltfImageSources(const std::vector<std::shared_ptr<const Texture>>& textures,
                                                      const TexturePlan& plan, bool binary,
                                                      const std::filesystem::path& output, Warnings& warnings);
