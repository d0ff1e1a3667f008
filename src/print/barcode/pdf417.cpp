/*
 * Turns a symbol's codewords into a matrix of bar and space modules. moduleMatrix walks the rows
 * and picks the pattern cluster by row % 3. Each row gets the start pattern, the left indicator,
 * the data codewords drawn through pdf417Pattern, the right indicator and the stop pattern. Both
 * indicators take their three values from indicatorValues and differ only in which value each
 * cluster carries.
 */
#include "print/barcode/pdf417.h"

#include <array>

namespace zeno::print::barcode {
namespace {

constexpr std::array<std::array<std::uint32_t, 929>, 3> kPatterns{{
#include "print/barcode/pdf417_patterns.inc"
}};

constexpr std::uint32_t kStart = 0x1fea8;  // 8 1 1 1 1 1 1 3
constexpr std::uint32_t kStop = 0x3fa29;   // 7 1 1 3 1 1 1 2 1

// Writes the low `modules` bits of pattern, most significant first, one byte per module.
void putPattern(std::uint8_t* at, std::uint32_t pattern, int modules) {
    for (int i = 0; i < modules; ++i) {
        at[i] = static_cast<std::uint8_t>((pattern >> (modules - 1 - i)) & 1U);
    }
}

// The three values a row indicator carries, by cluster: the rows, the correction level and
// the columns, each in its own form.
struct IndicatorValues {
    int rows;
    int level;
    int columns;
};

IndicatorValues indicatorValues(int rows, int columns, int eccLevel) {
    // With 12 rows, 5 columns and level 2: rows value (12 − 1) / 3 = 3, level value 2 × 3 + 11 % 3
    // = 8, columns value 4.
    return {(rows - 1) / 3, eccLevel * 3 + (rows - 1) % 3, columns - 1};
}

}  // namespace

std::uint32_t pdf417Pattern(int clusterIndex, int codeword) {
    return kPatterns[static_cast<std::size_t>(clusterIndex)][static_cast<std::size_t>(codeword)];
}

int leftRowIndicator(int row, int rows, int columns, int eccLevel) {
    const IndicatorValues v = indicatorValues(rows, columns, eccLevel);
    // Each group of three rows adds 30: row 4 has base 30, and since 4 % 3 is 1 its left indicator
    // carries the level value.
    const int base = 30 * (row / 3);
    switch (row % 3) {
        case 0:
            return base + v.rows;
        case 1:
            return base + v.level;
        default:
            return base + v.columns;
    }
}

int rightRowIndicator(int row, int rows, int columns, int eccLevel) {
    const IndicatorValues v = indicatorValues(rows, columns, eccLevel);
    const int base = 30 * (row / 3);
    // The right side rotates the values: cluster 0 carries columns, 1 rows and 2 the level.
    switch (row % 3) {
        case 0:
            return base + v.columns;
        case 1:
            return base + v.rows;
        default:
            return base + v.level;
    }
}

Pdf417Matrix moduleMatrix(const Pdf417Codewords& symbol) {
    Pdf417Matrix matrix;
    matrix.rows = symbol.rows;
    // The start and each of columns + 2 codewords take 17 modules and the stop takes 18: 17 ×
    // (columns + 3) + 18 = 17 × (columns + 4) + 1, so 10 columns give 239.
    matrix.width = kPdf417PatternModules * (symbol.columns + 4) + 1;
    matrix.modules.assign(static_cast<std::size_t>(matrix.rows * matrix.width), 0);
    for (int row = 0; row < symbol.rows; ++row) {
        const int cluster = row % 3;
        std::uint8_t* at = matrix.modules.data() + static_cast<std::size_t>(row * matrix.width);
        const auto put = [&at, cluster](int codeword) {
            putPattern(at, pdf417Pattern(cluster, codeword), kPdf417PatternModules);
            at += kPdf417PatternModules;
        };
        putPattern(at, kStart, kPdf417PatternModules);
        at += kPdf417PatternModules;
        put(leftRowIndicator(row, symbol.rows, symbol.columns, symbol.eccLevel));
        for (int column = 0; column < symbol.columns; ++column) {
            put(symbol.codewords[static_cast<std::size_t>(row * symbol.columns + column)]);
        }
        put(rightRowIndicator(row, symbol.rows, symbol.columns, symbol.eccLevel));
        // The 18-module stop fills the rest of the row, so at need not advance.
        putPattern(at, kStop, kPdf417StopModules);
    }
    return matrix;
}

}  // namespace zeno::print::barcode
