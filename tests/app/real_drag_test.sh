#!/bin/bash
# A real drag from the converter into the calculator: the program runs on its
# own Xvfb display, xdotool moves the real pointer, and the calculator's
# to-grid box is read back through the X clipboard (select all, copy).
#
# Usage: real_drag_test.sh PROGRAM
# Exit 77 (skipped) when Xvfb, xdotool or xclip is missing.
set -u

program=${1:?usage: real_drag_test.sh PROGRAM}
source "$(dirname "$0")/../support/xsession.sh"
xs_need Xvfb xdotool xclip

xs_prepare "$PWD/real_drag_failure.png"
trap xs_cleanup EXIT

xs_start_xvfb

xs_home_station
# Without a station file the start-up would stop at its "File not found" box.
printf '14\r\n15\r\n' >"$work/cwd/stations.txt"
xs_start_program "$program"

# Polls until a visible window of that title exists (up to 10 s).
wait_window() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
        sleep 0.1
    done
    fail "no window \"$1\""
}

# click, click_for_keys: from tests/support/xsession.sh.

# Button held, one move past the 5-pixel threshold, then a separate move onto
# the target, as a hand would.
drag() {
    local button=$1 x=$2 y=$3 tx=$4 ty=$5
    xdotool mousemove "$x" "$y"; sleep 0.1
    xdotool mousedown "$button"; sleep 0.1
    xdotool mousemove $((x + 8)) "$y"; sleep 0.2
    xdotool mousemove "$tx" "$ty"; sleep 0.3
    xdotool mouseup "$button"; sleep 0.3
}

# Reads an edit box for real: click into it, select all, copy, read the
# clipboard; waits up to 5 s for the expected text.
expect_box() {
    local name=$1 x=$2 y=$3 expected=$4 seen=
    click_for_keys "$x" "$y"
    xdotool key ctrl+a ctrl+c
    for _ in $(seq 50); do
        seen=$(xclip -o -selection clipboard 2>/dev/null)
        [ "$seen" = "$expected" ] && { echo "ok: $name holds \"$seen\""; return 0; }
        sleep 0.1
    done
    fail "$name holds \"$seen\", expected \"$expected\""
}

# Screen positions. Without a window manager the windows stand exactly where
# the program puts them: the calculator at 115,32, the converter at 147,160;
# the controls at their places in the windows' layouts.
main_menu_convert=(206 40)  # "Convert" on the calculator's menu bar
menu_item_convert=(220 60)  # its one entry, "Convert"
main_edit6=(224 128)        # the calculator's to-grid box
conv_checkbox2=(317 347)    # "West of Greenwich?"
conv_button3=(523 396)      # "Convert dms to Grid"
conv_label15=(480 350)      # decimal latitude
conv_label16=(480 369)      # decimal longitude
conv_edit8=(539 429)        # the locator

wait_window "YUQ Bearing/Distance"
sleep 0.5
expect_box "calculator Edit6" "${main_edit6[@]}" "EM13KF"

click "${main_menu_convert[@]}"
click "${menu_item_convert[@]}"
wait_window "Convert D/M/S or Decimal Degrees"
sleep 0.3

# East of Greenwich: 33 1' 0" N, 96 52' 0" E.
click "${conv_checkbox2[@]}"
click "${conv_button3[@]}"
expect_box "converter Edit8" "${conv_edit8[@]}" "NM83KA"

# The right button starts no drag.
drag 3 "${conv_label16[@]}" "${main_edit6[@]}"
expect_box "calculator Edit6 after a right-button drag" "${main_edit6[@]}" "EM13KF"

# Whatever handle is dragged, the to-grid box takes the locator.
drag 1 "${conv_label15[@]}" "${main_edit6[@]}"
expect_box "calculator Edit6 after dragging Label15" "${main_edit6[@]}" "NM83KA"

# A locator typed into the converter is what the box receives.
click_for_keys "${conv_edit8[@]}"
xdotool key ctrl+a
xdotool type --delay 30 "fn20xr"
sleep 0.2
drag 1 "${conv_edit8[@]}" "${main_edit6[@]}"
expect_box "calculator Edit6 after dragging Edit8" "${main_edit6[@]}" "FN20XR"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
echo "PASS"
