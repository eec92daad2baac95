#!/usr/bin/env bash
# The batch converter's progress line on a terminal, through tmux: shown when
# a run lasts past half a second, erased before a message and at the end, so
# the terminal is left as if it had never been there; and the summary line
# that ends a run over a tree.
#
#   batch_progress_test.sh path/to/korvel
set -u

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: batch_progress_test.sh path/to/korvel" >&2
  exit 2
fi
KORVEL=$(realpath "$1")
command -v tmux >/dev/null || { echo "FAIL tmux is not installed"; exit 1; }

WORK=$(mktemp -d)
SOCKET="korvel-progress-$$"
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

passed=0
failed=0
check() {
  local name=$1
  shift
  if "$@"; then echo "PASS $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

cat > "$WORK/model.iv" <<'IV'
#Inventor V2.0 ascii
Separator {
  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }
  IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }
}
IV
cat > "$WORK/warned.iv" <<'IV'
#Inventor V2.0 ascii
Separator {
  Text2 { string "a" }
}
IV

# Standard input brings the model only once the test has seen the progress
# line (the file "go" appears), so the run lasts past the line's delay
# whatever the machine's speed; -j1 converts warned.iv after it, so its
# warning comes while the line is shown.
script="cd '$WORK' && { until [ -e go ]; do sleep 0.05; done; cat model.iv; }"
script+=" | '$KORVEL' -j1 - warned.iv -o out/ > piped.obj; echo \"status \$?\"; exec sleep 300"
mkdir -p "$WORK/out"
tm new-session -d -s progress -x 80 -y 10 "$script"

screen() { tm capture-pane -p -t progress; }

progress='^<stdin>  0/2 files  [0-9.]+ MB/s *$'
for _ in $(seq 300); do
  during=$(screen)
  grep -qE "$progress" <<< "$during" && break
  sleep 0.1
done
check "the progress line shows the file and the files done" grep -qE "$progress" <<< "$during"
touch "$WORK/go"

for _ in $(seq 300); do
  grep -q '^status ' <<< "$(screen)" && break
  sleep 0.1
done
after=$(screen | sed '/^$/d')
expected="korvel: warned.iv:3:3: warning: Text2 node not converted
status 0"
check "the line is erased before the message and at the end" test "$after" = "$expected"
[ "$after" = "$expected" ] || printf 'screen:\n%s\n' "$after"
check "standard input converted to standard output" grep -q '^f 1 2 3$' "$WORK/piped.obj"

# A run over a tree ends with one summary line on the terminal.
mkdir -p "$WORK/tree/sub"
cp "$WORK/model.iv" "$WORK/tree/a.iv"
cp "$WORK/warned.iv" "$WORK/tree/sub/b.iv"
echo "not a model" > "$WORK/tree/notes.txt"
tm new-session -d -s summary -x 80 -y 10 "cd '$WORK' && '$KORVEL' -r tree -o tree-out/; echo \"status \$?\"; exec sleep 300"
for _ in $(seq 300); do
  grep -q '^status ' <<< "$(tm capture-pane -p -t summary)" && break
  sleep 0.1
done
summary=$(tm capture-pane -p -t summary | sed '/^$/d')
check "a tree run ends with a summary line (the file not Inventor counted as skipped, as in the report)" grep -qE '^korvel: 2 converted, 0 failed, 1 skipped, 1 warnings in [0-9]+\.[0-9] s$' <<< "$summary"
grep -qE '^korvel: 2 converted' <<< "$summary" || printf 'screen:\n%s\n' "$summary"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
