#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Screens are driven on Qt's offscreen platform, so no display is needed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

korvane_install_packages "${KORVANE_PACKAGES[@]}"
BUILD="$KORVANE_ROOT/build/test"
korvane_configure "$BUILD" Debug -DKORVANE_SANITIZE=ON -DKORVANE_BUILD_TESTS=ON -DKORVANE_BUILD_BENCH=OFF -DKORVANE_SHARED_LIBS=ON
cmake --build "$BUILD"
korvane_install_s3rver "$BUILD"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$KORVANE_ROOT/tests/support/lsan.supp"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "$@"
