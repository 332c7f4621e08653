#!/bin/sh
# Runs every fuzz target of a build tree for a bounded time, starting from its
# seed corpus (copied, so the repository's seeds stay as they are). Fails on any
# crash, sanitizer report, property violation, hang or out-of-memory.
#   run_fuzzers.sh <fuzz build dir> [seconds per target]
set -u
build=$1
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
status=0
for seeds in "$here"/corpus/*/; do
    target=$(basename "$seeds")
    binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
    if [ -z "$binary" ]; then
        echo "FAIL $target: not built in $build"
        status=1
        continue
    fi
    mkdir -p "$work/$target"
    cp "$seeds"* "$work/$target/" 2>/dev/null
    if QT_QPA_PLATFORM=offscreen "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/" "$work/$target" > "$work/$target.log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
        echo "ok   $target: $runs executions in ${seconds} s"
    else
        echo "FAIL $target:"
        tail -n 40 "$work/$target.log"
        for crash in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
            [ -f "$crash" ] && echo "reproducer: $(basename "$crash") ($(od -An -c "$crash" | head -n 3))"
        done
        status=1
    fi
done
exit $status
