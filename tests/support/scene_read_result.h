// tests/support/scene_read_result.h - a scene read from memory, and what it gave.
//
// The reader tests each summarise what they read in their own way (faces,
// lines, counts); they share how the read is made and how its error and
// warnings read, so that a message's form is checked the same everywhere.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scene/reading/memory_source.h"
#include "scene/read_scene.h"
#include "tests/support/recording_sink.h"

struct SceneReadResult {
  RecordingSink sink;
  Warnings warnings;
  std::optional<ReadError> error;

  // "none", or "LINE:COLUMN message"; an error without a line (a binary
  // file's, which says its byte offset) is the message alone.
  std::string Error() const {
    if (!error) return "none";
    if (error->place.line == 0) return error->message;
    return std::to_string(error->place.line) + ":" + std::to_string(error->place.column) + " " + error->message;
  }
  // "kind x count" for every warning, in order.
  std::string WarningKinds() const {
    std::string text;
    for (const Warning& warning : warnings.all()) {
      if (!text.empty()) text += ", ";
      text += warning.kind;
      text += " x";
      text += std::to_string(warning.count);
    }
    return text;
  }
};

// Reads `file` in blocks of `blockBytes` into a `Result` (SceneReadResult
// or a test's own summaries over it), and checks that every shape begun was
// ended, however the read went.
template <class Result = SceneReadResult>
Result ReadFromMemory(std::string_view file, const ReadOptions& options, size_t blockBytes = SIZE_MAX) {
  Result result;
  MemorySource source(file, blockBytes);
  result.error = ReadScene(source, options, result.sink, result.warnings);
  EXPECT_FALSE(result.sink.open) << "a shape was begun and never ended";
  EXPECT_EQ(result.sink.openGroups, 0) << "a group was begun and never ended";
  return result;
}

// How many bytes of `file` the reader had taken, in blocks of 4096, when the
// first face reached the sink (0 for none): what shows that faces are drawn
// while their list is still being read. A source that is not `seekable`
// cannot be read ahead, as a pipe.
inline size_t BytesReadBeforeFirstFace(std::string_view file, bool seekable = true) {
  struct CountingSource : ByteSource {
    CountingSource(std::string_view bytes, bool canSeek) : inner(bytes, 4096), seekable(canSeek) {}
    long Read(char* data, size_t size) override {
      long count = inner.Read(data, size);
      if (count > 0) given += size_t(count);
      return count;
    }
    // Looking ahead takes nothing from the reader's stream.
    long ReadAt(uint64_t offset, char* data, size_t size) override {
      return seekable ? inner.ReadAt(offset, data, size) : -ESPIPE;
    }
    MemorySource inner;
    bool seekable;
    size_t given = 0;
  };
  struct FirstFaceSink : GeometrySink {
    void BeginShape(std::string_view, const PointList&, const Matrix&, VertexLists) override {}
    void Face(std::span<const uint32_t>, std::span<const uint32_t>, std::span<const uint32_t>) override {
      if (givenAtFirstFace == 0) givenAtFirstFace = source->given;
    }
    void Line(std::span<const uint32_t>) override {}
    void Point(uint32_t) override {}
    void EndShape() override {}
    const CountingSource* source = nullptr;
    size_t givenAtFirstFace = 0;
  };
  CountingSource source(file, seekable);
  FirstFaceSink sink;
  sink.source = &source;
  Warnings warnings;
  EXPECT_FALSE(ReadScene(source, ReadOptions{}, sink, warnings).has_value());
  return sink.givenAtFirstFace;
}
