#!/usr/bin/env bash
# DrawStyle LINES and POINTS against the reference's own renderer, by
# counting: each scene is converted by korvel, and its line segments (an
# `l` line of n corners is n - 1 of them) and the places of its points must
# number exactly what Coin's SoGLRenderAction draws in OpenGL feedback mode
# (coin_gl_edges): one segment per polygon edge under glPolygonMode(GL_LINE),
# one per line set segment, a NURBS surface's grid and outlines as its
# tessellator draws them. Under POINTS the renderer draws each polygon's
# corners, a vertex once for every face that has it, all at one place:
# what is seen, and counted, is the places. Small scenes cover each shape
# kind under each style and the faces the renderer splits, and write no
# normals or texture coordinates (nothing uses them); the SGI models draw
# their meshes a second time under LINES.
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

# "segments S points P" of an OBJ: P the places its points stand at (to
# 1e-4, as the reference's are told apart on screen; -0 is 0). With a
# second argument, its .mtl, then " colours C" as coin_gl_edges says it:
# the colour of the last point at each place, its vertex colour or its
# material's Kd (the default material's 0.8 grey without one).
korvel_counts() {  # OBJ [MTL]
  local out list
  # First "segments S points P", then (with the .mtl) one colour*count a line.
  out=$(awk -v mtl="${2:-}" '
    BEGIN {
      while (mtl != "" && (getline line < mtl) > 0) {
        split(line, f, " ")
        if (f[1] == "newmtl") m = f[2]
        if (f[1] == "Kd") kd[m] = sprintf("%.2f,%.2f,%.2f", f[2], f[3], f[4])
      }
      current = "0.80,0.80,0.80"
    }
    $1 == "usemtl" { current = kd[$2] }
    $1 == "v" {
      at = sprintf("%.4f %.4f %.4f", $2, $3, $4); gsub(/-0\.0000/, "0.0000", at); v[++n] = at
      own[n] = NF >= 7 ? sprintf("%.2f,%.2f,%.2f", $5, $6, $7) : ""
    }
    $1 == "l" { s += NF - 2 }
    $1 == "p" {
      for (i = 2; i <= NF; ++i) {
        k = $i < 0 ? n + 1 + $i : $i
        shown[v[k]] = own[k] != "" ? own[k] : current
      }
    }
    END {
      printf "segments %d points %d\n", s, length(shown)
      for (at in shown) ++count[shown[at]]
      for (c in count) print c "*" count[c]
    }' "$1")
  if [ -z "${2:-}" ]; then
    echo "${out%%$'\n'*}"
    return
  fi
  list=$(printf '%s\n' "$out" | tail -n +2 | LC_ALL=C sort | paste -sd ';')
  echo "${out%%$'\n'*} colours ${list:--}"
}

check() {  # SCENE.iv [bare|colours]...: bare, no vn or vt line may be written;
  # colours, the points' colours must be the reference's (under BASE_COLOR)
  local scene=$1 name theirs mine bare='' colours=''
  shift
  for flag in "$@"; do
    case $flag in
      bare) bare=1 ;;
      colours) colours=1 ;;
    esac
  done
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
  # "segments S points P polygons F places D colours C" -> "segments S points D[ colours C]"
  theirs=$(echo "$theirs" | awk -v colours="$colours" '{ printf "segments %s points %s", $2, $8; if (colours) printf " colours %s", $10; printf "\n" }')
  mine=$(korvel_counts "$work/$name.obj" ${colours:+"$work/$name.mtl"})
  if [ "$mine" != "$theirs" ]; then
    echo "FAIL $name: korvel $mine, reference $theirs"
    failed=1
  elif [ -n "$bare" ] && grep -q '^v[nt] ' "$work/$name.obj"; then
    echo "FAIL $name: normals or texture coordinates written, and nothing uses them"
    failed=1
  else
    echo "ok   $name: $mine"
  fi
}

scene() {  # STYLE NAME BODY [FLAG]: BODY drawn under DrawStyle STYLE
  printf '#Inventor V2.1 ascii\nSeparator {\n  DrawStyle { style %s }\n  %s\n}\n' "$1" "$3" > "$work/$2.iv"
  check "$work/$2.iv" bare ${4:+"$4"}
}

points="Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0, 2 1 0, 3 0.5 0 ] }"
concave="Coordinate3 { point [ 0 0 0, 2 0 0, 2 2 0, 1 0.5 0, 0 2 0 ] }"
scene LINES faces "$points IndexedFaceSet { coordIndex [ 0 1 2 -1, 0 1 2 3 -1, 1 4 6 5 2 -1 ] } FaceSet { numVertices [ 3, 4 ] }"
# Faces not known to be convex are split, and their inner edges drawn too.
scene LINES split_faces "ShapeHints { faceType UNKNOWN_FACE_TYPE } $concave
  IndexedFaceSet { coordIndex [ 0 1 2 3 4 -1, 0 1 2 3 -1, 0 1 2 -1 ] } FaceSet { numVertices [ 5 ] }"
scene LINES convex_hint "$concave IndexedFaceSet { coordIndex [ 0 1 2 3 4 -1 ] }"
scene LINES strips "Coordinate3 { point [ 0 0 0, 0 1 0, 1 0 0, 1 1 0, 2 0 0, 2 1 0, 3 0 0 ] }
  TriangleStripSet { numVertices [ 7 ] } IndexedTriangleStripSet { coordIndex [ 0 1 2 3 -1, 4 5 6 ] }"
