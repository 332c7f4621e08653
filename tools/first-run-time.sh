#!/bin/bash
# Usage (as root): tools/first-run-time.sh SCRATCH_FOLDER [MIRROR]
#   MIRROR: the Debian mirror to bootstrap from; by default the first one this
#   machine's own apt sources name.
# Measures the first `make run` as a newcomer meets it: a fresh minimal Debian
# 12 (debootstrap --variant=minbase) in SCRATCH_FOLDER/root, `make` and `git`
# installed, this repository's committed HEAD cloned into it, then `make run`
# timed until the program's main window shows on a private Xvfb display.
# Needs debootstrap, Xvfb, xdotool and git on the machine; uses the network for the
# Debian mirror only. Prints the time and leaves the log in SCRATCH_FOLDER.
set -euo pipefail
scratch=$(mkdir -p "$1" && cd "$1" && pwd)
# The first Debian archive in this machine's apt sources (one-line or deb822 form).
apt_mirror() {
    {
        grep -hE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed -E 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/'
        grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -E 's/^URIs:[[:space:]]*([^[:space:]]+).*/\1/'
    } | grep -v -- '-security' | head -n 1
}
mirror=${2:-$(apt_mirror)}
[ -n "$mirror" ] || { echo "no Debian mirror in this machine's apt sources; give one as the second argument" >&2; exit 1; }
repo=$(cd "$(dirname "$0")/.." && pwd)
root=$scratch/root
log=$scratch/first-run.log

[ "$(id -u)" = 0 ] || { echo "run as root (debootstrap and chroot)" >&2; exit 1; }
# A root left by an earlier debootstrap is taken as it is, as long as it is still fresh.
if [ -e "$root" ]; then
    [ ! -e "$root/usr/bin/make" ] || { echo "$root is not fresh (make is installed); give a new scratch folder" >&2; exit 1; }
else
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1
fi
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"

mounted=()
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
}
trap cleanup EXIT
bind() {
    mkdir -p "$root$1"
    mount --bind "$1" "$root$1"
    mounted+=("$root$1")
}
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
bind /dev
bind /dev/pts
bind /sys

# A private X server whose socket the chroot shares.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
display=:$(head -n1 "$scratch/display")
bind /tmp/.X11-unix

in_root() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

# The line the README asks a newcomer to run first.
in_root sh -c 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q make git' >"$scratch/make-git.log" 2>&1
git clone -q --no-local --branch "$(git -C "$repo" rev-parse --abbrev-ref HEAD)" "$repo" "$root/root/bdyuq"
echo "commit $(git -C "$root/root/bdyuq" rev-parse --short HEAD); load before: $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$log"

start=$(date +%s.%N)
in_root sh -c "cd /root/bdyuq && DISPLAY=$display make run" >>"$log" 2>&1 &
make_pid=$!
window=
while kill -0 "$make_pid" 2>/dev/null; do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name 'YUQ Bearing/Distance' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.2
done
end=$(date +%s.%N)
[ -n "$window" ] || { echo "make run ended without showing the window; see $log" >&2; exit 1; }
seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", e - s }')
echo "main window after ${seconds} s; load after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$log"
grep -E '^(Need to get|After this operation)' "$log" || true

# Close the program the way its window manager would: it ends make run.
app_pid=$(DISPLAY=$display xdotool getwindowpid "$window")
kill "$app_pid"
wait "$make_pid" || true
