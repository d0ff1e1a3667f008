#!/usr/bin/env bash
# The bundled form packages are reproducible: built twice from forms/ into two folders with the
# build's SOURCE_DATE_EPOCH, every file (template, algorithm file, description with its [HASH])
# is the same bytes in both and in the program folder the build made earlier; the template's
# creation time is that epoch in UTC, or the source's own CreatedAt; and a source packed with
# another time (its own CreatedAt, or a later commit's epoch) gives a different [HASH].
# Usage: reproducible_packages.sh <zenotool> <forms folder> <program folder's bev> <epoch>
set -euo pipefail
zenotool=$1
forms=$2
built=$3
epoch=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "$1"
    status=1
}

# Packs forms/<form>/ into <target> as the build does.
build_form() {
    local source=$1 target=$2
    local form
    form=$(basename "$source")
    mkdir -p "$target"
    SOURCE_DATE_EPOCH=$epoch "$zenotool" pack "$source/$form.bev.txt" -o "$target/$form.bev"
    local alg=()
    if [ -f "$source/$form.alg.txt" ]; then
        "$zenotool" algc "$source/$form.alg.txt" -o "$target/$form.alg" --template "$target/$form.bev"
        alg=(--alg "$target/$form.alg")
    fi
    local kvf=()
    if [ -f "$source/$form.kvf.txt" ]; then
        "$zenotool" kvf "$source/$form.kvf.txt" -o "$target/$form.kvf"
        kvf=(--kvf "$target/$form.kvf")
    fi
    "$zenotool" nyk "$source/$form.nyk.txt" --template "$target/$form.bev" "${alg[@]}" \
        "${kvf[@]}" -o "$target/$form.nyk"
}

for source in "$forms"/*/; do
    source=${source%/}
    build_form "$source" "$work/first"
    build_form "$source" "$work/second"
done
for file in "$work"/first/*; do
    name=$(basename "$file")
    cmp -s "$file" "$work/second/$name" || fail "built twice, $name differs"
    cmp -s "$file" "$built/$name" || fail "$name differs from the build's $built/$name"
done

# The creation time is the epoch in UTC.
expected=$(date -u -d "@$epoch" +%Y.%m.%d.%H:%M:%S)
stamped=$("$zenotool" dump "$work/first/Z0101.bev" | tr -d '\r' | sed -n 's/^CreatedAt=//p')
[ "$stamped" = "$expected" ] || fail "Z0101.bev stamped '$stamped', not the epoch's '$expected'"

# A source's own CreatedAt wins over the epoch.
mkdir -p "$work/dated/Z0101"
cp "$forms"/Z0101/* "$work/dated/Z0101/"
sed -i 's/^NextDataId=/CreatedAt=2020.02.29.12:00:00\nNextDataId=/' "$work/dated/Z0101/Z0101.bev.txt"
build_form "$work/dated/Z0101" "$work/dated/out"
stamped=$("$zenotool" dump "$work/dated/out/Z0101.bev" | tr -d '\r' | sed -n 's/^CreatedAt=//p')
[ "$stamped" = "2020.02.29.12:00:00" ] || fail "a source's CreatedAt gave '$stamped'"

# The description's template hash covers the template's header up to its first zero byte, which
# holds the creation time: a source changes its packages' [HASH] through its CreatedAt, or
# through the next commit, which moves the build's epoch.
hash_of() { tr -d '\r' < "$1" | sed -n 's/^BEV=//p'; }
first_hash=$(hash_of "$work/first/Z0101.nyk")
[ -n "$first_hash" ] || fail "Z0101.nyk has no BEV hash"
[ "$(hash_of "$work/dated/out/Z0101.nyk")" != "$first_hash" ] ||
    fail "a source with its own CreatedAt kept the [HASH]"
commit_epoch=$epoch
epoch=$((commit_epoch + 60))
build_form "$forms/Z0101" "$work/later"
epoch=$commit_epoch
[ "$(hash_of "$work/later/Z0101.nyk")" != "$first_hash" ] ||
    fail "a later commit's epoch kept the [HASH]"
exit $status
