#!/bin/bash
# A whole session with real keyboard and mouse input on a private Xvfb: both
# calculations, both modes, the home station, a converter drag, the station
# table (calculate, sort, find), two stations dragged into the rover matrix,
# both tables printed to a private CUPS queue, the antenna turned through
# Hamlib's dummy rotator, "Follow GPS" with gpsd (through gpsfake, when
# installed) moving the matrix's first row, the windows closed, and a
# restart that must find "bd.cfg" and the station file exactly as saved.
# Texts are read back through the X clipboard, print jobs with pdftotext.
#
# Usage: session_test.sh PROGRAM CAPTURE_PRINTER CLOSE_WINDOW ARTEFACT_DIR NMEA_LOG
# Exit 77 (skipped) when Xvfb, xdotool, xclip, poppler or CUPS is missing;
# the GPS step is left out when gpsfake is.
set -u

program=${1:?usage: session_test.sh PROGRAM CAPTURE_PRINTER CLOSE_WINDOW ARTEFACT_DIR}
capture_printer=${2:?}
close_window=${3:?}
artefacts=${4:?}
nmea_log=${5:?}
source "$(dirname "$0")/../support/xsession.sh"
xs_need Xvfb xdotool xclip import pdftotext pdfinfo iconv cmp

xs_prepare "$artefacts/failure.png"
rm -rf "$artefacts"
mkdir -p "$artefacts"
cups_pid= gps_pid=
# gpsfake runs in a process group of its own with its gpsd; both end together.
stop_gpsfake() {
    [ -n "$gps_pid" ] || return 0
    kill -TERM -- "-$gps_pid" 2>/dev/null
    for _ in $(seq 20); do kill -0 "$gps_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$gps_pid" 2>/dev/null
    wait "$gps_pid" 2>/dev/null
    rm -f "/tmp/gpsfake-$gps_pid.sock"
    gps_pid=
}
cleanup() {
    stop_gpsfake
    xs_stop_cups
    xs_cleanup
}
trap cleanup EXIT

shots=0
shot() {
    shots=$((shots + 1))
    sleep 0.3  # the last repaint
    import -window root "$(printf '%s/%02d-%s.png' "$artefacts" "$shots" "$1")" || fail "no screenshot"
}

# --- The private printer --------------------------------------------------
xs_start_cups "$capture_printer"

xs_start_xvfb 5>&-

# --- The files the session starts from --------------------------------------
# Home station EM13NA; four stations, 4 columns by 5 rows, column by column,
# one without a grid.
# The rotator is Hamlib's dummy (model 1), connected at start.
mkdir -p "$work/config/bdyuq"
printf '[rotator]\nmodel=1\nconnectAtStart=true\n' >"$work/config/bdyuq/bdyuq.conf"
xs_home_station
printf '%s\r\n' 4 5 \
    GRID EM13KF '' em14na EM13NA \
    CALL K5KF AA0XX N5HOME W5AAA \
    NAME Kay Nobody Hal Ann \
    'Distance / Azimuth' '' '' '' '' >"$work/cwd/stations.txt"

start_program() {
    (cd "$work/cwd" && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8 \
        CUPS_SERVER="$cups_socket" "$program" >>"$work/app.log" 2>&1 5>&-) &
    app_pid=$!
    wait_window "YUQ Bearing/Distance"
    sleep 0.5
}

# Closes the calculator as its close box would and waits for the program to end.
end_program() {
    "$close_window" "$(window_id "YUQ Bearing/Distance")" || fail "cannot ask the calculator to close"
    local pid=$app_pid
    app_pid=
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the program did not end when its main window closed"; }
    wait "$pid" || fail "the program ended with status $?"
}

