#!/usr/bin/env bash
# The corpus test: every file of the Debian-made corpus whose nodes korvel
# supports must come out as the reference library's triangles.
#
#   tests/coin/corpus_test.sh KORVEL COIN_TRIANGLES ASSIMP_TO_INVENTOR CORPUS_DIR WORK_DIR [PART]
#
# PART names one folder of the corpus to judge instead of all of it: the
# sanitizer build judges only sgi-ascii/ (the SGI models as ASCII: every
# node kind of the samples, the largest varied scenes), since the whole
# corpus under the sanitizers would take minutes of CI's time.
#
# Skips (exit 77) while korvel cannot convert scenes: until its command
# line is in, `korvel --version` does not answer. Builds the corpus with
# scripts/make_corpus.sh when CORPUS_DIR does not hold a whole one made by
# the current script and converter (the first run takes a few minutes; the
# normal and the sanitizer builds share one corpus, under a lock). Then runs
# tests/coin/corpus_report.sh, which prints the table and fails on any
# FAILED row.
set -euo pipefail

if [ $# -ne 5 ] && [ $# -ne 6 ]; then
  echo "usage: corpus_test.sh KORVEL COIN_TRIANGLES ASSIMP_TO_INVENTOR CORPUS_DIR WORK_DIR [PART]" >&2
  exit 2
fi
korvel=$1 coin=$2 converter=$3 corpus=$4 work=$5 part=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# Without arguments korvel is the console program, which would take
# "--version" for nothing and wait for keys: stdin is empty, and the answer
# must name korvel.
version=$(timeout 10 "$korvel" --version < /dev/null 2> /dev/null | head -1) || version=""
if [[ "$version" != korvel* ]]; then
  echo "corpus_test: skipped: '$korvel --version' does not answer, so it cannot convert scenes yet"
  exit 77
fi
echo "corpus_test: $version"

# The sanitizer build links the reference tools with the sanitizers too; the
# library's own allocations at exit are not this test's business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The corpus is keyed by what makes it: a new script or converter remakes it.
key=$(cat "$root/scripts/make_corpus.sh" "$here/assimp_to_inventor.cpp" | sha256sum | cut -c1-16)
mkdir -p "$(dirname "$corpus")"
(
  flock 9
  if [ ! -f "$corpus/complete" ] || [ "$(cat "$corpus/key" 2> /dev/null)" != "$key" ]; then
    echo "corpus_test: making the corpus in $corpus"
    "$root/scripts/make_corpus.sh" "$corpus" "$converter"
    echo "$key" > "$corpus/key"
  fi
) 9> "$corpus.lock"

exec "$here/corpus_report.sh" "$korvel" "$coin" "$corpus${part:+/$part}" "$work"
