#!/usr/bin/env bash
# The many-machines recipe (scripts/convert_over_machines.sh) run with this
# machine as its only one (parallel's ":"), over a small tree: it must find
# the same outputs as `korvel -r`, and a second run must resume from the
# job log instead of converting again.
#
#   tests/parallel_recipe_test.sh KORVEL
set -euo pipefail
korvel=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
command -v parallel > /dev/null || { echo "parallel_recipe_test: skipped: GNU parallel is not installed"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "parallel_recipe_test: $*" >&2; exit 1; }

cd "$work"
mkdir -p "models/a/b" "models/c d" bin
square='Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }'
printf '#Inventor V2.1 ascii\nSeparator { %s }\n' "$square" > models/square.iv
printf '#Inventor V2.1 ascii\nSeparator { Material { diffuseColor 1 0 0 } %s }\n' "$square" > "models/a/b/red one.iv"
printf '#Inventor V2.1 ascii\nSeparator { Translation { translation 1 2 3 } %s }\n' "$square" > "models/c d/moved"
printf 'a texture, not a model\n' > models/a/texture.rgb
ln -s "$korvel" bin/korvel
echo : > logins

"$korvel" -r -q models -o expected/
PATH="$work/bin:$PATH" "$root/scripts/convert_over_machines.sh" logins models out > recipe.log 2>&1 ||
  { cat recipe.log; fail "the recipe failed"; }
diff -r expected out || fail "the recipe's outputs differ from korvel -r's"
[ "$(tail -n +2 out.joblog | wc -l)" -eq 3 ] || { cat out.joblog; fail "the job log does not hold the three jobs"; }

# Resuming: nothing runs again, an output removed meanwhile stays removed.
rm "out/square.obj"
PATH="$work/bin:$PATH" "$root/scripts/convert_over_machines.sh" logins models out > recipe.log 2>&1 ||
  { cat recipe.log; fail "the resumed recipe failed"; }
[ ! -e out/square.obj ] || fail "the resumed run converted a job the log already holds"
[ "$(tail -n +2 out.joblog | wc -l)" -eq 3 ] || { cat out.joblog; fail "the resumed run added jobs to the log"; }
echo "parallel_recipe_test: the recipe wrote korvel -r's $(find out -type f | wc -l) files and resumed from its log"
