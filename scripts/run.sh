#!/usr/bin/env bash
# Builds KORVEL (installing what the build needs) and starts build/korvel in
# the directory the script was called from, so that relative file names typed
# at the prompts mean what the caller expects.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
echo "== configuring and building build/korvel"
cmake -S "$root" -B "$root/build" -DKORVEL_TESTS=OFF >/dev/null
cmake --build "$root/build" --target korvel -j"$(nproc)"
echo "== starting build/korvel"
exec "$root/build/korvel" "$@"
