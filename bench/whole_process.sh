#!/bin/bash
# Whole-process benchmark: converts canonical Inventor models of about 10^4,
# 10^5 and 10^6 triangles through the stream console and compares each run
# with a floor program that only does the reads and writes the conversion
# cannot avoid. Not part of CI: the whole run takes 5 to 10 minutes on two
# busy cores, most of it the 10^6 model.
#
#   bench/whole_process.sh [TRIANGLES...]   (default: 10000 100000 1000000)
#   WP_REPEAT=5 bench/whole_process.sh      (runs per program; best is kept)
#   WP_KEEP=1 bench/whole_process.sh        (keeps the work directory)
#   WP_KORVEL=path bench/whole_process.sh   (measures that binary instead of
#                                            building one)
#
# The floor (bench/floor.cpp) reads the model in 64 KiB blocks with read(2),
# as the converter's input channel does, and issues the same write(2) calls
# with the same byte counts as the converter's unbuffered OBJ writer (one
# write per piece of a line, then one write of CR LF), taking the pieces
# from the converter's own verified OBJ output. It converts no number. So
# "ratio" is the converter's wall time over the time the file format and
# the unbuffered writer require by themselves. The goal is a CPU ratio (user
# plus system seconds) of at most 1.08 at 10^5 and 10^6 triangles; the
# converter and the floor run alternately, and both the best and the median
# CPU ratio are shown, since other work on the machine moves single runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench-wp"
repeat=${WP_REPEAT:-3}
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(10000 100000 1000000); fi

if [ -n "${WP_KORVEL:-}" ]; then
  korvel=$(realpath "$WP_KORVEL")
  mkdir -p "$build"
else
  mkdir -p "$build"
  log="$build/whole_process.log"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=OFF > "$log" 2>&1 || { cat "$log"; exit 1; }
  cmake --build "$build" --target korvel -j2 >> "$log" 2>&1 || { cat "$log"; exit 1; }
  korvel="$build/korvel"
fi
g++ -std=c++20 -O2 -Wall -Wextra -o "$build/wp_floor" "$root/bench/floor.cpp"
floor="$build/wp_floor"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-wp.XXXXXX")
if [ -z "${WP_KEEP:-}" ]; then trap 'rm -rf "$work"' EXIT; else echo "work directory: $work"; fi
cd "$work"

die() { echo "whole_process: $*" >&2; exit 1; }

# One conversion through the stream console: the two names as typed keys,
# the end of stdin answers the final wait. Leaves TIMES in t.txt.
convert() {  # model obj
  printf '%s\n%s\n' "$1" "$2" | "$floor" time t.txt "$korvel" > screen.txt 2> reports.txt \
    || die "korvel exited with status $? on $1"
  [ ! -s reports.txt ] || { cat reports.txt >&2; die "failure reports on $1"; }
  grep -q '^ Done!' screen.txt || { cat screen.txt >&2; die "no ' Done!' on the screen for $1"; }
}

# The write sizes of the output file (fd 3 in both programs) in call order.
write_sizes() { grep -E '^write\(3, ' "$1" | sed -E 's/.*= //'; }

