#!/usr/bin/env bash
# The build script configures again after a configure that failed or a broken cache, passes
# its arguments and CI's setting of warnings on every run, and builds the program alone when
# asked to (scripts/run.sh). Runs the script's own functions on a project without a compiler.
set -euo pipefail
source "$1"
# CI runs this test with its own setting.
unset TALVORA_WARNINGS_AS_ERRORS
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source_dir="$work/project" build="$work/build"
mkdir "$source_dir"
# The project fails to configure until the file "ready" exists; its program writes GREETING and
# whether warnings are errors to files, and its tests, built with everything, another file.
cat >"$source_dir/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(tiny NONE)
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/ready)
    message(FATAL_ERROR "not ready")
endif()
set(GREETING "hello" CACHE STRING "")
option(TALVORA_WARNINGS_AS_ERRORS "" OFF)
add_custom_target(@PROGRAM@ ALL COMMAND ${CMAKE_COMMAND} -E echo ${GREETING} > greeting.txt
                  COMMAND ${CMAKE_COMMAND} -E echo ${TALVORA_WARNINGS_AS_ERRORS} > werror.txt)
add_custom_target(tests ALL COMMAND ${CMAKE_COMMAND} -E touch tests.txt)
CMAKE
sed -i "s/@PROGRAM@/$program_target/" "$source_dir/CMakeLists.txt"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
run() { configure_and_build "$source_dir" "$build" "$@" >"$work/log" 2>&1; }
run_program() { configure_and_build_program "$source_dir" "$build" "$@" >"$work/log" 2>&1; }

# The program alone, on a first run: configured and built, the tests left unbuilt.
touch "$source_dir/ready"
run_program || fail "the program alone: $(cat "$work/log")"
[ "$(cat "$build/greeting.txt")" = hello ] || fail "the program was not built"
[ ! -e "$build/tests.txt" ] || fail "the tests were built with the program alone"
run || fail "everything: $(cat "$work/log")"
[ -e "$build/tests.txt" ] || fail "the tests were not built with everything"
rm -rf "$build" "$source_dir/ready"

# A first configure that fails leaves a cache without a build file.
run && fail "the unready project configured"
[ -f "$build/CMakeCache.txt" ] || fail "the failed configure left no cache"
[ ! -f "$(build_file "$build")" ] || fail "the failed configure left a build file"

# The next run configures again instead of building a folder that was never configured.
touch "$source_dir/ready"
run || fail "no configure after a failed one: $(cat "$work/log")"
[ "$(cat "$build/greeting.txt")" = hello ] || fail "not built"

# A broken cache without a build file is started afresh.
echo "not a cache" >"$build/CMakeCache.txt"
rm "$(build_file "$build")"
run || fail "a broken cache stopped the build: $(cat "$work/log")"

# Arguments reach the configure on a run after the first.
run -DGREETING=again || fail "configure with arguments: $(cat "$work/log")"
[ "$(cat "$build/greeting.txt")" = again ] || fail "the arguments of a later run were dropped"

# CI's setting of warnings reaches a folder configured without it, and stays when not given.
[ "$(cat "$build/werror.txt")" = OFF ] || fail "warnings were errors without being asked"
TALVORA_WARNINGS_AS_ERRORS=ON run || fail "configure with warnings as errors: $(cat "$work/log")"
[ "$(cat "$build/werror.txt")" = ON ] || fail "a configured folder did not get CI's setting of warnings"
run || fail "a run after CI's: $(cat "$work/log")"
[ "$(cat "$build/werror.txt")" = ON ] || fail "a run without the setting changed the folder's"
echo "build script: ok"
