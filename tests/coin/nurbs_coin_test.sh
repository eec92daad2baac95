#!/usr/bin/env bash
# NURBS surfaces and curves against the reference library: scenes written
# here and the SGI models that hold NURBS, converted by korvel (which must
# say nothing) and compared with the reference's own triangles and
# segments by geometry (compare_surfaces): the two cut curved surfaces
# differently, so the measures are distance, area and facing, not triangle
# for triangle. Two scenes are also checked on their own: every vertex of
# the rational sphere octant lies on the unit sphere, and no triangle of
# the trimmed patch lies in its hole.
#
#   tests/coin/nurbs_coin_test.sh KORVEL COIN_GL_TRIANGLES COMPARE_SURFACES WORK_DIR
#
# The reference needs an OpenGL context for NURBS: the script runs itself
# under xvfb-run (Mesa's software renderer), and skips (77) without it.
# Prints one line per scene; exits 1 if any fails.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: nurbs_coin_test.sh KORVEL COIN_GL_TRIANGLES COMPARE_SURFACES WORK_DIR" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run > /dev/null; then
    echo "nurbs_coin_test: skipped: xvfb-run is not installed (scripts/packages.sh TEST_PACKAGES)"
    exit 77
  fi
  exec xvfb-run -a "$0" "$@"
fi
korvel=$1 coin=$2 compare=$3 work=$4
export COIN_GLXGLUE_NO_PBUFFERS=1
rm -rf "$work"
mkdir -p "$work"

header="#Inventor V2.1 ascii"
# A bicubic bump over 3 x 3: x and y follow u and v linearly (x = 3u, y = 3v).
bump="Coordinate3 { point [ 0 0 0, 1 0 1, 2 0 1, 3 0 0,  0 1 1, 1 1 2, 2 1 2, 3 1 1,
                            0 2 1, 1 2 2, 2 2 2, 3 2 1,  0 3 0, 1 3 1, 2 3 1, 3 3 0 ] }"
bumpSurface="NurbsSurface { numUControlPoints 4 numVControlPoints 4
                            uKnotVector [ 0 0 0 0 1 1 1 1 ] vKnotVector [ 0 0 0 0 1 1 1 1 ] }"

scene() {
  { echo "$header"; cat; } > "$work/$1.iv"
}

scene bilinear << 'END'
Coordinate3 { point [ 0 0 0, 2 0 0.5, 0 1 0, 2 1 0.5 ] }
NurbsSurface { numUControlPoints 2 numVControlPoints 2 uKnotVector [ 0 0 1 1 ] vKnotVector [ 0 0 1 1 ] }
END

{
  echo "$bump"
  for setting in "value 0" "value 0.2" "value 0.5" "value 0.8" "value 1"; do
    echo "Translation { translation 4 0 0 } Separator { Complexity { $setting } $bumpSurface }"
  done
  echo "Rotation { rotation 1 1 0 0.5 } Scale { scaleFactor 1 2 0.5 } $bumpSurface"
} | scene bezier

# A degree-6 span (as in the glider) by a straight one. (Knot vectors of
# several spans are cut more coarsely by the reference, by a rule not found
# yet: they are not compared here.)
scene degree6 << 'END'
Coordinate3 { point [ 0 1 0, 1 0 0, 7 0 0, 8 0 0, 15 0 0, 16 0 0, 31 2 0,
                      0 2.5 0, 1 3.5 0, 7 3.5 0, 8 3 0, 15 3 0, 16 3.5 0, 31 3.2 0 ] }
NurbsSurface { numUControlPoints 7 numVControlPoints 2
               uKnotVector [ 0 0 0 0 0 0 0 1 1 1 1 1 1 1 ] vKnotVector [ 0 0 1 1 ] }
END

