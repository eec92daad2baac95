// scene/read_scene.cpp - the reader's front door.
#include "scene/read_scene.h"

#include "scene/scene_reader.h"

std::optional<ReadError> ReadScene(ByteSource& input, const ReadOptions& options, GeometrySink& sink,
                                   Warnings& warnings) {
  SceneReader reader(input, options, sink, warnings);
  return reader.Read();
}
