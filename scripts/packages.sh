# Sourced by the run and test scripts: installs the Debian packages named in
# its arguments when any of them is missing.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# zlib and libbz2: gzip and bzip2 compressed input; libpng: texture images;
# FreeType and fontconfig: the letters of text shapes.
BUILD_PACKAGES=(cmake make g++ libncurses-dev zlib1g-dev libbz2-dev libpng-dev libfreetype-dev libfontconfig-dev)
# The Coin comparison: the reference library, assimp for the corpus meshes,
# and the sample data the corpus is made from; ccache, which keeps compiled
# objects between test runs; the Debian package tools and man, for the
# install test; GNU parallel, for the many-machines recipe's test; python3,
# which checks a report against its files. NURBS need the reference under
# an X server with OpenGL: Xvfb and Mesa, and the GLX header for its
# direct-context shim. Text is compared in fonts both find: DejaVu, and the
# URW fonts the SGI models' PostScript names stand for; the Inventor demos
# hold more text. Node (with its npm), for the glTF checks (the Khronos
# validator and three.js, from npm: tests/gltf/).
TEST_PACKAGES=(libgtest-dev tmux libcoin-dev libassimp-dev inventor-data inventor-clients assimp-testmodels
               ccache dpkg-dev man-db parallel python3 xvfb xauth libgl1-mesa-dri libglx-dev
               fonts-dejavu-core fonts-urw-base35 inventor-demo nodejs)
