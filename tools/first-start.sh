#!/bin/sh
# Usage: tools/first-start.sh FOLDER
# Gets the folder `make run` starts the program in ready. The first time (the
# folder does not exist yet) it is created holding the sample home station
# (bd.cfg) and station file (stations.txt), so the first window already has
# something to calculate. A folder that exists is left exactly as it is: the
# files in it are the user's.
set -eu
folder=$1
samples=$(cd "$(dirname "$0")/../resources/sample" && pwd)

[ -e "$folder" ] && exit 0

# Filled beside the final place and renamed, so an interrupted first start
# leaves either no folder or a complete one.
parent=$(dirname "$folder")
mkdir -p "$parent"
fresh=$(mktemp -d "$parent/.first-start.XXXXXX")
trap 'rm -rf "$fresh"' EXIT INT TERM
cp "$samples/bd.cfg" "$samples/stations.txt" "$fresh/"
chmod 755 "$fresh"
mv -T "$fresh" "$folder"
trap - EXIT INT TERM
echo "First start: sample bd.cfg and stations.txt copied into $folder (yours to edit; never copied again)."
