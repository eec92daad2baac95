#!/usr/bin/env bash
# Builds KORVEL (installing what the build needs) and starts build/korvel.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
echo "== configuring and building build/korvel"
cmake -S . -B build -DKORVEL_TESTS=OFF >/dev/null
cmake --build build --target korvel -j"$(nproc)"
echo "== starting build/korvel"
exec build/korvel