# An octant of the unit sphere: a rational quadratic meridian from the pole
# (0 1 0) to the equator, swept by a rational quadratic quarter circle; each
# point is (x w, y w, z w, w) with w the product of the two weights.
awk 'BEGIN {
  s = sqrt(0.5)
  split("0 1 1", r, " "); split("1 1 0", y, " "); split("1 " s " 1", wm, " ")
  split("1 1 0", ax, " "); split("0 1 1", az, " "); split("1 " s " 1", wa, " ")
  print "Coordinate4 { point ["
  for (m = 1; m <= 3; m++) for (a = 1; a <= 3; a++) {
    w = wm[m] * wa[a]
    printf "  %.9g %.9g %.9g %.9g,\n", r[m] * ax[a] * w, y[m] * w, r[m] * az[a] * w, w
  }
  print "] }"
  print "NurbsSurface { numUControlPoints 3 numVControlPoints 3 uKnotVector [ 0 0 0 1 1 1 ] vKnotVector [ 0 0 0 1 1 1 ] }"
}' | scene sphere

# Trimmed patches are flat: on a curved one the reference's own triangles
# leave the surface (or vanish, with a hole), so they are no reference.
# The square is 3 x 3 (x = 3u, y = 3v).
flat="Coordinate3 { point [ 0 0 0, 3 0 0, 0 3 0, 3 3 0 ] }"
flatSurface="NurbsSurface { numUControlPoints 2 numVControlPoints 2 uKnotVector [ 0 0 1 1 ] vKnotVector [ 0 0 1 1 ] }"

# A square hole: the domain's edge counter-clockwise (START_FIRST), then
# the hole clockwise (START_NEW).
{
  echo "$flat"
  cat << 'END'
ProfileCoordinate2 { point [ 0 0, 1 0, 1 1, 0 1, 0.3 0.3, 0.3 0.7, 0.7 0.7, 0.7 0.3 ] }
LinearProfile { index [ 0, 1, 2, 3, 0 ] }
LinearProfile { index [ 4, 5, 6, 7, 4 ] linkage START_NEW }
END
  echo "$flatSurface"
} | scene trimmed

# A round hole, a rational circle of radius 0.2 about (0.5 0.5) as a
# NurbsProfile on ProfileCoordinate3. The reference draws nothing at all
# for a surface with a NurbsProfile hole, so this one is checked on its own
# below, not compared.
{
  echo "$flat"
  cat << 'END'
ProfileCoordinate2 { point [ 0 0, 1 0, 1 1, 0 1 ] }
LinearProfile { index [ 0, 1, 2, 3, 0 ] }
ProfileCoordinate3 { point [ 0.7 0.5 1, 0.494974746 0.212132034 0.707106781, 0.5 0.3 1,
                             0.212132034 0.212132034 0.707106781, 0.3 0.5 1, 0.212132034 0.494974746 0.707106781,
                             0.5 0.7 1, 0.494974746 0.494974746 0.707106781, 0.7 0.5 1 ] }
NurbsProfile { index [ 0, 1, 2, 3, 4, 5, 6, 7, 8 ] linkage START_NEW
               knotVector [ 0 0 0 0.25 0.25 0.5 0.5 0.75 0.75 1 1 1 ] }
END
  echo "$flatSurface"
} | scene round
mv "$work/round.iv" "$work/round.scene"

# An outer loop in two pieces (ADD_TO_CURRENT) with a square hole; then a
# START_FIRST profile trims the next surface afresh, to the square alone.
{
  echo "$flat"
  cat << 'END'
ProfileCoordinate2 { point [ 0.1 0.1, 0.9 0.1, 0.9 0.9, 0.1 0.9, 0.4 0.4, 0.4 0.6, 0.6 0.6, 0.6 0.4 ] }
LinearProfile { index [ 0, 1, 2 ] }
LinearProfile { index [ 2, 3, 0 ] linkage ADD_TO_CURRENT }
LinearProfile { index [ 4, 5, 6, 7, 4 ] linkage START_NEW }
END
  echo "$flatSurface"
  echo "Translation { translation 4 0 0 } LinearProfile { index [ 4, 7, 6, 5, 4 ] }"
  echo "$flatSurface"
} | scene linkage

scene indexed << 'END'
Coordinate3 { point [ 9 9 9, 0 0 0, 2 0 0.5, 0 1 0, 2 1 0.5, 1 0.5 2 ] }
IndexedNurbsSurface { numUControlPoints 3 numVControlPoints 2 coordIndex [ 1, 5, 2, 3, 5, 4 ]
                      uKnotVector [ 0 0 0 1 1 1 ] vKnotVector [ 0 0 1 1 ] }
END

