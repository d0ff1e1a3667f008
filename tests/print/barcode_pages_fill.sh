# Sourced by the barcode scripts: packs the purpose-made template (form.bev) into the current
# folder and fills it (B0417_0KZ3M9TA.dat) so that the portrait page needs two symbols, the
# landscape page three, and the repeatable page has three instances.
# fill_barcode_pages <zenotool> <template source>

# Letters from a fixed seed: random enough not to compress much.
letters() {
    awk -v n="$1" -v seed="$2" 'BEGIN { srand(seed); s = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (i = 0; i < n; i++) printf "%s", substr(s, int(rand() * 62) + 1, 1) }'
}

fill_barcode_pages() {
    local zenotool=$1 source=$2
    "$zenotool" pack "$source" -o form.bev >/dev/null
    {
        echo "set nev $(letters 1000 1)"
        echo "set fekvo $(letters 1800 2)"
        echo "page 02"
        echo "set tetel elso"
        echo "new"
        echo "new"
        echo "set tetel harmadik"
    } > fill.script
    "$zenotool" fill form.bev --keys fill.script -o B0417_0KZ3M9TA.dat \
        --clock "2026.01.02 03:04:05" >/dev/null
}
