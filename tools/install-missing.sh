#!/bin/sh
# Usage: tools/install-missing.sh PACKAGE...
# Installs those of the named Debian packages that are not installed yet, with
# apt-get, non-interactively and without recommended extras. Runs apt-get as
# root directly, otherwise through sudo. Does nothing when all are there.
set -eu

missing=
for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $p"
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" = 0 ]; then
    as_root=
elif command -v sudo >/dev/null 2>&1; then
    as_root=sudo
else
    echo "These Debian packages are missing:$missing" >&2
    echo "Install them as root (su -c 'apt-get install ...'), or install sudo, then run make again." >&2
    exit 1
fi

echo "Installing:$missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086  # one word per package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