scene curves << 'END'
Coordinate3 { point [ 0 0 0, 1 2 0, 2 -1 0, 3 1 1, 4 0 0 ] }
NurbsCurve { numControlPoints 5 knotVector [ 0 0 0 0 0.5 1 1 1 1 ] }
Complexity { value 0.8 }
Translation { translation 0 3 0 }
IndexedNurbsCurve { numControlPoints 3 coordIndex [ 4, 1, 0 ] knotVector [ 0 0 0 1 1 1 ] }
END

models=/usr/share/inventor/data/models
for model in household/teapot scenes/glider; do
  name=$(basename "$model")
  if [ -f "$models/$model.iv" ]; then
    cp "$models/$model.iv" "$work/$name-binary.iv"
    if command -v ivcat > /dev/null; then ivcat "$models/$model.iv" > "$work/$name-ascii.iv" 2> /dev/null; fi
  fi
done

failed=0
fail() {
  echo "$1"
  failed=1
}
for file in "$work"/*.iv; do
  name=$(basename "$file" .iv)
  if ! "$korvel" "$file" -o "$work/$name.obj" 2> "$work/$name.korvel-err"; then
    fail "$name: korvel failed: $(head -c 300 "$work/$name.korvel-err")"
    continue
  fi
  if [ -s "$work/$name.korvel-err" ]; then
    fail "$name: korvel warned: $(head -c 300 "$work/$name.korvel-err")"
    continue
  fi
  if ! "$coin" --any "$file" > "$work/$name.ref" 2> "$work/$name.coin-err"; then
    fail "$name: the reference failed: $(head -c 300 "$work/$name.coin-err")"
    continue
  fi
  if verdict=$("$compare" "$work/$name.ref" "$work/$name.obj" 2>&1); then
    echo "$name: $verdict"
  else
    fail "$name: ${verdict:0:600}"
  fi
done

# Every vertex of the octant on the unit sphere.
off=$(awk '$1 == "v" { d = sqrt($2 * $2 + $3 * $3 + $4 * $4) - 1; if (d < 0) d = -d
                       if (d > 1e-6) { print "line " NR ": " $0; exit } }' "$work/sphere.obj")
if [ -z "$off" ]; then echo "sphere: every vertex at radius 1"; else fail "sphere: off the sphere: $off"; fi

# No triangle of the round hole's square inside the hole: in (x/3, y/3) it
# is the circle of radius 0.2 about (0.5 0.5), whose chords cut in by under
# 0.001; and the square keeps 9 (1 - 0.04 pi) of its area, less what the
# chords cut in.
if ! "$korvel" "$work/round.scene" -o "$work/round.obj" 2> "$work/round.korvel-err" || [ -s "$work/round.korvel-err" ]; then
  fail "round: korvel failed or warned: $(head -c 300 "$work/round.korvel-err")"
fi
inside=$(awk '$1 == "v" { x[++n] = $2 / 3; y[n] = $3 / 3 }
              $1 == "f" { cx = 0; cy = 0
                          for (i = 2; i <= NF; i++) { split($i, c, "/"); cx += x[c[1]]; cy += y[c[1]] }
                          cx /= NF - 1; cy /= NF - 1
                          if ((cx - 0.5) ^ 2 + (cy - 0.5) ^ 2 < 0.199 ^ 2) { print "line " NR; exit } }' \
            "$work/round.obj")
if [ -z "$inside" ]; then echo "round: no triangle in the hole"; else fail "round: a triangle in the hole: $inside"; fi
area=$(awk '$1 == "v" { x[++n] = $2; y[n] = $3 }
            $1 == "f" { split($2, a, "/"); split($3, b, "/"); split($4, c, "/")
                        s += ((x[b[1]] - x[a[1]]) * (y[c[1]] - y[a[1]]) - (x[c[1]] - x[a[1]]) * (y[b[1]] - y[a[1]])) / 2 }
            END { want = 9 * (1 - 0.04 * 3.14159265); d = s / want - 1; if (d < 0) d = -d; print (d < 0.005 ? "" : s " not " want) }' \
       "$work/round.obj")
if [ -z "$area" ]; then echo "round: area as the circle leaves it"; else fail "round: area $area"; fi
exit $failed
