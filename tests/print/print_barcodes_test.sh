#!/bin/bash
# zenotool print with the page barcodes on the purpose-made template, filled so that the portrait
# page needs two symbols, the landscape page three and the repeatable page has three instances.
# For each way of printing (the authority's encoder, our own in general mode, as a picture, in
# black and white) the PDF is rasterised at 150, 200 and 300 dpi (the picture print from 200) and every symbol read back must
# be one of the records `zenotool barcode` writes for the printed sheets, and every such record
# must be read. With --barcode no the PDF carries no symbol.
# print_barcodes_test.sh <zenotool> <pdf417_read> <template source> <work folder>
set -euo pipefail
zenotool=$1
reader=$2
source=$3
work=$4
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

# The records (the same bytes whichever encoder draws them) of the sheets a print reports (<n>/<total> TAB <_PID>[ / <k>] TAB …), in hex.
expected_records() {
    local sheets=$1
    : > expected.hex
    while IFS=$'\t' read -r _ pid _; do
        local page=${pid%% / *} instance=1
        [ "$pid" != "$page" ] && instance=${pid##* / }
        rm -rf records
        "$zenotool" barcode B0417_0KZ3M9TA.dat --form form.bev --page "$((10#$page))" \
            --instance "$instance" --records records >/dev/null
        for record in records/*.bin; do
            od -An -v -tx1 "$record" | tr -d ' \n' >> expected.hex
            echo >> expected.hex
        done
    done < "$sheets"
    sort -o expected.hex expected.hex
}

for mode in "" "--general" "--picture" "--bw"; do
    "$zenotool" print B0417_0KZ3M9TA.dat --form form.bev --pdf out.pdf --barcode yes $mode \
        --clock "2026.01.02 03:04:05" > sheets.txt || fail "print $mode"
    expected_records sheets.txt
    [ "$(wc -l < expected.hex)" -ge 8 ] || fail "$mode: only $(wc -l < expected.hex) records"
    dpis="150 200 300"
    # A picture print is stretched onto the printable area: modules of about 1.5 pixels at
    # 150 dpi are resampled unevenly there, and zxing-cpp misses one symbol; 200 dpi reads all.
    [ "$mode" = "--picture" ] && dpis="200 300"
    for dpi in $dpis; do
        rm -f scan-*.pgm
        pdftoppm -r "$dpi" -gray out.pdf scan
        "$reader" scan-*.pgm | sort > read.hex
        cmp -s read.hex expected.hex ||
            fail "$mode at $dpi dpi: read $(wc -l < read.hex) symbols, expected $(wc -l < expected.hex)"
    done
done

"$zenotool" print B0417_0KZ3M9TA.dat --form form.bev --pdf plain.pdf --barcode no > /dev/null
rm -f scan-*.pgm
pdftoppm -r 150 -gray plain.pdf scan
[ -z "$("$reader" scan-*.pgm)" ] || fail "symbols with --barcode no"
echo "print barcodes end to end: ok"
