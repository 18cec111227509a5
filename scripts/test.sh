#!/usr/bin/env bash
# Installs what is missing, builds Talvora with its tests and runs every test (offscreen), each
# test program in its own order, then again shuffled, so that a test that leans on what an earlier
# one left shows; the seed is fixed and printed, so that a failure can be repeated:
# TALVORA_TEST_SEED=<1-99999> scripts/test.sh. TALVORA_TEST_SHUFFLE=0 leaves the second run out.
# Before the tests, scripts/check-alone.sh checks that every file still compiles outside its unity
# unit (TALVORA_CHECK_ALONE=0 leaves that out).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
[ "${TALVORA_CHECK_ALONE:-1}" = 0 ] || "$root/scripts/check-alone.sh"
build="${BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
[ "${TALVORA_TEST_SHUFFLE:-1}" = 1 ] || exit 0
seed="${TALVORA_TEST_SEED:-5858}"
echo "Shuffled with seed $seed (repeat with TALVORA_TEST_SEED=$seed scripts/test.sh):"
# The slow entries run one test each; shuffling them shows nothing.
GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 300 --label-exclude slow
