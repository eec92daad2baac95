#!/usr/bin/env bash
# DrawStyle LINES against the reference's own renderer, by counting: each
# scene is converted by korvel, and its line segments (an `l` line of n
# corners is n - 1 of them) and points must number exactly what Coin's
# SoGLRenderAction draws in OpenGL feedback mode (coin_gl_edges): one
# segment per polygon edge under glPolygonMode(GL_LINE), one per line set
# segment. Small scenes cover each shape kind and the faces the renderer
# splits; the SGI models draw their meshes a second time under LINES.
#
#   tests/coin/drawstyle_lines_test.sh KORVEL COIN_GL_EDGES CORPUS_DIR WORK_DIR
#
# The renderer needs an X server: the script runs itself under xvfb-run
# (Mesa's software renderer), and skips (77) without it. Corpus models that
# are missing (no corpus made yet) are named and skipped.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: drawstyle_lines_test.sh KORVEL COIN_GL_EDGES CORPUS_DIR WORK_DIR" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run > /dev/null; then
    echo "drawstyle_lines_test: skipped: xvfb-run is not installed (scripts/packages.sh TEST_PACKAGES)"
    exit 77
  fi
  exec xvfb-run -a "$0" "$@"
fi
korvel=$1 coin=$2 corpus=$3 work=$4
export COIN_GLXGLUE_NO_PBUFFERS=1
rm -rf "$work"
mkdir -p "$work"
failed=0

# "segments S points P" of an OBJ.
korvel_counts() {
  awk '$1 == "l" { s += NF - 2 } $1 == "p" { p += NF - 1 } END { printf "segments %d points %d\n", s, p }' "$1"
}

check() {  # SCENE.iv
  local scene=$1 name theirs mine
  name=$(basename "$scene" .iv)
  if ! "$korvel" -q "$scene" -o "$work/$name.obj"; then
    echo "FAIL $scene: korvel did not convert it"
    failed=1
    return
  fi
  if ! theirs=$("$coin" "$scene"); then
    echo "FAIL $scene: the reference did not draw it"
    failed=1
    return
  fi
  theirs=${theirs% polygons *}
  mine=$(korvel_counts "$work/$name.obj")
  if [ "$mine" = "$theirs" ]; then
    echo "ok   $name: $mine"
  else
    echo "FAIL $name: korvel $mine, reference $theirs"
    failed=1
  fi
}

scene() {  # NAME BODY: BODY drawn under DrawStyle LINES
  printf '#Inventor V2.1 ascii\nSeparator {\n  DrawStyle { style LINES }\n  %s\n}\n' "$2" > "$work/$1.iv"
  check "$work/$1.iv"
}

points="Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0, 2 1 0, 3 0.5 0 ] }"
concave="Coordinate3 { point [ 0 0 0, 2 0 0, 2 2 0, 1 0.5 0, 0 2 0 ] }"
scene faces "$points IndexedFaceSet { coordIndex [ 0 1 2 -1, 0 1 2 3 -1, 1 4 6 5 2 -1 ] } FaceSet { numVertices [ 3, 4 ] }"
# Faces not known to be convex are split, and their inner edges drawn too.
scene split_faces "ShapeHints { faceType UNKNOWN_FACE_TYPE } $concave
  IndexedFaceSet { coordIndex [ 0 1 2 3 4 -1, 0 1 2 3 -1, 0 1 2 -1 ] } FaceSet { numVertices [ 5 ] }"
scene convex_hint "$concave IndexedFaceSet { coordIndex [ 0 1 2 3 4 -1 ] }"
scene strips "Coordinate3 { point [ 0 0 0, 0 1 0, 1 0 0, 1 1 0, 2 0 0, 2 1 0, 3 0 0 ] }
  TriangleStripSet { numVertices [ 7 ] } IndexedTriangleStripSet { coordIndex [ 0 1 2 3 -1, 4 5 6 ] }"
scene quad_mesh "$points QuadMesh { verticesPerRow 2 verticesPerColumn 3 }"
scene line_sets "$points LineSet { numVertices [ 3, 2 ] } IndexedLineSet { coordIndex [ 0 1 2 3 -1, 3 0 ] }"
# Per-vertex colours give each corner its own vertex; the edges stay the same.
scene colored "$points Material { diffuseColor [ 1 0 0, 0 1 0, 0 0 1, 1 1 0 ] }
  MaterialBinding { value PER_VERTEX_INDEXED } IndexedFaceSet { coordIndex [ 0 1 2 3 -1 ] }"
# Back faces are drawn too (the reference's culling is turned off).
scene solid "ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID } $points
  IndexedFaceSet { coordIndex [ 0 1 2 -1, 0 3 2 -1 ] }"
# The primitives: quads where the renderer draws quads (a Cube's faces, a
# Cylinder's sides, a Sphere's bands), triangles elsewhere.
scene primitives "Cube { } Translation { translation 3 0 0 } Cone { } Translation { translation 3 0 0 } Cylinder { }
  Translation { translation 3 0 0 } Sphere { } Translation { translation 3 0 0 } Complexity { value 0.9 }
  Sphere { } Cylinder { parts SIDES }"

for model in simple/quadMesh.iv simple/indexedTriangleMesh.iv simple/triangleStripSet.iv simple/three.iv \
  vehicles/kittyHawk.iv; do
  if [ -f "$corpus/sgi-ascii/$model" ]; then
    check "$corpus/sgi-ascii/$model"
  else
    echo "skip $model: no corpus in $corpus"
  fi
done
exit $failed
