#!/usr/bin/env bash
# Runs each libFuzzer target for a while:  tools/run-fuzz.sh BUILD SECONDS
#
#   BUILD     a build folder configured with -DVELINTO_FUZZ=ON (clang)
#   SECONDS   fuzzing time per target
#   FUZZ_JOBS      fuzzing processes per target (default 1; more uses libFuzzer's fork mode)
#   FUZZ_TARGETS   targets to run (default "fuzz_decoder fuzz_registry")
#
# The corpus grows in BUILD/corpus/<target>, started from tests/fuzz/corpus-seed/<target> and
# the saved regressions. Crashes, leaks, timeouts and out-of-memory inputs land in
# BUILD/artifacts/<target>/ and are copied to tests/fuzz/regressions/<target>/, where
# fuzz_replay runs them in the normal tests. The log of each run is BUILD/fuzz-logs/<target>.log.
# Exits non-zero if any such input was found.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD SECONDS" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
jobs=${FUZZ_JOBS:-1}
targets=${FUZZ_TARGETS:-"fuzz_decoder fuzz_registry"}

max_len() {
    case $1 in
        fuzz_decoder) echo 4096 ;;
        fuzz_registry) echo 2048 ;;
        *) echo 4096 ;;
    esac
}

found=0
for target in $targets; do
    binary=$build/tests/fuzz/$target
    if [ ! -x "$binary" ]; then
        echo "$binary is missing: build it with -DVELINTO_FUZZ=ON" >&2
        exit 2
    fi
    corpus=$build/corpus/$target
    artifacts=$build/artifacts/$target
    seeds=$root/tests/fuzz/corpus-seed/$target
    regressions=$root/tests/fuzz/regressions/$target
    log=$build/fuzz-logs/$target.log
    mkdir -p "$corpus" "$artifacts" "$regressions" "$(dirname "$log")"
    # Artifacts of earlier runs were copied already; only this run's count.
    rm -f "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*
    extra=()
    [ -d "$seeds" ] && extra+=("$seeds")
    extra+=("$regressions")
    parallel=()
    if [ "$jobs" -gt 1 ]; then
        parallel=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    fi
    echo "== $target: $seconds s, $jobs process(es), log $log"
    status=0
    # The fuzzer's own files (fork mode's temporary folder, logs) stay inside the build folder.
    (cd "$build" && TMPDIR=$build/fuzz-logs "$binary" -max_len="$(max_len "$target")" \
        -timeout=20 -rss_limit_mb=4096 -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "${parallel[@]}" "$corpus" "${extra[@]}") \
        >"$log" 2>&1 || status=$?
    grep -E '^#[0-9]+(: cov|.*(DONE|pulse))|^stat::|^INFO: (exiting|fuzzed for)|ERROR:|SUMMARY:' "$log" |
        tail -n 12 || true
    for artifact in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* \
        "$artifacts"/oom-*; do
        [ -f "$artifact" ] || continue
        cp "$artifact" "$regressions/"
        echo "new regression input: tests/fuzz/regressions/$target/$(basename "$artifact")"
        found=1
    done
    if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then
        echo "$target ended with status $status without leaving an input; see $log" >&2
        found=1
    fi
done
exit "$found"
