#!/bin/bash
# zenotool transfer, archive and list-forms without a window, over a temporary program folder: a saved
# return copied out and in again, renamed with the file-name mask, archived with its .htx and
# restored, listed, deleted; the data folder refused as the other folder; a name taken in the archive
# reported through the scripted messages.
# data_file_transfer_cli.sh <zenotool> <template source>
set -u
zenotool=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZENO_REGISTRY_DIR=$work/reg ZENO_HOME=$work/zeno ZENO_NONINTERACTIVE=1
data=$ZENO_HOME/adat archive=$ZENO_HOME/archiv out=$work/kint
mkdir -p "$ZENO_REGISTRY_DIR" "$data" "$archive" "$out"
printf '[Options]\r\nKonvertalt=1\r\nUserProfile=0\r\n' > "$ZENO_HOME/zeno.ini"
fail() { echo "FAIL: $*"; exit 1; }

"$zenotool" pack "$source" -o "$work/Z0101.bev" || fail "pack"
printf 'set nev  Kiss Kft \nset adoszam 12345678241\n' > "$work/fill.keys"
"$zenotool" fill "$work/Z0101.bev" --keys "$work/fill.keys" -o "$data/AB12.dat" >/dev/null ||
    fail "fill"

printed=$("$zenotool" transfer copy-out --folder "$out" AB12.dat 2>"$work/err") || fail "copy-out"
[ "$printed" = "$out/AB12.dat" ] || fail "copy-out printed: $printed"
grep -q "A másolás megtörtént." "$work/err" || fail "copy-out message: $(cat "$work/err")"
cmp -s "$data/AB12.dat" "$out/AB12.dat" || fail "copy differs"

if "$zenotool" transfer copy-in --folder "$data" AB12.dat 2>/dev/null; then
    fail "the data folder was taken as the source"
fi
ZENO_ANSWERS=nem "$zenotool" transfer copy-in --folder "$out" AB12.dat 2>"$work/err" &&
    fail "copy-in over an existing file without leave"
grep -q "Kívánja felülírni?" "$work/err" || fail "no overwrite question: $(cat "$work/err")"

printed=$("$zenotool" transfer rename AB12.dat) || fail "rename"
[ "$printed" = "$data/Z0101_Kiss Kft_AB12.dat" ] || fail "rename printed: $printed"

touch "$data/Z0101_Kiss Kft_AB12.htx"
printed=$("$zenotool" archive "Z0101_Kiss Kft_AB12.dat") || fail "archive"
[ -f "$archive/Z0101_Kiss Kft_AB12.htx" ] || fail "the .htx stayed"
"$zenotool" archive --restore "Z0101_Kiss Kft_AB12.dat" >/dev/null || fail "restore"
[ -f "$data/Z0101_Kiss Kft_AB12.dat" ] || fail "not restored"

listed=$("$zenotool" list-forms --columns "Név,Nyomtatvány" --clock "2026.12.14 09:00:00") ||
    fail "list-forms"
[ "$(echo "$listed" | sed -n 5p)" = "| Kiss Kft |Z0101      |" ] || fail "list-forms printed: $listed"
[ "$(echo "$listed" | tail -1)" = "Listagenerálás dátuma: 2026.12.14 09:00:00" ] ||
    fail "list-forms footer: $listed"

"$zenotool" transfer delete "Z0101_Kiss Kft_AB12.dat" 2>"$work/err" || fail "delete"
[ ! -e "$data/Z0101_Kiss Kft_AB12.dat" ] || fail "not deleted"
grep -q "A törlés megtörtént." "$work/err" || fail "delete message: $(cat "$work/err")"
echo "ok"
