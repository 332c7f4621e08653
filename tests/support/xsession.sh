# Shared by the shell tests that drive the real program under a private Xvfb
# with xdotool and read texts back through the X clipboard (xclip). Source it,
# then call xs_prepare (or set `work`, a scratch folder, and `failure_png`
# yourself); `app_pid` is the running program, if any.

xs_need() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (make deps installs it)"
            exit 77
        fi
    done
}

fail() {
    echo "FAIL: $*"
    if command -v import >/dev/null 2>&1 && [ -n "${DISPLAY:-}" ]; then
        import -window root "$failure_png" 2>/dev/null && echo "screen saved to $failure_png"
    fi
    [ -s "$work/app.log" ] && { echo "--- program output"; tail -n 30 "$work/app.log"; }
    exit 1
}

# Ends a child of this script: TERM, up to 5 s to go, then KILL, so that a
# process that misses its TERM can never hold the test until its time-out.
# $1: the pid (empty: nothing to do); $2: its name for the message.
xs_stop() {
    local pid=$1 name=${2:-process}
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "note: $name (pid $pid) did not end on TERM within 5 s; killed"
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    return 0
}

# The usual end of a session, for `trap xs_cleanup EXIT`: the program and
# Xvfb stopped, the scratch folder removed.
xs_cleanup() {
    xs_stop "${app_pid:-}" "the program"
    app_pid=
    xs_stop "${xvfb_pid:-}" Xvfb
    xvfb_pid=
    rm -rf "$work"
}

# A scratch folder ($work) holding the program's working folder ($work/cwd),
# runtime folder and settings folder ($work/config), so that nothing of the
# user's desktop is read or written. $1: where fail() saves the screen.
xs_prepare() {
    work=$(mktemp -d)
    failure_png=$1
    xvfb_pid=
    app_pid=
    mkdir -m 700 "$work/runtime" "$work/cwd" "$work/config"
}

# A home station in EM13NA (33.01, -96.892) in the working folder's bd.cfg.
xs_home_station() { printf 'W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n' >"$work/cwd/bd.cfg"; }

# Starts the program ($@) in $work/cwd on the session's display; its output
# goes to $work/app.log.
xs_start_program() {
    (cd "$work/cwd" && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
        LC_ALL=C.UTF-8 "$@" >>"$work/app.log" 2>&1) &
    app_pid=$!
}

# Starts Xvfb on a display it picks itself and waits until it takes clients.
xs_start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    for _ in $(seq 200); do
        xdotool getmouselocation >/dev/null 2>&1 && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$work/xvfb.log")"
        sleep 0.05
    done
    fail "Xvfb takes no clients on $DISPLAY"
}

# Polls until COMMAND succeeds, up to SECONDS; false when it never did.
xs_wait() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        if [ -n "${app_pid:-}" ] && ! kill -0 "$app_pid" 2>/dev/null; then
            fail "the program ended"
        fi
        sleep 0.1
    done
}

window_shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
window_gone() { ! window_shown "$1"; }

# Waits (up to 30 s) until a visible window of that title exists.
wait_window() { xs_wait 30 window_shown "$1" || fail "no window \"$1\""; }
window_id() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.3; }

# The window under the pointer has the keyboard. Without a window manager
# keys go wherever the keyboard was when they are sent, and a click moves it
# only once the program has handled the click.
pointer_has_focus() {
    local under
    under=$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')
    [ -n "$under" ] && [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$under" ]
}
# A click whose keys follow: they wait (up to 10 s) for the click to have
# given that window the keyboard; what the keys then find is the test's to check.
click_for_keys() { click "$1" "$2"; xs_wait 10 pointer_has_focus || true; }
# The window of that title has the keyboard.
has_focus() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$(window_id "$1")" ]; }

# Button held, one move past the 5-pixel threshold, then a separate move onto
# the target, as a hand would.
drag() {
    local x=$1 y=$2 tx=$3 ty=$4
    xdotool mousemove "$x" "$y"; sleep 0.1
    xdotool mousedown 1; sleep 0.1
    xdotool mousemove $((x + 8)) "$y"; sleep 0.2
    xdotool mousemove "$tx" "$ty"; sleep 0.3
    xdotool mouseup 1; sleep 0.5
}

clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
clipboard_filled() { [ -n "$(xclip -o -selection clipboard 2>/dev/null)" ]; }

# Empties the clipboard, clicks at X,Y, presses KEYS (which end in a copy) and
# waits up to 20 s for EXPECTED in the clipboard; Escape afterwards closes a
# cell editor the click may have opened, unless AFTER names other keys (or
# none: Escape in a box closes a window other than the calculator). SETTLE
# seconds between the click and the keys let a click on a table's current
# cell open its editor first: Qt opens it a double-click interval (400 ms)
# after the click, which could otherwise fall between the keys.
read_back() {
    local name=$1 x=$2 y=$3 expected=$4 keys=$5 after=${6-Escape} settle=${7:-0}
    printf '' | xclip -selection clipboard
    click_for_keys "$x" "$y"
    sleep "$settle"
    xdotool key $keys
    if ! xs_wait 20 clipboard_is "$expected"; then
        fail "$name holds \"$(xclip -o -selection clipboard 2>/dev/null)\", expected \"$expected\""
    fi
    echo "ok: $name holds \"$expected\""
    [ -n "$after" ] && xdotool key $after
    sleep 0.2
}

# An edit box: select all, copy.
expect_box() { read_back "$1" "$2" "$3" "$4" "ctrl+a ctrl+c" ""; }

# Replaces the text of an edit box the way a user would: click, delete what
# is there, type. Backspace rather than Ctrl+A: the converter's digit filters
# refuse Ctrl+A.
type_into() {
    local x=$1 y=$2 text=$3
    click_for_keys "$x" "$y"
    xdotool key End
    for _ in $(seq 24); do xdotool key BackSpace; done
    xdotool type --delay 40 -- "$text"
    sleep 0.2
}

no_error_box() {
    if window_shown '^Bearing/Distance$'; then
        fail "an error box is open"
    fi
}

# Starts the private CUPS server of tests/rover/capture_printer ($1) with its
# capture queue as the default printer: sets cups_pid, cups_socket (for
# CUPS_SERVER) and jobs (the folder each job lands in as jobN.doc). Skips
# (exit 77) when CUPS is not installed. The server reads descriptor 5 and ends
# when it closes (xs_stop_cups); start the program and Xvfb with 5>&-.
xs_start_cups() {
    mkfifo "$work/cups.in"
    "$1" "$work/cups.info" <"$work/cups.in" >"$work/cups.log" 2>&1 &
    cups_pid=$!
    exec 5>"$work/cups.in"
    cups_ready() { [ -s "$work/cups.info" ]; }
    if ! xs_wait 60 cups_ready; then
        if ! kill -0 "$cups_pid" 2>/dev/null; then
            wait "$cups_pid"
            [ $? -eq 77 ] && { cat "$work/cups.log"; exit 77; }
        fi
        fail "no private CUPS server: $(cat "$work/cups.log")"
    fi
    cups_socket=$(sed -n 1p "$work/cups.info")
    jobs=$(sed -n 2p "$work/cups.info")
}

# Stops it: the helper ends with its input (stops its cupsd and removes its
# folder); killed only if it does not.
xs_stop_cups() {
    exec 5>&- 2>/dev/null
    if [ -n "${cups_pid:-}" ]; then
        for _ in $(seq 100); do kill -0 "$cups_pid" 2>/dev/null || break; sleep 0.1; done
        kill "$cups_pid" 2>/dev/null
        wait "$cups_pid" 2>/dev/null
    fi
}
