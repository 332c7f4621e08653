#!/bin/sh
# Usage: first_start_test.sh FIRST_START_SCRIPT
# The folder `make run` starts the program in gets the samples only when it is
# made; a folder that exists is the user's and stays exactly as it was.
set -eu
script=$1
samples=$(cd "$(dirname "$script")/../resources/sample" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

fail() {
    echo "FAIL: $*"
    exit 1
}

# A new folder, its parent missing too: both samples, byte for byte.
sh "$script" "$work/a/run" >/dev/null || fail "first start failed"
for f in bd.cfg stations.txt; do
    cmp -s "$samples/$f" "$work/a/run/$f" || fail "$f is not the sample"
done
[ "$(ls -A "$work/a/run" | wc -l)" = 2 ] || fail "more than the two samples: $(ls -A "$work/a/run")"
[ "$(ls -A "$work/a" | wc -l)" = 1 ] || fail "a scratch folder was left beside it: $(ls -A "$work/a")"

# The user's folder: an edited home station, no station file (deleted on
# purpose). Nothing is copied, nothing changes.
mkdir "$work/b"
printf 'K5ME\r\n35.2\r\n-101.8\r\nDM95RF\r\n' >"$work/b/bd.cfg"
cp "$work/b/bd.cfg" "$work/expected"
sh "$script" "$work/b" >"$work/out" || fail "start in an existing folder failed"
cmp -s "$work/expected" "$work/b/bd.cfg" || fail "the user's bd.cfg was changed"
[ ! -e "$work/b/stations.txt" ] || fail "a station file was copied into the user's folder"
[ ! -s "$work/out" ] || fail "claims a first start: $(cat "$work/out")"

# The second start into the folder the first one made leaves the user's edits.
printf 'edited\r\n' >"$work/a/run/stations.txt"
sh "$script" "$work/a/run" >/dev/null || fail "second start failed"
[ "$(cat "$work/a/run/stations.txt")" = "$(printf 'edited\r')" ] || fail "the station file was overwritten"
echo "first start copies the samples once; existing folders untouched"
