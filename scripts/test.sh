#!/usr/bin/env bash
# Builds KORVEL with its tests (installing what they need) and runs every test.
#   scripts/test.sh             the normal build, in build/
#   scripts/test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/
#   scripts/test.sh --tsan      ThreadSanitizer, in build-tsan/, over the tests of threaded code
#                               (the job pool, the console's window thread, the process tests
#                               that drive them); the two builds above run every test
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
# ThreadSanitizer only where there are threads: the job pool, the console's
# window thread and the process tests that drive them (labelled "threads");
# the two other builds run those tests too, with every other test.
target=all
tests=()
case "${1:-}" in
  "") ;;
  --sanitize) dir=build-sanitize; flags+=(-DKORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  --tsan) dir=build-tsan; flags+=(-DKORVEL_TSAN=ON -DKORVEL_COIN=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
          target=threaded_tests; tests=(-L threads) ;;
  *) echo "usage: scripts/test.sh [--sanitize | --tsan | --fuzz [SECONDS]]" >&2; exit 2 ;;
esac

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
# ccache keeps compiled objects between runs and between checkouts (in
# ~/.cache/ccache unless CCACHE_DIR says otherwise); the paths it hashes are
# taken relative to the checkout. The precompiled test header is included
# with -include, which ccache accepts given these sloppinesses.
flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
echo "== configuring $dir (${flags[*]})"
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
echo "== building $dir ($target)"
cmake --build "$dir" --target "$target" -j"$(nproc)"
echo "== running the tests in $dir${tests[*]:+ (${tests[*]})}"
# A data race or a lock-order problem fails the test that shows it.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${tests[@]}"
