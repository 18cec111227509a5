#!/usr/bin/env bash
# Configures and builds Talvora into build/ (or $BUILD_DIR): everything, or with --program only
# the program itself. Further arguments go to CMake's configure, on every run that has them
# (e.g. scripts/build.sh -DCMAKE_BUILD_TYPE=Debug). TALVORA_WARNINGS_AS_ERRORS=ON stops the build at
# a compiler warning, as CI's does.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=lib/configure.sh
source "$root/scripts/lib/configure.sh"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
build=configure_and_build
if [ "${1:-}" = --program ]; then
    build=configure_and_build_program
    shift
fi
"$build" "$root" "${BUILD_DIR:-$root/build}" "$@"
