#!/usr/bin/env bash
# Text3 and AsciiText against the reference library: scenes written here,
# converted by korvel and compared with the reference's triangles by
# geometry (compare_surfaces: distance, area and facing), both reading the
# same font files: a fontconfig configuration that knows only the DejaVu
# fonts is pinned with FONTCONFIG_FILE. Single letters are scenes of their
# own, so that the distance, a share of the bounding box, bounds each
# glyph's outline by its height. The SGI models that hold text must convert
# without a "not converted" warning; they are not compared: the reference
# draws them in its built-in font, or with sides inside out (a
# PostScript-outline font, whose contours turn the other way from
# TrueType's). The scenes are kept small: compare_surfaces is brute force,
# and the sanitizer build runs this test too.
#
#   tests/coin/text_coin_test.sh KORVEL COIN_TRIANGLES COMPARE_SURFACES WORK_DIR
#
# The fonts are 1 unit to the em wherever sides are drawn: the reference
# scales the sides of a font file's letters by the font size twice (at
# size 10 they stand ten times the size of the front), which korvel does
# not copy. Skips (77) without the DejaVu fonts. Exits 1 if any case fails.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: text_coin_test.sh KORVEL COIN_TRIANGLES COMPARE_SURFACES WORK_DIR" >&2
  exit 2
fi
korvel=$1 coin=$2 compare=$3 work=$4
fonts=/usr/share/fonts/truetype/dejavu
if [ ! -f "$fonts/DejaVuSans.ttf" ]; then
  echo "text_coin_test: skipped: the DejaVu fonts are not installed (scripts/packages.sh TEST_PACKAGES)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/cache"
cat > "$work/fonts.conf" << END
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$fonts</dir>
  <cachedir>$work/cache</cachedir>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
</fontconfig>
END
export FONTCONFIG_FILE="$work/fonts.conf"

sans='Font { name "DejaVu Sans" size 1 }'
# name | scene after the header | korvel's one warning, a pattern (empty: none)
cases=(
  "ab-front|$sans Text3 { string \"AB\" parts FRONT }|"
  "ab-all|$sans Text3 { string \"AB\" parts ALL }|"
  "left|$sans Text3 { string [ \"AVery\", \"long\" ] spacing 1.5 justification LEFT }|"
  "center|$sans Text3 { string [ \"AVery\", \"long\" ] spacing 1.5 justification CENTER }|"
  "right|$sans Text3 { string [ \"AVery\", \"long\" ] justification RIGHT parts BACK }|"
  "sized|Font { name \"DejaVu Serif:Bold\" size 7 } Text3 { string \"Bold\" parts FRONT }|"
  "coarse|$sans Complexity { value 0.1 } Text3 { string \"Sog\" parts ALL }|"
  "fine|$sans Complexity { value 1 } Text3 { string \"o\" parts ALL }|"
  "profile|$sans ProfileCoordinate2 { point [ 0 0, 0.05 0.05, 0.25 0.05, 0.3 0 ] } LinearProfile { index [ 0, 1, 2, 3 ] } Text3 { string \"e\" parts ALL }|"
  "profile-ends|$sans ProfileCoordinate2 { point [ -0.2 0, 0.4 0 ] } LinearProfile { index [ 0, 1 ] } Text3 { string \"Ho\" } Translation { translation 0 -1 0 } Text3 { string \"Ho\" parts BACK }|"
  "fontstyle|FontStyle { name \"DejaVu Serif\" family SANS style BOLD size 1 } Text3 { string \"b\" parts ALL }|font 'Arial:Bold' not found; DejaVu * used instead"
  "glyph-g|$sans Text3 { string \"g\" }|"
  "glyph-at|$sans Text3 { string \"@\" }|"
  "missing|Font { name \"NoSuchFont\" size 1 } Text3 { string \"Ok\" parts ALL }|font 'NoSuchFont' not found; DejaVu * ($fonts/*.ttf) used instead"
  "empty|$sans Text3 { string \"\" parts ALL } Text3 { string [] }|"
  "ascii|Font { name \"DejaVu Sans\" size 2 } AsciiText { string [ \"Inventor\", \"one\" ] spacing 1.2 justification RIGHT }|"
)

