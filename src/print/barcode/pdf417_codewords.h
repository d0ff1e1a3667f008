// The codewords of one PDF417 symbol in byte compaction: the length descriptor, the latch, the
// bytes in base 900, padding, and the Reed-Solomon correction codewords over GF(929); with the
// number of rows the symbol needs for a number of data columns. The symbol's geometry and its
// bars come from pdf417.h; this part knows no patterns.
#pragma once

#include "platform/read_result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeno::print::barcode {

inline constexpr int kPdf417MaxColumns = 30;
inline constexpr int kPdf417MaxRows = 90;
inline constexpr int kPdf417MinRows = 3;
inline constexpr int kPdf417MaxCodewords = 928;
inline constexpr int kPdf417MaxEccLevel = 8;
inline constexpr int kPdf417Padding = 900;
inline constexpr int kPdf417LatchByte = 901;     // byte compaction, any number of bytes
inline constexpr int kPdf417LatchByteSix = 924;  // byte compaction, a multiple of 6 bytes

// What the symbol may look like: data columns (outside 1..30 taken as 1), correction level
// 0..8, the fewest rows (0 = no wish) and the most rows (0 = no limit besides 90).
struct Pdf417Settings {
    int columns = 10;
    int eccLevel = 0;
    int minRows = 0;
    int maxRows = 0;
};

// The codewords in reading order, row by row: the data region (length descriptor first,
// padding last), then the correction codewords. rows × columns of them.
struct Pdf417Codewords {
    int rows = 0;
    int columns = 0;
    int eccLevel = 0;
    std::vector<int> codewords;

    int correctionCount() const { return 2 << eccLevel; }
    int dataCount() const { return static_cast<int>(codewords.size()) - correctionCount(); }
};

// The latch and the compacted bytes: 924 for a non-zero multiple of 6 bytes, else 901; each
// group of 6 bytes as 5 base-900 codewords, the bytes left over one codeword each.
std::vector<int> byteCompaction(std::span<const std::uint8_t> bytes);

// The 2^(level + 1) correction codewords of the data region, in the order they follow it.
std::vector<int> correctionCodewords(std::span<const int> data, int eccLevel);

// The data columns a setting stands for: outside 1..30, one column.
int effectiveColumns(int columns);

// The symbol's codewords for the bytes. When they do not fit, the failure's message is the
// text the symbol shows instead: "Configuration not posible, length=" + codewords when there are
// more than 928 of them (also when padding to whole rows would make more), "Configuration not
// posible, rows= " + rows when more than 90 rows are needed, "Configuration not posible, no place
// for data, increase number of rows or columns" when more than the most rows set are needed.
ReadValue<Pdf417Codewords> encodeCodewords(std::span<const std::uint8_t> bytes,
                                           const Pdf417Settings& settings);

}  // namespace zeno::print::barcode
