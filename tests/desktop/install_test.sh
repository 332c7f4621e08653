#!/bin/sh
# Usage: install_test.sh BUILD_DIR
# Runs `cmake --install` into a scratch prefix and checks the program, its
# desktop entry (with desktop-file-validate) and its icon there.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT INT TERM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (Debian: desktop-file-utils)"
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

program=$prefix/bin/bdyuq
entry=$prefix/share/applications/bdyuq.desktop
icon=$prefix/share/icons/hicolor/64x64/apps/bdyuq.png
[ -x "$program" ] || fail "no program at $program"
[ -f "$entry" ] || fail "no desktop entry at $entry"
[ -f "$icon" ] || fail "no icon at $icon"

# Errors make desktop-file-validate fail; warnings count as failures here too.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
if printf '%s\n' "$report" | grep -E ': (error|warning):' >/dev/null; then
    fail "desktop-file-validate: $report"
fi

# The entry starts the installed program by name and shows the installed icon.
grep -qx 'Exec=bdyuq' "$entry" || fail "Exec does not start bdyuq"
grep -qx 'Icon=bdyuq' "$entry" || fail "Icon does not name bdyuq"
grep -qx 'Type=Application' "$entry" || fail "not an application entry"

# A PNG of 64 x 64: signature, then the IHDR width and height (big-endian).
signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
size=$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')
[ "$signature" = 89504e470d0a1a0a ] || fail "icon is not a PNG"
[ "$size" = 0000004000000040 ] || fail "icon is not 64 x 64 (IHDR $size)"
echo "installed and valid: $program $entry $icon"
