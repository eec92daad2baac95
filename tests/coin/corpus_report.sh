#!/usr/bin/env bash
# Converts every Inventor file of a corpus with korvel and with the
# reference library, and prints a table of what became of each file:
#
#   tests/coin/corpus_report.sh KORVEL COIN_TRIANGLES CORPUS_DIR WORK_DIR
#
# For each *.iv and *.env file under CORPUS_DIR:
#   korvel --triangulate FILE -o WORK_DIR/...obj      (exit 0, 1 or 2; messages on stderr)
#   coin_triangles --census ... --compare ...obj FILE  (the node kinds, the findings, and the
#                                                       comparison: in order, with winding,
#                                                       within float rounding)
# and one row: file, nodes (how many, and the kinds outside this issue's
# list), what korvel did, how many triangles the reference made, verdict.
#
# Verdicts, in the order they are decided:
#   FAILED        korvel crashed, hung or took its arguments for a usage error;
#                 or it converted a comparable file to other triangles; or it
#                 refused a file the reference reads whose nodes are all in
#                 the supported list below (ASCII and binary files alike)
#   both-refuse   neither korvel nor the reference reads it
#   coin-refuses  the reference does not read it, korvel does (not compared)
#   refused       korvel refused a file with nodes outside the list
#   warned        korvel said it left nodes out ("X node not converted", "unknown
#                 node type 'X' skipped"): not compared, since the triangles of
#                 those nodes are missing
#   coin-fault    the reference is no reference there (coin_triangles found a
#                 case it gets wrong, crashes or hangs on): not compared
#   equal         korvel wrote the reference's triangles
#
# Exits 1 when any file FAILED, else 0. Set CORPUS_JOBS to change the
# number of files judged at once (default: the number of cores).
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: corpus_report.sh KORVEL COIN_TRIANGLES CORPUS_DIR WORK_DIR" >&2
  exit 2
fi
export korvel=$1 coin=$2 corpus=$3 work=$4
rm -rf "$work"
mkdir -p "$work/rows" "$work/files"

# The node kinds this issue's reader draws or reads past in silence. A
# refusal of a file made of these alone is a failure; a file with others
# may be refused, or converted with a "not converted" warning.
export SUPPORTED=" Separator TransformSeparator Group Switch Transform MatrixTransform Translation Rotation \
RotationXYZ Scale ResetTransform Units Rotor Pendulum Shuttle Coordinate3 Coordinate4 VertexProperty \
IndexedFaceSet FaceSet IndexedTriangleStripSet TriangleStripSet \
Cube Cone Cylinder Sphere QuadMesh NurbsSurface IndexedNurbsSurface NurbsCurve IndexedNurbsCurve Text3 AsciiText \
Info Label PerspectiveCamera OrthographicCamera DirectionalLight PointLight SpotLight Environment LightModel \
DrawStyle PickStyle Font FontStyle Texture2 Texture2Transform TextureCoordinatePlane TextureCoordinateEnvironment \
TextureCoordinate2 TextureCoordinate3 TextureMatrixTransform TextureCoordinateBinding TextureCoordinateDefault Callback EventCallback ProfileCoordinate2 \
ProfileCoordinate3 LinearProfile NurbsProfile Material BaseColor PackedColor MaterialBinding Normal NormalBinding \
ShapeHints Complexity \
IndexedLineSet LineSet IndexedPointSet PointSet LOD LevelOfDetail Array MultipleCopy File \
ShapeKit SeparatorKit WrapperKit AppearanceKit NodeKitListPart \
AntiSquish TransformManip CenterballManip HandleBoxManip JackManip TabBoxManip TrackballManip TransformBoxManip \
TransformerManip PointLightManip DirectionalLightManip SpotLightManip ClipPlaneManip \
CenterballDragger DirectionalLightDragger DragPointDragger HandleBoxDragger JackDragger PointLightDragger \
RotateCylindricalDragger RotateDiscDragger RotateSphericalDragger Scale1Dragger Scale2Dragger \
Scale2UniformDragger ScaleUniformDragger SpotLightDragger TabBoxDragger TabPlaneDragger TrackballDragger \
TransformBoxDragger TransformerDragger Translate1Dragger Translate2Dragger "

