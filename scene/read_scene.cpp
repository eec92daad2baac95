// scene/read_scene.cpp - the reader's front door.
#include "scene/read_scene.h"

#include "scene/reading/scene_reader.h"

// Each entry point runs one SceneReader for a single call: ReadScene draws into the sink, while
// ReadIncludedScene fills `scene` using the caller's drawer and passes `depth` on.
std::optional<ReadError> ReadScene(ByteSource& input, const ReadOptions& options, GeometrySink& sink,
                                   Warnings& warnings) {
  SceneReader reader(input, options, sink, warnings);
  return reader.Read();
}

std::optional<ReadError> ReadIncludedScene(ByteSource& input, SceneDrawer& drawer, Warnings& warnings,
                                           SceneNode& scene, int depth) {
  SceneReader reader(input, drawer, warnings);
  return reader.ReadTree(scene, depth);
}
