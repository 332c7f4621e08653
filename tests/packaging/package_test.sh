#!/bin/sh
# Usage: package_test.sh BUILD_DIR SAMPLE_DIR
# Packs the build's program into a Debian package with cpack (as `make package`
# does), checks the package with dpkg-deb and lintian, unpacks it into a
# scratch folder and starts the unpacked program once, offscreen. Its Depends,
# worked out by dpkg-shlibdeps, must cover every shared library the program
# links and every one it has loaded once running (its platform plugin
# included): directly for the libraries it links, through the dependencies of
# the named packages for the rest.
set -eu
build=$1
samples=$2

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian ldd readelf; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (make deps installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
app_pid=
cleanup() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
set -- "$work"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
deb=$1
echo "package: $(basename "$deb")"

# --- Control data --------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = bdyuq ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = hamradio ] || fail "Section is '$(field Section)'"
dpkg-deb --info "$deb" | grep -qw md5sums || fail "no md5sums in the control archive"
depends=$(field Depends)
echo "Depends: $depends"
# The package names in Depends, one a line (versions and alternatives dropped).
echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/[[:space:]]//g' | grep . | sort -u >"$work/depends"
# The fonts the windows are laid out for are no linked library, nor is the map's data.
for pkg in fonts-liberation fonts-dejavu-core; do
    grep -qx "$pkg" "$work/depends" || fail "Depends lacks $pkg"
done
recommends=$(field Recommends)
echo "Recommends: $recommends"
for pkg in gmt-gshhg-low gmt-dcw; do
    echo "$recommends" | tr ',' '\n' | sed 's/[[:space:]]//g' | grep -qx "$pkg" || fail "Recommends lacks $pkg"
done

# --- Contents ------------------------------------------------------------------
dpkg-deb --contents "$deb" >"$work/contents"
for path in ./usr/bin/bdyuq ./usr/share/applications/bdyuq.desktop \
    ./usr/share/icons/hicolor/64x64/apps/bdyuq.png \
    ./usr/share/doc/bdyuq/copyright ./usr/share/doc/bdyuq/changelog.gz \
    ./usr/share/man/man1/bdyuq.1.gz \
    ./usr/share/bdyuq/magnetic/wmm2025.wmm ./usr/share/bdyuq/magnetic/wmm2025.wmm.cof; do
    grep -q " $path\$" "$work/contents" || fail "$path is not in the package: $(cat "$work/contents")"
done
grep -q '^-rwxr-xr-x root/root .* ./usr/bin/bdyuq$' "$work/contents" ||
    fail "the program is not an executable owned by root: $(grep bdyuq\$ "$work/contents")"
if awk '{ print $6 }' "$work/contents" | grep -v '^\./usr/' | grep -vx '\./' | grep -vx '\./usr/' >"$work/stray"; then
    fail "files outside /usr: $(cat "$work/stray")"
fi

# --- lintian: errors fail, warnings are shown ----------------------------------
if ! lintian --fail-on error "$deb" >"$work/lintian" 2>&1; then
    fail "lintian: $(cat "$work/lintian")"
fi
[ -s "$work/lintian" ] && { echo "lintian (no errors):"; cat "$work/lintian"; }

# --- Unpacked: links, runs, and its Depends cover what it loads ------------------
dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/bdyuq
ldd "$program" >"$work/ldd" || fail "ldd: $(cat "$work/ldd")"
grep -q 'not found' "$work/ldd" && fail "libraries not found: $(cat "$work/ldd")"

# Which installed package holds each shared library file, read once from
# dpkg's file lists (dpkg -S per library is far too slow for a few hundred).
grep -H '\.so' /var/lib/dpkg/info/*.list |
    sed -n 's|^/var/lib/dpkg/info/\([^:/]*\)\(:[^:/]*\)\{0,1\}\.list:\(/.*\)$|\3\t\1|p' >"$work/owners"
[ -s "$work/owners" ] || fail "no shared libraries in dpkg's file lists"
# Installed package owning a library path (dpkg knows one spelling of /lib and /usr/lib).
owner() {
    real=$(readlink -f "$1")
    awk -F'\t' -v a="$1" -v b="$real" '
        BEGIN { n = split(a " " b " /usr" a " /usr" b, want, " ")
                for (i = 1; i <= n; i++) { p = want[i]; sub(/^\/usr\/usr\//, "/usr/", p); ok[p] = 1
                                           q = p; sub(/^\/usr\//, "/", q); ok[q] = 1 } }
        ($1 in ok) { print $2; found = 1; exit }
        END { exit !found }' "$work/owners"
}

# What the installed packages named in Depends bring with them, recursively.
dpkg-query -W -f='${Package}\t${Depends}, ${Pre-Depends}\n' >"$work/db"
awk -F'\t' -v depends="$work/depends" '
    { deps[$1] = $2 }
    END {
        while ((getline name <depends) > 0) { reach[name] = 1; queue[n++] = name }
        for (i = 0; i < n; i++) {
            k = split(deps[queue[i]], parts, /[,|]/)
            for (j = 1; j <= k; j++) {
                d = parts[j]; sub(/\(.*\)/, "", d); sub(/:any/, "", d); gsub(/[ \t]/, "", d)
                if (d != "" && (d in deps) && !(d in reach)) { reach[d] = 1; queue[n++] = d }
            }
        }
        for (d in reach) print d
    }' "$work/db" | sort >"$work/reach"

# Each library the program links by name must come from a package Depends names.
readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$work/needed"
[ -s "$work/needed" ] || fail "readelf finds no NEEDED libraries"
while read -r lib; do
    path=$(awk -v l="$lib" '$1 == l && $2 == "=>" { print $3 }' "$work/ldd")
    # The dynamic loader is listed by its path alone.
    [ -n "$path" ] || path=$(awk -v l="$lib" '$1 ~ /^\// && $1 ~ ("/" l "$") { print $1 }' "$work/ldd")
    [ -n "$path" ] || fail "ldd does not resolve $lib"
    pkg=$(owner "$path") || fail "no installed package holds $path"
    grep -qx "$pkg" "$work/depends" || fail "$lib ($pkg) is linked but Depends does not name $pkg"
done <"$work/needed"

# Every library ldd lists must come with the packages Depends names.
check_covered() {
    while read -r path; do
        pkg=$(owner "$path") || fail "no installed package holds $path"
        grep -qx "$pkg" "$work/reach" || fail "$path ($pkg) is loaded but not brought in by Depends"
    done
}
awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' "$work/ldd" | check_covered

# The libraries it opens on first use (platform/lazy) it does not link, so
# dpkg-shlibdeps cannot see them: Depends names their packages itself.
lazy=$build/lazy-libraries.txt
[ -s "$lazy" ] || fail "no list of libraries opened on first use at $lazy"
while read -r path; do
    pkg=$(owner "$path") || fail "no installed package holds $path"
    grep -qx "$pkg" "$work/depends" || fail "$path ($pkg) is opened on first use but Depends does not name $pkg"
    grep -q "^$(basename "$path" | sed 's/\.so.*//')\.so" "$work/needed" && fail "$path is linked, not opened on first use"
done <"$lazy"

# --help and --version answer without a display and without opening a window.
for option in help version; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" \
        timeout 10 "$program" --$option >"$work/$option.out" 2>&1 || fail "bdyuq --$option: $(cat "$work/$option.out")"
done
grep -qx "bdyuq $(field Version)" "$work/version.out" || fail "--version says: $(cat "$work/version.out")"
grep -q '^Usage: bdyuq' "$work/help.out" && grep -q -- '--version' "$work/help.out" ||
    fail "--help says: $(cat "$work/help.out")"

# The licence, in Debian's machine-readable form.
copyright=$work/root/usr/share/doc/bdyuq/copyright
head -n1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
    grep -qx 'License: GPL-3.0-or-later' "$copyright" || fail "copyright: $(cat "$copyright")"

# Started once offscreen, in a folder with a home station and a station file so
# that no error box stands in the way of the main window.
mkdir "$work/home"
cp "$samples/bd.cfg" "$samples/stations.txt" "$work/home/"
(cd "$work/home" && exec env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" "$program") >"$work/app.log" 2>&1 &
app_pid=$!
# Up means: its platform plugin is loaded (the event loop follows at once) and it keeps running.
up=
for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || fail "the packaged program ended: $(cat "$work/app.log")"
    if grep -q '/platforms/libqoffscreen\.so' "/proc/$app_pid/maps" 2>/dev/null; then
        up=1
        break
    fi
    sleep 0.1
done
[ -n "$up" ] || fail "the packaged program never loaded its platform plugin: $(cat "$work/app.log")"
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the packaged program ended: $(cat "$work/app.log")"
awk '$6 ~ /\.so(\.[0-9]+)*$/ { print $6 }' "/proc/$app_pid/maps" | sort -u >"$work/loaded"
grep -q 'libQt6Widgets' "$work/loaded" || fail "the running program has no Qt Widgets mapped: $(cat "$work/loaded")"
check_covered <"$work/loaded"
# None of them is loaded by a start that uses no rotator, GPS, map or export.
while read -r path; do
    grep -q "/$(basename "$path" | sed 's/\.so.*//')\.so" "$work/loaded" && fail "$path is loaded at start"
done <"$lazy"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
echo "packaged program ran; Depends cover its $(wc -l <"$work/loaded") loaded libraries"
