#!/bin/sh
# Checks FloatText against the two-pass snprintf reference for all 2^32
# binary32 patterns. Builds the sweep in its own Release build directory and
# runs it; about 30-60 minutes on two cores. Not part of CI.
#   bench/float_text_sweep.sh [threads]   (default 2)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-float-sweep"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_EXHAUSTIVE=ON -DKORVEL_TESTS=ON
cmake --build "$build" --target float_text_sweep -j2
exec "$build/tests/float_text_sweep" "${1:-2}"
