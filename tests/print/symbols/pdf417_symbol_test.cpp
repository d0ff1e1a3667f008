// Our PDF417 symbols read by an independent reader (zxing-cpp) and set beside libzint's: every
// record length the program encodes, a symbol with damaged codewords, and whole module matrices.
#include <gtest/gtest.h>

#include "print/barcode/pdf417.h"
#include "print/symbols/symbol_reading.h"

#include <random>
#include <string>
#include <vector>

namespace zeno::print::barcode {
namespace {

using test::paperOf;
using test::readPdf417;

std::vector<std::uint8_t> randomBytes(int count, std::uint32_t seed, int low = 0, int high = 255) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(low, high);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

// The columns the program gives a record of this length.
int programColumns(int length) {
    return length < 100 ? 5 : length <= 275 ? 10 : 15;
}

TEST(Pdf417Reading, everyRecordLengthReadsBackExactly) {
    for (int length = 1; length <= 615; ++length) {
        const auto bytes = randomBytes(length, static_cast<std::uint32_t>(length));
        const auto encoded =
            encodeCodewords(bytes, Pdf417Settings{programColumns(length), 4, 1, 0});
        ASSERT_TRUE(encoded.ok) << length << ": " << encoded.message;
        const ZXing::Result read = readPdf417(paperOf(moduleMatrix(encoded.value)));
        ASSERT_TRUE(read.isValid()) << length << ": " << ZXing::ToString(read.error());
        EXPECT_EQ(test::bytesOf(read), bytes) << length;
        EXPECT_EQ(read.ecLevel(), "4") << length;
    }
}

TEST(Pdf417Reading, tenReplacedCodewordsAreCorrected) {
    const auto bytes = randomBytes(300, 7);
    auto encoded = encodeCodewords(bytes, Pdf417Settings{10, 4, 1, 0});
    ASSERT_TRUE(encoded.ok);
    Pdf417Codewords damaged = encoded.value;
    for (int i = 1; i <= 10; ++i) {
        int& codeword = damaged.codewords[static_cast<std::size_t>(i * 17)];
        codeword = (codeword + 451) % 929;
    }
    ASSERT_LT(10 * 17, damaged.dataCount());
    const ZXing::Result read = readPdf417(paperOf(moduleMatrix(damaged)));
    ASSERT_TRUE(read.isValid()) << ZXing::ToString(read.error());
    EXPECT_EQ(test::bytesOf(read), bytes);

    // Past what level 4 corrects (16 errors), the symbol no longer reads.
    for (int i = 11; i <= 20; ++i) {
        int& codeword = damaged.codewords[static_cast<std::size_t>(i * 17)];
        codeword = (codeword + 451) % 929;
    }
    EXPECT_FALSE(readPdf417(paperOf(moduleMatrix(damaged))).isValid());
}

// Bytes 0x80..0xFF leave libzint byte compaction as its only choice, so both encoders must
// produce the same codewords and the same modules.
TEST(Pdf417Reading, moduleMatrixEqualsLibzints) {
    int compared = 0;
    for (const int length : {2, 5, 6, 7, 12, 13, 65, 99, 100, 275, 276, 300, 551, 615}) {
        for (const int level : {0, 2, 4, 5, 8}) {
            for (const int columns : {1, 3, 5, 10, 15, 30}) {
                const auto bytes = randomBytes(
                    length, static_cast<std::uint32_t>(length * 100 + level), 0x80, 0xFF);
                const auto ours = encodeCodewords(bytes, Pdf417Settings{columns, level, 0, 0});
                const Pdf417Matrix theirs = test::zintMatrix(bytes, columns, level);
                SCOPED_TRACE(std::to_string(length) + " bytes, " + std::to_string(columns) +
                             " columns, level " + std::to_string(level));
                if (!ours.ok) continue;  // libzint widens what needs over 90 rows
                ASSERT_GT(theirs.rows, 0);
                const Pdf417Matrix mine = moduleMatrix(ours.value);
                EXPECT_EQ(mine.rows, theirs.rows);
                EXPECT_EQ(mine.width, theirs.width);
                EXPECT_EQ(mine.modules, theirs.modules);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 300);
}

}  // namespace
}  // namespace zeno::print::barcode
