#!/bin/bash
# zenotool gen-payroll-xml and check-xml from outside: a generated file of 10,000 sub-forms checks
# clean with its counters; each named fault gives its exit code and report line; --stamp and
# --bzip2 leave the digest of the file with the placeholder put back and the bytes of bzip2 -9;
# a missing file exits 3.
# Usage: check_xml_verbs.sh <zenotool>
set -u
zenotool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$zenotool" gen-payroll-xml --subforms 10000 -o "$work/big.xml" || fail "generating 10,000"
out=$("$zenotool" check-xml "$work/big.xml"); code=$?
[ "$code" = 0 ] || fail "10,000 sub-forms: exit $code"
grep -qx "Feldolgozva : 10001 db" <<<"$out" || fail "10,000: processed: $out"
grep -qx "Hibás : 0 db" <<<"$out" || fail "10,000: erroneous: $out"
grep -qx "Jó : 10001 db" <<<"$out" || fail "10,000: good: $out"

check_fault() {  # fault, expected exit, expected report line
    "$zenotool" gen-payroll-xml --subforms 5 --fault "$1" -o "$work/$1.xml" || fail "generating $1"
    "$zenotool" check-xml "$work/$1.xml" > /dev/null; local code=$?
    [ "$code" = "$2" ] || fail "$1: exit $code, expected $2"
    grep -qF -- "$3" "$work/$1.xml-hiba.txt" || fail "$1: no line '$3'"
}
check_fault total-off 1 "EAZON=0A0001C040A"
check_fault duplicate-id 2 "Súlyos hiba! Ugyanaz az <adoazonosito> értéke több alnyomtatványban:"
check_fault unknown-code 2 "Súlyos hiba! A kódhoz nem tartozik mező a nyomtatványban, EAZON=0A0002C001A"
check_fault extra-line 2 "Súlyos hiba! Felesleges sor(ok) a \"</nyomtatvanyok>\" tag után!"

"$zenotool" gen-payroll-xml --subforms 3 --encoding utf-8 --bom -o "$work/u.xml" || fail "utf-8"
"$zenotool" check-xml "$work/u.xml" --stamp --bzip2 > "$work/u.out"; code=$?
[ "$code" = 0 ] || fail "stamp: exit $code"
digest=$(sed -n 's/^Zanza : //p' "$work/u.out")
line5=$(sed -n '5p' "$work/u.xml" | tr -d '\r')
[ "$line5" = "    <hash>$digest</hash>" ] || fail "line 5: $line5"
sum=$(sed "5s/<hash>[0-9A-F]*</<hash>ZENO_HASH_</" "$work/u.xml" | sha1sum | cut -c1-40 | tr a-f A-F)
[ "$sum" = "$digest" ] || fail "sha1sum with the placeholder: $sum, line 5: $digest"
bzip2 -9 -c "$work/u.xml" | cmp -s - "$work/u.xml.bzip2" || fail ".bzip2 differs from bzip2 -9"

"$zenotool" check-xml "$work/nincs.xml" 2> /dev/null; code=$?
[ "$code" = 3 ] || fail "missing file: exit $code"

[ "$failures" = 0 ] && echo "check_xml_verbs: all passed"
exit "$failures"
