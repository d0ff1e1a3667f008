#!/usr/bin/env bash
# `zeno -ex` in a fresh program folder holding a legacy zeno.ini: the start-up converts zeno.ini
# and writes the options back; both files must equal their golden copies.
# Usage: zeno_ex_golden.sh <program folder> <golden folder> [--update]
set -euo pipefail
prog=$1
golden=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

cp "$prog/libpdfenc.so" "$prog/libeuvat.so" "$home/"
cp "$golden/legacy_zeno.ini" "$home/zeno.ini"
mkdir "$home/reg"

env -u DISPLAY -u WAYLAND_DISPLAY ZENO_HOME="$home" ZENO_REGISTRY_DIR="$home/reg" HOME="$home" \
    "$prog/zeno" -ex

if [ "${3:-}" = "--update" ]; then
    cp "$home/zeno.ini" "$golden/zeno.ini.golden"
    cp "$home/reg/user.reg" "$golden/user.reg.golden"
    exit 0
fi
cmp "$home/zeno.ini" "$golden/zeno.ini.golden"
cmp "$home/reg/user.reg" "$golden/user.reg.golden"
# The start-up lays out the working folders.
for folder in bev adat adat/titkositatlan temp archiv; do
    [ -d "$home/$folder" ] || { echo "missing folder $folder"; exit 1; }
done
