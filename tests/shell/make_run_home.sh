#!/usr/bin/env bash
# `make run` keeps the user's data outside the build tree: the program the build laid out
# (`make start`, the step of `make run` after the build), under a fresh HOME, fills, recomputes
# and saves every bundled form (-e2, the scripted interaction answering); the saved forms are
# under that HOME's zeno2006/adat, and the program folder of the build has not changed (apart
# from the calculation cache beside the installed templates).
# Usage: make_run_home.sh <source folder> <build folder>
set -euo pipefail
src=$1
build=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
status=0
fail() {
    echo "$1"
    status=1
}

# The program folder's files and folders; the calculation cache the program keeps beside an
# installed template (*.chc, remade whenever it is missing) is not the user's data.
snapshot() {
    (cd "$build/prog" && find . -name '*.chc' -prune -o -type f -printf '%p %s %T@\n' -o -printf '%p\n' | sort)
}
before=$(snapshot)
mkdir -p "$home/lists" "$home/reg" "$home/work"
(cd "$home/work" &&
 env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u ZENO_HOME QT_QPA_PLATFORM=offscreen \
     ZENO_NONINTERACTIVE=1 ZENO_REGISTRY_DIR="$home/reg" ZENO_TEST_FOLDER="$home/lists" \
     HOME="$home" make --no-print-directory -s -f "$src/Makefile" start BUILD="$build" ARGS=-e2) ||
    fail "make start ARGS=-e2 failed"

saved=$(find "$home/zeno2006/adat" -maxdepth 1 -name '*.dat' 2>/dev/null | wc -l)
[ "$saved" -ge 1 ] || fail "no saved form under \$HOME/zeno2006/adat: $(find "$home" | head -20)"
[ -f "$home/lists/CalcList.txt" ] || fail "the run did not finish (no CalcList.txt)"
after=$(snapshot)
[ "$before" = "$after" ] ||
    fail "the program folder changed: $(diff <(echo "$before") <(echo "$after") | head -20)"
exit $status