# One file: writes WORK_DIR/rows/N, tab-separated: file, nodes, korvel,
# reference triangles, verdict, detail. Shell builtins only, apart from the
# two programs: the corpus has hundreds of files and a busy machine makes
# every process start count.
judge() {  # number relative-path
  local number=$1 name=$2
  local file="$corpus/$name" base="$work/files/$number"
  local line

  # (The subshells keep the shell's own "Segmentation fault" notes out of
  # the table: the crash is in the row.)
  (timeout 300 "$korvel" --triangulate "$file" -o "$base.obj" > /dev/null 2> "$base.korvel-err"; exit $?) 2> /dev/null
  local korvel_status=$?
  local unconverted="" first_error="" warnings=0
  while IFS= read -r line; do
    if [[ "$line" =~ \ warning:\ ([A-Za-z0-9_]+)\ nodes?\ not\ converted ||
          "$line" =~ \ warning:\ unknown\ node\ type\ .([A-Za-z0-9_]+).\ skipped ]]; then
      [[ ",$unconverted," == *",${BASH_REMATCH[1]},"* ]] || unconverted+="${unconverted:+,}${BASH_REMATCH[1]}"
    elif [[ "$line" == *" warning: "* ]]; then
      warnings=$((warnings + 1))
    elif [[ "$line" == *" error: "* && -z "$first_error" ]]; then
      first_error=${line#* error: }
    fi
  done < "$base.korvel-err"

  local mode=(--count)
  [ "$korvel_status" -eq 0 ] && [ -z "$unconverted" ] && mode=(--compare "$base.obj")
  (timeout 300 "$coin" --census "$base.census" "${mode[@]}" "$file" > "$base.coin" 2> "$base.coin-err"; exit $?) 2> /dev/null
  local coin_status=$?
  local coin_out="" coin_err=""
  IFS= read -r coin_out < "$base.coin" || true
  IFS= read -r coin_err < "$base.coin-err" || true

  local total=0 outside="" kind count
  if [ -f "$base.census" ]; then
    while read -r kind name_ count; do
      [ "$kind" = node ] || continue
      total=$((total + count))
      [[ "$SUPPORTED" == *" $name_ "* ]] || outside+="${outside:+,}$name_"
    done < "$base.census"
  fi
  local nodes="$total${outside:+ +$outside}"

  local coin_text
  case $coin_status in
    0) coin_text=${coin_out#equal } ;;
    4) coin_text=${coin_out#differs (}; coin_text=${coin_text%% *} ;;
    1) coin_text="unreadable" ;;
    3) coin_text="fault" ;;
    *) coin_text="crash($coin_status)" ;;
  esac

  local korvel_text
  case $korvel_status in
    0) if [ -n "$unconverted" ]; then korvel_text="warned: $unconverted"
       elif [ "$warnings" -gt 0 ]; then korvel_text="ok, $warnings warnings"
       else korvel_text="ok"; fi ;;
    1) korvel_text="refused: ${first_error:-no message}" ;;
    2) korvel_text="usage error" ;;
    124) korvel_text="hung" ;;
    *) korvel_text="crashed ($korvel_status)" ;;
  esac

  local verdict detail=""
  if [ "$korvel_status" -ne 0 ] && [ "$korvel_status" -ne 1 ]; then
    verdict=FAILED; detail="korvel: $korvel_text; $(head -c 300 "$base.korvel-err" | tr '\n' ' ')"
  elif [ "$coin_status" -ne 0 ] && [ "$coin_status" -ne 3 ] && [ "$coin_status" -ne 4 ]; then
    if [ "$korvel_status" -eq 1 ]; then verdict=both-refuse; else verdict=coin-refuses; fi
    detail=${coin_err:0:100}
  elif [ "$korvel_status" -eq 1 ]; then
    if [ -n "$outside" ]; then
      verdict=refused
    elif [ "$coin_status" -eq 3 ]; then
      verdict=coin-fault; detail=${coin_err#fault: }
    else
      verdict=FAILED; detail="refused a file the reference reads: $first_error"
    fi
  elif [ -n "$unconverted" ]; then
    verdict=warned
  elif [ "$coin_status" -eq 3 ]; then
    verdict=coin-fault; detail=${coin_err#fault: }
  elif [ "$coin_status" -eq 0 ]; then
    verdict=equal
  else
    verdict=FAILED; detail=${coin_out#*): }; detail=${detail:0:400}
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$nodes" "${korvel_text:0:70}" "$coin_text" "$verdict" "$detail" > "$work/rows/$number"
  # Keep the work folder small: the rows are what is read afterwards.
  [ "$verdict" = FAILED ] || rm -f "$base".*
}
export -f judge

(cd "$corpus" && find . -type f \( -name '*.iv' -o -name '*.env' \) -printf '%P\n' | LC_ALL=C sort) > "$work/list"
if [ ! -s "$work/list" ]; then
  echo "corpus_report: no Inventor files under $corpus" >&2
  exit 2
fi
number=0
while IFS= read -r name; do
  number=$((number + 1))
  printf '%d\0%s\0' "$number" "$name"
done < "$work/list" | xargs -0 -n 2 -P "${CORPUS_JOBS:-$(nproc)}" bash -c 'judge "$@"' _

printf '%-58s %-22s %-34s %10s  %s\n' file nodes korvel "coin tris" verdict
for row in $(ls "$work/rows" | sort -n); do
  IFS=$'\t' read -r name nodes korvel_text coin_text verdict detail < "$work/rows/$row"
  printf '%-58s %-22s %-34s %10s  %s\n' "${name:0:58}" "${nodes:0:22}" "${korvel_text:0:34}" "$coin_text" "$verdict${detail:+: $detail}"
done
echo
cut -f5 "$work"/rows/* | sort | uniq -c | awk '{ printf "%s%s %d", sep, $2, $1; sep = ", " } END { print "" }'
files=$(wc -l < "$work/list")
judged=$(ls "$work/rows" | wc -l)
if [ "$judged" -ne "$files" ]; then
  echo "corpus_report: only $judged of $files files were judged" >&2
  exit 1
fi
! cut -f5 "$work"/rows/* | grep -q '^FAILED$'
