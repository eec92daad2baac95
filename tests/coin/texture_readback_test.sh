#!/usr/bin/env bash
# Texture images read back: each scene is converted by korvel, its OBJ and
# .mtl loaded through assimp, the PNGs decoded with libpng, and every image
# the reference hands the scene's triangles must be among them
# (texture_readback.cpp). Also what the .mtl says: one PNG per distinct
# image, -clamp, the warning for a model MTL cannot say, a file-named
# image found beside the file naming it, and a missing one still named.
#   texture_readback_test.sh KORVEL TEXTURE_READBACK SCENES_DIR CORPUS_DIR
set -euo pipefail
korvel=$1 check=$2 scenes=$3 corpus=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the reference looks for image files from here first: nothing here
export COIN_SIMAGE_LIBNAME=${COIN_SIMAGE_LIBNAME:-libsimage.so.20}
failed=0

fail() { echo "FAIL $*"; failed=1; }
expect() {  # WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok   $1: $3"; else fail "$1: expected '$2', got '$3'"; fi
}
run() {  # SCENE OBJ: converts (warnings to OBJ.err) and reads back
  local scene=$1 obj=$2
  if ! "$korvel" "$scene" -o "$obj" 2>"$obj.err"; then
    fail "$scene: korvel did not convert it"; cat "$obj.err"; return
  fi
  if out=$("$check" "$scene" "$obj" 2>&1); then
    echo "ok   $scene: ${out##*$'\n'}"
  else
    fail "$scene:"; echo "$out"
  fi
}

mkdir out
run "$scenes/components.iv" out/components.obj
expect "one PNG per distinct image" "4" "$(ls out/components_*.png | wc -l)"
expect "map_Kd lines (one per material)" "6" "$(grep -c '^map_Kd ' out/components.mtl)"
expect "clamped in both directions" "2" "$(grep -c '^map_Kd -clamp on components_3.png$' out/components.mtl)"
expect "DECAL said once" "1" "$(grep -c 'model DECAL has no form' out/components.obj.err)"

# The textured SGI models: binary files (packed SFImage bytes) and ASCII.
# (glider.iv is left out: the reference needs a GL context for its NURBS.)
for model in sgi/furniture/table sgi/toys/top sgi-ascii/simple/texture; do
  if [ -f "$corpus/$model.iv" ]; then
    run "$corpus/$model.iv" "out/$(basename "$model").obj"
  else
    echo "skip $corpus/$model.iv: no corpus made"
  fi
done

# An image named by file: found beside the scene, named from the .mtl's
# folder; one found nowhere is a warning and named all the same.
mkdir in
cp out/components_3.png in/wood.png
cat >in/named.iv <<'SCENE'
#Inventor V2.1 ascii
Separator {
  Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0 ] }
  Texture2 { filename "wood.png" }
  FaceSet { numVertices 3 }
  Translation { translation 2 0 0 }
  Texture2 { filename "gone.png" }
  FaceSet { numVertices 3 }
}
SCENE
"$korvel" in/named.iv -o out/named.obj 2>out/named.err || fail "named.iv did not convert"
expect "the found image, from the .mtl" "map_Kd ../in/wood.png" "$(grep -m1 '^map_Kd' out/named.mtl)"
expect "the missing image, named where it would be" "map_Kd ../in/gone.png" \
  "$(grep '^map_Kd' out/named.mtl | tail -1)"
expect "the missing image's warning" "1" "$(grep -c "in/named.iv:7:[0-9]*: warning: Texture2 image 'gone.png' is not found" out/named.err)"
if out=$("$check" in/named.iv out/named.obj 2>&1); then
  fail "the reference shows a stand-in for gone.png, which no PNG holds: expected a difference"
else
  echo "ok   named.iv: the missing image is the one difference"
fi
# An image given before a filename: the file where it is found, else the
# image given (and a warning), as the reference shows.
cat >in/both.iv <<'SCENE'
#Inventor V2.1 ascii
Separator {
  Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0 ] }
  Texture2 { image 1 1 3 0x00ff00 filename "wood.png" }
  FaceSet { numVertices 3 }
  Translation { translation 2 0 0 }
  Texture2 { image 1 1 3 0x0000ff filename "gone.png" }
  FaceSet { numVertices 3 }
}
SCENE
run in/both.iv out/both.obj
expect "the file found, then the image given" "map_Kd ../in/wood.png map_Kd both_1.png" \
  "$(grep '^map_Kd' out/both.mtl | tr '\n' ' ' | sed 's/ $//')"
expect "the warning for the file not found" "1" "$(grep -c "'gone.png' is not found .*the image given in place is written instead" out/both.obj.err)"

# An included file's image is looked for beside the included file.
mkdir in/sub
cp out/components_1.png in/sub/bark.png
sed 's/wood.png/bark.png/' in/named.iv >in/sub/part.iv
printf '#Inventor V2.1 ascii\nFile { name "sub/part.iv" }\n' >in/main.iv
"$korvel" -q in/main.iv -o out/main.obj || fail "main.iv did not convert"
expect "an included file's image, beside it" "map_Kd ../in/sub/bark.png" "$(grep -m1 '^map_Kd' out/main.mtl)"
exit $failed
