#!/usr/bin/env bash
# Files that are not what they seem, through the real programs (`zenotool`, `zeno`) without a
# display:
#   - every reader handed a FIFO returns at once with its message (a hang is cut by `timeout`);
#   - a save under a file-size limit fails with its message: exit 1, no temporary file, no lock;
#   - a lock path holding somebody's file, a hard link or a FIFO is refused and left untouched;
#   - messages: missing inputs named as missing, numbers that do not fit refused, check finding its
#     template without regard to case, a page too large for an image refused;
#   - `zeno` on a template in a folder of the user's leaves every file there as it was.
# The work folder lies below the current folder (or the home folder when that is a temporary
# one), not below /tmp: it is a folder of the user's.
# Usage: hostile_files.sh <program folder> <zenotool> <key script for the demo form>
set -uo pipefail
prog=$1
zenotool=$2
keys=$3
base=$PWD
case "$base" in /tmp | /tmp/* | "${TMPDIR:-/tmp}" | "${TMPDIR:-/tmp}"/*) base=$HOME ;; esac
work=$(mktemp -d -p "$base" hostile-XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

bev="$prog/bev/Z0101.bev"
mkfifo "$work/fifo"

# Runs a command that must refuse quickly: it must fail (exit 1, or 2 for a refused script or
# usage) and its output (messages of zenotool fill go to stdout) must hold the text. The time-out
# only guards against a hang.
refused() {
    local name=$1 text=$2
    shift 2
    local err rc
    err=$(cd "$work" && timeout 5 "$@" 2>&1)
    rc=$?
    if [ "$rc" -eq 124 ]; then
        fail "$name: still waiting after 5 s"
    elif [ "$rc" -ne 1 ] && [ "$rc" -ne 2 ]; then
        fail "$name: exit $rc, expected 1 or 2 ($err)"
    elif [[ "$err" != *"$text"* ]]; then
        fail "$name: no \"$text\" in: $err"
    fi
}

notRegular="Nem közönséges fájl: $work/fifo"
refused "show" "$notRegular" "$zenotool" show "$work/fifo"
refused "check" "$notRegular" "$zenotool" check "$work/fifo"
refused "algdump" "$notRegular" "$zenotool" algdump "$work/fifo"
refused "xml-roundtrip" "$notRegular" "$zenotool" xml-roundtrip "$work/fifo" "$work/out.xml"
refused "render" "$notRegular" "$zenotool" render "$work/fifo" --page 1 --out "$work/out.png"
refused "fill --keys" "$notRegular" "$zenotool" fill "$bev" --keys "$work/fifo"
refused "fill template" "$notRegular" "$zenotool" fill "$work/fifo" --keys "$keys"
refused "eval --form" "$notRegular" "$zenotool" eval 1 --form "$work/fifo"

# Numbers a key script gives must fit: no _DID wraps round to another field, no position below 1,
# and an empty output name is no name.
printf 'focus #65637\n' > "$work/wrap.keys"
refused "focus #65637" "Nincs ilyen mező: #65637" "$zenotool" fill "$bev" --keys "$work/wrap.keys"
printf 'page 04\nshow -2147483648\n' > "$work/low.keys"
refused "show -2147483648" "Nincs ilyen sorszám: -2147483648" \
    "$zenotool" fill "$bev" --keys "$work/low.keys"
refused "fill -o \"\"" "Használat" "$zenotool" fill "$bev" --keys "$work/low.keys" -o ""

# 150 texts of 60 KB each (as a template a few KB long can hold by inheriting one text): over the
# cap of the texts' total, refused as the packer reads them.
big=$(head -c 60000 /dev/zero | tr '\0' 'a')
{
    printf '%s\r\n' 'FormId=T0010' 'FormVersion=1.0' 'TemplateNumber=-1' 'Remark=eZeno:1' \
        'HeaderWord=0' 'NextDataId=2' ':P' 'NAM=Lap' 'ID=0' 'PID=01' 'MPC=1' ':B' 'NAM=' 'OID=0' \
        'ID=0' 'W=800' 'H=1140'
    for i in $(seq 150); do
        printf '%s\r\n' ':T' 'NAM=' 'OID=0' "ID=$i" 'L=10' 'T=10' 'W=700' 'H=20' "TEX=$big"
    done
} > "$work/texts.bev.txt"
refused "150 texts of 60 KB" "túl sok elemet vagy szöveget" \
    "$zenotool" pack "$work/texts.bev.txt" -o "$work/texts.bev"
rm -f "$work/texts.bev.txt"

# A missing input is named as missing, never as a file of the wrong kind or an empty line.
refused "show <missing>" "A fájl nem olvasható: $work/missing.dat" "$zenotool" show "$work/missing.dat"
refused "eval --form <missing>" "A fájl nem olvasható: $work/missing.bev" \
    "$zenotool" eval 1 --form "$work/missing.bev"

# check finds bev/<FormId>.bev without regard to case, as show and render do.
mkdir -p "$work/ci/bev"
for ext in bev alg; do cp "$prog/bev/Z0101.$ext" "$work/ci/bev/z0101.$ext"; done
"$zenotool" fill "$bev" --keys "$keys" -o "$work/ci/demo.dat" > /dev/null 2>&1 ||
    fail "the demo data file was not saved"
err=$(ZENO_HOME="$work/ci" "$zenotool" check "$work/ci/demo.dat" 2>&1 >/dev/null)
[ $? -eq 0 ] || fail "check did not find bev/z0101.bev for Z0101 ($err)"

# A template of 3 KB whose page is 65,535 units square: refused before its image is made.
printf '%s\r\n' 'FormId=T0009' 'FormVersion=1.0' 'TemplateNumber=-1' 'Remark=eZeno:1' \
    'HeaderWord=0' 'NextDataId=2' ':P' 'NAM=Nagy' 'ID=0' 'PID=01' 'MPC=1' ':B' 'NAM=' 'OID=0' \
    'ID=0' 'W=65535' 'H=65535' > "$work/huge.bev.txt"
if "$zenotool" pack "$work/huge.bev.txt" -o "$work/huge.bev" > /dev/null 2>&1; then
    refused "render of a huge page" "A lap képe túl nagy" \
        "$zenotool" render "$work/huge.bev" --page 1 --out "$work/huge.png"
    [ ! -e "$work/huge.png" ] || fail "an image of the huge page was written"
else
    fail "the huge page's template was not packed"
fi

# The program itself: a -s@ list that is a FIFO, and a zeno.ini that is one.
home="$work/home"
mkdir -p "$home/reg"
cp -r "$prog/bev" "$home/"
cp "$prog/zeno.asc" "$prog/libpdfenc.so" "$prog/libeuvat.so" "$home/"
zeno() {
    (cd "$work" && timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
        ZENO_NONINTERACTIVE=1 ZENO_HOME="$home" ZENO_REGISTRY_DIR="$home/reg" HOME="$home" \
        "$prog/zeno" "$@")
}
# The refused list leaves the program at its main window: the screenshot ends the run.
ZENO_SCREENSHOT="$work/list.png" zeno -s@"$work/fifo" > /dev/null 2>&1
rc=$?
[ "$rc" -ne 124 ] || fail "zeno -s@<fifo>: still waiting"
grep -q "nem tartozik nyomtatvány" "$work/aut.log" ||
    fail "zeno -s@<fifo>: no message in aut.log"
rm -f "$home/zeno.ini"
mkfifo "$home/zeno.ini"
err=$(zeno -ex 2>&1 >/dev/null)
rc=$?
[ "$rc" -eq 0 ] || fail "zeno -ex with a FIFO zeno.ini: exit $rc ($err)"
[[ "$err" == *"A zeno.ini nem olvasható"* ]] || fail "zeno -ex with a FIFO zeno.ini: no warning ($err)"
[ -p "$home/zeno.ini" ] || fail "zeno.ini is no FIFO any more"

# A file-size limit of 200 bytes: the data file (about 400 bytes) cannot be written.
mkdir "$work/limit"
# Its output goes to a pipe, which the limit does not cut.
err=$(cd "$work/limit" && prlimit --fsize=200 "$zenotool" fill "$bev" --keys "$keys" \
    -o "$work/limit/adat.dat" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "fill under a file-size limit: exit $rc ($err)"
[[ "$err" == *"File too large"* ]] || fail "fill under a file-size limit: no reason ($err)"
[[ "$err" != *"A korábbi állomány"* ]] || fail "fill of a new file speaks of an earlier one ($err)"
left=$(ls -A "$work/limit")
[ -z "$left" ] || fail "fill under a file-size limit left: $left"

head -c 3000 /dev/zero | tr '\0' 'x' | sed 's/^/<a>/; s/$/<\/a>/' > "$work/limit.xml"
err=$(cd "$work/limit" && prlimit --fsize=1000 "$zenotool" xml-roundtrip "$work/limit.xml" \
    "$work/limit/out.xml" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "xml-roundtrip under a file-size limit: exit $rc ($err)"
[[ "$err" == *"file nem írható"* ]] || fail "xml-roundtrip under a file-size limit: no message ($err)"
left=$(ls -A "$work/limit")
[ -z "$left" ] || fail "xml-roundtrip under a file-size limit left: $left"

# Lock paths that hold no lock of ours.
mkdir "$work/locks"
printf 'my notes\n' > "$work/locks/notes.lck"
printf '' > "$work/outside.lck"
ln "$work/outside.lck" "$work/locks/linked.lck"
mkfifo "$work/locks/pipe.lck"
snapshot() { (cd "$work" && stat -c '%n %F %h %s %Y %i' locks/* outside.lck && md5sum locks/notes.lck outside.lck); }
before=$(snapshot)
for name in notes linked pipe; do
    refused "fill -o $name.dat" "a zárolófájl helyén más fájl van" \
        "$zenotool" fill "$bev" --keys "$keys" -o "$work/locks/$name.dat"
    [ ! -e "$work/locks/$name.dat" ] || fail "$name.dat was saved without its lock"
done
[ "$(snapshot)" = "$before" ] || fail "lock paths changed: $(diff <(echo "$before") <(snapshot))"

# A template in a folder of the user's: nothing there is deleted, nothing is added.
user="$work/user"
mkdir "$user"
cp "$home/bev/Z0101.bev" "$home/bev/Z0101.alg" "$home/bev/Z0101.nyk" "$user/" 2>/dev/null ||
    cp "$home/bev/Z0101.bev" "$user/"
for extra in Z0101.kvf Z0101.dll Z0101.so notes.txt; do printf 'x' > "$user/$extra"; done
before=$(cd "$user" && stat -c '%n %s %Y' * && md5sum *)
rm -f "$home/zeno.ini"
zeno_shot="$work/shot.png"
(cd "$work" && ZENO_SCREENSHOT="$zeno_shot" timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY \
    QT_QPA_PLATFORM=offscreen ZENO_NONINTERACTIVE=1 ZENO_HOME="$home" ZENO_REGISTRY_DIR="$home/reg" \
    HOME="$home" "$prog/zeno" "$user/Z0101.bev" > /dev/null 2>&1)
[ -f "$zeno_shot" ] || fail "zeno on a user folder's template did not run to its screenshot"
after=$(cd "$user" && stat -c '%n %s %Y' * && md5sum *)
[ "$after" = "$before" ] || fail "the user folder changed: $(diff <(echo "$before") <(echo "$after"))"

exit $status
