# Configuring and building a CMake project, sourced by build.sh and by its test.
# A build folder counts as configured only when its build file exists: a configure that failed
# leaves a cache behind but no build file, and it is started afresh, not trusted.

# The program's own target: what scripts/run.sh builds, without the tests and benchmarks.
program_target=talvora

# build_file <build folder>: the build file the folder's generator writes.
build_file() {
    if [ -f "$1/build.ninja" ]; then
        echo "$1/build.ninja"
    else
        echo "$1/Makefile"
    fi
}

# configure <source> <build> [cmake arguments...]
# Configures when the folder is not configured yet, or with the arguments given.
# $TALVORA_WARNINGS_AS_ERRORS (ON or OFF), when set, goes to CMake on every run, so that a folder
# configured before gets it too (CI stops at a warning, a user's build by default does not).
configure() {
    local source="$1" build="$2"
    shift 2
    [ -z "${TALVORA_WARNINGS_AS_ERRORS:-}" ] ||
        set -- "$@" "-DTALVORA_WARNINGS_AS_ERRORS=$TALVORA_WARNINGS_AS_ERRORS"
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$source" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    elif [ ! -f "$(build_file "$build")" ]; then
        # What an unfinished configure cached (a missing package, a broken cache) is dropped.
        cmake --fresh -S "$source" -B "$build" "${generator[@]}" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    elif (($#)); then
        cmake -S "$source" -B "$build" "$@"
    fi
}

# configure_and_build <source> <build> [cmake arguments...]: everything, tests included.
configure_and_build() {
    configure "$@"
    cmake --build "$2" --parallel "$(nproc)"
}

# configure_and_build_program <source> <build> [cmake arguments...]: the program alone.
configure_and_build_program() {
    configure "$@"
    cmake --build "$2" --parallel "$(nproc)" --target "$program_target"
}
