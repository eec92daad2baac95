#!/bin/sh
# Checks the OBJ writer's coordinates (WriteCoordinate) against
# std::to_chars for all 2^32 binary32 patterns, byte for byte. Builds the
# sweep in its own Release build directory and runs it; about 20 s on ten
# cores, 2 minutes on two. Not part of CI.
#   bench/coordinate_text_sweep.sh [threads]   (default 2)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-float-sweep"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_EXHAUSTIVE=ON -DKORVEL_TESTS=ON
cmake --build "$build" --target coordinate_text_sweep -j2
exec "$build/tests/coordinate_text_sweep" "${1:-2}"
