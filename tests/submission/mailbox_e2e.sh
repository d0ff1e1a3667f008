#!/usr/bin/env bash
# The mailbox end to end, headless: a program folder whose key (zeno.asc, and the demo package's
# .asc) is made here with gpg, a mailbox named by the registry store. The demo form is filled and
# marked; the package decrypts back to the XML and the envelope; polls keep the form marked while
# the package waits, make it sent once the gateway simulator took it, and received (barcode in
# .vko) or rejected (.htx, .hno) once it answered.
# Usage: mailbox_e2e.sh <program folder of the build>
set -euo pipefail
build_prog=$1
work=$(mktemp -d)
trap 'gpgconf --homedir "$work/gpg" --kill gpg-agent 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$build_prog" "$work/prog"
prog=$work/prog
mkdir -p "$work/reg" "$work/posta/kuld" "$work/posta/fogad" "$work/posta/KR/Kuldendo" "$work/gpg" \
         "$prog/adat"
chmod 700 "$work/gpg"
g() { gpg --homedir "$work/gpg" --batch --passphrase '' --pinentry-mode loopback "$@" 2>/dev/null; }
g --quick-gen-key "Teszt <teszt@example.org>" ed25519 cert never
fpr=$(g --list-keys --with-colons | awk -F: '/^fpr/{print $10; exit}')
g --quick-add-key "$fpr" cv25519 encr never
g --armor --export "$fpr" > "$prog/zeno.asc"
cp "$prog/zeno.asc" "$prog/bev/Z0101.asc"
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TORV\\VIXA]\n"PostaDir"="%s"\n' "$work/posta" \
    > "$work/reg/machine.reg"
export ZENO_HOME=$prog ZENO_REGISTRY_DIR=$work/reg ZENO_NONINTERACTIVE=1 HOME=$work
export QT_QPA_PLATFORM=offscreen
tool=$prog/zenotool

mark_demo() {  # $1: the data file's name
    printf 'set nev Teszt Elek\nset adoszam 12345678-1-42\nset tol 2026.01.01\nset ig 2026.12.31\n' \
        > "$work/fill.keys"
    "$tool" fill "$prog/bev/Z0101.bev" --keys "$work/fill.keys" -o "$prog/adat/$1.dat" > /dev/null
    "$tool" mark "$prog/adat/$1.dat" --yes 2> "$work/mark.err" > "$work/mark.out" ||
        fail "mark $1: $(cat "$work/mark.err")"
    [ "$(head -1 "$work/mark.out")" = "$prog/adat/$1.kat" ] || fail "mark printed $(cat "$work/mark.out")"
    [ -f "$work/posta/KR/Kuldendo/$1.kr" ] || fail "no $1.kr waiting"
}
poll() { "$tool" poll --data "$prog/adat"; }

mark_demo demo
[ -f "$prog/adat/titkositatlan/demo.xml" ] && [ -f "$prog/adat/titkositatlan/demo.mf" ] ||
    fail "no unencrypted copies"
mkdir "$work/out"
g --decrypt "$work/posta/KR/Kuldendo/demo.kr" | tar -x -C "$work/out"
bunzip2 -c "$work/out/demo.bzip2" | cmp - "$prog/adat/titkositatlan/demo.xml" || fail "XML differs"
cmp "$work/out/demo.mf" "$prog/adat/titkositatlan/demo.mf" || fail "envelope differs"

[ -z "$(poll)" ] && [ -f "$prog/adat/demo.kat" ] || fail "a waiting package made the form sent"
"$tool" gateway-sim "$work/posta" take > /dev/null
[ "$(poll)" = "KAT->ELK $prog/adat/demo.kat" ] || fail "no KAT->ELK"
[ -f "$prog/adat/demo.elk" ] || fail "no demo.elk"
grep -q "^KAT->ELK $prog/adat/demo.kat" "$prog/zeno.log" || fail "no log line"
"$tool" gateway-sim "$work/posta" answer > /dev/null
[ "$(poll)" = "ELK->FOG $prog/adat/demo.elk" ] || fail "no ELK->FOG"
[ -f "$prog/adat/demo.fog" ] && [ ! -f "$work/posta/fogad/demo.res" ] || fail "not received"
grep -Eq '^[0-9]{10}$' "$prog/adat/demo.vko" || fail "no barcode: $(cat "$prog/adat/demo.vko")"

mark_demo rossz
"$tool" gateway-sim "$work/posta" take > /dev/null
poll > /dev/null
"$tool" gateway-sim "$work/posta" answer --reject "Hibás adószám" > /dev/null
poll > /dev/null
[ -f "$prog/adat/rossz.hib" ] && [ -f "$prog/adat/rossz.hno" ] || fail "not rejected"
[ "$(cat "$prog/adat/rossz.htx")" = "$(printf 'Hib\xe1s ad\xf3sz\xe1m')" ] || fail "rejection text"
echo "mailbox end to end: ok"
