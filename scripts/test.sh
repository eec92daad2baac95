#!/usr/bin/env bash
# Builds KORVEL with its tests (installing what they need) and runs every test.
#   scripts/test.sh             the normal build, in build/
#   scripts/test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/
#   scripts/test.sh --tsan      ThreadSanitizer, in build-tsan/ (without the reference comparisons:
#                               they run one thread each, and the two builds above cover them)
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
  --tsan) dir=build-tsan; flags+=(-DKORVEL_TSAN=ON -DKORVEL_COIN=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  *) echo "usage: scripts/test.sh [--sanitize | --tsan | --fuzz [SECONDS]]" >&2; exit 2 ;;
esac

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
echo "== configuring $dir (${flags[*]})"
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
echo "== building $dir"
cmake --build "$dir" -j"$(nproc)"
echo "== running every test in $dir"
# A data race or a lock-order problem fails the test that shows it.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
