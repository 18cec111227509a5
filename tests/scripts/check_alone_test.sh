#!/usr/bin/env bash
# scripts/check-alone.sh fails on a file that compiles on its own with a warning only where a
# warning stops the build (TALVORA_WARNINGS_AS_ERRORS, CI's); elsewhere it names the file and
# passes. Runs the script on a tiny unity build whose second file warns.
set -euo pipefail
scripts="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The script checks files of the source folder it is in: a copy of it sits beside the project.
mkdir -p "$work/scripts/lib" "$work/project"
cp "$scripts/check-alone.sh" "$work/scripts/"
cp "$scripts/lib/alone_commands.py" "$work/scripts/lib/"
source_dir="$work/project"
cat >"$source_dir/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(tiny CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_UNITY_BUILD ON)
option(TALVORA_WARNINGS_AS_ERRORS "" OFF)
add_library(tiny STATIC first.cpp second.cpp)
target_precompile_headers(tiny PRIVATE <vector>)
target_compile_options(tiny PRIVATE -Wall)
if(TALVORA_WARNINGS_AS_ERRORS)
    target_compile_options(tiny PRIVATE -Werror)
endif()
CMAKE
echo 'int first() { return 1; }' >"$source_dir/first.cpp"
echo 'int second() { int unused = 2; return 2; }' >"$source_dir/second.cpp"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# check <ON or OFF>: configures a build folder with the setting and runs the check on it.
check() {
    local build="$work/build-$1"
    cmake -S "$source_dir" -B "$build" -DTALVORA_WARNINGS_AS_ERRORS="$1" >"$work/log" 2>&1 ||
        fail "configure: $(cat "$work/log")"
    BUILD_DIR="$build" CHECK_ALONE_JOBS=1 bash "$work/scripts/check-alone.sh" >"$work/log" 2>&1
}

check OFF || fail "a warning failed the check of a build that goes on at one: $(cat "$work/log")"
grep -q "project/second.cpp compiles with warnings" "$work/log" || fail "the warning was not named: $(cat "$work/log")"
check ON && fail "a warning passed the check of a build that stops at one: $(cat "$work/log")"
grep -q "second.cpp" "$work/log" || fail "the failure did not name the file: $(cat "$work/log")"
echo "check-alone: ok"
