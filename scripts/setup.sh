#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, then configures a build folder.
# Sourced by run.sh and test.sh; not meant to be run on its own.
set -euo pipefail

KORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

KORVANE_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libsqlite3-dev sqlite3
    libicu-dev
    libbenchmark-dev
    fonts-dejavu-core
    # Run-time Qt plugins the application loads: SVG pictures and icons (the icon set, drop-down
    # arrows) and the window platforms (X11 comes with libqt6gui6, the others here).
    libqt6svg6 qt6-qpa-plugins
    # Backups: the file format, request signing, the credential vault, and the local servers the
    # destination and vault tests start (WebDAV in nginx, GNOME Keyring in a private D-Bus session).
    rapidjson-dev libssl-dev qtkeychain-qt6-dev
    # Items: the camera barcode scan (camera through QtMultimedia, decoding by zxing-cpp).
    qt6-multimedia-dev libzxing-dev
    nginx libnginx-mod-http-dav-ext gnome-keyring dbus dbus-x11
    # Documents: the Noto fonts every document language is drawn with (Latin, Cyrillic, Arabic,
    # Persian and Urdu, Devanagari, Bengali, Gurmukhi, Tamil, Thai in core; Chinese, Japanese and
    # Korean in cjk), embedded in the PDFs; the document tests read PDFs back with poppler's tools.
    fonts-noto-core fonts-noto-cjk poppler-utils
    # Labels: the barcodes on shelf-edge labels and stickers (EAN, UPC, Code 128) drawn by libzint.
    libzint-dev
    # Receipt printers: ESC/POS printers on a serial port.
    qt6-serialport-dev
)

# The S3 look-alike the destination tests start, installed into the build tree (never globally).
KORVANE_S3RVER_VERSION=3.7.1

# korvane_install_s3rver <build folder>: node and npm from Debian when missing, then s3rver.
korvane_install_s3rver() {
    local folder="$1/s3rver"
    if [ -x "$folder/node_modules/.bin/s3rver" ]; then
        return 0
    fi
    if ! command -v npm >/dev/null 2>&1; then
        korvane_install_packages nodejs npm
    fi
    mkdir -p "$folder"
    npm install --prefix "$folder" --no-audit --no-fund --loglevel=error "s3rver@$KORVANE_S3RVER_VERSION"
}

korvane_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Installing packages needs root: run this as root or install sudo." >&2
        return 1
    fi
}

# Installs the packages that are not there yet; apt-get update runs once, and only when needed.
korvane_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    korvane_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    korvane_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The compiler cache: objects built with the shared precompiled headers are cacheable, and paths are
# kept relative to the checkout. (A checkout in another folder still misses: the precompiled header
# itself records where it was built.)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$KORVANE_ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

# korvane_configure <build folder> <build type> [extra cmake arguments...]
korvane_configure() {
    local folder="$1" type="$2"
    shift 2
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$KORVANE_ROOT" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@"
}
