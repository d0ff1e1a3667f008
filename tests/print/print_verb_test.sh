#!/bin/bash
# zenotool print on the demo form filled by zenotool fill: sheets and their paper (pdfinfo), the
# page list's ranges, the footers by status and the first-page-only field (pdftotext), the A3
# page of a purpose-made template, the text print's lines (pdftotext -bbox), and failures.
# Usage: print_verb_test.sh <zenotool> <program folder> <fixtures>
set -u
tool=$1
prog=$2
fixtures=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZENO_HOME=$prog ZENO_REGISTRY_DIR=$work/reg
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$1" == "$2" ] || fail "$3: expected [$2], got [$1]"; }
sizes() { pdfinfo -f 1 -l 99 "$1" | sed -n 's/^Page *[0-9]* size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1x\2/p' | tr '\n' ' '; }
clock="2026.12.14 08:30:00"

"$tool" fill "$prog/bev/Z0101.bev" --keys "$fixtures/z0101_filled.keys" -o "$work/z3.dat" \
    --clock "2026.12.14 08:00:00" > /dev/null 2>&1 || fail "fill of three instances"
{ cat "$fixtures/z0101_filled.keys"; printf 'new\nset tetel_nev Dio\nnew\nset tetel_nev Mandula\n'; } > "$work/z5.keys"
"$tool" fill "$prog/bev/Z0101.bev" --keys "$work/z5.keys" -o "$work/z5.dat" \
    --clock "2026.12.14 08:00:00" > /dev/null 2>&1 || fail "fill of five instances"

# The dialog's preset: every printed page, 04 with its three instances, 03 landscape.
out=$("$tool" print "$work/z3.dat" --pdf "$work/all.pdf" --clock "$clock" 2> "$work/err") || fail "print all"
expect_eq "$(sizes "$work/all.pdf")" "595x842 595x842 842x595 595x842 595x842 595x842 595x842 " "paper of each sheet"
expect_eq "$(echo "$out" | cut -f1,2,3 | tr '\t\n' '|;')" \
    "1/7|01|A4 álló;2/7|02|A4 álló;3/7|03|A4 fekvő;4/7|04 / 1|A4 álló;5/7|04 / 2|A4 álló;6/7|04 / 3|A4 álló;7/7|05|A4 álló;" \
    "sheet lines"
expect_eq "$(echo "$out" | cut -f4,5 | sort -u | tr '\t' ' ')" "100% 0" "scale and symbols with barcodes off"
grep -q "^Nyomtatás | Ha a nyomtatás leállt" "$work/err" || fail "back-side message on stderr"

# Ranges as the dialog's "Módosít" normalises them.
out=$("$tool" print "$work/z5.dat" --pages "4:5-3;1" --pdf "$work/range.pdf" 2> /dev/null) || fail "print range"
expect_eq "$(pdfinfo "$work/range.pdf" | sed -n 's/^Pages: *//p')" "4" "pages of 4:5-3;1"
expect_eq "$(echo "$out" | cut -f2 | tr '\n' ';')" "04 / 1;04 / 3;04 / 4;04 / 5;" "instances of 4:5-3;1"
out=$("$tool" print "$work/z5.dat" --one 4:99 --pdf "$work/one.pdf" 2> /dev/null) || fail "print one"
expect_eq "$(echo "$out" | cut -f1,2)" "$(printf '1/1\t04 / 5')" "one page clamped to the count"

# Nothing chosen: the message, exit 1, no file.
"$tool" print "$work/z5.dat" --pages "4:7" --pdf "$work/none.pdf" > /dev/null 2> "$work/err"
expect_eq "$?" "1" "exit of nothing chosen"
grep -q "^Nyomtatás | Nem adott meg nyomtatandó lapot!" "$work/err" || fail "nothing-chosen message"
[ ! -e "$work/none.pdf" ] || fail "a PDF of nothing"

# Footers: the status of the silent check, and the clock.
text=$(pdftotext -f 1 -l 1 "$work/all.pdf" -)
echo "$text" | grep -q "e-torv_P_(.*)_1.0_Hibás" || fail "footer of a form with errors: $text"
echo "$text" | grep -q "Nyomtatva : 2026.12.14 08.30.00" || fail "footer's print time"
mkdir -p "$work/nocheck"
cp "$prog/bev/Z0101.bev" "$work/nocheck/"
"$tool" print "$work/z3.dat" --form "$work/nocheck/Z0101.bev" --pages 1 --pdf "$work/nocheck.pdf" \
    --clock "$clock" > /dev/null 2>&1 || fail "print without an algorithm file"
pdftotext "$work/nocheck.pdf" - | grep -q "e-torv_P_(.*)_1.0_ Nem ellenőrzött" || fail "footer without checks"
"$tool" print "$work/z3.dat" --pages 1 --general --pdf "$work/general.pdf" --clock "$clock" > /dev/null 2>&1 \
    || fail "general-mode print"
