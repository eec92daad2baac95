#!/usr/bin/env bash
# Makes seeds for binary_reader_fuzz from the binary Inventor files of the
# corpus (scripts/make_corpus.sh), so the fuzzer starts from real records:
#
#   fuzz/binary_seeds.sh CORPUS_DIR OUT_DIR [MAX_BYTES]
#
# Every binary file under CORPUS_DIR/sgi of at most MAX_BYTES (16384)
# becomes one seed: the target's control byte for its version (32-byte
# blocks), then the file after its header line. Prints how many were made;
# none when the corpus is not there.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: fuzz/binary_seeds.sh CORPUS_DIR OUT_DIR [MAX_BYTES]" >&2
  exit 2
fi
corpus=$1/sgi out=$2 max=${3:-16384}
mkdir -p "$out"
made=0
if [ -d "$corpus" ]; then
  while IFS= read -r -d '' file; do
    [ "$(stat -c %s "$file")" -le "$max" ] || continue
    header=$(head -c 24 "$file")
    case "$header" in
      "#Inventor V2.1 binary"*) control='\037' ;;
      "#Inventor V2.0 binary"*) control='\137' ;;
      "#Inventor V1.0 binary"*) control='\237' ;;
      *) continue ;;
    esac
    name=${file#"$corpus"/}
    seed="$out/corpus-${name//\//_}"
    { printf "$control"; tail -c +"$(($(head -n 1 "$file" | wc -c) + 1))" "$file"; } > "$seed"
    made=$((made + 1))
  done < <(find "$corpus" -type f -name '*.iv' -print0)
fi
echo "binary_seeds: $made seeds from $corpus"
