#!/usr/bin/env bash
# Whole-process benchmark of the batch converter (`korvel IN.iv -o OUT.obj`)
# on the canonical grid the reference library writes (bench/coin_grid.cpp),
# against a floor and a peer measured in the same run:
#
#   speed     CPU time (user + system) at 10^6 triangles: korvel at most
#             1.5 x the floor, and at least 5 x faster than the peer
#   memory    peak resident set at 2 x 10^6 triangles: korvel at most 32 MiB
#             (the peer's is shown beside it)
#   parallel  200 small files in one call: -j2 at least 1.8 x faster (wall
#             time) than -j1, on two cores
#
# The floor (bench/batch_floor.cpp) reads the model in 1 MiB blocks and
# writes korvel's own OBJ bytes in 1 MiB writes; its figure is the CPU time
# of that loop alone (it loads the expected bytes before its clock starts).
# The peer (bench/coin_convert.cpp) is the converter written with the
# reference library: SoDB::readAll, SoCallbackAction triangles, a buffered
# %.7g writer. Before anything is timed, korvel's OBJ and the peer's are
# checked against the reference's triangles (tests/coin/coin_triangles
# --compare): a wrong conversion must not look fast.
#
# Not part of CI. About two minutes on two quiet cores; a busy machine
# stretches the times but less the ratios, which compare runs made side by
# side. Until korvel converts scenes (its --version answers), only the floor
# and the peer are measured.
#
#   bench/batch_whole_process.sh
#   BW_REPEAT=5     runs per measurement; the best is kept (3)
#   BW_KORVEL=path  measures that binary instead of building one
#   BW_KEEP=1       keeps the work directory
#   BW_SPEED=N BW_MEMORY=N BW_FILES=N BW_SMALL=N
#                   triangles for speed (10^6) and memory (2 x 10^6), the
#                   number of small files (200) and their triangles (5000)
#   BW_PARALLEL_RUNS=N  alternating -j1 and -j2 runs, of which the medians
#                   are compared (7)
#   BW_ONLY=parallel    measures the parallel files only
#   TMPDIR=DIR      works in DIR (a tmpfs, say, to see -j without the disk)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench-batch"
repeat=${BW_REPEAT:-3}
speed_triangles=${BW_SPEED:-1000000}
memory_triangles=${BW_MEMORY:-2000000}
files=${BW_FILES:-200}
small_triangles=${BW_SMALL:-5000}
parallel_runs=${BW_PARALLEL_RUNS:-7}
only=${BW_ONLY:-}

die() { echo "batch_whole_process: $*" >&2; exit 1; }

mkdir -p "$build"
log="$build/batch_whole_process.log"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=ON -DKORVEL_BENCHMARKS=ON -DKORVEL_COIN=ON \
  > "$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$build" -j2 --target korvel batch_floor coin_grid coin_convert coin_triangles >> "$log" 2>&1 ||
  { cat "$log"; exit 1; }
korvel=$(realpath "${BW_KORVEL:-$build/korvel}")
floor="$build/bench/batch_floor"
grid="$build/bench/coin_grid"
peer="$build/bench/coin_convert"
reference="$build/tests/coin/coin_triangles"
# The console benchmark's helper times a child with wait4: wall, CPU and
# peak resident set, finer than time(1).
g++ -std=c++20 -O2 -o "$build/wp_timer" "$root/bench/floor.cpp"
timer="$build/wp_timer"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-bw.XXXXXX")
if [ -z "${BW_KEEP:-}" ]; then trap 'rm -rf "$work"' EXIT; else echo "work directory: $work"; fi
cd "$work"

version=$(timeout 10 "$korvel" --version < /dev/null 2> /dev/null | head -1) || version=""
if [[ "$version" == korvel* ]]; then has_korvel=1; else has_korvel=""; fi
[ -n "$has_korvel" ] || echo "korvel does not answer --version yet: only the floor and the peer are measured"

