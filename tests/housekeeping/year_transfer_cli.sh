#!/bin/bash
# zenotool year-transfer without a window, over a temporary registry store and program folder:
# no registry key lists nothing; the key lists the offered forms with their versions; a
# transfer copies the package and passes the gate; an unknown identifier is refused.
# year_transfer_cli.sh <zenotool> <template source>
set -u
zenotool=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZENO_REGISTRY_DIR=$work/reg ZENO_HOME=$work/zeno2006
mkdir -p "$ZENO_REGISTRY_DIR" "$ZENO_HOME/bev" "$work/zeno2005/bev"
fail() { echo "FAIL: $*"; exit 1; }

out=$("$zenotool" year-transfer --list) || fail "--list without a key failed"
[ -z "$out" ] || fail "--list without a key printed: $out"

printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zeno5]\r\n"SetupPath"="%s/zeno2005/"\r\n' "$work" \
    > "$ZENO_REGISTRY_DIR/user.reg"
"$zenotool" pack "$source" -o "$work/zeno2005/bev/0428.bev" || fail "pack"
printf '[Szervezet]\r\nPrefix=TORV\r\n' > "$work/zeno2005/bev/0428.nyk"
printf 'kulcs\r\n' > "$work/zeno2005/bev/0428.asc"
printf 'kulcs\r\n' > "$ZENO_HOME/zeno.asc"
touch -d '2005-03-04 05:06:07' "$work/zeno2005/bev/0428.bev"

out=$("$zenotool" year-transfer --list) || fail "--list failed"
[[ "$out" =~ ^0428$'\t'[0-9]+\.[0-9]+$ ]] || fail "--list printed: $out"

out=$("$zenotool" year-transfer 0428) || fail "transfer failed: $out"
[[ "$out" == *"A bevallások áttöltése megtörtént."* ]] || fail "transfer printed: $out"
cmp -s "$work/zeno2005/bev/0428.bev" "$ZENO_HOME/bev/0428.bev" || fail "template not copied"
[ "$(stat -c %Y "$ZENO_HOME/bev/0428.bev")" = "$(stat -c %Y "$work/zeno2005/bev/0428.bev")" ] ||
    fail "modification time not kept"

if "$zenotool" year-transfer 0429 2>/dev/null; then fail "an identifier not offered was taken"; fi
echo "ok"
