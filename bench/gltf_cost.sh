#!/usr/bin/env bash
# What a .glb costs against the OBJ of the same model: korvel's CPU time
# (user + system, whole process, best of N) and peak resident memory on the
# canonical grid (bench/coin_grid.cpp) at 2 x 10^6 triangles, plain and
# with normals and texture coordinates (coin_grid --attributes). The
# aims: the .glb's CPU at most 1.5 x the OBJ's, and its peak memory at most
# 3 x the .glb's size (a glTF file cannot stream: its JSON, which comes
# first, says where everything in the buffer is, so the output is held in
# memory until the scene ends; the OBJ streams, shape by shape).
#
# Not part of CI; about a minute on two quiet cores.
#   bench/gltf_cost.sh
#   GC_REPEAT=5       runs per measurement; the best is kept (3)
#   GC_TRIANGLES=N    the grid's size (2 x 10^6)
#   GC_KORVEL=path    measures that binary instead of building one
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench-batch"
repeat=${GC_REPEAT:-3}
triangles=${GC_TRIANGLES:-2000000}

die() { echo "gltf_cost: $*" >&2; exit 1; }

mkdir -p "$build"
log="$build/gltf_cost.log"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=ON -DKORVEL_BENCHMARKS=ON -DKORVEL_COIN=ON \
  > "$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$build" -j"${GC_BUILD_JOBS:-2}" --target korvel coin_grid >> "$log" 2>&1 || { cat "$log"; exit 1; }
korvel=$(realpath "${GC_KORVEL:-$build/korvel}")
grid="$build/bench/coin_grid"
g++ -std=c++20 -O2 -o "$build/wp_timer" "$root/bench/floor.cpp"
timer="$build/wp_timer"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-gc.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$grid" "$triangles" plain.iv
"$grid" --attributes "$triangles" attributes.iv

best() { sort -g | head -1; }
cpu() {  # INPUT OUTPUT: best CPU seconds of korvel writing it; t.txt holds the last run's times
  : > times.txt
  for _ in $(seq "$repeat"); do
    "$timer" time t.txt "$korvel" --no-mtl "$1" -o "$2" > /dev/null || die "korvel failed writing $2"
    cat t.txt >> times.txt
  done
  cut -d' ' -f2 times.txt | best
}
peak() { awk '{ printf "%.1f", $3 / 1024 }' t.txt; }
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }

verdict() { awk -v r="$1" -v aim="$2" 'BEGIN { print (r <= aim ? "ok" : "MISSED") }'; }

echo "korvel writing an OBJ and a .glb of the grid of $triangles triangles, best of $repeat runs"
echo "(CPU = user + system seconds of the whole process; peak = largest resident set of the last run);"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for model in plain attributes; do
  obj=$(cpu $model.iv $model.obj)
  obj_peak=$(peak)
  glb=$(cpu $model.iv $model.glb)
  glb_peak=$(peak)
  [ "$(head -c 4 $model.glb)" = glTF ] || die "$model.glb is not a .glb"
  cpu_ratio=$(awk -v a="$glb" -v b="$obj" 'BEGIN { printf "%.2f", a / b }')
  memory_ratio=$(awk -v p="$glb_peak" -v s="$(stat -c %s $model.glb)" 'BEGIN { printf "%.2f", p * 1048576 / s }')
  echo
  echo "$model grid"
  printf '  %-10s %10s %10s %10s\n' output "MB" "CPU s" "peak MiB"
  printf '  %-10s %10s %10s %10s\n' OBJ "$(mb $model.obj)" "$obj" "$obj_peak"
  printf '  %-10s %10s %10s %10s\n' .glb "$(mb $model.glb)" "$glb" "$glb_peak"
  printf '  %-28s %8s %8s %s\n' ".glb / OBJ CPU" "$cpu_ratio" "<= 1.5" "$(verdict "$cpu_ratio" 1.5)"
  printf '  %-28s %8s %8s %s\n' ".glb peak / .glb size" "$memory_ratio" "<= 3" "$(verdict "$memory_ratio" 3)"
done
