#!/bin/bash
# The rover matrix with real pointer input: the program runs on its own Xvfb
# display, xdotool drags a station from the station table into row 3 and a
# locator from the converter into row 5, then presses "Calculate "; the cells
# are read back through the X clipboard (click the cell, Ctrl+C).
#
# Usage: rover_real_input_test.sh PROGRAM
# Exit 77 (skipped) when Xvfb, xdotool or xclip is missing.
set -u

program=${1:?usage: rover_real_input_test.sh PROGRAM}
source "$(dirname "$0")/../support/xsession.sh"
xs_need Xvfb xdotool xclip

xs_prepare "$PWD/rover_real_input_failure.png"
trap xs_cleanup EXIT

xs_start_xvfb

xs_home_station
printf '%s\r\n' 4 4 \
    GRID FN20XR EM13KF DM79LR \
    CALL W2XR K5KF N0LR \
    NAME Xavier Kay Lars \
    'Distance / Azimuth' '' '' '' >"$work/cwd/stations.txt"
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

click() { xdotool mousemove "$1" "$2" click 1; sleep 0.5; }

# drag: from tests/support/xsession.sh.

# Reads a text for real: click it, copy, read the clipboard; waits up to 5 s
# for the expected text. `keys` selects the text first: Ctrl+A in an edit box;
# in the table a click makes the cell current, or opens its editor with the
# text selected, and Ctrl+C copies the cell either way.
# Escape afterwards ends a cell editor the click may have opened; not after a
# box, where it would close the converter.
read_back() {
    local name=$1 x=$2 y=$3 expected=$4 keys=$5 after=${6-Escape} seen=
    printf '' | xclip -selection clipboard
    click "$x" "$y"
    xdotool key $keys ctrl+c
    for _ in $(seq 50); do
        seen=$(xclip -o -selection clipboard 2>/dev/null)
        [ "$seen" = "$expected" ] && { echo "ok: $name holds \"$seen\""; [ -n "$after" ] && xdotool key $after; sleep 0.2; return 0; }
        sleep 0.1
    done
    fail "$name holds \"$seen\", expected \"$expected\""
}
expect_box() { read_back "$@" ctrl+a ""; }
expect_cell() {
    local name="rover cell ($1,$2)"
    read_back "$name" "$(cell_x "$1")" "$(cell_y "$2")" "$3" ""
}

no_error_box() {
    if xdotool search --onlyvisible --name '^Bearing/Distance$' >/dev/null 2>&1; then
        fail "an error box is open"
    fi
}

# Screen positions. Without a window manager the windows stand exactly where
# the program puts them: the calculator at 115,32 with its client area from
# y = 50 under the 18-pixel menu bar, the station window at 167,363. The converter would
# cover the rover buttons at 147,160, so it is moved aside first, as a user
# would move it by its title bar.
menu_rover=(255 40)           # "Rover" on the calculator's menu bar
item_matrix=(300 60)          # "Rover Matrix Spreadsheet"
item_stations=(300 82)        # "Rover Station Spreadsheet"
menu_convert=(206 40)         # "Convert"
item_convert=(220 60)         # its one entry
conv=(800 420)                # where the converter is put
calculate=(202 295)           # "Calculate " under the rover matrix

# The rover matrix: column c, row r (rows from 1) on the screen.
# The grid stands at 0,8 in the client area, inside a 1-pixel frame, under
# its 24-pixel header row; column 0 is 57 pixels wide, the others 110.
cell_x() { echo $((115 + 1 + (${1} == 0 ? 28 : 57 + 110 * (${1} - 1) + 40))); }
cell_y() { echo $((50 + 8 + 1 + 24 + 24 * (${1} - 1) + 12)); }

wait_window "YUQ Bearing/Distance"
sleep 0.5
click "${menu_rover[@]}"
click "${item_matrix[@]}"
expect_cell 0 1 "EM13NA"
expect_cell 0 5 "EM32NA"

# The converter: 34 1' 0" N, 96 52' 0" W is EM14NA; dragged into row 5.
click "${menu_convert[@]}"
click "${item_convert[@]}"
wait_window "Convert D/M/S or Decimal Degrees"
xdotool search --onlyvisible --name "Convert D/M/S or Decimal Degrees" windowmove "${conv[0]}" "${conv[1]}"
sleep 0.5
conv_edit5=($((conv[0] + 48)) $((conv[1] + 235)))   # latitude degrees
conv_button3=($((conv[0] + 376)) $((conv[1] + 236))) # "Convert dms to Grid"
conv_edit8=($((conv[0] + 392)) $((conv[1] + 269)))  # the locator
click "${conv_edit5[@]}"
xdotool key End BackSpace BackSpace BackSpace  # the digit filter refuses Ctrl+A
xdotool type --delay 30 "34"
click "${conv_button3[@]}"
expect_box "converter Edit8" "${conv_edit8[@]}" "EM14NA"
drag "${conv_edit8[@]}" "$(cell_x 2)" "$(cell_y 5)"
expect_cell 0 5 "EM14NA"

# The station table: a press on the second station (EM13KF, K5KF) makes it the
# current row, the drag carries the table, the drop lands in row 3.
click "${menu_rover[@]}"
click "${item_stations[@]}"
wait_window "STATION's Grid Database"
sleep 0.5
station_row2=(202 $((363 + 18 + 8 + 1 + 24 + 24 + 12)))
drag "${station_row2[@]}" "$(cell_x 2)" "$(cell_y 3)"
expect_cell 0 3 "EM13KF"
expect_cell 1 3 "K5KF"
no_error_box

click "${calculate[@]}"
no_error_box
# Row 1 is the home grid EM13NA, row 3 the station, row 5 the converter's
# locator; each cell runs from its row's locator to its column's.
expect_cell 1 3 "20.4 miles  134.7°"
expect_cell 3 1 "20.4 miles  314.8°"
expect_cell 5 1 "68.9 miles  360.0°"
expect_cell 1 5 "68.9 miles  180.0°"
expect_cell 3 3 "0"
expect_cell 5 5 "0"
expect_cell 0 3 "EM13KF"
expect_cell 0 5 "EM14NA"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
echo "PASS"
