#!/usr/bin/env bash
# Keeps the tree building with TALVORA_UNITY_BUILD=OFF. In a unit of the unity build each file sees
# what the files before it brought in (their includes, their file-local helpers, their using
# directives), so a file can compile there and nowhere else. This compiles every file that has a
# file before it in its unit on its own, syntax only, with its unit's flags; the first file of each
# unit, and the files kept out of units, the build compiles alone already. clang++, when installed,
# does the checking (several times cheaper per file); the build's own compiler confirms a failure.
#   scripts/check-alone.sh             every such file of the build folder
#   scripts/check-alone.sh FILE...     just these, paths from the source folder
# The build folder ($BUILD_DIR, else build/) must be a unity build that has been built.
# CHECK_ALONE_JOBS sets how many compilers run at once (the number of cores by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${BUILD_DIR:-$root/build}" && pwd)"
jobs="${CHECK_ALONE_JOBS:-$(nproc)}"
clang="$(command -v clang++ || true)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$root/scripts/lib/alone_commands.py" "$root" "$build/compile_commands.json" "$work" \
    "$clang" "$@" >"$work/records"
total=$(grep -c '^file' "$work/records" || true)
if [ "$total" = 0 ]; then
    echo "check-alone: no file shares a unit with an earlier one (is $build a unity build?)"
    exit 0
fi

# Records are tab-separated; each failure's messages go to a file of their own, so that parallel
# compilers do not interleave. A file that compiles with warnings is reported too, and fails the
# check where a warning stops the build (TALVORA_WARNINGS_AS_ERRORS, CI's): the checking compiler
# warns of what the build's may not.
mkdir "$work/failed" "$work/warned"
export work
run_records() {
    tr '\n' '\0' | xargs -0 -r -P "$jobs" -n 1 bash -c '
        IFS=$'"'"'\t'"'"' read -r kind cwd src before fast native <<<"$1"
        cd "$cwd"
        if [ "$kind" = pch ]; then
            eval "$src"
        elif ! out=$(eval "$fast" 2>&1) && { [ "$fast" = "$native" ] || ! out=$(eval "$native" 2>&1); }; then
            printf "%s\n%s\n%s\n" "$src" "$before" "$out" >"$work/failed/$(echo "$src" | tr / _)"
        elif grep -q "warning:" <<<"$out"; then
            printf "%s\n%s\n" "$src" "$out" >"$work/warned/$(echo "$src" | tr / _)"
        fi' _
}
grep '^pch' "$work/records" | run_records
grep '^file' "$work/records" | run_records

bad=0
for f in "$work/failed"/*; do
    [ -f "$f" ] || continue
    bad=$((bad + 1))
    echo "check-alone: $(sed -n 1p "$f") compiles only inside its unity unit, after $(sed -n 2p "$f")."
    echo "  Give it the includes (and helpers) it uses itself; its first errors on its own:"
    tail -n +3 "$f" | grep -E "error" | head -n 5 | sed 's/^/  /'
done
warned=0
for f in "$work/warned"/*; do
    [ -f "$f" ] || continue
    warned=$((warned + 1))
    echo "check-alone: $(sed -n 1p "$f") compiles with warnings:"
    tail -n +2 "$f" | grep "warning:" | head -n 5 | sed 's/^/  /'
done
echo "check-alone: $((total - bad)) of $total files compile on their own, $warned of them with warnings"
[ "$bad" = 0 ] || exit 1
[ "$warned" = 0 ] || ! grep -qiE '^TALVORA_WARNINGS_AS_ERRORS:BOOL=(ON|1|TRUE|YES|Y)$' "$build/CMakeCache.txt"