# --- Screen positions -------------------------------------------------------
# Without a window manager the windows stand exactly where the program puts
# them and have no frames: the calculator at 115,32 (client area from y = 50
# under its menu bar), the home-station window at 520,154, the station window
# at 167,363; the converter is moved to 800,420, out of the way.
menu_configure=(145 40); item_qth=(170 60)
menu_convert=(206 40); item_convert=(220 60)
menu_rover=(255 40); item_matrix=(300 60); item_stations=(300 82)
menu_gps=(413 40); item_follow=(459 82)       # the GPS menu (after View), seen in the wide layout
main_edit1=(147 62); main_edit2=(147 86)      # from latitude, longitude
main_edit3=(148 116); main_edit4=(147 142)    # to latitude, longitude
main_edit5=(223 72); main_edit6=(223 128)     # from grid, to grid
main_edit9=(219 72); main_edit10=(219 128)    # both locators in lat/lon mode
mode_latlon=(290 118); mode_grid=(290 139)
calculate=(325 200)                           # "Calculate G-G" or "Calculate B-D"
rover_calculate=(202 295); rover_print=(398 295); rover_hide=(663 295)
cfg_edit1=(560 190); cfg_edit2=(560 222); cfg_edit3=(560 254); cfg_save=(676 232)
cfg_menu=(545 163); cfg_item_close=(580 183)
conv=(800 420)
conv_edit5=($((conv[0] + 48)) $((conv[1] + 235)))    # latitude degrees
conv_button3=($((conv[0] + 376)) $((conv[1] + 236))) # "Convert dms to Grid"
conv_edit8=($((conv[0] + 392)) $((conv[1] + 269)))   # the locator
st_calculate=(403 612); st_print=(547 612); st_sort_grid=(415 653); st_sort_call=(525 653)
st_save=(632 670); st_add_row=(257 711); st_find=(419 709); st_find_box=(499 712)
st_menu=(187 372); st_item_close=(200 392)
rotator_turn_edit=(600 195)                   # the rotator window's "Turn to" box (window at 420,32)

# The rover matrix: column c, row r (from 1). Column 0 is 57 pixels wide,
# the others 110, under a 24-pixel header row.
cell_x() { echo $((115 + 1 + ($1 == 0 ? 28 : 57 + 110 * ($1 - 1) + 40))); }
cell_y() { echo $((50 + 8 + 1 + 24 + 24 * ($1 - 1) + 12)); }
expect_cell() { read_back "rover cell ($1,$2)" "$(cell_x "$1")" "$(cell_y "$2")" "$3" "ctrl+c"; }

# The station table: rows 24 pixels under a 24-pixel header; its column widths
# follow the texts, so a cell is reached from column 0 with the arrow keys.
st_header=(202 402)
st_row_y() { echo $((426 + 24 * ($1 - 1))); }
# The keys start with Escape, which closes the editor a click on the current
# cell opens; they wait until it has (see read_back) so that the arrow keys
# never go to an editor opening after the Escape.
station_keys() { local k="Escape" i; for ((i = 0; i < $1; i++)); do k+=" Right"; done; echo "$k ctrl+c"; }
station_settle=0.8
expect_station() {
    read_back "station cell ($1,$2)" 202 "$(st_row_y "$2")" "$3" "$(station_keys "$1")" Escape "$station_settle"
}
# Copies a station cell whose text is not known beforehand; prints it.
copy_station() {
    printf '' | xclip -selection clipboard
    click_for_keys 202 "$(st_row_y "$2")"
    sleep "$station_settle"
    xdotool key $(station_keys "$1")
    xs_wait 20 clipboard_filled || fail "station cell ($1,$2) copies nothing"
    xclip -o -selection clipboard
    xdotool key Escape
    sleep 0.2
}

# --- The session ------------------------------------------------------------
start_program
shot start