pdftotext "$work/general.pdf" - | grep -q "^e-.*_P_(" || fail "general-mode footer"
"$tool" print "$prog/bev/Z0101.bev" --empty --pdf "$work/empty.pdf" > /dev/null 2>&1 || fail "empty form"
expect_eq "$(pdfinfo "$work/empty.pdf" | sed -n 's/^Pages: *//p')" "5" "empty form prints every page"
pdftotext "$work/empty.pdf" - | grep -q "Nyomtatva" && fail "an empty form carries no footer"

# A purpose-made template: page 05 on A3, and the supplement's name field not printed but shown
# on the first instance only.
"$tool" dump "$prog/bev/Z0101.bev" > "$work/z.txt" || fail "dump"
python3 - "$work/z.txt" "$work/zmod.txt" <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
name = lines.index("VID=potlap_nev")
prn = max(i for i in range(name) if lines[i].startswith("PRN="))
lines[prn] = "PRN=FALSE"
page = lines.index("PID=05")
size = next(i for i in range(page, len(lines)) if lines[i].startswith("PS="))
lines[size] = "PS=PSA3"
width = next(i for i in range(size, len(lines)) if lines[i] == "W=800")
lines[width] = "W=1600"
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(lines))
PY
mkdir -p "$work/mod"
"$tool" pack "$work/zmod.txt" -o "$work/mod/Z0101.bev" > /dev/null || fail "pack"
cp "$prog/bev/Z0101.alg" "$work/mod/"
"$tool" print "$work/z3.dat" --form "$work/mod/Z0101.bev" --pages "4,5" --pdf "$work/mod.pdf" \
    > /dev/null 2>&1 || fail "print of the purpose-made template"
expect_eq "$(sizes "$work/mod.pdf")" "595x842 595x842 595x842 1191x842 " "A3 portrait page goes on landscape A3"
for page in 1 2 3; do
    found=$(pdftotext -f $page -l $page "$work/mod.pdf" - | grep -c "Elso potlap")
    expect_eq "$found" "$([ $page == 1 ] && echo 1 || echo 0)" "first-page-only field on instance $page"
done

# The picture print: the page stretched onto the printable area, nothing beyond the sheet.
"$tool" print "$work/z3.dat" --pages 2 --picture --pdf "$work/picture.pdf" --clock "$clock" > /dev/null 2>&1 \
    || fail "picture print"
pdftotext -bbox "$work/picture.pdf" "$work/picture.html"
python3 - "$work/picture.html" <<'PY' || fail "picture print beyond the sheet"
import re, sys
text = open(sys.argv[1]).read()
boxes = [(float(a), float(b)) for a, b in re.findall(r'xMax="([\d.]+)" yMax="([\d.]+)"', text)]
if not boxes or "Nyomtatva" not in text:
    sys.exit("no text")
if max(x for x, _ in boxes) > 595 or max(y for _, y in boxes) > 842:
    sys.exit(f"beyond the sheet: {max(boxes)}")
PY

# The text print: lines apart, a wrapped long line.
"$tool" print "$work/z3.dat" --text --pages "1,4" --pdf "$work/text.pdf" > /dev/null 2>&1 || fail "text print"
pdftotext -bbox "$work/text.pdf" "$work/text.html"
python3 - "$work/text.html" <<'PY' || fail "text lines overlap"
import re, sys
rows = {}
for m in re.finditer(r'<page|yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)"', open(sys.argv[1]).read()):
    if m.group(0) == '<page':
        page = len(rows); rows[page] = set(); continue
    rows[page].add((float(m.group(1)), float(m.group(2))))
for page, lines in rows.items():
    lines = sorted(lines)
    for (top1, bottom1), (top2, bottom2) in zip(lines, lines[1:]):
        if top2 < bottom1 - 0.01 and top2 != top1:
            sys.exit(f"page {page}: {top1}-{bottom1} overlaps {top2}-{bottom2}")
PY
pdftotext "$work/text.pdf" - | grep -q "^Lap: 04 / 3" || fail "text print's page line"

# Failures: an unwritable folder leaves no file; bad usage exits 2.
"$tool" print "$work/z3.dat" --pdf /proc/no-such-folder/x.pdf > /dev/null 2> "$work/err"
expect_eq "$?" "1" "exit of an unwritable folder"
grep -q "A PDF-fájl nem írható" "$work/err" || fail "unwritable folder's message"
"$tool" print "$work/z3.dat" > /dev/null 2>&1
expect_eq "$?" "2" "exit without --pdf"
"$tool" print "$work/z3.dat" --pdf "$work/x.pdf" --barcode maybe > /dev/null 2>&1
expect_eq "$?" "2" "exit of a bad --barcode"
ro="$work/ro"
mkdir -p "$ro" && chmod 555 "$ro"
if [ ! -w "$ro" ]; then
    "$tool" print "$work/z3.dat" --pdf "$ro/x.pdf" > /dev/null 2>&1
    expect_eq "$?" "1" "exit of a read-only folder"
    expect_eq "$(ls -A "$ro")" "" "files left in a read-only folder"
fi

[ $failures -eq 0 ] && echo "print_verb: all passed"
exit $((failures > 0))
