#!/usr/bin/env bash
# Installs what is missing, builds the program (not its tests and benchmarks) and starts it on
# its default home folder (TALVORA_HOME when set, else ~/.local/share/Corvessa/Talvora).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --program
exec "${BUILD_DIR:-$root/build}/app/talvora" "$@"
