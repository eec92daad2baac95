#!/usr/bin/env bash
# The corpus as one tree: `korvel -r` over it must write, for every file,
# the bytes korvel writes for that file alone, and its report must check
# out against those files (tests/coin/report_check.py).
#
#   tests/coin/corpus_tree_test.sh KORVEL CORPUS_DIR WORK_DIR [PART]
#
# PART names one folder of the corpus, as for corpus_test.sh. Skips (77)
# until corpus_test has made the corpus. Each file alone costs a process and
# its syncs, so CI converts every fifth converted file alone (a fixed
# choice); CORPUS_TREE_EVERY=1 converts them all (about a minute more).
set -euo pipefail
korvel=$(realpath "$1") corpus=$2 work=$3 part=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$corpus/complete" ]; then
  echo "corpus_tree_test: skipped: no corpus in $corpus yet (corpus_test makes it)"
  exit 77
fi
source=$(realpath "$corpus${part:+/$part}")
rm -rf "$work"
mkdir -p "$work/single"
cd "$work"

# Refusals are expected (nodes korvel does not convert): status 1, not 2 or a crash.
status=0
"$korvel" -r -q "$source" -o tree/ --report report.jsonl 2> tree.err || status=$?
if [ "$status" -gt 1 ]; then
  head -20 tree.err
  echo "corpus_tree_test: korvel -r ended with status $status" >&2
  exit 1
fi
python3 "$here/report_check.py" report.jsonl "$source"

# Each converted file again, alone, into a folder of its own under the same
# name (the OBJ names its .mtl).
python3 - report.jsonl "${CORPUS_TREE_EVERY:-5}" > pairs <<'PY'
import json, os, sys
converted = 0
for number, line in enumerate(open(sys.argv[1], encoding="utf-8")):
    entry = json.loads(line)
    if entry["status"] == "converted":
        converted += 1
        if converted % int(sys.argv[2]) != 0:
            continue
        obj = entry["outputs"][0]
        sys.stdout.write(f"{entry['input']}\0{obj}\0single/{number}/{os.path.basename(obj)}\0")
PY
single() {  # input tree-output single-output
  mkdir -p "$(dirname "$3")"
  "$korvel" -q "$1" -o "$3" 2> /dev/null || { echo "alone, '$1' did not convert"; return 0; }
  cmp -s "$2" "$3" || echo "'$1' differs alone from its output in the tree ($2, $3)"
  local mtl="${2%.obj}.mtl"
  [ ! -f "$mtl" ] || cmp -s "$mtl" "${3%.obj}.mtl" || echo "'$1' has another .mtl alone than in the tree"
  rm -rf "$(dirname "$3")"
}
export -f single
export korvel
# Most of a small file's time is its syncs, which wait on the disk, not a core.
xargs -0 -n 3 -P "$((4 * $(nproc)))" bash -c 'single "$@"' _ < pairs > differences
converted=$(tr -cd '\0' < pairs | wc -c)
if [ -s differences ]; then
  head -20 differences
  echo "corpus_tree_test: $(wc -l < differences) of $((converted / 3)) files differ" >&2
  exit 1
fi
echo "corpus_tree_test: $((converted / 3)) files checked: converted in the tree as alone; $(wc -l < report.jsonl) report lines"
