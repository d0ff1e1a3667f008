// A PDF417 symbol's modules: each row is the start pattern, the left row indicator, the data
// columns, the right row indicator and the stop pattern; rows use the clusters 0, 3 and 6 in
// turn. The codewords come from pdf417_codewords.h; the bar-and-space patterns of the
// symbology are the table in pdf417_patterns.inc.
#pragma once

#include "print/barcode/pdf417_codewords.h"

#include <cstdint>
#include <vector>

namespace zeno::print::barcode {

inline constexpr int kPdf417PatternModules = 17;
inline constexpr int kPdf417StopModules = 18;

// The modules of a symbol without quiet zone, row by row; one row of modules per symbol row.
struct Pdf417Matrix {
    int rows = 0;
    int width = 0;                      // 17 × (columns + 4) + 1
    std::vector<std::uint8_t> modules;  // rows × width, 1 = bar

    bool bar(int row, int x) const {
        return modules[static_cast<std::size_t>(row * width + x)] != 0;
    }
};

// The pattern of a codeword (0..928) in a cluster index (0, 1, 2 for clusters 0, 3, 6): 17
// modules, the first one the highest bit, 1 = bar.
std::uint32_t pdf417Pattern(int clusterIndex, int codeword);

// The left and right row indicator codewords of a row.
int leftRowIndicator(int row, int rows, int columns, int eccLevel);
int rightRowIndicator(int row, int rows, int columns, int eccLevel);

// The symbol's modules for its codewords (rows × columns of them, each 0..928).
Pdf417Matrix moduleMatrix(const Pdf417Codewords& symbol);

}  // namespace zeno::print::barcode
