#!/bin/sh
# Takes the README's screenshots from the built program under Xvfb.
#
# Usage: tools/screenshots.sh [BUILD_DIR] [DISPLAY_NUMBER]
#   BUILD_DIR       where the program was built (default: build). Nothing is built here.
#   DISPLAY_NUMBER  X display for a private Xvfb (default: the first free one from 90).
# Needs Xvfb, xdotool, xdpyinfo and ImageMagick's import (see PACKAGES in the Makefile).
#
# The program runs in a scratch folder holding a sample bd.cfg and stations.txt,
# is driven with xdotool like a user would, and each step saves one PNG under
# docs/. Without a window manager the windows stand exactly where the program
# puts them and have no frames, so each picture is the window's own area.
#
# To add a picture: write a step_NAME function (drive the program, then call
# shot FILE WINDOW_ID) and add NAME to STEPS, in the order the steps should run.
set -eu

STEPS="calculator rover subgrids stations sunmoon map"

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
program=$build/app/bdyuq
docs=$here/docs
[ -x "$program" ] || { echo "screenshots: no program at $program; build it first" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo import; do
    command -v $tool >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done

if [ $# -ge 2 ]; then
    display=$2
else
    display=90
    while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do
        display=$((display + 1))
    done
fi
export DISPLAY=:$display

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "screenshots: $*" >&2
    exit 1
}

# --- Sample files: a home station and a few stations, CR LF lines ----------

printf 'W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n' >"$work/bd.cfg"

# Station file: column count, row count, then the cells column by column.
stations() {
    cat <<'EOF'
9
6
GRID
EM12KX
EM13KF
EM15FL
EM00LL
EM10DG
EM13NA
W5ABC
K5DEF
N5GHI
KD5JKL
AA5MN
NAME
Anne
Bob
Carla
Dan
Eve
Distance / Azimuth





6 Mtrs
yes

yes


2 Mtrs
yes
yes
yes
yes
yes
220 Mhz

yes



10 Ghz




yes
Other1
rover



EOF
}
stations | sed 's/$/\r/' >"$work/stations.txt"

# --- Helpers ----------------------------------------------------------------

# Waits for a visible window whose title matches the pattern; prints its id.
window() {
    id=$(timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) ||
        fail "no window named '$1' appeared"
    [ -n "$id" ] || fail "no window named '$1' appeared"
    echo "$id"
}

# Saves the area of a window as docs/FILE.
shot() {
    eval "$(xdotool getwindowgeometry --shell "$2")"
    sleep 0.5  # let the last repaint land
    # Without the date chunks, an unchanged window gives an unchanged file.
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -define png:exclude-chunks=date,time "$docs/$1"
    echo "wrote docs/$1 (${WIDTH}x${HEIGHT})"
}

# Clicks at a point of a window, in its own coordinates.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
    sleep 0.2
}

# Chooses an entry of the main window's menu by keyboard: Alt, Right TOP times
# to the top item, Down to open it, Down ENTRY more times, then Return.
menu() {
    click "$main" 20 "$((menubar + 300))"  # an empty spot, so the keys go to the main window
    xdotool key alt
    i=0
    while [ $i -lt "$1" ]; do xdotool key Right; i=$((i + 1)); done
    xdotool key Down
    i=0
    while [ $i -lt "$2" ]; do xdotool key Down; i=$((i + 1)); done
    xdotool key Return
    sleep 0.3
}

# The main window's menu bar and its items, left to right.
MENU_CONFIGURE=0 MENU_CONVERT=1 MENU_ROVER=2 MENU_HELP=3 MENU_ABOUT=4

# --- Steps ------------------------------------------------------------------

step_calculator() {
    # The to-grid box (64, 64, 89 x 28 under the menu bar), then "Calculate G-G".
    click "$main" 108 "$((menubar + 78))"
    xdotool key ctrl+a
    xdotool type --delay 40 EM15FL
    click "$main" 210 "$((menubar + 150))"
    shot calculator.png "$main"
}

step_rover() {
    menu "$MENU_ROVER" 0  # "Rover Matrix Spreadsheet": the window widens
    # "Calculate " (51,237, 73 x 17 under the menu bar) fills the FROM/TO table.
    click "$main" 87 "$((menubar + 245))"
    shot rover.png "$main"
    # "Hide Rover Sheet" (488,237, 121 x 17) puts the calculator back.
    click "$main" 548 "$((menubar + 245))"
}

step_subgrids() {
    menu "$MENU_HELP" 5  # "SubGrids"
    subgrids=$(window '^Maidenhead Sub-Grids$')
    shot subgrids.png "$subgrids"
    click "$subgrids" 284 576  # "Hide"
}

step_stations() {
    menu "$MENU_ROVER" 1  # "Rover Station Spreadsheet"
    stations=$(window "^STATION's Grid Database\$")
    # "Calculate" (192,223, 89 x 17 under the menu bar): distances from the home grid.
    click "$stations" 236 "$((menubar + 231))"
    shot stations.png "$stations"
}

step_map() {
    click "$main" 20 "$((menubar + 300))"
    xdotool key ctrl+m
    map=$(window '^Map - centred on')
    xdotool windowsize --sync "$map" 1000 800
    sleep 8  # the country outlines are read in the background
    # In from the whole Earth with the wheel, about the centre.
    xdotool mousemove --window "$map" 500 400
    xdotool click --repeat 12 --delay 100 4
    # The status line tells the place under the pointer.
    xdotool mousemove --window "$map" 640 300
    shot map.png "$map"
}

step_sunmoon() {
    menu "$MENU_ROVER" 6  # "Sun and Moon": from the home grid and the calculator's to-point, now
    sunmoon=$(window '^Sun and Moon$')
    shot sunmoon.png "$sunmoon"
}

# --- Run --------------------------------------------------------------------

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
i=0
until xdpyinfo >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -lt 50 ] || fail "Xvfb did not start on $DISPLAY"
    sleep 0.1
done

# The map window keeps its size and zoom in QSettings: a scratch folder, not the user's.
(cd "$work" && XDG_CONFIG_HOME="$work/config" exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!
main=$(window '^YUQ Bearing/Distance')
eval "$(xdotool getwindowgeometry --shell "$main")"
menubar=$((HEIGHT - 322))  # the client area is 322 pixels high

mkdir -p "$docs"
for step in $STEPS; do
    "step_$step"
done