failed=0
fail() {
  echo "$1"
  failed=1
}
for entry in "${cases[@]}"; do
  IFS='|' read -r name body warning <<< "$entry"
  printf '#Inventor V2.1 ascii\n%s\n' "$body" > "$work/$name.iv"
  if ! "$korvel" "$work/$name.iv" -o "$work/$name.obj" 2> "$work/$name.korvel-err"; then
    fail "$name: korvel failed: $(head -c 300 "$work/$name.korvel-err")"
    continue
  fi
  said=$(sed 's/^korvel: [^ ]*: warning: //' "$work/$name.korvel-err")
  # shellcheck disable=SC2053
  if [[ $said != $warning ]]; then
    fail "$name: korvel said '$said', not '$warning'"
    continue
  fi
  # (--any: coin_faults names every text shape, whose triangles are
  # compared here by geometry instead of one for one.)
  if ! "$coin" --any "$work/$name.iv" > "$work/$name.ref" 2> "$work/$name.coin-err"; then
    fail "$name: the reference failed: $(head -c 300 "$work/$name.coin-err")"
    continue
  fi
  if [ ! -s "$work/$name.ref" ]; then
    if grep -q '^f ' "$work/$name.obj"; then fail "$name: the reference draws nothing, korvel does"; else echo "$name: nothing drawn by either"; fi
    continue
  fi
  if verdict=$("$compare" "$work/$name.ref" "$work/$name.obj" 2>&1); then
    echo "$name: $verdict"
  else
    fail "$name: ${verdict:0:600}"
  fi
done

# The SGI models and the Inventor demos that hold text: every letter
# converted (Text2, a screen label, is the one kind left out, with its
# warning), in the machine's own fonts. Most are not compared: the
# reference draws them in its built-in font, or with the sides of
# PostScript-outline letters inside out; the clock's face (Palatino, fronts
# only) is compared by the measures above.
unset FONTCONFIG_FILE
demos=/usr/share/doc/inventor-demo/src/apps
# file | compared with the reference
models=(
  "/usr/share/inventor/data/models/simple/text3.iv|"
  "/usr/share/inventor/data/models/toys/jackInTheBox.iv|"
  "/usr/share/inventor/data/demos/jackInTheBox.iv|"
  "$demos/examples/data/eatAtJosies.iv.gz|"
  "$demos/samples/clock/clockData.iv.gz|compared"
  "$demos/samples/linkages/linkagesResourceFile.iv.gz|"
  "$demos/samples/lod/lod.iv|"
)
for entry in "${models[@]}"; do
  IFS='|' read -r model compared <<< "$entry"
  [ -f "$model" ] || continue
  name=$(basename "$(dirname "$model")")-$(basename "$model" | sed 's/\..*//')
  zcat -f "$model" > "$work/$name.model.iv"
  if ! "$korvel" "$work/$name.model.iv" -o "$work/$name.obj" 2> "$work/$name.korvel-err"; then
    fail "$name: korvel failed: $(head -c 300 "$work/$name.korvel-err")"
  elif grep -v "Text2 node not converted" "$work/$name.korvel-err" | grep -q "not converted"; then
    fail "$name: $(head -c 300 "$work/$name.korvel-err")"
  elif [ -z "$compared" ]; then
    echo "$name: converted, $(grep -c '^f ' "$work/$name.obj") faces"
  elif ! "$coin" --any "$work/$name.model.iv" > "$work/$name.ref" 2> "$work/$name.coin-err"; then
    fail "$name: the reference failed: $(head -c 300 "$work/$name.coin-err")"
  elif verdict=$("$compare" "$work/$name.ref" "$work/$name.obj" 2>&1); then
    echo "$name: $verdict"
  else
    fail "$name: ${verdict:0:600}"
  fi
done
exit $failed
