#!/bin/bash
# The program as a screen reader meets it: the real program on a private
# Xvfb and a private AT-SPI bus (dbus-run-session, at-spi-bus-launcher),
# each window's accessible tree read with pyatspi against a table of roles
# and names, then a calculation and a status line heard as name changes.
#
# Usage: accessible_tree_test.sh PROGRAM
# Exit 77 (skipped) when Xvfb, dbus-run-session, the AT-SPI bus or pyatspi is missing.
set -u

program=${1:?usage: accessible_tree_test.sh PROGRAM}
here=$(dirname "$0")
launcher=/usr/libexec/at-spi-bus-launcher
if [ -z "${BDYUQ_A11Y_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null 2>&1 || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
    [ -x "$launcher" ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
    # A session bus of its own, gone with this script.
    BDYUQ_A11Y_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

source "$here/../support/xsession.sh"
xs_need Xvfb xdotool
xs_prepare "$PWD/accessible_tree_failure.png"
bus_pid=
cleanup() {
    xs_stop "${app_pid:-}" "the program"
    app_pid=
    xs_stop "$bus_pid" "the AT-SPI bus"
    xs_cleanup
}
trap cleanup EXIT

xs_start_xvfb
"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
bus_pid=$!

xs_home_station
printf '4\r\n2\r\nGRID\r\nFN20XR\r\nCALL\r\nW2XR\r\nNAME\r\nXavier\r\nDistance / Azimuth\r\n\r\n' >"$work/cwd/stations.txt"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
xs_start_program "$program"
wait_window "YUQ Bearing/Distance"
sleep 1

# A port nothing listens on, for the GPS status line.
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 "$here/accessible_tree.py" "$port" || fail "the accessible tree"
echo "PASS"
