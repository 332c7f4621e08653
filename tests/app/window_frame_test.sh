#!/bin/bash
# The calculator under a real window manager (twm) on a private Xvfb: the
# manager frames the window only after it is shown, and the narrow width of
# 265 pixels must still be the outer width, frame included.
#
# Usage: window_frame_test.sh PROGRAM
# Exit 77 (skipped) when Xvfb, twm, xdotool or xwininfo is missing.
set -u

program=${1:?usage: window_frame_test.sh PROGRAM}
source "$(dirname "$0")/../support/xsession.sh"
xs_need Xvfb twm xdotool xwininfo

xs_prepare "$PWD/window_frame_failure.png"
wm_pid=
cleanup() {
    # The program before its window manager, the window manager before Xvfb.
    xs_stop "$app_pid" "the program"
    app_pid=
    xs_stop "$wm_pid" twm
    wm_pid=
    xs_cleanup
}
trap cleanup EXIT

xs_start_xvfb
# The system's configuration, nothing read from the user's home.
HOME="$work" twm >"$work/twm.log" 2>&1 &
wm_pid=$!
sleep 0.5

printf '14\r\n15\r\n' >"$work/cwd/stations.txt"
xs_start_program "$program"
wait_window "YUQ Bearing/Distance"

# Width of a window and its border, from xwininfo.
field() { xwininfo -id "$1" | sed -n "s/^ *$2: *\([0-9]*\).*/\1/p"; }

client=$(window_id "YUQ Bearing/Distance")
outer_ok() {
    frame=$(xwininfo -id "$client" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$frame" ] || return 1
    outer=$(($(field "$frame" Width) + 2 * $(field "$frame" "Border width")))
    inner=$(field "$client" Width)
    [ "$outer" -eq 265 ] && [ "$inner" -lt 265 ]
}
xs_wait 10 outer_ok || fail "framed, the calculator is ${outer:-?} pixels wide outside and ${inner:-?} inside, not 265 outside"
echo "ok: the framed calculator is 265 pixels wide outside, $inner inside"
echo "PASS"