best() { sort -g | head -1; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

notes=""

# Once, on a small model (strace slows every call down): the floor makes the
# same write(2) calls as the conversion, size for size and in the same order.
if command -v strace > /dev/null; then
  python3 "$root/bench/make_model.py" 2000 traced.iv
  printf '%s\n%s\n' traced.iv traced.obj | strace -o korvel.trace -e trace=write "$korvel" > /dev/null 2>&1
  strace -o floor.trace -e trace=write "$floor" floor traced.iv traced.obj floor.obj
  cmp -s <(write_sizes korvel.trace) <(write_sizes floor.trace) \
    || die "the floor's write(2) calls differ from the conversion's"
  notes+="strace: korvel and the floor make the same $(write_sizes korvel.trace | wc -l) write(2) calls"
  notes+=" to the OBJ file, size for size, on a model of 2000 triangles."$'\n'
else
  notes+="strace is missing: the floor's write(2) calls were not compared with the conversion's."$'\n'
fi

echo "floor: reads the model in 64 KiB blocks and makes the OBJ writer's write(2) calls"
echo "       (same count, same sizes, same bytes) with no parsing or number formatting;"
echo "       ratio = korvel wall seconds / floor wall seconds, best of $repeat alternate runs each;"
echo "       cpu r. = the same in user+system seconds (best, then median); load: $(cut -d' ' -f1-3 /proc/loadavg)."
echo

printf '%-8s %8s %8s %8s %8s %8s %8s %9s %8s %6s %6s %6s\n' \
  model lines "in MB" "out MB" seconds "in MB/s" "out MB/s" "peak KiB" floor ratio "cpu r." median
for triangles in "${sizes[@]}"; do
  model="m$triangles.iv"
  python3 "$root/bench/make_model.py" "$triangles" "$model"

  # The reference conversion, checked in full: a broken one must not look fast.
  convert "$model" ref.obj
  "$floor" check "$model" ref.obj > check.txt || die "conversion of $model is wrong"
  points=$(( triangles / 2 > 3 ? triangles / 2 : 3 ))
  # pointCount takes in the empty line before the "}" too; the facet total
  # is shown lowered by one; elementCount counts the face lines.
  totals="Total number of points & facets: $((points + 1))  $((triangles - 1))  $triangles"
  grep -qF "$totals" screen.txt || { cat screen.txt >&2; die "totals line for $model is not \"$totals\""; }

  # The floor must write the very same bytes.
  "$floor" floor "$model" ref.obj floor.obj
  cmp -s ref.obj floor.obj || die "floor output differs from the conversion for $model"

  : > korvel.times
  : > floor.times
  for _ in $(seq "$repeat"); do
    convert "$model" out.obj
    cmp -s ref.obj out.obj || die "conversions of $model differ between runs"
    cat t.txt >> korvel.times
    "$floor" time t.txt "$floor" floor "$model" ref.obj floor.obj
    cat t.txt >> floor.times
  done

  lines=$(wc -l < "$model")
  in_bytes=$(stat -c %s "$model")
  out_bytes=$(stat -c %s ref.obj)
  seconds=$(cut -d' ' -f1 korvel.times | best)
  cpu=$(cut -d' ' -f2 korvel.times | best)
  peak=$(cut -d' ' -f3 korvel.times | sort -n | tail -1)
  floor_seconds=$(cut -d' ' -f1 floor.times | best)
  floor_cpu=$(cut -d' ' -f2 floor.times | best)
  cpu_median=$(cut -d' ' -f2 korvel.times | median)
  floor_cpu_median=$(cut -d' ' -f2 floor.times | median)
  awk -v m="$triangles" -v l="$lines" -v i="$in_bytes" -v o="$out_bytes" -v s="$seconds" -v c="$cpu" \
      -v p="$peak" -v f="$floor_seconds" -v fc="$floor_cpu" -v cm="$cpu_median" -v fm="$floor_cpu_median" 'BEGIN {
    printf "%-8s %8d %8.2f %8.2f %8.3f %8.1f %8.1f %9d %8.3f %6.2f %6.2f %6.2f\n",
      m, l, i / 1e6, o / 1e6, s, i / 1e6 / s, o / 1e6 / s, p, f, s / f, (fc > 0 ? c / fc : 0), (fm > 0 ? cm / fm : 0)
  }'
done
echo
echo "model: triangles (points: half as many); lines: input lines; MB = 10^6 bytes;"
echo "peak KiB: korvel's largest resident set over its runs; cpu r.: the same ratio in"
echo "user+system seconds (best of each, then medians), steadier than wall time on a busy machine."
printf '%s' "$notes"
