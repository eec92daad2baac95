// tests/support/scene_reader_double.h - a stand-in for the scene reader, to
// test the batch side before and apart from the real one.
//
// It reads its input through the ByteSource in blocks, line by line, and
// drives the sink from a small line language:
//   list ID              a new point list with that id; `p` lines fill it
//   p X Y Z              a point of the list being filled
//   matrix M00 ... M33   the model matrix, row by row (identity until then)
//   shape NAME ID        BeginShape with list ID under the current matrix
//   f A B C ...          a face of the current shape
//   repeat N A B C       the same face N times (big outputs from small inputs)
//   end                  EndShape
//   warn KIND LINE COLUMN MESSAGE...
//   error LINE COLUMN MESSAGE...   the read stops with this error
// A failed read stops it with "cannot read: <why>".
#pragma once

#include <optional>

#include "scene/read_scene.h"

std::optional<ReadError> ReadSceneDouble(ByteSource& input, const ReadOptions& options, GeometrySink& sink,
                                         Warnings& warnings);
