#!/usr/bin/env bash
# The install and the Debian package, from a built tree:
#
#   tests/install_test.sh BUILD_DIR
#
# `cmake --install` (of korvel as built: nothing is built first) into a
# temporary prefix puts the program, its manual page and its bash completion
# where they belong, the manual page names every option --help lists, and
# the installed program converts a scene. Then
# `cpack -G DEB` makes the package; its list of contents holds the same
# three files under /usr, it depends on the C library, and its program,
# unpacked into a temporary folder rather than installed, runs.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

# A square as two triangles: enough to show the program converts.
printf '#Inventor V2.1 ascii\n\nSeparator { Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n  IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ] } }\n' \
  > "$work/square.iv"
converts() {  # korvel-binary
  rm -f "$work/square.obj"
  "$1" "$work/square.iv" || fail "$1 did not convert square.iv"
  [ "$(grep -c '^f ' "$work/square.obj")" -eq 2 ] || fail "$1 wrote $(cat "$work/square.obj")"
}

cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install failed"; }
for file in bin/korvel share/man/man1/korvel.1 share/bash-completion/completions/korvel; do
  [ -f "$work/prefix/$file" ] || fail "the install has no $file"
done
"$work/prefix/bin/korvel" --version | grep -q '^korvel [0-9]' || fail "the installed korvel has no --version"
converts "$work/prefix/bin/korvel"

# The manual page renders without complaint and names every option of --help.
manual=$(MANWIDTH=80 man --warnings -l "$work/prefix/share/man/man1/korvel.1" 2> "$work/man.err")
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "the manual page has troff warnings"; }
for section in NAME SYNOPSIS OPTIONS 'EXIT STATUS' FILES EXAMPLES NOTES; do
  grep -q "^$section" <<< "$manual" || fail "the manual page has no $section section"
done
for option in $("$work/prefix/bin/korvel" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" <<< "$manual" || fail "the manual page does not name $option"
done
# The completion loads in bash and offers the options.
bash -c ". '$work/prefix/share/bash-completion/completions/korvel'; complete -p korvel" > /dev/null ||
  fail "the bash completion does not load"

(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/package/korvel_*.deb 2> /dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no korvel_*.deb: $(ls "$work/package")"
dpkg-deb -c "$deb" | awk '{ print $6 }' > "$work/contents"
for file in ./usr/bin/korvel ./usr/share/man/man1/korvel.1 ./usr/share/bash-completion/completions/korvel; do
  grep -qx -- "$file" "$work/contents" || fail "the package has no $file: $(cat "$work/contents")"
done
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the package does not depend on libc6"
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/korvel" --version | grep -q '^korvel [0-9]' || fail "the packaged korvel has no --version"
converts "$work/root/usr/bin/korvel"
echo "install_test: $(basename "$deb"): $(wc -l < "$work/contents") entries, $(dpkg-deb -f "$deb" Depends)"
