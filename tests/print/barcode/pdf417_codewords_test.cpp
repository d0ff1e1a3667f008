// Our PDF417 encoder without pixels: byte compaction, the geometry for the record lengths the
// program encodes, the texts of configurations that cannot hold the data, and every entry of
// the pattern table against the symbology's rules.
#include <gtest/gtest.h>

#include "print/barcode/pdf417.h"

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zeno::print::barcode {
namespace {

// Returns count consecutive byte values starting at first, wrapping modulo 256. For example,
// bytesOf(2, 0xFE) gives FE FF.
std::vector<std::uint8_t> bytesOf(int count, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bytes[static_cast<std::size_t>(i)] = first + i;
    return bytes;
}

TEST(Pdf417Compaction, latchGroupsAndSingleBytes) {
    // 6 bytes 00 01 02 03 04 05 = 0x000102030405 = 4328719365 = 0, 5, 844, 88, 165 in base 900.
    EXPECT_EQ(byteCompaction(bytesOf(6)), (std::vector<int>{924, 0, 5, 844, 88, 165}));
    // Seven bytes are not a multiple of 6, so the latch is 901. The first 6 bytes still compact to
    // 5 codewords, and the leftover byte becomes its own codeword.
    EXPECT_EQ(byteCompaction(bytesOf(7)), (std::vector<int>{901, 0, 5, 844, 88, 165, 6}));
    EXPECT_EQ(byteCompaction(bytesOf(2, 0xFE)), (std::vector<int>{901, 254, 255}));
    EXPECT_EQ(byteCompaction(bytesOf(12)).front(), 924);
    // With no bytes, only the latch remains.
    EXPECT_EQ(byteCompaction({}), (std::vector<int>{901}));
}

TEST(Pdf417Compaction, lengthDescriptorCountsDataRegionWithPadding) {
    // The settings are, in order: columns, correction level, wished rows and row limit. At level 0
    // there are 2 correction codewords.
    const auto encoded = encodeCodewords(bytesOf(7), Pdf417Settings{2, 0, 0, 0});
    ASSERT_TRUE(encoded.ok) << encoded.message;
    const Pdf417Codewords& symbol = encoded.value;
    // 1 + 7 codewords + 2 correction = 10 → 5 rows of 2; the data region is 8.
    EXPECT_EQ(symbol.rows, 5);
    ASSERT_EQ(symbol.codewords.size(), 10U);
    // The first codeword is the length descriptor. It counts itself, the latch and the 6 byte
    // codewords, but not the correction codewords.
    EXPECT_EQ(symbol.codewords[0], 8);
    EXPECT_EQ(symbol.dataCount(), 8);
}

TEST(Pdf417Compaction, paddingFillsTheLastRow) {
    const auto encoded = encodeCodewords(bytesOf(1), Pdf417Settings{4, 0, 0, 0});
    ASSERT_TRUE(encoded.ok);
    // 1 + 2 + 2 = 5 codewords, at least 3 rows of 4: 7 padding codewords.
    EXPECT_EQ(encoded.value.rows, 3);
    const std::vector<int> data(encoded.value.codewords.begin(),
                                encoded.value.codewords.begin() + encoded.value.dataCount());
    // 3 rows × 4 columns = 12 codewords, minus 2 for correction, leaves a data region of 10. That
    // region is descriptor 10, latch 901, byte 0, then seven 900 pad codewords.
    EXPECT_EQ(data, (std::vector<int>{10, 901, 0, 900, 900, 900, 900, 900, 900, 900}));
}

struct GeometryCase {
    int recordBytes;
    int columns;
    int widthModules;
    int rows;
};

void PrintTo(const GeometryCase& c, std::ostream* out) {
    *out << c.recordBytes << " bytes at " << c.columns << " columns";
}

class Pdf417Geometry : public ::testing::TestWithParam<GeometryCase> {};

// Level 4 adds 32 correction codewords. For 99 bytes at 5 columns: 16 groups × 5 + 3 singles = 83,
// plus latch and descriptor = 85, plus 32 = 117, and 117 / 5 rounded up = 24 rows. The width is 17
// × (columns + 4) + 1 modules.
TEST_P(Pdf417Geometry, rowsAndWidthAtLevelFour) {
    const GeometryCase& c = GetParam();
    const auto encoded =
        encodeCodewords(bytesOf(c.recordBytes), Pdf417Settings{c.columns, 4, 1, 0});
    ASSERT_TRUE(encoded.ok) << encoded.message;
    EXPECT_EQ(encoded.value.rows, c.rows);
    EXPECT_EQ(encoded.value.columns, c.columns);
    EXPECT_EQ(moduleMatrix(encoded.value).width, c.widthModules);
    // The codeword vector is padded to fill every row completely.
    EXPECT_EQ(encoded.value.codewords.size(), static_cast<std::size_t>(c.rows * c.columns));
}

// The column counts are those TPDF417::forRecord picks for these record lengths: 5 columns below
// 100 bytes, 10 up to 275, and 15 from 276.
INSTANTIATE_TEST_SUITE_P(Records, Pdf417Geometry,
                         ::testing::Values(GeometryCase{99, 5, 154, 24},
                                           GeometryCase{100, 10, 239, 12},
                                           GeometryCase{275, 10, 239, 27},
                                           GeometryCase{276, 15, 324, 18},
                                           GeometryCase{615, 15, 324, 37},
                                           // 65 bytes: the overheads are the length descriptor
                                           // and the latch, not a third codeword.
                                           GeometryCase{65, 5, 154, 18}),
                         [](const auto& param) {
                             return std::to_string(param.param.recordBytes) + "bytes" +
                                    std::to_string(param.param.columns) + "columns";
                         });

struct ErrorCase {
    const char* name;
    int bytes;
    Pdf417Settings settings;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class Pdf417Errors : public ::testing::TestWithParam<ErrorCase> {};

// The messages are compared byte for byte, including their spelling and spacing.
TEST_P(Pdf417Errors, configurationTexts) {
    const ErrorCase& c = GetParam();
    const auto encoded = encodeCodewords(bytesOf(c.bytes), c.settings);
    EXPECT_FALSE(encoded.ok);
    EXPECT_EQ(encoded.message, c.message);
}

// Worked cases at level 4. 600 bytes give 100 × 5 + 2 + 32 = 534 codewords, which need 107 rows at
// 5 columns. 1200 bytes give 1034 codewords. 300 bytes at 15 columns need 19 rows, but the row
// limit is 10.
INSTANTIATE_TEST_SUITE_P(
    LevelFour, Pdf417Errors,
    ::testing::Values(
        ErrorCase{"tooManyRows", 600, {5, 4, 1, 0}, "Configuration not posible, rows= 107"},
        ErrorCase{
            "tooManyCodewords", 1200, {15, 4, 1, 0}, "Configuration not posible, length=1034"},
        // Both too long and too many rows: the length is named.
        ErrorCase{"lengthBeforeRows", 1200, {1, 4, 1, 0}, "Configuration not posible, length=1034"},
        ErrorCase{"maxRows",
                  300,
                  {15, 4, 1, 10},
                  "Configuration not posible, no place for data, increase number of rows or "
                  "columns"},
        // Over 90 rows is named before the row limit set.
        ErrorCase{"rowsBeforeMaxRows", 600, {5, 4, 1, 10}, "Configuration not posible, rows= 107"},
        // 910 codewords fit, but 31 whole rows of 30 would be 930.
        ErrorCase{
            "paddedPastTheLimit", 1051, {30, 4, 1, 0}, "Configuration not posible, length=930"}),
    [](const auto& param) { return std::string(param.param.name); });

// Ten bytes are not a multiple of 6, so they use latch 901. At 1 column, every codeword is its own
// row.
TEST(Pdf417Settings, columnsOutsideTheRangeAreOneAndRowsAtLeastTheWish) {
    for (const int columns : {0, 31, -5}) {
        const auto encoded = encodeCodewords(bytesOf(10), Pdf417Settings{columns, 0, 0, 0});
        ASSERT_TRUE(encoded.ok);
        EXPECT_EQ(encoded.value.columns, 1) << columns;
        EXPECT_EQ(encoded.value.rows, 13) << columns;  // 1 + 1 + 5 + 4 + 2
    }
    // The wished 7 rows at 10 columns give 70 codewords. The descriptor counts all of them except
    // the 2 correction codewords.
    const auto wished = encodeCodewords(bytesOf(10), Pdf417Settings{10, 0, 7, 0});
    ASSERT_TRUE(wished.ok);
    EXPECT_EQ(wished.value.rows, 7);
    EXPECT_EQ(wished.value.codewords[0], 70 - 2);
}

// The widths of the 8 elements (bar, space, …) of a 17-module pattern.
std::vector<int> elementWidths(std::uint32_t pattern) {
    // Reads the pattern from its most significant bit and records the length of each run of equal
    // modules.
    std::vector<int> widths;
    int previous = -1;
    for (int i = kPdf417PatternModules - 1; i >= 0; --i) {
        const int module = static_cast<int>((pattern >> i) & 1U);
        if (module == previous) {
            ++widths.back();
        } else {
            widths.push_back(1);
            previous = module;
        }
    }
    return widths;
}

TEST(Pdf417Patterns, everyEntryIsAPatternOfItsCluster) {
    for (int cluster = 0; cluster < 3; ++cluster) {
        std::set<std::uint32_t> seen;
        // The loop includes kPdf417MaxCodewords. Because every pattern must be distinct, the 929
        // distinct patterns checked at the end also fix the codeword count.
        for (int codeword = 0; codeword <= kPdf417MaxCodewords; ++codeword) {
            const std::uint32_t pattern = pdf417Pattern(cluster, codeword);
            SCOPED_TRACE("cluster " + std::to_string(cluster * 3) + " codeword " +
                         std::to_string(codeword));
            ASSERT_LT(pattern, 1U << kPdf417PatternModules);
            ASSERT_NE(pattern >> (kPdf417PatternModules - 1), 0U) << "starts with a bar";
            ASSERT_EQ(pattern & 1U, 0U) << "ends with a space";
            const std::vector<int> w = elementWidths(pattern);
            ASSERT_EQ(w.size(), 8U);
            for (const int width : w) {
                EXPECT_GE(width, 1);
                EXPECT_LE(width, 6);
            }
            // The cluster number is (b1 − b3 + b5 − b7) mod 9. Adding 9 keeps the left operand
            // non-negative before the %. Table index 0, 1, 2 maps to clusters 0, 3, 6.
            EXPECT_EQ((w[0] - w[2] + w[4] - w[6] + 9) % 9, cluster * 3);
            EXPECT_TRUE(seen.insert(pattern).second) << "appears twice";
        }
        EXPECT_EQ(seen.size(), 929U);
    }
}

TEST(Pdf417Matrix, rowsCarryStartIndicatorsAndStop) {
    // At 3 columns the row is 7 patterns: start, left indicator, 3 data patterns, right indicator
    // and stop. The stop is one module longer, which gives 17 × 7 + 1.
    const auto encoded = encodeCodewords(bytesOf(40), Pdf417Settings{3, 2, 0, 0});
    ASSERT_TRUE(encoded.ok);
    const Pdf417Codewords& symbol = encoded.value;
    const Pdf417Matrix matrix = moduleMatrix(symbol);
    ASSERT_EQ(matrix.width, 17 * 7 + 1);
    const auto patternAt = [&matrix](int row, int x) {
        std::uint32_t pattern = 0;
        for (int i = 0; i < 17; ++i) pattern = pattern << 1 | (matrix.bar(row, x + i) ? 1U : 0U);
        return pattern;
    };
    // Each row uses the cluster given by row % 3.
    for (int row = 0; row < matrix.rows; ++row) {
        EXPECT_EQ(patternAt(row, 0), 0x1fea8U);  // 8 1 1 1 1 1 1 3
        EXPECT_EQ(patternAt(row, 17),
                  pdf417Pattern(row % 3, leftRowIndicator(row, symbol.rows, 3, 2)));
        EXPECT_EQ(patternAt(row, 34), pdf417Pattern(row % 3, symbol.codewords[row * 3]));
        EXPECT_EQ(patternAt(row, 17 * 5),
                  pdf417Pattern(row % 3, rightRowIndicator(row, symbol.rows, 3, 2)));
        EXPECT_TRUE(matrix.bar(row, matrix.width - 1)) << "the stop ends with a bar";
    }
    // Row indicators: rows 0..2 of a symbol of R rows, C columns, level L carry
    // (R−1)/3, L·3 + (R−1)%3 and C−1 on the left, C−1, (R−1)/3 and L·3 + (R−1)%3 on the right.
    const int r = symbol.rows;
    EXPECT_EQ(leftRowIndicator(0, r, 3, 2), (r - 1) / 3);
    EXPECT_EQ(leftRowIndicator(1, r, 3, 2), 6 + (r - 1) % 3);
    EXPECT_EQ(leftRowIndicator(2, r, 3, 2), 2);
    // From row 3 on, the indicator adds 30 × (row / 3) to the value of its cluster.
    EXPECT_EQ(leftRowIndicator(3, r, 3, 2), 30 + (r - 1) / 3);
    EXPECT_EQ(rightRowIndicator(0, r, 3, 2), 2);
    EXPECT_EQ(rightRowIndicator(4, r, 3, 2), 30 + (r - 1) / 3);
    EXPECT_EQ(rightRowIndicator(5, r, 3, 2), 30 + 6 + (r - 1) % 3);
}

}  // namespace
}  // namespace zeno::print::barcode
