#!/bin/bash
# From start to a printed station table with real X key presses and not one
# click: the menu by Alt letter, the station window, Ctrl+Tab out of its
# table, Alt+A to calculate, Alt+P to print to a private CUPS queue, Escape to
# close it. The job is read back with pdftotext: 50 stations on two sheets,
# every call sign once.
#
# Usage: keyboard_print_test.sh PROGRAM CAPTURE_PRINTER
# Exit 77 (skipped) when Xvfb, xdotool, poppler or CUPS is missing.
set -u

program=${1:?usage: keyboard_print_test.sh PROGRAM CAPTURE_PRINTER}
capture_printer=${2:?}
source "$(dirname "$0")/../support/xsession.sh"
xs_need Xvfb xdotool pdftotext pdfinfo

xs_prepare "$PWD/keyboard_print_failure.png"
cups_pid=
cleanup() {
    xs_stop_cups
    xs_cleanup
}
trap cleanup EXIT
xs_start_cups "$capture_printer"

xs_start_xvfb 5>&-

# A home station and 50 stations, 4 columns by 51 rows, column by column.
xs_home_station
{
    printf '4\r\n51\r\nGRID\r\n'
    for i in $(seq 50); do printf 'EM13KF\r\n'; done
    printf 'CALL\r\n'
    for i in $(seq 50); do printf 'K%03dQ\r\n' "$i"; done
    printf 'NAME\r\n'
    for i in $(seq 50); do printf 'Op%d\r\n' "$i"; done
    printf 'Distance / Azimuth\r\n'
    for i in $(seq 50); do printf '\r\n'; done
} >"$work/cwd/stations.txt"

(cd "$work/cwd" && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
    LC_ALL=C.UTF-8 CUPS_SERVER="$cups_socket" "$program" >>"$work/app.log" 2>&1 5>&-) &
app_pid=$!
wait_window "YUQ Bearing/Distance"
sleep 0.5
# No window manager hands the new window the keyboard: do what one would.
xdotool windowfocus --sync "$(window_id "YUQ Bearing/Distance")"

# Rover menu (Alt+R), its second entry: the station window.
xdotool key alt+r
sleep 0.3
xdotool key Down Return
wait_window "STATION.s Grid Database"
station=$(window_id "STATION.s Grid Database")
xdotool windowfocus --sync "$station"
sleep 0.3

# The table has the focus: Ctrl+Tab leaves it, Alt+A calculates, Alt+P prints.
xdotool key ctrl+Tab
xdotool key alt+a
sleep 1
no_error_box
xdotool key alt+p
job_done() { [ -s "$jobs/job1.doc" ]; }
xs_wait 30 job_done || fail "no print job reached the queue"
no_error_box
echo "ok: the station table was printed"

pages=$(pdfinfo "$jobs/job1.doc" | sed -n 's/^Pages: *//p')
[ "$pages" = 2 ] || fail "the job has ${pages:-no} pages, expected 2"
pdftotext -layout "$jobs/job1.doc" "$work/job.txt" || fail "pdftotext cannot read the job"
for i in $(seq 50); do
    call=$(printf 'K%03dQ' "$i")
    count=$(grep -o "\b$call\b" "$work/job.txt" | wc -l)
    [ "$count" = 1 ] || fail "$call is on paper $count times"
done
grep -q 'page 1 of 2' "$work/job.txt" && grep -q 'page 2 of 2' "$work/job.txt" || fail "the sheets are not numbered"
grep -q '20.4 miles' "$work/job.txt" || fail "the table was printed without its distances"
echo "ok: 50 stations on 2 numbered sheets, each call sign once"

# Escape closes the station window; the calculator stays.
xdotool key Escape
xs_wait 10 window_gone "STATION.s Grid Database" || fail "Escape did not close the station window"
window_shown "YUQ Bearing/Distance" || fail "the calculator closed"
echo "ok: Escape closed the station window"
echo "PASS"
