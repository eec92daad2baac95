#!/usr/bin/env bash
# What normals and texture coordinates cost the batch converter: korvel's
# CPU time (user + system, whole process, best of N) on the canonical grid
# (bench/coin_grid.cpp) at 10^6 triangles, without and with a Normal and a
# TextureCoordinate2 bound per vertex (coin_grid --attributes), run side by
# side. The aim: with them at most 2 x the time without (the OBJ grows by
# the vn and vt lines and the v/t/n corners; the shape's coordIndex still
# streams, as the look-ahead finds no index field after it).
#
# Not part of CI; about a minute on two quiet cores.
#   bench/attributes_cost.sh
#   AC_REPEAT=5       runs per measurement; the best is kept (3)
#   AC_TRIANGLES=N    the grid's size (10^6)
#   AC_KORVEL=path    measures that binary instead of building one
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench-batch"
repeat=${AC_REPEAT:-3}
triangles=${AC_TRIANGLES:-1000000}

die() { echo "attributes_cost: $*" >&2; exit 1; }

mkdir -p "$build"
log="$build/attributes_cost.log"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=ON -DKORVEL_BENCHMARKS=ON -DKORVEL_COIN=ON \
  > "$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$build" -j2 --target korvel coin_grid >> "$log" 2>&1 || { cat "$log"; exit 1; }
korvel=$(realpath "${AC_KORVEL:-$build/korvel}")
grid="$build/bench/coin_grid"
g++ -std=c++20 -O2 -o "$build/wp_timer" "$root/bench/floor.cpp"
timer="$build/wp_timer"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-ac.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$grid" "$triangles" plain.iv
"$grid" --attributes "$triangles" attributes.iv

best() { sort -g | head -1; }
# The two models alternate, so that a change in the machine's load moves
# both measurements alike instead of only the one being taken.
run() {  # model: one run; appends its CPU seconds to MODEL.times, leaves MODEL.obj and its peak
  "$timer" time t.txt "$korvel" --no-mtl "$1" -o "${1%.iv}.obj" > /dev/null || die "korvel failed on $1"
  cut -d' ' -f2 t.txt >> "${1%.iv}.times"
  awk '{ printf "%.1f", $3 / 1024 }' t.txt > "${1%.iv}.peak"
}
: > plain.times
: > attributes.times
for _ in $(seq "$repeat"); do
  run plain.iv
  run attributes.iv
done
plain=$(best < plain.times)
plain_peak=$(cat plain.peak)
with=$(best < attributes.times)
with_peak=$(cat attributes.peak)
grep -q '^f [0-9]*/[0-9]*/[0-9]* ' attributes.obj || die "the attributes' OBJ has no v/t/n corners"
[ "$(grep -c '^vn ' attributes.obj)" -eq "$(grep -c '^v ' attributes.obj)" ] || die "not one vn per v"
ratio=$(awk -v a="$with" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')
verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 2 ? "ok" : "MISSED") }')
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }

echo "korvel with and without normals and texture coordinates, $triangles triangles, best of $repeat alternating runs"
echo "(CPU = user + system seconds of the whole process; peak = largest resident set of the last run)"
echo
printf '%-36s %10s %10s %10s %10s\n' model "input MB" "OBJ MB" "CPU s" "peak MiB"
printf '%-36s %10s %10s %10s %10s\n' "plain grid" "$(mb plain.iv)" "$(mb plain.obj)" "$plain" "$plain_peak"
printf '%-36s %10s %10s %10s %10s\n' "grid + normals + texture coords" "$(mb attributes.iv)" "$(mb attributes.obj)" \
  "$with" "$with_peak"
echo
printf '%-36s %10s %10s %s\n' "with / without CPU" "$ratio" "<= 2" "$verdict"
echo "load average (1, 5, 15 min) at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
