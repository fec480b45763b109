#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

korvane_install_packages "${KORVANE_PACKAGES[@]}"
BUILD="$KORVANE_ROOT/build/release"
korvane_configure "$BUILD" RelWithDebInfo -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF
cmake --build "$BUILD" --target korvane-offline
exec "$BUILD/src/app/korvane-offline" "$@"