# Grid to grid: the to-grid typed in lower case.
type_into "${main_edit6[@]}" "em13kf"
click "${calculate[@]}"
no_error_box
shot grid-to-grid
# Ctrl+T turns the antenna to that azimuth: the rotator window comes up
# showing the new heading in its "Turn to" box.
xdotool key ctrl+t
wait_window "^Rotator$"
expect_box "rotator heading" "${rotator_turn_edit[@]}" "314.8"
shot rotator
"$close_window" "$(window_id "^Rotator$")"
xs_wait 20 window_gone "^Rotator$" || fail "the rotator window stays open"
# Lat/lon mode shows what the grid-to-grid calculation decoded: the centres of
# both sub-squares, and both locators.
click "${mode_latlon[@]}"
expect_box "from latitude" "${main_edit1[@]}" "33.0208333333333"
expect_box "from longitude" "${main_edit2[@]}" "-96.875"
expect_box "to latitude" "${main_edit3[@]}" "33.2291666666667"
expect_box "to longitude" "${main_edit4[@]}" "-97.125"
expect_box "from locator" "${main_edit9[@]}" "EM13NA"
expect_box "to locator" "${main_edit10[@]}" "EM13KF"

# Latitude/longitude: a point one degree north.
type_into "${main_edit3[@]}" "34.01"
type_into "${main_edit4[@]}" "-96.892"
click "${calculate[@]}"
no_error_box
expect_box "to locator after Calculate B-D" "${main_edit10[@]}" "EM14NA"
shot latlon
click "${mode_grid[@]}"
expect_box "to grid back in grid mode" "${main_edit6[@]}" "EM13KF"

# The home station: a new call sign in lower case and a new latitude; Save
# computes the grid and hands it to the calculator at once.
click "${menu_configure[@]}"
click "${item_qth[@]}"
wait_window "^YUQbd$"
type_into "${cfg_edit1[@]}" "n5new"
type_into "${cfg_edit2[@]}" "34.01"
click "${cfg_save[@]}"
no_error_box
expect_box "from grid after Save" "${main_edit5[@]}" "EM14NA"
shot home-station
click "${cfg_menu[@]}"
click "${cfg_item_close[@]}"
xs_wait 20 window_gone "^YUQbd$" || fail "the home-station window stays open"
printf 'N5NEW\r\n34.01\r\n-96.892\r\nEM14NA\r\n' >"$work/bd.expected"
bd_saved() { cmp -s "$work/bd.expected" "$work/cwd/bd.cfg"; }
xs_wait 20 bd_saved || fail "bd.cfg holds $(od -c "$work/cwd/bd.cfg" | head)"
echo "ok: bd.cfg holds what the user saved"

# The converter: 35 1' 0" N, 96 52' 0" W is EM15NA, dragged into the to-grid box.
click "${menu_convert[@]}"
click "${item_convert[@]}"
wait_window "Convert D/M/S or Decimal Degrees"
xdotool search --onlyvisible --name "Convert D/M/S or Decimal Degrees" windowmove "${conv[0]}" "${conv[1]}"
sleep 0.5
type_into "${conv_edit5[@]}" "35"
click "${conv_button3[@]}"
expect_box "converter locator" "${conv_edit8[@]}" "EM15NA"
drag "${conv_edit8[@]}" "${main_edit6[@]}"
expect_box "to grid after the drop" "${main_edit6[@]}" "EM15NA"
shot converter-drop

# The station table, from the new home grid EM14NA in miles (its header cell
# (1,0) takes the home grid: checked in the print job and the saved file).
click "${menu_rover[@]}"
click "${item_stations[@]}"
wait_window "STATION's Grid Database"
sleep 0.5
click "${st_calculate[@]}"
no_error_box
expect_station 3 3 "0"           # em14na is the home grid itself
expect_station 3 2 "0"           # no grid
expect_station 3 4 "68.9 miles  180.0°"
shot stations-calculated

# An empty row added, then Sort Grid: the empty row comes first and is
# removed; the station without a grid stays.
click "${st_add_row[@]}"
click "${st_sort_grid[@]}"
expect_station 1 1 "AA0XX"
expect_station 0 2 "EM13KF"
expect_station 0 3 "EM13NA"
expect_station 1 4 "N5HOME"
# Sort Call.
click "${st_sort_call[@]}"
expect_station 1 1 "AA0XX"
expect_station 1 2 "K5KF"
expect_station 1 3 "N5HOME"
expect_station 1 4 "W5AAA"
expect_station 3 4 "68.9 miles  180.0°"
kf=$(copy_station 3 2)
case "$kf" in *" miles  "*°) ;; *) fail "station cell (3,2) holds \"$kf\"" ;; esac
echo "ok: station cell (3,2) holds \"$kf\""