scene LINES quad_mesh "$points QuadMesh { verticesPerRow 2 verticesPerColumn 3 }"
scene LINES line_sets "$points LineSet { numVertices [ 3, 2 ] } IndexedLineSet { coordIndex [ 0 1 2 3 -1, 3 0 ] }"
# Per-vertex colours give each corner its own vertex; the edges stay the same.
scene LINES colored "$points Material { diffuseColor [ 1 0 0, 0 1 0, 0 0 1, 1 1 0 ] }
  MaterialBinding { value PER_VERTEX_INDEXED } IndexedFaceSet { coordIndex [ 0 1 2 3 -1 ] }"
# Back faces are drawn too (the reference's culling is turned off).
scene LINES solid "ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID } $points
  IndexedFaceSet { coordIndex [ 0 1 2 -1, 0 3 2 -1 ] }"
# The primitives: quads where the renderer draws quads (a Cube's faces, a
# Cylinder's sides, a Sphere's bands), triangles elsewhere.
scene LINES primitives "Cube { } Translation { translation 3 0 0 } Cone { } Translation { translation 3 0 0 } Cylinder { }
  Translation { translation 3 0 0 } Sphere { } Translation { translation 3 0 0 } Complexity { value 0.9 }
  Sphere { } Cylinder { parts SIDES }"

# Under POINTS each vertex a face, strip, mesh or line uses, wherever it is
# shared; a vertex nothing uses is not drawn.
scene POINTS faces_points "$points IndexedFaceSet { coordIndex [ 0 1 2 -1, 0 2 3 -1 ] }
  Coordinate3 { point [ 5 0 0, 6 0 0, 6 1 0, 5 1 0, 9 9 9 ] } FaceSet { numVertices [ 4 ] }"
scene POINTS strips_points "Coordinate3 { point [ 0 0 0, 0 1 0, 1 0 0, 1 1 0, 2 0 0, 2 1 0, 3 0 0 ] }
  TriangleStripSet { numVertices [ 7 ] } QuadMesh { verticesPerRow 2 verticesPerColumn 3 }"
scene POINTS line_sets_points "$points LineSet { numVertices [ 3, 2 ] } IndexedLineSet { coordIndex [ 4 5 6 -1 ] }"
# A vertex several faces share shows the last one's colour, by material or
# by vertex colour.
scene POINTS shared_colours "LightModel { model BASE_COLOR } $points
  Material { diffuseColor [ 1 0 0, 0 1 0, 0 0 1, 1 1 0 ] } MaterialBinding { value PER_FACE }
  IndexedFaceSet { coordIndex [ 0 1 2 -1, 0 2 3 -1, 1 4 5 2 -1 ] }
  MaterialBinding { value PER_VERTEX_INDEXED } Translation { translation 0 2 0 }
  IndexedFaceSet { coordIndex [ 0 1 2 -1, 0 2 3 -1 ] materialIndex [ 0 1 2 -1, 3 3 3 -1 ] }
  MaterialBinding { value PER_PART } Translation { translation 0 2 0 } Cylinder { }" colours
# Texture and smooth normals in force: nothing to use them on.
scene POINTS primitives_points "Texture2 { image 1 1 3 0xff0000 } ShapeHints { creaseAngle 1 } Cube { }
  Translation { translation 3 0 0 } Cone { } Translation { translation 3 0 0 } Cylinder { }
  Translation { translation 3 0 0 } Sphere { } Translation { translation 3 0 0 } Complexity { value 0.9 }
  Sphere { } Cylinder { parts SIDES } $points IndexedFaceSet { coordIndex [ 0 1 2 3 -1 ] }"

# NURBS surfaces: under LINES the tessellation's grid, under POINTS each
# patch's outline, or the trimming loops; a curve is a line under both.
# (One knot span each way: on surfaces of several, and on trimmed ones,
# the renderer's tessellation is its own, not the one korvel matches.)
bicubic="Coordinate3 { point [ 0 0 0, 1 0 0, 2 0 0, 3 0 0, 0 1 1, 1 1 1, 2 1 1, 3 1 1,
  0 2 0, 1 2 0, 2 2 0, 3 2 0, 0 3 0, 1 3 1, 2 3 0, 3 3 0 ] }
  NurbsSurface { numUControlPoints 4 numVControlPoints 4 uKnotVector [ 0 0 0 0 1 1 1 1 ] vKnotVector [ 0 0 0 0 1 1 1 1 ] }"
fine="Complexity { type OBJECT_SPACE value 1 }"
trim="ProfileCoordinate2 { point [ 0 0, 1 0, 1 1, 0 1, 0.3 0.3, 0.3 0.7, 0.7 0.7, 0.7 0.3 ] }
  LinearProfile { index [ 0, 1, 2, 3, 0 ] } LinearProfile { index [ 4, 5, 6, 7, 4 ] linkage START_NEW }"
curve="Coordinate3 { point [ 0 0 0, 1 1 0, 2 -1 0, 3 0 0 ] } NurbsCurve { numControlPoints 4 knotVector [ 0 0 0 0 1 1 1 1 ] }"
scene LINES nurbs_lines "$bicubic $fine $bicubic $curve"
scene POINTS nurbs_points "$bicubic $fine $bicubic $curve"
scene POINTS nurbs_trimmed_points "$trim $bicubic"
scene INVISIBLE nurbs_invisible "$bicubic $curve"

for model in simple/quadMesh.iv simple/indexedTriangleMesh.iv simple/triangleStripSet.iv simple/three.iv \
  vehicles/kittyHawk.iv; do
  if [ -f "$corpus/sgi-ascii/$model" ]; then
    check "$corpus/sgi-ascii/$model"
  else
    echo "skip $model: no corpus in $corpus"
  fi
done
exit $failed
