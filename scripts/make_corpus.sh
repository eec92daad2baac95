#!/usr/bin/env bash
# Builds the comparison corpus of Inventor files from Debian packages, in a
# folder outside the repository (nothing of it is committed):
#
#   scripts/make_corpus.sh OUT_DIR ASSIMP_TO_INVENTOR
#
#   OUT_DIR/sgi/        inventor-data's models as shipped: ASCII V1.0, V2.0
#                       and V2.1, and binary V2.0 and V2.1 (a reader without
#                       binary support refuses those), with the .env files
#   OUT_DIR/sgi-ascii/  every one of them rewritten by SGI's ivcat as ASCII
#                       V2.1, File nodes expanded in place (ivcat -f)
#   OUT_DIR/assimp/     assimp-testmodels' meshes, read by assimp and written
#                       by the reference library (tests/coin/assimp_to_inventor)
#
# Files that a tool cannot read are left out and counted. The folder is
# remade from scratch; OUT_DIR/complete is written last, with the number of
# files, so a caller can tell a whole corpus from an interrupted one.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: scripts/make_corpus.sh OUT_DIR ASSIMP_TO_INVENTOR" >&2
  exit 2
fi
out=$1
converter=$(realpath "$2")
sgi_models=/usr/share/inventor/data/models
assimp_models=/usr/share/assimp/models
for need in "$sgi_models" "$assimp_models"; do
  [ -d "$need" ] || { echo "make_corpus: $need is missing (packages inventor-data, assimp-testmodels)" >&2; exit 1; }
done
command -v ivcat > /dev/null || { echo "make_corpus: ivcat is missing (package inventor-clients)" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/sgi" "$out/sgi-ascii" "$out/assimp"
out=$(realpath "$out")
jobs=$(nproc)

# inventor-data as shipped, and as ivcat rewrites it. ivcat finds a File
# node's file relative to its working folder, so it runs in the model's.
(cd "$sgi_models" && find . -type f \( -name '*.iv' -o -name '*.env' \) -printf '%P\n' | sort) > "$out/sgi.list"
while IFS= read -r name; do
  mkdir -p "$out/sgi/$(dirname "$name")" "$out/sgi-ascii/$(dirname "$name")"
  cp "$sgi_models/$name" "$out/sgi/$name"
  if ! (cd "$sgi_models/$(dirname "$name")" && timeout 60 ivcat -f "$(basename "$name")") \
       > "$out/sgi-ascii/$name" 2> /dev/null; then
    rm -f "$out/sgi-ascii/$name"
    echo "ivcat could not read $name" >> "$out/skipped.txt"
  fi
done < "$out/sgi.list"

# assimp-testmodels: every file but the images, materials, notes and
# buffers that sit beside the models (assimp would only refuse them). The
# output name keeps the folder and the file name, blanks made '_', so that
# two models differing only in extension stay apart.
(cd "$assimp_models" && find . -type f -printf '%P\n' | sort |
  grep -viE '\.(png|jpe?g|bmp|tga|dds|gif|tiff?|mtl|txt|md|bin|pdf|html?|ini|zip|xcf|psd|hdr|ktx2?|webp|license)$' |
  # Models made to break importers: assimp cannot turn them into a scene
  # anyway, and one of them (OutOfMemory.off) grows to gigabytes first.
  grep -v '^invalid/') > "$out/assimp.list"
convert_one() {  # converter out name
  local target="$2/assimp/${3// /_}.iv"
  mkdir -p "$(dirname "$target")"
  # (In a subshell, so that the shell's "Segmentation fault" note on the few
  # models that crash assimp goes nowhere: they are counted as left out.)
  (timeout 60 "$1" "/usr/share/assimp/models/$3" "$target" > /dev/null 2>&1; exit $?) 2> /dev/null || {
    rm -f "$target"
    echo "assimp could not convert $3" >> "$2/skipped.$$.txt"
  }
}
export -f convert_one
tr '\n' '\0' < "$out/assimp.list" | xargs -0 -P "$jobs" -I{} bash -c 'convert_one "$@"' _ "$converter" "$out" {}
cat "$out"/skipped.*.txt >> "$out/skipped.txt" 2> /dev/null || true
rm -f "$out"/skipped.*.txt "$out/sgi.list" "$out/assimp.list"

count=$(find "$out/sgi" "$out/sgi-ascii" "$out/assimp" -type f | wc -l)
skipped=$(wc -l < "$out/skipped.txt" 2> /dev/null || echo 0)
echo "$count" > "$out/complete"
echo "make_corpus: $count files in $out ($skipped inputs left out: see skipped.txt)"
