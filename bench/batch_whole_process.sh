#!/bin/bash
# Whole-process benchmark of the batch converter: models of 10^5, 10^6 and
# 2x10^6 triangles (bench/make_model.py) converted by `korvel MODEL.iv`,
# against a floor that only reads the model in blocks and writes the same
# OBJ bytes in 1 MiB writes (bench/batch_floor.cpp); then 200 small models
# with -j1 and -j2. Not part of CI.
#
#   bench/batch_whole_process.sh            (BWP_REPEAT=N runs each; best kept)
#   BWP_KORVEL=path bench/batch_whole_process.sh   (that binary, not a new build)
#
# Aims: CPU at most 1.5x the floor's at 10^6 triangles; peak memory at most
# 32 MiB at 2x10^6; -j2 at least 1.8x faster than -j1 on 200 small files.
# CPU and wall ratios are only meaningful on an otherwise idle machine.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench-bwp"
repeat=${BWP_REPEAT:-3}
mkdir -p "$build"
if [ -n "${BWP_KORVEL:-}" ]; then
  korvel=$(realpath "$BWP_KORVEL")
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=OFF > "$build/log" 2>&1 || { cat "$build/log"; exit 1; }
  cmake --build "$build" --target korvel -j2 >> "$build/log" 2>&1 || { cat "$build/log"; exit 1; }
  korvel="$build/korvel"
fi
g++ -std=c++20 -O2 -Wall -Wextra -o "$build/batch_floor" "$root/bench/batch_floor.cpp"
floor="$build/batch_floor"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-bwp.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# "WALL CPU PEAK_KIB" of one run, best of $repeat by CPU.
measure() {
  for _ in $(seq "$repeat"); do
    /usr/bin/time -f '%e %U %S %M' -o t.txt "$@" > /dev/null
    awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' t.txt
  done | sort -k2 -g | head -1
}

printf '%-9s %8s %8s %8s %8s %9s %8s %7s\n' triangles "in MB" "out MB" seconds "cpu s" "peak KiB" "floor s" "cpu r."
for triangles in 100000 1000000 2000000; do
  python3 "$root/bench/make_model.py" "$triangles" m.iv
  "$korvel" m.iv
  read -r wall cpu peak <<< "$(measure "$korvel" m.iv)"
  read -r _ floor_cpu _ <<< "$(measure "$floor" m.iv m.obj floor.obj)"
  cmp -s m.obj floor.obj || { echo "floor wrote other bytes" >&2; exit 1; }
  awk -v t="$triangles" -v i="$(stat -c %s m.iv)" -v o="$(stat -c %s m.obj)" -v w="$wall" -v c="$cpu" \
      -v p="$peak" -v f="$floor_cpu" 'BEGIN {
    printf "%-9d %8.1f %8.1f %8.3f %8.3f %9d %8.3f %7.2f\n", t, i / 1e6, o / 1e6, w, c, p, f, (f > 0 ? c / f : 0) }'
done

mkdir -p small
for i in $(seq -w 1 200); do python3 "$root/bench/make_model.py" 2000 "small/s$i.iv" "$i"; done
read -r one _ _ <<< "$(measure "$korvel" -j1 small/*.iv)"
read -r two _ _ <<< "$(measure "$korvel" -j2 small/*.iv)"
awk -v a="$one" -v b="$two" 'BEGIN { printf "\n200 models of 2000 triangles: -j1 %.3f s, -j2 %.3f s, speed-up %.2f\n", a, b, a / b }'
echo "cpu r. = korvel user+system seconds / the floor's; best of $repeat runs each."
