#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them.
#   fuzz/run.sh SECONDS [TARGET...]        fuzzes each target for SECONDS, one after the other,
#                                          starting from its seed corpus (fuzz/corpus/TARGET, and
#                                          for binary_reader_fuzz seeds made from the corpus the
#                                          corpus test builds in build-corpus/, when it is there)
#   fuzz/run.sh --regressions [TARGET...]  runs each target once over its seed corpus and its
#                                          saved crashes (fuzz/regressions/TARGET); also SECONDS = 0
#   --no-build (first)                     uses the targets already built
# Fuzzing works on copies in fuzz/corpus-work/TARGET, which keep what earlier
# runs found, and uses the dictionary fuzz/TARGET.dict where there is one; a
# crash input lands in fuzz/corpus-work/artifacts/TARGET/ and the log in
# fuzz/corpus-work/TARGET.log. Exits 1 when any target crashes or
# breaks an invariant.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

all_targets=(text_to_number_fuzz float_text_fuzz channel_reader_fuzz program_fuzz scene_reader_fuzz binary_reader_fuzz)
# The longest input each target is given: a number text, a binary32 pattern,
# a read-size byte and a file, an Inventor file, a block-size byte and an Inventor file, a
# control byte and binary Inventor data (room for the small SGI models whole).
declare -A max_len=([text_to_number_fuzz]=300 [float_text_fuzz]=4 [channel_reader_fuzz]=4096 [program_fuzz]=4096
                    [scene_reader_fuzz]=4096 [binary_reader_fuzz]=16384)

# Seeds made by a script from the corpus, for the targets that have one; none
# where no corpus was made.
corpus_seeds() {  # target dir
  mkdir -p "$2"
  case $1 in
    binary_reader_fuzz) fuzz/binary_seeds.sh build-corpus "$2" "${max_len[$1]}" > /dev/null ;;
  esac
}

usage() { echo "usage: fuzz/run.sh [--no-build] SECONDS|--regressions [TARGET...]" >&2; exit 2; }

build=1
if [ "${1:-}" = "--no-build" ]; then build=0; shift; fi
[ $# -ge 1 ] || usage
case "$1" in
  --regressions) seconds=0 ;;
  *[!0-9]* | "") usage ;;
  *) seconds=$1 ;;
esac
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  [ -n "${max_len[$target]:-}" ] || { echo "unknown target: $target" >&2; usage; }
done

dir=build-fuzz
if [ "$build" = 1 ]; then
  ensure_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev
  echo "== configuring $dir"
  # Through ccache when it is there, as scripts/test.sh builds.
  launcher=()
  if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  fi
  cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVEL_FUZZ=ON -DKORVEL_TESTS=OFF "${launcher[@]}" >/dev/null
  echo "== building ${targets[*]}"
  cmake --build "$dir" --target "${targets[@]}" -j"$(nproc)"
fi

work=fuzz/corpus-work
mkdir -p "$work"
# A report names the source lines of the stack; a leak fails the run too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

failed=()
for target in "${targets[@]}"; do
  binary="$dir/fuzz/$target"
  log="$work/$target.log"
  if [ "$seconds" = 0 ]; then
    inputs=()
    rm -rf "$work/$target-seeds"
    corpus_seeds "$target" "$work/$target-seeds"
    for file in "fuzz/corpus/$target"/* "fuzz/regressions/$target"/* "$work/$target-seeds"/*; do
      [ -f "$file" ] && inputs+=("$file")
    done
    status=0
    "$binary" -timeout=10 "${inputs[@]}" >"$log" 2>&1 || status=$?
    echo "== $target: ${#inputs[@]} inputs run once, status $status"
  else
    mkdir -p "$work/$target" "$work/artifacts/$target"
    cp -n "fuzz/corpus/$target"/* "$work/$target"/
    corpus_seeds "$target" "$work/$target"
    dictionary=()
    [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
    status=0
    "$binary" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 "${dictionary[@]}" \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/$target/" "$work/$target" >"$log" 2>&1 ||
      status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "== $target: ${executions:-?} executions in ${seconds}s, status $status" \
      "($(grep -c . <(ls "$work/$target")) inputs in the corpus)"
  fi
  if [ "$status" != 0 ]; then
    failed+=("$target")
    echo "-- the end of $log:"
    grep -E '^(==|SUMMARY|    #[0-9]+ )|runtime error|invariant broken|artifact_prefix|Test unit written' "$log" |
      head -n 30 || tail -n 30 "$log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "== FAILED: ${failed[*]}"
  exit 1
fi
echo "== all targets passed"
