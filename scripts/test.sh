#!/usr/bin/env bash
# Builds KORVEL with its tests (installing what they need) and runs every test.
#   scripts/test.sh             the normal build, in build/
#   scripts/test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/
#   scripts/test.sh --fuzz [S]  the fuzz targets over their saved inputs, then S seconds each (12)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

if [ "${1:-}" = "--fuzz" ]; then
  seconds=${2:-12}
  echo "== fuzz targets: saved inputs once, then $seconds s each"
  fuzz/run.sh --regressions
  exec fuzz/run.sh --no-build "$seconds"
fi

dir=build
flags=(-DKORVEL_TESTS=ON)
case "${1:-}" in
  "") ;;
  --sanitize) dir=build-sanitize; flags+=(-DKORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  *) echo "usage: scripts/test.sh [--sanitize | --fuzz [SECONDS]]" >&2; exit 2 ;;
esac

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
echo "== configuring $dir (${flags[*]})"
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
echo "== building $dir"
cmake --build "$dir" -j"$(nproc)"
echo "== running every test in $dir"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
