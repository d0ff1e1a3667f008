#!/bin/bash
# zenotool taxpayer / site / adviser over a temporary folder: each refusal of "&Ok" with its
# message and focus field (exit 1, files untouched), the tax-identifier question answered
# "Igen" and "Nem", duplicates under case folding, characters that would break the files,
# the account lengths, the general-mode and site checks, an adviser moved onto another's
# identifier, and the lock held by another process.
# Then a new demo return filled from the registers (fill --taxpayer, then show).
# master_data_cli.sh <zenotool> <forms source folder>
set -u
zenotool=$1
forms=$2
work=$(mktemp -d)
trap 'kill $holder 2>/dev/null; rm -rf "$work"' EXIT
holder=
failed=0
fail() { echo "FAIL: $*"; failed=1; }
run() { "$zenotool" "$1" --folder "$work" "${@:2}"; }

# refused <message> <field or -> <verb> <args>...: exit 1, the message and field on stderr,
# no register file changed.
refused() {
    local message=$1 field=$2
    shift 2
    local before after err
    before=$(cat "$work"/*.dtt 2>/dev/null | md5sum)
    err=$(run "$@" 2>&1 >/dev/null)
    local code=$?
    after=$(cat "$work"/*.dtt 2>/dev/null | md5sum)
    [ $code -eq 1 ] || fail "$* exited $code"
    [[ "$err" == *"$message"* ]] || fail "$*: expected '$message', got '$err'"
    [ "$field" = - ] || [[ "$err" == *"mező: $field"* ]] || fail "$*: focus not on $field: $err"
    [ "$before" = "$after" ] || fail "$*: a register file changed"
}
stored() {
    local err
    err=$(run "$@" 2>&1 >/dev/null) || fail "$* refused: $err"
}

company=(tipus=0 "nev=Első Kft." adoszam=12345676-1-42)
stored taxpayer add "${company[@]}"
stored taxpayer add tipus=2 vnev=kis knev=anna adoazonosito=abc-1 --answer nem

refused "A cég nevét ki kell töltenie !" nev taxpayer add tipus=0 "nev= - " adoszam=23456787-1-42
refused "A kereszt és a vezetéknevet ki kell töltenie !" vnev taxpayer add tipus=2 knev=A adoazonosito=8000000016
refused "A kereszt és a vezetéknevet ki kell töltenie !" knev taxpayer add tipus=1 vnev=A adoszam=23456787-1-42
refused "Az adószámot ki kell töltenie !" adoszam taxpayer add tipus=1 vnev=A knev=B
refused "Nem jó az adószám !" adoszam taxpayer add tipus=0 nev=X adoszam=23456788-1-42
refused "Az adóazonosító jelet ki kell töltenie !" adoazonosito taxpayer add tipus=2 vnev=A knev=B
# The question: "Igen" (the default) returns to the field; "Nem" lets the value stand.
refused $'Figyelem !\nA beírt érték nem adóazonosító jel !' adoazonosito \
    taxpayer add tipus=2 vnev=A knev=B adoazonosito=8000000017
run taxpayer validate tipus=2 vnev=A knev=B adoazonosito=8000000017 --answer nem >/dev/null ||
    fail "the answer Nem did not let the tax identifier stand"
refused "A(z) Első Kft.-nél is ez az adószám szerepel, kérem írja be a jó adószámot !" adoszam \
    taxpayer add tipus=0 nev=Y adoszam=12345676-1-42
# A private individual keyed like a company, and keys differing in case only, would merge.
refused "A(z) Első Kft.-nél is ez adóazonosító szerepel" adoazonosito \
    taxpayer add tipus=2 vnev=A knev=B adoazonosito=12345676-1-42 --answer nem
refused "A(z) kis anna-nél is ez adóazonosító szerepel" adoazonosito \
    taxpayer add tipus=2 vnev=A knev=B adoazonosito=ABC-1 --answer nem
refused "szögletes zárójelet" adoazonosito taxpayer add tipus=2 vnev=A knev=B 'adoazonosito=x]' --answer nem
refused "szögletes zárójelet" varos taxpayer add tipus=0 nev=Z adoszam=23456787-1-42 $'varos=Eger\nx'
refused "Windows-1250" - taxpayer add tipus=0 nev=Z adoszam=23456787-1-42 'varos=Ω'
run taxpayer validate tipus=0 nev=Z adoszam=23456787-1-42 szamlaszam=11773054-12000014 >/dev/null ||
    fail "an account of 16 digits was refused"
run taxpayer validate tipus=0 nev=Z adoszam=23456787-1-42 szamlaszam=11773054-12345678-90123452 \
    >/dev/null || fail "an account of 24 digits was refused"
refused "Nem jó a számlaszám !" szamlaszam \
    taxpayer add tipus=0 nev=Z adoszam=23456787-1-42 szamlaszam=11773054-120000141234
refused "A VPID hibás!" vpid taxpayer add tipus=0 nev=Z adoszam=23456787-1-42 vpid=HU0123456789 --general
run taxpayer validate tipus=0 nev=Z adoszam=23456787-1-42 vpid=HU0123456789 >/dev/null ||
    fail "authority mode checked the VPID"
refused "Az Engedélyszám hibás!" engedelyszam \
    taxpayer add tipus=0 nev=Z adoszam=23456787-1-42 engedelyszam=HU12 --general

# Sites.
refused "Kérjük, töltse ki a telephely azonosítót!" "telephely azonosito" site add 12345676-1-42 varos=Eger
stored site add 12345676-1-42 "telephely azonosito=T1" varos=Eger
refused "A telephely már szerepel a listában! (T1)" "telephely azonosito" \
    site add 12345676-1-42 "telephely azonosito=T1" varos=Pápa
refused "Kérjük, töltsön ki legalább egy mezőt a T2 telephelynél!" "telephely azonosito" \
    site add 12345676-1-42 "telephely azonosito=T2"
[ "$(run site list 12345676-1-42)" = $'1\tT1\t Eger' ] || fail "site list: $(run site list 12345676-1-42)"

# Advisers: a modified adviser cannot take another's identifier.
stored adviser add neve=A azonosito=ID-1
stored adviser add neve=B azonosito=ID-2
refused "Ilyen azonosítószám már van !" azonosito adviser set ID-1 azonosito=id-2
refused "A név NEM lehet üres !" neve adviser add "neve= " azonosito=ID-3
stored adviser set ID-1 "neve=A 2"

# The lock: while another process holds torzs.lck, nothing is stored.
printf 'Kov\xe1cs\ngep\n4242\n' > "$work/torzs.lck"
(exec 9<"$work/torzs.lck" && flock -x 9 && exec sleep 60) &
holder=$!
sleep 0.5
refused "A törzsadatok nem módosíthatók, mert Kovács használja !!!" - taxpayer add tipus=0 nev=Z adoszam=23456787-1-42
kill $holder
wait $holder 2>/dev/null

# A new form filled from the registers: the tax number without dashes, the address parts.
stored taxpayer set 12345676-1-42 irszam=1065 varos=Budapest "utca=Nagymező" kozt=utca hazszam=3
"$zenotool" pack "$forms/Z0101/Z0101.bev.txt" -o "$work/Z0101.bev" >/dev/null || fail "pack"
"$zenotool" algc "$forms/Z0101/Z0101.alg.txt" -o "$work/Z0101.alg" --template "$work/Z0101.bev" \
    >/dev/null || fail "algc"
: > "$work/none.keys"
"$zenotool" fill "$work/Z0101.bev" --keys "$work/none.keys" -o "$work/new.dat" \
    --taxpayer 12345676-1-42 --folder "$work" >/dev/null || fail "fill --taxpayer"
shown=$("$zenotool" show "$work/new.dat" --form "$work/Z0101.bev")
for line in 'field 101 nev "Első Kft."' 'field 102 adoszam "12345676142"' 'field 104 irsz "1065"' \
    'field 105 telepules "Budapest"' 'field 106 kozterulet "Nagymező"' 'field 107 jelleg "utca"' \
    'field 108 hazszam "3"'; do
    [[ "$shown" == *"$line"* ]] || fail "the filled form lacks: $line"
done
if "$zenotool" fill "$work/Z0101.bev" --keys "$work/none.keys" --taxpayer 99999999-9-99 \
    --folder "$work" >/dev/null 2>&1; then fail "an unknown taxpayer was filled"; fi

[ $failed -eq 0 ] && echo ok
exit $failed
