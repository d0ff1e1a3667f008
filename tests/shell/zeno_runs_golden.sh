#!/usr/bin/env bash
# The command-line runs of `zeno` on a program folder holding the bundled forms, each a whole run
# of the program without a display and without a dialog:
#   -s@<list>  three templates and one missing file: aut.log;
#   -e         the golden data file of the demo form: its report beside it;
#   -e1        every template loaded, the demo's algorithm with a formula that does not compile:
#              ErrorList.txt;
#   -e2        every template filled, recomputed and saved: CalcList.txt.
# Dates and the temporary folder are replaced by placeholders before the comparison. Every one
# of these files is read by people only: each must be UTF-8 holding its Hungarian letters.
# Usage: zeno_runs_golden.sh <program folder> <golden folder> <demo data file> [--update]
set -euo pipefail
prog=$1
golden=$2
demo_data=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

mkdir -p "$home/reg" "$home/work" "$home/lists" "$home/adat"
cp -r "$prog/bev" "$home/"
cp "$prog/zeno.asc" "$prog/legacy_form_ids.txt" "$home/"
for library in libpdfenc.so libeuvat.so; do
    [ -f "$prog/$library" ] && cp "$prog/$library" "$home/"
done

run() {
    (cd "$home/work" &&
     env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ZENO_HOME="$home" ZENO_REGISTRY_DIR="$home/reg" \
         HOME="$home" ZENO_TEST_FOLDER="$home/lists" "$prog/zeno" "$@")
}

# What differs from run to run: the temporary folder, the dates and times.
normalise() {
    sed -e "s|$home|<HOME>|g" \
        -e 's/[0-9]\{4\}\.[0-9][0-9]\.[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]/<DATE>/g' "$1"
}

printf '%s\r\n' "$home/bev/Z0101.bev" "$home/bev/NINCS.bev" "$home/bev/0608A.bev" "$home/bev/0608M.bev" \
    > "$home/work/lista.txt"
run -s@lista.txt
cp "$demo_data" "$home/adat/demo.dat"
run -e
# The demo's algorithm file with one formula that does not compile, for -e1 only.
forms=$(cd "$(dirname "$0")/../../forms" && pwd)
# The description is rewritten with the hash of that file, as a package made from it would be.
cp "$home/bev/Z0101.alg" "$home/bev/Z0101.nyk" "$home/"
sed 's/^= m302 \* m303$/= m302 +* m303 + felső_határ(1)/' "$forms/Z0101/Z0101.alg.txt" > "$home/hibas.alg.txt"
"$prog/zenotool" algc "$home/hibas.alg.txt" -o "$home/bev/Z0101.alg" > /dev/null
"$prog/zenotool" nyk "$forms/Z0101/Z0101.nyk.txt" --template "$home/bev/Z0101.bev" \
    --alg "$home/bev/Z0101.alg" -o "$home/bev/Z0101.nyk"
run -e1
cp "$home/Z0101.alg" "$home/Z0101.nyk" "$home/bev/"
run -e2

# A word of each file's run with an accented letter, and its outputs.
declare -A accented=(
    [aut.log]="Mindezek előtt"
    [demo.dat.txt]="az ellenőrző számjegy"
    [ErrorList.txt]="felső_határ"
    [CalcList.txt]="kitöltött"
)
declare -A outputs=(
    [aut.log]="$home/work/aut.log"
    [demo.dat.txt]="$home/adat/demo.dat.txt"
    [ErrorList.txt]="$home/lists/ErrorList.txt"
    [CalcList.txt]="$home/lists/CalcList.txt"
)
status=0
for name in "${!outputs[@]}"; do
    file=${outputs[$name]}
    if [ ! -f "$file" ]; then
        echo "missing output: $name"
        status=1
        continue
    fi
    if ! iconv -f UTF-8 -t UTF-8 "$file" > /dev/null 2>&1; then
        echo "not UTF-8: $name"
        status=1
    elif ! grep -q "${accented[$name]}" "$file"; then
        echo "$name does not hold \"${accented[$name]}\" in UTF-8"
        status=1
    fi
    if [ "${4:-}" = "--update" ]; then
        normalise "$file" > "$golden/$name"
    elif ! diff <(normalise "$file") "$golden/$name" > "$home/diff.txt"; then
        echo "differs from its golden copy: $name"
        head -40 "$home/diff.txt"
        status=1
    fi
done
# The -e2 run saved one data file per form beside the demo data file and its report.
saved=$(find "$home/adat" -maxdepth 1 -name '*.dat' ! -name demo.dat | wc -l)
if [ "$saved" -ne 9 ]; then
    echo "the -e2 run saved $saved data files, not 9"
    ls -la "$home/adat"
    status=1
fi
exit $status
