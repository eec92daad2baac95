#!/usr/bin/env bash
# Whole-process benchmark of the binary reader against the ASCII reader:
# korvel converts the same 10^6-triangle grid (bench/coin_grid.cpp) written
# by the reference library's writer once as ASCII and once as binary, and
# the binary conversion must take no more CPU time than the ASCII one:
#
#   binary CPU / ASCII CPU   at most 1.0 (best of N runs each, interleaved,
#                            so a busy machine weighs on both alike)
#
# Before anything is timed, both conversions are checked against the
# reference's triangles for their own file (tests/coin/coin_triangles
# --compare): a wrong conversion must not look fast. The load average is
# printed with the figures, since two cores shared with others stretch
# every time. Not part of CI; about a minute on two quiet cores.
#
#   bench/binary_whole_process.sh
#   BB_REPEAT=5     runs per form; the best is kept (5)
#   BB_KORVEL=path  measures that binary instead of building one
#   BB_TRIANGLES=N  the grid's triangles (10^6)
#   BB_KEEP=1       keeps the work directory
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench-batch"
repeat=${BB_REPEAT:-5}
triangles=${BB_TRIANGLES:-1000000}

die() { echo "binary_whole_process: $*" >&2; exit 1; }

mkdir -p "$build"
log="$build/binary_whole_process.log"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=ON -DKORVEL_BENCHMARKS=ON -DKORVEL_COIN=ON \
  > "$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$build" -j2 --target korvel coin_grid coin_triangles >> "$log" 2>&1 || { cat "$log"; exit 1; }
korvel=$(realpath "${BB_KORVEL:-$build/korvel}")
grid="$build/bench/coin_grid"
reference="$build/tests/coin/coin_triangles"
# The console benchmark's helper times a child with wait4: wall, CPU and peak.
g++ -std=c++20 -O2 -o "$build/wp_timer" "$root/bench/floor.cpp"
timer="$build/wp_timer"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-bb.XXXXXX")
if [ -z "${BB_KEEP:-}" ]; then trap 'rm -rf "$work"' EXIT; else echo "work directory: $work"; fi
cd "$work"

"$grid" "$triangles" ascii.iv
"$grid" --binary "$triangles" binary.iv
head -c 22 binary.iv | grep -q '^#Inventor V2.1 binary' || die "coin_grid --binary did not write a binary file"
for form in ascii binary; do
  "$korvel" "$form.iv" -o "$form.obj" || die "korvel failed on the $form grid"
  check=$("$reference" --compare "$form.obj" "$form.iv") || die "korvel's $form conversion differs from the reference: $check"
done

: > ascii.times
: > binary.times
for _ in $(seq "$repeat"); do
  for form in ascii binary; do
    "$timer" time t.txt "$korvel" "$form.iv" -o out.obj > /dev/null || die "korvel failed on the $form grid"
    cat t.txt >> "$form.times"
  done
done
best() { cut -d' ' -f2 "$1" | sort -g | head -1; }
ascii_cpu=$(best ascii.times)
binary_cpu=$(best binary.times)
peak() { cut -d' ' -f3 "$1" | sort -g | tail -1; }
ratio=$(awk -v b="$binary_cpu" -v a="$ascii_cpu" 'BEGIN { printf "%.2f", b / a }')
verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.0 ? "ok" : "MISSED") }')
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }

echo "binary vs ASCII reader, whole process, best of $repeat runs each; CPU = user + system seconds"
echo "korvel: $(timeout 10 "$korvel" --version < /dev/null 2> /dev/null | head -1)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-34s %12s %10s %s\n' measure value aim verdict
printf '%-34s %12s %10s\n' "grid triangles" "$triangles" ""
printf '%-34s %12s %10s\n' "ASCII file MB" "$(mb ascii.iv)" ""
printf '%-34s %12s %10s\n' "binary file MB" "$(mb binary.iv)" ""
printf '%-34s %12s %10s\n' "ASCII CPU s" "$ascii_cpu" ""
printf '%-34s %12s %10s\n' "binary CPU s" "$binary_cpu" ""
printf '%-34s %12s %10s\n' "ASCII peak MiB" "$(awk -v k="$(peak ascii.times)" 'BEGIN { printf "%.1f", k / 1024 }')" ""
printf '%-34s %12s %10s\n' "binary peak MiB" "$(awk -v k="$(peak binary.times)" 'BEGIN { printf "%.1f", k / 1024 }')" ""
printf '%-34s %12s %10s %s\n' "binary CPU / ASCII CPU" "$ratio" "<= 1.0" "$verdict"
