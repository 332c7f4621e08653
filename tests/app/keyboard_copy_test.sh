#!/bin/bash
# The calculator from the keyboard with real X input: a first start without a
# station file, two locators typed, Enter, Ctrl+Shift+C, and the result line
# read back from the X clipboard; then the menus and the converter by keys.
#
# Usage: keyboard_copy_test.sh PROGRAM
# Exit 77 (skipped) when Xvfb, xdotool or xclip is missing.
set -u

program=${1:?usage: keyboard_copy_test.sh PROGRAM}
source "$(dirname "$0")/../support/xsession.sh"
xs_need Xvfb xdotool xclip

xs_prepare "$PWD/keyboard_copy_failure.png"
trap xs_cleanup EXIT

xs_start_xvfb

# A home station, and no station file: a first start.
xs_home_station
xs_start_program "$program"

# Without a window manager the calculator stands at 115,32, its client area
# from y = 50 under the menu bar; the converter at 147,160.
main_edit5=(223 72)
conv_edit1=(240 190)
conv_button1=(358 259)
conv_label1=(320 202)  # on the decimal result's text

# The start-up notice comes before the calculator: wide enough for its title.
wait_window '^Bearing/Distance$'
box=$(window_id '^Bearing/Distance$')
box_width=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
[ "${box_width:-0}" -ge 200 ] || fail "the start-up box is only ${box_width:-?} pixels wide"
echo "ok: the start-up box is $box_width pixels wide"
xdotool key Return
xs_wait 10 window_gone '^Bearing/Distance$' || fail "Enter did not close the start-up box"
wait_window "YUQ Bearing/Distance"
sleep 0.3

# Two locators by keyboard: the from-grid box, Tab to the to-grid box, Enter.
click_for_keys "${main_edit5[@]}"
xdotool key ctrl+a
xdotool type --delay 40 "em13na"
xdotool key Tab ctrl+a
xdotool type --delay 40 "em13kf"
xdotool key Return
sleep 0.3
no_error_box
printf '' | xclip -selection clipboard
xdotool key ctrl+shift+c
expected=$(printf 'EM13NA\tEM13KF\t314.8°\t134.7° reciprocal\t32.8 km.\t20.4 miles')
xs_wait 20 clipboard_is "$expected" ||
    fail "the clipboard holds \"$(xclip -o -selection clipboard 2>/dev/null)\", expected \"$expected\""
echo "ok: Ctrl+Shift+C copied \"$expected\""

# Help > SubGrids by keys (Alt+H, Up to the last entry, Enter): the window
# opens beside the calculator, not over it.
xdotool key alt+h
sleep 0.3
xdotool key Up Return
wait_window "Maidenhead Sub-Grids"
sub_x=$(xdotool getwindowgeometry "$(window_id "Maidenhead Sub-Grids")" | sed -n 's/.*Position: \([0-9]*\),.*/\1/p')
[ "${sub_x:-0}" -ge $((115 + 265)) ] || fail "the sub-grid window stands at x = ${sub_x:-?}, over the calculator"
echo "ok: the sub-grid window opens at x = $sub_x, right of the calculator"
# It has the keyboard (once the program has taken its map); F12 gives it
# back to the calculator.
xs_wait 10 has_focus "Maidenhead Sub-Grids" || fail "the sub-grid window does not get the keyboard"
xdotool key F12
xs_wait 10 has_focus "YUQ Bearing/Distance" || fail "F12 does not give the calculator the keyboard"

# The converter by keys (Alt+N, Enter); its boxes take Ctrl+A and Tab moves on
# from degrees to minutes to seconds: 10 degrees, 15 minutes, 0 seconds.
xdotool key alt+n
sleep 0.3
xdotool key Return
wait_window "Convert D/M/S or Decimal Degrees"
sleep 0.3
click_for_keys "${conv_edit1[@]}"
xdotool key ctrl+a
xdotool type --delay 40 "10"
xdotool key Tab ctrl+a
xdotool type --delay 40 "15"
xdotool key Tab ctrl+a
xdotool type --delay 40 "0"
sleep 0.2
no_error_box
click "${conv_button1[@]}"
no_error_box
# The result label is selectable: click, select all, copy.
read_back "the converter's decimal degrees" "${conv_label1[@]}" "10.250000" "ctrl+a ctrl+c" ""

kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
echo "PASS"
