#!/usr/bin/env bash
# Runs every benchmark program of a build, one after the other, pinned to the cores the house
# runs benchmarks on, and prints each program's wall time, its exit status and the total.
# Each program's output goes to <log folder>/<program>.log.
#
#   bench/run-all.sh [build folder] [log folder] [-- arguments for every program]
#
# The build folder defaults to build/; build the programs first (`--target benchmarks`).
# BENCH_CPUS overrides the cores (2-7).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
logs=""
if (($#)) && [ "$1" != -- ]; then
    build="$(cd "$1" && pwd)"
    shift
fi
if (($#)) && [ "$1" != -- ]; then
    logs="$1"
    shift
fi
[ "${1:-}" = -- ] && shift
logs="${logs:-$build/bench/run-all-logs}"
mkdir -p "$logs"
cpus="${BENCH_CPUS:-2-7}"

programs=()
for program in "$build"/bench/*/bench_*; do
    [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
done
if ((${#programs[@]} == 0)); then
    echo "No benchmark programs under $build/bench: build them with --target benchmarks." >&2
    exit 1
fi

load() { cut -d' ' -f1-3 /proc/loadavg; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

echo "Load at start: $(load) on $(nproc) cores; programs on cores $cpus; logs in $logs"
failed=0
total_start=$(now)
for program in "${programs[@]}"; do
    name="$(basename "$program")"
    start=$(now)
    # From its own folder, as a program is run by hand from the build folder.
    (cd "$(dirname "$program")" && taskset -c "$cpus" "$program" "$@") >"$logs/$name.log" 2>&1
    status=$?
    ((status != 0)) && failed=1
    printf '%-24s %8s s  exit %d  load %s\n' "$name" "$(seconds "$start" "$(now)")" "$status" \
        "$(load)"
done
printf '%-24s %8s s\n' total "$(seconds "$total_start" "$(now)")"
echo "Load at end: $(load)"
exit "$failed"