# Find makes W5AAA's row current; a drag from the header row carries the
# current row, so the rover matrix receives what Find found.
type_into "${st_find_box[@]}" "w5aaa"
click "${st_find[@]}"
shot stations-found

click "${menu_rover[@]}"
click "${item_matrix[@]}"
expect_cell 0 1 "EM14NA"         # the from-grid
drag "${st_header[@]}" "$(cell_x 2)" "$(cell_y 2)"
expect_cell 0 2 "EM13NA"
expect_cell 1 2 "W5AAA"
drag 202 "$(st_row_y 2)" "$(cell_x 2)" "$(cell_y 3)"
expect_cell 0 3 "EM13KF"
expect_cell 1 3 "K5KF"
no_error_box
click "${rover_calculate[@]}"
no_error_box
# Each cell runs from its row's locator to its column's.
expect_cell 2 1 "68.9 miles  180.0°"
expect_cell 1 2 "68.9 miles  360.0°"
expect_cell 3 2 "20.4 miles  314.8°"
expect_cell 2 3 "20.4 miles  134.7°"
expect_cell 2 2 "0"
expect_cell 3 1 "$kf"             # the same pair as in the station table
shot rover-calculated

# --- Printing: the rover matrix, then the station table -----------------------
# Words, not whole cells: a cell's text is clipped at its edge on paper.
jobs_done() { [ "$(ls "$jobs" | grep -c '\.doc$')" -ge "$1" ]; }
check_job() {
    local name=$1 doc=$2
    shift 2
    local pages
    pages=$(pdfinfo "$doc" 2>/dev/null | sed -n 's/^Pages: *//p')
    [ "$pages" = 1 ] || fail "the $name print job has \"$pages\" pages"
    pdftotext "$doc" "$work/$name.txt" || fail "pdftotext cannot read the $name print job"
    cp "$doc" "$artefacts/$name.pdf"
    for text in "$@"; do
        grep -qF -- "$text" "$work/$name.txt" || fail "the $name print job lacks \"$text\": $(cat "$work/$name.txt")"
    done
    echo "ok: the $name print job is one page with its texts"
}
click "${rover_print[@]}"
xs_wait 60 jobs_done 1 || fail "no print job from the rover matrix"
no_error_box
check_job rover "$(ls "$jobs"/*.doc | head -n 1)" "EM14NA" "EM13NA" "EM13KF" "68.9" "180.0°" "20.4" "314.8°"
first_job=$(ls "$jobs"/*.doc)
click "${st_print[@]}"
xs_wait 60 jobs_done 2 || fail "no print job from the station table"
no_error_box
check_job stations "$(ls "$jobs"/*.doc | grep -vxF "$first_job")" \
    "NAME" "EM14NA" "N5HOME" "Kay" "AA0XX" "Hal"
for title in "$jobs"/*.title; do
    [ "$(cat "$title")" = "Print Grid" ] || fail "a print job is titled \"$(cat "$title")\""
done

# --- Save the station table ---------------------------------------------------
click "${st_save[@]}"
no_error_box
{
    printf '%s\r\n' 4 5 \
        GRID '' EM13KF em14na EM13NA \
        EM14NA AA0XX K5KF N5HOME W5AAA \
        NAME Nobody Kay Hal Ann \
        'Distance / Azimuth' 0 "$kf" 0 '68.9 miles  180.0°'
} | iconv -f UTF-8 -t WINDOWS-1252 >"$work/stations.expected" || fail "iconv"
stations_saved() { cmp -s "$work/stations.expected" "$work/cwd/stations.txt"; }
xs_wait 20 stations_saved || fail "stations.txt holds $(od -c "$work/cwd/stations.txt" | head -n 20)"
echo "ok: stations.txt holds what the user saved"

# --- GPS: "Follow GPS" with gpsd replaying a position in EM23AB ------------------
# The program's settings name gpsfake's port; the matrix's first row, until
# now from EM14NA, runs from EM23AB once the menu entry is on.
gps_step=
if command -v gpsfake >/dev/null 2>&1; then
    gps_step=1
    gps_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    mkdir -p "$work/config/bdyuq"
    printf '[gps]\nhost=127.0.0.1\nport=%s\n' "$gps_port" >"$work/config/bdyuq/bdyuq.conf"
    "$nmea_log" point 33.045 -95.99 600 >"$work/here.nmea" || fail "no NMEA log"
    PATH="$PATH:/usr/sbin:/sbin" setsid gpsfake -c 0.1 -P "$gps_port" "$work/here.nmea" >"$work/gpsfake.log" 2>&1 5>&- &
    gps_pid=$!
    # gpsfake's own gpsd takes a moment to start; the program keeps trying
    # to connect meanwhile. Cell texts are copied until they show the place.
    copy_cell() {  # sets $copied
        printf '' | xclip -selection clipboard
        click "$(cell_x "$1")" "$(cell_y "$2")"
        sleep "$station_settle"  # the editor a click on the current cell opens, before the Escape below
        xdotool key ctrl+c
        xs_wait 5 clipboard_filled
        copied=$(xclip -o -selection clipboard 2>/dev/null)
        xdotool key Escape; sleep 0.2
    }
    click "${menu_gps[@]}"
    click "${item_follow[@]}"
    for _ in $(seq 40); do
        copy_cell 0 1
        [ "$copied" = EM23AB ] && break
        sleep 0.5
    done
    [ "$copied" = EM23AB ] ||
        fail "the first FROM cell holds \"$copied\", not the GPS's EM23AB ($(cat "$work/gpsfake.log"))"
    # The first row runs from there now, as "Calculate " would have it.
    copy_cell 2 1
    moved=$copied
    case "$moved" in *" miles  "*°) [ "$moved" != "68.9 miles  180.0°" ] ;; *) false ;; esac ||
        fail "the first row did not follow the GPS: cell (2,1) holds \"$moved\""
    shot gps-follow
    click "${rover_calculate[@]}"
    no_error_box
    expect_cell 2 1 "$moved"
    expect_cell 1 1 "0"
    stop_gpsfake
    echo "ok: Follow GPS moved the matrix's first row to EM23AB"
else
    echo "SKIP: the GPS step (gpsfake is not installed)"
fi

# --- Close the windows --------------------------------------------------------
click "${rover_hide[@]}"
if [ -n "$gps_step" ]; then
    expect_box "from grid after following the GPS" "${main_edit5[@]}" "EM23AB"
fi
click "${st_menu[@]}"
click "${st_item_close[@]}"
xs_wait 20 window_gone "STATION's Grid Database" || fail "the station window stays open"
"$close_window" "$(window_id "Convert D/M/S or Decimal Degrees")"
xs_wait 20 window_gone "Convert D/M/S or Decimal Degrees" || fail "the converter stays open"
shot closed
end_program
echo "ok: the program ended when its main window closed"
cmp -s "$work/bd.expected" "$work/cwd/bd.cfg" || fail "bd.cfg changed at the end"
cmp -s "$work/stations.expected" "$work/cwd/stations.txt" || fail "stations.txt changed at the end"

# --- Restart: the program starts from what was saved --------------------------
start_program
expect_box "from grid after the restart" "${main_edit5[@]}" "EM14NA"
click "${menu_rover[@]}"
click "${item_stations[@]}"
wait_window "STATION's Grid Database"
sleep 0.5
expect_station 1 2 "K5KF"
expect_station 3 4 "68.9 miles  180.0°"
shot restarted
end_program
cmp -s "$work/bd.expected" "$work/cwd/bd.cfg" || fail "bd.cfg changed after the restart"
cmp -s "$work/stations.expected" "$work/cwd/stations.txt" || fail "stations.txt changed after the restart"
echo "ok: bd.cfg and stations.txt are byte for byte what the user saved"
echo "PASS ($shots screenshots in $artefacts)"