best() { sort -g | head -1; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# Runs a command under the timer REPEAT times; leaves "WALL CPU PEAK" lines in $1.
timed() {  # times-file command...
  local out=$1
  shift
  : > "$out"
  for _ in $(seq "$repeat"); do
    "$timer" time t.txt "$@" > /dev/null || die "'$*' failed"
    cat t.txt >> "$out"
  done
}
rows=()
row() { rows+=("$(printf '%-44s %12s %10s %s' "$1" "$2" "$3" "$4")"); }
verdict() {  # value aim-operator aim
  awk -v v="$1" -v op="$2" -v a="$3" 'BEGIN { ok = (op == "<=" ? v <= a : v >= a); print (ok ? "ok" : "MISSED") }'
}

# ---- speed at 10^6 triangles ----
if [ "$only" != parallel ]; then
"$grid" "$speed_triangles" speed.iv
peer_check=$("$peer" speed.iv peer.obj && "$reference" --compare peer.obj speed.iv) ||
  die "the peer's conversion differs from the reference: $peer_check"
timed peer.times "$peer" speed.iv peer.obj
peer_cpu=$(cut -d' ' -f2 peer.times | best)
in_mb=$(awk -v b="$(stat -c %s speed.iv)" 'BEGIN { printf "%.1f", b / 1e6 }')
row "model: triangles, MB" "$speed_triangles" "$in_mb" ""
row "peer (reference library) CPU s" "$peer_cpu" "" ""
if [ -n "$has_korvel" ]; then
  "$korvel" speed.iv -o korvel.obj || die "korvel failed on the grid"
  korvel_check=$("$reference" --compare korvel.obj speed.iv) || die "korvel's conversion differs from the reference: $korvel_check"
  timed korvel.times "$korvel" speed.iv -o out.obj
  cmp -s korvel.obj out.obj || die "korvel's conversions of the grid differ between runs"
  : > floor.times
  for _ in $(seq "$repeat"); do "$floor" speed.iv korvel.obj floor.obj | awk '{ print $2 }' >> floor.times; done
  cmp -s korvel.obj floor.obj || die "the floor did not write korvel's bytes"
  korvel_cpu=$(cut -d' ' -f2 korvel.times | best)
  floor_cpu=$(best < floor.times)
  ratio=$(awk -v k="$korvel_cpu" -v f="$floor_cpu" 'BEGIN { printf "%.2f", k / f }')
  speedup=$(awk -v k="$korvel_cpu" -v p="$peer_cpu" 'BEGIN { printf "%.1f", p / k }')
  row "OBJ MB" "$(awk -v b="$(stat -c %s korvel.obj)" 'BEGIN { printf "%.1f", b / 1e6 }')" "" ""
  row "korvel CPU s" "$korvel_cpu" "" ""
  row "korvel input MB per CPU s" "$(awk -v m="$in_mb" -v k="$korvel_cpu" 'BEGIN { printf "%.0f", m / k }')" "" ""
  row "floor CPU s (read/write loop)" "$floor_cpu" "" ""
  row "korvel / floor CPU" "$ratio" "<= 1.5" "$(verdict "$ratio" '<=' 1.5)"
  row "peer / korvel CPU" "$speedup" ">= 5" "$(verdict "$speedup" '>=' 5)"
else
  row "korvel / floor CPU" "n/a" "<= 1.5" ""
  row "peer / korvel CPU" "n/a" ">= 5" ""
fi

# ---- memory at 2 x 10^6 triangles ----
"$grid" "$memory_triangles" memory.iv
"$timer" time t.txt "$peer" memory.iv peer.obj > /dev/null || die "the peer failed on the memory model"
peer_peak=$(awk '{ printf "%.1f", $3 / 1024 }' t.txt)
row "model: triangles" "$memory_triangles" "" ""
row "peer peak MiB" "$peer_peak" "" ""
if [ -n "$has_korvel" ]; then
  "$timer" time t.txt "$korvel" memory.iv -o out.obj > /dev/null || die "korvel failed on the memory model"
  korvel_peak=$(awk '{ printf "%.1f", $3 / 1024 }' t.txt)
  row "korvel peak MiB" "$korvel_peak" "<= 32" "$(verdict "$korvel_peak" '<=' 32)"
else
  row "korvel peak MiB" "n/a" "<= 32" ""
fi
rm -f memory.iv peer.obj out.obj
fi

# ---- parallel files ----
mkdir -p small out1 out2
"$grid" "$small_triangles" small/model.iv
for n in $(seq 2 "$files"); do cp small/model.iv "small/model$n.iv"; done
row "small files x triangles" "$files" "$small_triangles" ""
if [ -n "$has_korvel" ]; then
  # Alternating runs, so that a change in the machine's load falls on both;
  # the median of each, which one lucky or unlucky run does not move.
  # -j1 once more on one of the cores alone: what -j1 gains from the second
  # core is the syncs and renames of earlier files, done beside the next.
  one_core=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
  : > j1.times
  : > j2.times
  : > j1one.times
  for _ in $(seq "$parallel_runs"); do
    "$timer" time t.txt "$korvel" -j 1 -o out1/ small/*.iv > /dev/null || die "korvel -j 1 failed"
    cat t.txt >> j1.times
    "$timer" time t.txt "$korvel" -j 2 -o out2/ small/*.iv > /dev/null || die "korvel -j 2 failed"
    cat t.txt >> j2.times
    "$timer" time t.txt taskset -c "$one_core" "$korvel" -j 1 -o out1/ small/*.iv > /dev/null ||
      die "korvel -j 1 on one core failed"
    cat t.txt >> j1one.times
  done
  [ "$(ls out2 | wc -l)" -eq "$files" ] || die "korvel -j 2 did not write $files files"
  j1=$(cut -d' ' -f1 j1.times | median)
  j2=$(cut -d' ' -f1 j2.times | median)
  j1_cpu=$(cut -d' ' -f2 j1.times | median)
  j2_cpu=$(cut -d' ' -f2 j2.times | median)
  gain=$(awk -v a="$j1" -v b="$j2" 'BEGIN { printf "%.2f", a / b }')
  row "-j1 wall s (median of $parallel_runs)" "$j1" "" ""
  row "-j2 wall s (median of $parallel_runs)" "$j2" "" ""
  # -j1 already overlaps its syncs with the next file (CPU above wall);
  # -j2 can at best halve its CPU: 2 x (-j1 wall) / (-j2 CPU) bounds the gain.
  row "-j1 on core $one_core alone wall s (median)" "$(cut -d' ' -f1 j1one.times | median)" "" ""
  row "-j1 CPU s (median)" "$j1_cpu" "" ""
  row "-j2 CPU s (median)" "$j2_cpu" "" ""
  row "-j1 / -j2 wall" "$gain" ">= 1.8" "$(verdict "$gain" '>=' 1.8)"
  row "bound: 2 x -j1 wall / -j2 CPU" "$(awk -v a="$j1" -v c="$j2_cpu" 'BEGIN { printf "%.2f", 2 * a / c }')" "" ""
  # How much of two cores -j2 keeps busy: near 2, it waits on nothing, and
  # only less CPU per file (or less overlap in -j1) moves the ratio.
  row "-j2 cores busy (CPU / wall)" "$(awk -v w="$j2" -v c="$j2_cpu" 'BEGIN { printf "%.2f", c / w }')" "" ""
  row "load average (1 min) after" "$(cut -d' ' -f1 /proc/loadavg)" "" ""
else
  row "-j1 / -j2 wall" "n/a" ">= 1.8" ""
fi

echo "batch whole-process benchmark, best of $repeat runs; CPU = user + system seconds of the whole"
echo "load average (1, 5, 15 min) at the start: $load_before"
echo "process (the floor: of its read/write loop); peak = largest resident set; MB = 10^6 bytes"
[ -z "$has_korvel" ] || echo "korvel: $version"
echo
printf '%-44s %12s %10s %s\n' measure value aim verdict
printf '%s\n' "${rows[@]}"
