#!/usr/bin/env bash
# Cube, Cone, Cylinder, Sphere and QuadMesh against the reference library:
# small scenes written here, converted by korvel and compared with the
# reference's own triangles (same count, corners, winding and order).
#
#   tests/coin/primitives_coin_test.sh KORVEL COIN_TRIANGLES WORK_DIR
#
# Each scene holds one shape, with its parts and sizes, drawn once per
# complexity setting, each time under another transform (turned, scaled
# unevenly, moved), so that SCREEN_SPACE sees other sizes on screen.
# Prints one line per scene; exits 1 if any differs.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: primitives_coin_test.sh KORVEL COIN_TRIANGLES WORK_DIR" >&2
  exit 2
fi
korvel=$1 coin=$2 work=$3
rm -rf "$work"
mkdir -p "$work"

complexities=(
  "value 0" "value 0.3" "value 0.5" "value 1" "value 2.5" "value -1"
  "type BOUNDING_BOX value 2"
  "type SCREEN_SPACE value 0.5" "type SCREEN_SPACE value 0.05" "type SCREEN_SPACE value 1"
)

# scene NAME SHAPE: the shape under every complexity setting.
scene() {
  local i=0 setting
  {
    echo "#Inventor V2.1 ascii"
    for setting in "${complexities[@]}"; do
      i=$((i + 1))
      echo "Separator { Transform { translation $i 0.5 -$i rotation 1 1 0 0.$i scaleFactor 1.5 0.$i 2 }"
      echo "  Complexity { $setting } $2 }"
    done
  } > "$work/$1.iv"
}

scene cube-default "Cube { }"
scene cube-flat "Cube { width 3 height 0.5 depth 0 }"
scene cube-negative "Cube { width -1 height 2 depth 4 }"
scene cone-all "Cone { }"
scene cone-sides "Cone { parts SIDES bottomRadius 2 height 0.5 }"
scene cone-bottom "Cone { parts BOTTOM }"
scene cone-none "Cone { parts () }"
scene cone-negative "Cone { bottomRadius -1 height -3 }"
scene cone-ignored "Cone { parts SIDES ~ bottomRadius 2 ~ }"
scene cylinder-all "Cylinder { radius 0.5 height 4 }"
scene cylinder-sides "Cylinder { parts SIDES }"
scene cylinder-top "Cylinder { parts TOP }"
scene cylinder-bottom "Cylinder { parts BOTTOM }"
scene cylinder-open "Cylinder { parts (SIDES | TOP) }"
scene cylinder-caps "Cylinder { parts (TOP | BOTTOM) radius 0 }"
scene cylinder-negative "Cylinder { radius -2 height -1 }"
scene sphere "Sphere { }"
scene sphere-small "Sphere { radius 0.3 }"
scene sphere-negative "Sphere { radius -2 }"
scene sphere-zero "Sphere { radius 0 }"
cat > "$work/quadmesh.iv" << 'EOF'
#Inventor V2.1 ascii
Coordinate3 { point [ 0 0 0, 1 0 0.2, 2 0 0, 3 0 0.1, 0 1 0, 1 1 0.3, 2 1 0, 3 1 0, 0 2 0.5, 1 2 0, 2 2 0, 3 2 0.4 ] }
QuadMesh { verticesPerRow 4 verticesPerColumn 3 }
Transform { rotation 0 1 0 0.7 translation 1 2 3 }
QuadMesh { verticesPerRow 2 verticesPerColumn 2 startIndex 6 }
QuadMesh { verticesPerRow 3 verticesPerColumn 4 }
QuadMesh { verticesPerRow 4 verticesPerColumn 1 }
Separator {
  QuadMesh { verticesPerRow 3 verticesPerColumn 2
             vertexProperty VertexProperty { vertex [ 0 0 5, 1 0 5, 2 0 6, 0 1 5, 1 1 5, 2 1 4 ] } }
}
Coordinate4 { point [ 0 0 0 1, 2 0 0 2, 0 3 0 3, 4 4 0 4 ] }
Normal { vector 0 0 1 }
QuadMesh { verticesPerRow 2 verticesPerColumn 2 }
EOF

failed=0
for file in "$work"/*.iv; do
  name=$(basename "$file" .iv)
  if ! "$korvel" --triangulate "$file" -o "$work/$name.obj" 2> "$work/$name.korvel-err"; then
    echo "$name: korvel failed: $(head -c 300 "$work/$name.korvel-err")"
    failed=1
    continue
  fi
  if verdict=$("$coin" --compare "$work/$name.obj" "$file" 2>&1); then
    echo "$name: $verdict"
  else
    echo "$name: ${verdict:0:600}"
    failed=1
  fi
done
exit $failed
