// Writes src/print/barcode/pdf417_patterns.inc: the 3 × 929 bar-and-space patterns of PDF417,
// read back from symbols that libzint draws. Our own codeword encoder says which codeword stands
// at each place of a symbol; the 17 modules libzint drew there are that codeword's pattern in
// the row's cluster. Random byte payloads at correction level 8 reach every codeword value in
// every cluster; a place that disagrees with an earlier reading stops the run.
//
//   g++ -std=c++20 -O2 -Isrc scripts/pdf417_patterns_from_libzint.cpp \
//       src/print/barcode/pdf417_codewords.cpp -lzint -o /tmp/pdf417_patterns
//   /tmp/pdf417_patterns > src/print/barcode/pdf417_patterns.inc
#include "print/barcode/pdf417_codewords.h"

#include <zint.h>

#include <array>
#include <cstdio>
#include <random>
#include <vector>

using zeno::print::barcode::encodeCodewords;
using zeno::print::barcode::Pdf417Settings;

namespace {

bool moduleSet(const zint_symbol& symbol, int row, int x) {
    return ((symbol.encoded_data[row][x >> 3] >> (x & 7)) & 1) != 0;
}

int patternAt(const zint_symbol& symbol, int row, int x) {
    int pattern = 0;
    for (int i = 0; i < 17; ++i) pattern = pattern << 1 | (moduleSet(symbol, row, x + i) ? 1 : 0);
    return pattern;
}

}  // namespace

int main() {
    std::array<std::array<int, 929>, 3> table{};
    int missing = 3 * 929;
    std::mt19937 random(417);
    for (int round = 0; missing > 0 && round < 100000; ++round) {
        const int length = std::uniform_int_distribution(40, 400)(random);
        const int columns = std::uniform_int_distribution(1, 30)(random);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(std::uniform_int_distribution(0x80, 0xFF)(random));
        }
        const auto ours = encodeCodewords(bytes, Pdf417Settings{columns, 8, 0, 0});
        if (!ours.ok) continue;
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_PDF417;
        symbol->input_mode = DATA_MODE;
        symbol->option_1 = 8;
        symbol->option_2 = columns;
        if (ZBarcode_Encode(symbol, bytes.data(), length) >= ZINT_ERROR ||
            symbol->rows != ours.value.rows || symbol->width != 17 * (columns + 4) + 1) {
            std::fprintf(stderr, "libzint drew another geometry (%d bytes, %d columns)\n",
                         length, columns);
            return 1;
        }
        for (int row = 0; row < ours.value.rows; ++row) {
            const int cluster = row % 3;
            for (int column = 0; column < columns; ++column) {
                const int codeword =
                    ours.value.codewords[static_cast<std::size_t>(row * columns + column)];
                const int pattern = patternAt(*symbol, row, 17 * (column + 2));
                int& entry = table[cluster][codeword];
                if (entry == 0) {
                    entry = pattern;
                    --missing;
                } else if (entry != pattern) {
                    std::fprintf(stderr, "cluster %d codeword %d read two ways\n", cluster * 3,
                                 codeword);
                    return 1;
                }
            }
        }
        ZBarcode_Delete(symbol);
    }
    if (missing > 0) {
        std::fprintf(stderr, "%d patterns never seen\n", missing);
        return 1;
    }
    std::printf(
        "// The bar-and-space patterns of PDF417 codewords 0..928 in clusters 0, 3 and 6: 17\n"
        "// modules each, the first module the highest of the 17 bits, 1 = bar. Written by\n"
        "// scripts/pdf417_patterns_from_libzint.cpp from symbols libzint 2.11 draws.\n");
    for (int cluster = 0; cluster < 3; ++cluster) {
        std::printf("{\n");
        for (int codeword = 0; codeword < 929; ++codeword) {
            std::printf("%s0x%05x,", codeword % 8 == 0 ? "    " : " ",
                        table[cluster][codeword]);
            if (codeword % 8 == 7 || codeword == 928) std::printf("\n");
        }
        std::printf("},\n");
    }
    return 0;
}
