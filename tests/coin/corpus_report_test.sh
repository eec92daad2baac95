#!/usr/bin/env bash
# The corpus report judged on a corpus of its own, with a stand-in for korvel
# that answers each file as the case needs: a right conversion, a wrong
# winding, a warning, a refusal, a crash. A refusal that sounds like a
# binary file's is no excuse: binary files are compared like the others. Every verdict the report can give
# must come out where it belongs, and the exit status must follow FAILED.
#
#   tests/coin/corpus_report_test.sh CORPUS_REPORT COIN_TRIANGLES
set -euo pipefail

report=$1 coin=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-corpus-report-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus/sub"

triangle='#Inventor V2.1 ascii
Separator {
  Translation { translation 10 0 0 }
  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0 ] }
  IndexedFaceSet { coordIndex [ 0, 1, 3, 2, -1 ] }
}'
for name in equal winding crash refused-plain binary sub/count; do printf '%s\n' "$triangle" > "$work/corpus/$name.iv"; done
printf '#Inventor V2.1 ascii\nSeparator { Cube {} }\n' > "$work/corpus/warned.iv"
printf '#Inventor V2.1 ascii\nSeparator { Text2 { string "a" } }\n' > "$work/corpus/refused-text.iv"
cp "$work/corpus/refused-text.iv" "$work/corpus/warned-text.iv"
printf '#Inventor V2.1 ascii\nSeparator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n  IndexedFaceSet { coordIndex [ 0, 1, -1, 0, 1, 2, -1 ] } }\n' \
  > "$work/corpus/coin-fault.iv"
printf '#Inventor V2.1 ascii\nNoSuchNode { }\n' > "$work/corpus/both-refuse.iv"
printf '#Inventor V2.1 ascii\nSeparator { Coordinate3 { point [ 0 0 0 ] } }\n' > "$work/corpus/scene.env"

# The stand-in: korvel --triangulate FILE -o OUT.
cat > "$work/korvel" <<'EOF'
#!/usr/bin/env bash
[ "$1" = --triangulate ] && [ "$3" = -o ] || exit 2
name=$(basename "$2")
quad='o IndexedFaceSet_1\nv 10 0 0\nv 11 0 0\nv 10 1 0\nv 11 1 0\nf 1 2 4 3\n'
case $name in
  scene.env) echo '# korvel' > "$4" ;;
  equal.iv|coin-fault.iv) printf "# korvel\n$quad" > "$4" ;;
  count.iv) printf "# korvel\n${quad}f 1 2 3\n" > "$4" ;;
  winding.iv) printf '# korvel\nv 10 0 0\nv 11 0 0\nv 10 1 0\nv 11 1 0\nf 1 4 2\nf 1 3 4\n' > "$4" ;;
  warned.iv) echo "korvel: $2:2:13: warning: Cube node not converted (1 times; first here)" >&2; echo '# korvel' > "$4" ;;
  warned-text.iv) echo "korvel: $2:2:13: warning: Text2 node not converted" >&2; echo '# korvel' > "$4" ;;
  binary.iv) echo "korvel: $2: error: at byte 24: the file ends where a node should be" >&2; exit 1 ;;
  refused-*|both-refuse.iv) echo "korvel: $2:2:13: error: unknown node" >&2; exit 1 ;;
  crash.iv) kill -SEGV $$ ;;
esac
EOF
chmod +x "$work/korvel"

status=0
"$report" "$work/korvel" "$coin" "$work/corpus" "$work/out" > "$work/table" 2>&1 || status=$?
cat "$work/table"

failures=0
expect() {  # file verdict [text in the row]
  local row
  row=$(grep -E "^$1 " "$work/table" || true)
  if [[ "$row" != *"  $2"* ]] || [[ "$row" != *"${3:-}"* ]]; then
    echo "corpus_report_test: $1 should be '$2'${3:+ with '$3'}; its row: ${row:-(none)}" >&2
    failures=$((failures + 1))
  fi
}
expect equal.iv equal
expect scene.env equal "0"
expect warned.iv warned "warned: Cube"
expect warned-text.iv warned "warned: Text2"
expect coin-fault.iv coin-fault "face of fewer than 3 corners"
expect binary.iv FAILED "refused a file the reference reads: at byte 24"
expect refused-text.iv refused "Text2"
expect both-refuse.iv both-refuse
expect winding.iv FAILED "triangle 1 differs"
expect sub/count.iv FAILED "the reference has 2 triangles, the converter 3"
expect crash.iv FAILED "crashed"
expect refused-plain.iv FAILED "refused a file the reference reads"
grep -q '^FAILED 5, both-refuse 1, coin-fault 1, equal 2, refused 1, warned 2$' "$work/table" ||
  { echo "corpus_report_test: the summary line is wrong" >&2; failures=$((failures + 1)); }
[ "$status" -eq 1 ] || { echo "corpus_report_test: exit status $status with failures, expected 1" >&2; failures=$((failures + 1)); }

# Without the files korvel gets wrong, the report passes.
rm "$work/corpus"/{winding,crash,refused-plain,binary}.iv "$work/corpus/sub/count.iv"
"$report" "$work/korvel" "$coin" "$work/corpus" "$work/out" > "$work/table" 2>&1 ||
  { cat "$work/table"; echo "corpus_report_test: the report fails with no failing file" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "corpus_report_test: all verdicts as expected"
[ "$failures" -eq 0 ]
