#!/usr/bin/env bash
# The read-back check of normals, texture coordinates and materials: each
# scene is converted by korvel (--triangulate), loaded back with its .mtl
# through assimp, and compared corner by corner with the reference
# (coin_attributes.cpp says how).
#   attributes_test.sh KORVEL COIN_ATTRIBUTES SCENES_DIR CORPUS_DIR
# The scenes of SCENES_DIR cover every binding of every face and strip
# shape; a few SGI models from the corpus (sgi-ascii, and binary ones from
# sgi) carry normals and materials as real files do. Corpus models that are missing (no corpus
# made yet) are named and skipped.
set -euo pipefail
korvel=$1 check=$2 scenes=$3 corpus=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

run() {  # SCENE [coin_attributes options...]
  local scene=$1
  shift
  local name
  name=$(basename "$scene" .iv)
  if ! "$korvel" -q --triangulate "$scene" -o "$work/$name.obj"; then
    echo "FAIL $scene: korvel did not convert it"
    failed=1
    return
  fi
  if out=$("$check" "$@" "$scene" "$work/$name.obj" 2>&1); then
    echo "ok   $scene: ${out##*$'\n'}"
  else
    echo "FAIL $scene:"
    echo "$out"
    failed=1
  fi
}

# Every triangle carries all three: the scenes give them everywhere.
for scene in indexed_faces counted_faces strips; do
  run "$scenes/$scene.iv" --need n --need t --need m
done
# One shape there has no normals or texture coordinates of its own.
run "$scenes/vertex_property.iv" --need m
# Primitives and quad meshes: the material in force, or per part.
run "$scenes/primitives.iv" --need m
# Node kits: the same properties given as a kit's parts, in the kit's order.
run "$scenes/node_kits.iv" --need m
# Normals made where the scene gives none: every corner has Coin's.
run "$scenes/smooth_normals.iv" --need n
# Texture coordinates under a texture: the primitives' own mapping; the
# face shapes' box mapping, given ones through the texture matrix, a plane.
run "$scenes/textured_primitives.iv" --need t
run "$scenes/textured_faces.iv" --need t
# QuadMesh under every normal and material binding, as Coin hands them out.
run "$scenes/quad_mesh.iv" --need n --need m
# Colours per vertex: every corner's colour is Coin's, also where one point
# takes two colours.
run "$scenes/vertex_colors.iv" --need c --need m

# Where the reference shades flat (no crease angle, a Cube) a reader's own
# flat shading is the same: no normals are written. --normals=none writes
# none at all, --normals=given only the scene's (its one QuadMesh's).
vn_lines() {  # SCENE OBJ [korvel options...]: the count of vn lines
  local scene=$1 obj=$2
  shift 2
  "$korvel" -q "$@" "$scene" -o "$obj" && grep -c '^vn ' "$obj" || true
}
expect_vn() {  # WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "ok   $1: $3 vn lines"
  else
    echo "FAIL $1: $3 vn lines, expected $2"
    failed=1
  fi
}
expect_vn "faceted scene" 0 "$(vn_lines "$scenes/faceted.iv" "$work/faceted.obj")"
expect_vn "--normals=none" 0 "$(vn_lines "$scenes/smooth_normals.iv" "$work/none.obj" --normals=none)"
expect_vn "--normals=given" 12 "$(vn_lines "$scenes/smooth_normals.iv" "$work/given.obj" --normals=given)"
# Without a texture in force no texture coordinates are made.
vt_lines=$("$korvel" -q "$scenes/primitives.iv" -o "$work/untextured.obj" && grep -c '^vt ' "$work/untextured.obj" || true)
if [ "$vt_lines" = 0 ]; then
  echo "ok   untextured primitives: no vt lines"
else
  echo "FAIL untextured primitives: $vt_lines vt lines, expected none"
  failed=1
fi

# Corpus models: normals per vertex and per face, materials by
# orderedRGBA and Material, on face sets and on primitives; texture.iv has
# texture coordinates on a face set beside primitives (their own mapping).
corpus_model() {  # path [options]
  local model=$1
  shift
  if [ -f "$corpus/sgi-ascii/$model" ]; then
    run "$corpus/sgi-ascii/$model" "$@"
  else
    echo "skip $model: no corpus in $corpus"
  fi
}
for model in spongetri4.iv chair.iv engine.iv shamrock.iv; do corpus_model "$model" --need n; done
corpus_model slotMachine.iv --need m
corpus_model machines/lathe.iv --need m
# Textured models: a face set's given coordinates beside primitives (texture.iv),
# QuadMeshes with given ones and without (table.iv, top.iv).
corpus_model simple/texture.iv --need t
corpus_model furniture/table.iv --need t
corpus_model toys/top.iv
# Colours per vertex as the SGI models give them (Material, orderedRGBA; a
# quad mesh). Their DrawStyle LINES passes are lines in the OBJ, while the
# reference's callback hands out their triangles: those stay unpaired.
for model in simple/quadMesh.iv simple/indexedTriangleMesh.iv simple/triangleStripSet.iv simple/indexedFaceSet.iv \
  simple/three.iv; do
  corpus_model "$model" --partial --need c
done
# The same through the binary reader: the models as shipped.
binary_model() {  # path [options]
  local model=$1
  shift
  if [ -f "$corpus/sgi/$model" ]; then
    run "$corpus/sgi/$model" "$@"
  else
    echo "skip sgi/$model: no corpus in $corpus"
  fi
}
binary_model chair.iv --need n --need m
binary_model spongetri4.iv --need n --need m
binary_model slotMachine.iv --need m  # its primitives have no normals of the file's
binary_model furniture/table.iv --need t
exit $failed
