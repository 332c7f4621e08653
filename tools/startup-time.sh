#!/bin/bash
# How long the program's main window takes to appear, beside a bare Qt window
# (tools/bare_window.cpp: a menu bar and two line edits). Both start on one
# private Xvfb, alternately, RUNS times each after one unmeasured start of
# each; a start is timed from the launch until xdotool sees the window mapped
# (polled every 10 ms, the same for both). Prints every time, the medians and
# their ratio.
#   tools/startup-time.sh [BUILD_DIR] [RUNS]     (default: build 7)
# PROGRAM=path times another build of the program against the same bare window.
# The program starts in a scratch folder holding the sample bd.cfg and
# stations.txt, with settings of its own.
set -u
build=${1:-build}
runs=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
program=${PROGRAM:-$build/app/bdyuq}
bare=$build/bench/bare_window
for f in "$program" "$bare"; do
    [ -x "$f" ] || { echo "startup-time: no $f; build it first" >&2; exit 1; }
done
# Both start in a scratch folder, so their paths must not be relative.
program=$(readlink -f "$program")
bare=$(readlink -f "$bare")
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "startup-time: $tool is not installed (make deps)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
mkdir -m 700 "$work/runtime" "$work/cwd" "$work/config"
cp "$here/../resources/sample/bd.cfg" "$here/../resources/sample/stations.txt" "$work/cwd/"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "startup-time: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
until xdotool getmouselocation >/dev/null 2>&1; do sleep 0.05; done

now() { date +%s%N; }

# Milliseconds from the launch of $2... until a window titled like $1 is mapped.
time_start() {
    local title=$1
    shift
    local start end
    start=$(now)
    (cd "$work/cwd" && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
        XDG_CONFIG_HOME="$work/config" "$@" >>"$work/app.log" 2>&1) &
    app_pid=$!
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            echo "startup-time: $1 ended before its window showed: $(tail -n 5 "$work/app.log")" >&2
            exit 1
        fi
        if [ $(( ($(now) - start) / 1000000000 )) -ge 60 ]; then
            echo "startup-time: no window \"$title\" after 60 s" >&2
            exit 1
        fi
        sleep 0.01
    done
    end=$(now)
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
    echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

bare_title='^Bare window$'
main_title='^YUQ Bearing/Distance'
# Unmeasured: the first start of each reads its libraries from disk.
time_start "$bare_title" "$bare" >/dev/null
time_start "$main_title" "$program" >/dev/null
: >"$work/bare.ms"
: >"$work/main.ms"
for i in $(seq "$runs"); do
    time_start "$bare_title" "$bare" >>"$work/bare.ms"
    time_start "$main_title" "$program" >>"$work/main.ms"
done
bare_median=$(median <"$work/bare.ms")
main_median=$(median <"$work/main.ms")
echo "bare window ms:  $(tr '\n' ' ' <"$work/bare.ms")"
echo "main window ms:  $(tr '\n' ' ' <"$work/main.ms")"
awk -v b="$bare_median" -v m="$main_median" -v n="$runs" \
    'BEGIN { printf "start-up, median of %d: main window %.0f ms, bare window %.0f ms, ratio %.2f\n", n, m, b, m / b }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
