#!/bin/bash
# Runs every fuzz target of a build tree for a bounded time, starting from its
# seed corpus (copied, so the repository's seeds stay as they are). Fails on any
# crash, sanitizer report, property violation, hang or out-of-memory.
# Each target runs on one core for the whole time; as many run side by side as
# there are cores (FUZZ_JOBS, default nproc), so the run takes a fraction of
# the sum of the times without shortening any target's.
#   run_fuzzers.sh <fuzz build dir> [seconds per target]
set -u
build=$1
seconds=${2:-30}
jobs=${FUZZ_JOBS:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# One target: its verdict goes to $work/<target>.verdict, its exit code is the verdict's.
run_one() {
    local target=$1 binary=$2 seeds=$3
    mkdir -p "$work/$target"
    cp "$seeds"* "$work/$target/" 2>/dev/null
    if QT_QPA_PLATFORM=offscreen "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/$target-" "$work/$target" > "$work/$target.log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
        echo "ok   $target: $runs executions in ${seconds} s" > "$work/$target.verdict"
        return 0
    fi
    {
        echo "FAIL $target:"
        tail -n 40 "$work/$target.log"
        for crash in "$work/$target"-crash-* "$work/$target"-timeout-* "$work/$target"-oom-* "$work/$target"-leak-*; do
            [ -f "$crash" ] && echo "reproducer: $(basename "$crash") ($(od -An -c "$crash" | head -n 3))"
        done
    } > "$work/$target.verdict"
    return 1
}

status=0
targets=()
for seeds in "$here"/corpus/*/; do
    target=$(basename "$seeds")
    binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
    if [ -z "$binary" ]; then
        echo "FAIL $target: not built in $build"
        status=1
        continue
    fi
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true  # the verdicts are read below
    done
    run_one "$target" "$binary" "$seeds" &
    targets+=("$target")
done
wait
for target in "${targets[@]}"; do
    cat "$work/$target.verdict"
    grep -q '^ok ' "$work/$target.verdict" || status=1
done
exit $status
