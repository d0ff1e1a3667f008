#!/bin/bash
# zenotool barcode and pdf417 on the purpose-made template: a data file filled so that the
# portrait page needs two symbols, the landscape page three and the repeatable page has three
# instances; the records' payloads joined in order unpack (bzip2 -d) to the page text, and the
# header fields are what the page is. pdf417: the symbol's geometry, and data that do not fit.
# barcode_verbs.sh <zenotool> <template source> <work folder>
set -euo pipefail
zenotool=$1
source=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# shellcheck source=barcode_pages_fill.sh
source "$(dirname "$0")/barcode_pages_fill.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

fill_barcode_pages "$zenotool" "$source"

# One page: its records, joined payloads against the text.
check_page() {
    local page=$1 instance=$2 count=$3
    "$zenotool" barcode B0417_0KZ3M9TA.dat --form form.bev --page "$page" --instance "$instance" \
        --text "text$page.$instance" --records "records$page.$instance" > "lines$page.$instance"
    [ "$(wc -l < "lines$page.$instance")" -eq "$count" ] ||
        fail "page $page/$instance: $(cat "lines$page.$instance")"
    : > "joined$page.$instance"
    local n
    for n in $(seq 1 "$count"); do
        local line
        line=$(sed -n "${n}p" "lines$page.$instance")
        IFS=$'\t' read -r marker kind version code form major minor pages position instances \
            shown segments segment textlength recordlength payload <<< "$line"
        [ "$marker $kind $version $code $form $major.$minor $pages" = "417IZENO 2 1 0KZ3M9TA B0417 1.0 6" ] ||
            fail "header $line"
        [ "$position $shown $segments $segment" = "$page $instance $count $n" ] || fail "place $line"
        [ "$textlength" -eq "$(stat -c %s "text$page.$instance")" ] || fail "text length $line"
        [ "$recordlength" -eq "$(stat -c %s "records$page.$instance/$n.bin")" ] || fail "length $line"
        [ "$payload" -eq $((recordlength - 65)) ] || fail "payload $line"
        tail -c +66 "records$page.$instance/$n.bin" >> "joined$page.$instance"
    done
    bzip2 -dc "joined$page.$instance" | cmp - "text$page.$instance" || fail "page $page/$instance"
}
check_page 1 1 2
check_page 6 1 3
check_page 2 3 1
grep -q "^LAPOK=1,3,0,1,1"$'\r'"$" text1.1 || fail "page list: $(head -1 text1.1)"
grep -q "=harmadik"$'\r'"$" text2.3 || fail "third instance: $(cat text2.3)"

# pdf417 alone.
head -c 615 /dev/zero | tr '\0' 'x' > record615
out=$("$zenotool" pdf417 record615 --png record615.png)
[ "$out" = $'rows: 37\ncolumns: 15\ncodewords: 555' ] || fail "pdf417: $out"
[ -s record615.png ] || fail "no PNG"
head -c 600 /dev/zero | tr '\0' 'x' > record600
if "$zenotool" pdf417 record600 --columns 5 --png record600.png 2> err600; then
    fail "600 bytes at 5 columns fit"
fi
grep -qx "Configuration not posible, rows= 107" err600 || fail "pdf417 text: $(cat err600)"
[ ! -e record600.png ] || fail "a PNG for data that do not fit"
echo "barcode verbs: ok"
