#!/usr/bin/env bash
# The glTF corpus test: every file of the Debian-made corpus that korvel
# converts comes out as a .glb and a .gltf that the Khronos validator
# passes with no error and no warning, and whose triangles, lines and
# points as three.js's GLTFLoader and as assimp place them are the
# reference library's wherever the OBJ's are. The scenes of tests/gltf/scenes
# (textures named by file) are judged with the corpus.
#
#   tests/gltf/gltf_corpus_test.sh KORVEL COIN_TRIANGLES COMPARE_TRIANGLES ASSIMP_GLTF_TO_OBJ CORPUS_DIR WORK_DIR NPM_DIR [PART]
#
# The validator and three.js come from npm, pinned, installed once into
# NPM_DIR; without npm or the registry the test is skipped (exit 77), as it
# is while the corpus is not made (the corpus test makes it). PART names
# one folder of the corpus to judge instead of all of it.
set -uo pipefail
if [ $# -ne 7 ] && [ $# -ne 8 ]; then
  echo "usage: gltf_corpus_test.sh KORVEL COIN_TRIANGLES COMPARE_TRIANGLES ASSIMP_GLTF_TO_OBJ CORPUS_DIR WORK_DIR NPM_DIR [PART]" >&2
  exit 2
fi
korvel=$1 coin=$2 compare=$3 assimp=$4 corpus=$5 work=$6 npm_dir=$7 part=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
packages=(gltf-validator@2.0.0-dev.3.10 three@0.187.0)
if [ ! -f "$npm_dir/node_modules/gltf-validator/package.json" ] || [ ! -f "$npm_dir/node_modules/three/package.json" ]; then
  if ! command -v npm > /dev/null || ! command -v node > /dev/null; then
    echo "gltf_corpus_test: skipped: node and npm are not installed (Debian nodejs, npm)"
    exit 77
  fi
  mkdir -p "$npm_dir"
  if ! timeout 180 npm install --silent --no-audit --no-fund --prefix "$npm_dir" "${packages[@]}" > "$npm_dir/install.log" 2>&1; then
    echo "gltf_corpus_test: skipped: npm could not install ${packages[*]} (registry unreachable?); see $npm_dir/install.log"
    exit 77
  fi
fi
if [ ! -f "$corpus/complete" ]; then
  echo "gltf_corpus_test: skipped: no corpus in $corpus yet (the corpus test makes it)"
  exit 77
fi
export KORVEL_NPM_DIR=$npm_dir
rm -rf "$work"
mkdir -p "$work"
judged=() pairs=() assimp_pairs=()
number=0
while IFS= read -r file; do
  number=$((number + 1))
  base="$work/$number"
  # A file the OBJ cannot take (an error in it) is not judged here either.
  "$korvel" -q --triangulate "$file" -o "$base.obj" 2> /dev/null || continue
  if ! "$korvel" -q --triangulate "$file" -o "$base.glb" || ! "$korvel" -q --triangulate "$file" -o "$base.gltf"; then
    echo "FAILED: $file: converts to OBJ but not to glTF"
    exit 1
  fi
  judged+=("$file")
  pairs+=("$base.glb" "$base.glb.obj")
  assimp_pairs+=("$base.glb" "$base.assimp.obj")
done < <(find "$corpus${part:+/$part}" "$here/scenes" -name '*.iv' | sort)
echo "gltf_corpus_test: ${#judged[@]} files converted"

node "$here/validate.mjs" "$work"/*.glb "$work"/*.gltf || { echo "FAILED: the validator found errors or warnings"; exit 1; }
# The two readers side by side, one core each: assimp spends seconds on a
# shape of thousands of primitives (it copies the shared vertices into each).
"$assimp" "${assimp_pairs[@]}" > "$work/assimp.log" 2>&1 &
assimp_pid=$!
node "$here/gltf_to_obj.mjs" "${pairs[@]}" || { echo "FAILED: three.js could not read every .glb"; exit 1; }
wait "$assimp_pid" || { cat "$work/assimp.log"; echo "FAILED: assimp could not read every .glb"; exit 1; }

equal=0 unequal=0 failed=0
number=0
for file in "${judged[@]}"; do
  number=$((number + 1))
  base="$work/$(basename "${pairs[$(((number - 1) * 2))]}" .glb)"
  timeout 300 "$coin" "$file" > "$base.coin" 2> /dev/null || continue
  # The OBJ's verdict is the corpus test's; the glTF must match it.
  if "$compare" "$base.coin" "$base.obj" > /dev/null 2>&1; then
    verdict=equal
    for reader in three.js assimp; do
      read_back=$base.glb.obj
      [ "$reader" = assimp ] && read_back=$base.assimp.obj
      if ! "$compare" "$base.coin" "$read_back" > "$base.verdict" 2>&1; then
        verdict=failed
        echo "FAILED: $file: the OBJ is Coin's, the .glb as $reader reads it is not: $(head -c 300 "$base.verdict")"
      fi
    done
    if [ "$verdict" = equal ]; then equal=$((equal + 1)); else failed=$((failed + 1)); fi
  else
    unequal=$((unequal + 1))
  fi
done
echo "gltf_corpus_test: $equal equal to Coin through three.js and assimp, $unequal where the OBJ differs too, $failed failed"
[ "$failed" -eq 0 ]
