// The outside encoder's bitmap read as outside input: a good bitmap either way up, and every
// size, header field, palette and row area that does not fit the buffer refused.
#include <gtest/gtest.h>

#include "print/barcode/symbol_dib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zeno::print::barcode {
namespace {

// Appends the value least significant byte first, as the DIB header stores it: 40 becomes the
// bytes 28 00 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Overwrites four bytes in place in the same byte order. The caller must keep at + 4 within the
// buffer; the spoilers below use it only on header offsets of the full buffer.
void set32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 1-bit DIB of `rows` ("1" = palette index 1), top row first; palette 0 black, 1 white unless
// `inkIsOne`.
std::vector<std::uint8_t> dib(const std::vector<std::string>& rows, bool bottomUp = true,
                              bool inkIsOne = false) {
    const auto width = static_cast<std::uint32_t>(rows.front().size());
    const auto height = static_cast<std::uint32_t>(rows.size());
    // Each row is padded to a multiple of four bytes: width 10 gives (10 + 31) / 32 * 4 = 4 bytes
    // per row.
    const std::uint32_t stride = (width + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    put32(out, 40);
    put32(out, width);
    // A negative height marks top-down rows. Three rows stored top down are written as -3, that is
    // 0xFFFFFFFD.
    put32(out, bottomUp ? height : static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)));
    // Two 16-bit fields: one plane, then 1 bit per pixel.
    out.insert(out.end(), {1, 0, 1, 0});  // planes, bits per pixel
    put32(out, 0);                        // uncompressed
    // Image size is stride times height, 4 * 3 = 12 here. The next two fields (offsets 24 and 28)
    // are zero, and colours used and important are both 2.
    put32(out, stride * height);
    put32(out, 0);
    put32(out, 0);
    put32(out, 2);
    put32(out, 2);
    // The two palette entries make 8 bytes at offsets 40 to 47, so a good buffer is 40 + 8 + 12 =
    // 60 bytes. With inkIsOne, index 0 is white and index 1 black.
    put32(out, inkIsOne ? 0x00FFFFFF : 0);
    put32(out, inkIsOne ? 0 : 0x00FFFFFF);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Bottom-up storage writes the last text row first.
        const std::string& row = rows[bottomUp ? rows.size() - 1 - r : r];
        std::vector<std::uint8_t> bits(stride, 0);
        for (std::size_t x = 0; x < row.size(); ++x) {
            // The leftmost pixel sits in the most significant bit: x = 9 lands in byte 1 under
            // mask 0x80 >> 1 = 0x40.
            if (row[x] == '1') bits[x / 8] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
        }
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

// Turns a read bitmap into '#' for ink and '.' otherwise, so a whole image is compared in one
// assertion.
std::vector<std::string> inkRows(const InkBitmap& bitmap) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width; ++x) row += bitmap.at(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// With palette 0 black, the '0' cells are ink; kInk marks exactly those cells.
const std::vector<std::string> kRows = {"0111111111", "1010111111", "1111111110"};
const std::vector<std::string> kInk = {"#.........", ".#.#......", ".........#"};

// After both row orders, the same picture is built with inverted digits and a swapped palette. Ink
// must still come out the same, so ink follows the dark colour, not the index.
TEST(SymbolDib, readsEitherWayUpWithTheDarkPaletteEntryAsInk) {
    for (const bool bottomUp : {true, false}) {
        const auto read = readSymbolDib(dib(kRows, bottomUp));
        ASSERT_TRUE(read.ok) << read.message;
        EXPECT_EQ(inkRows(read.value), kInk) << bottomUp;
    }
    std::vector<std::string> inverted;
    for (std::string row : kRows) {
        for (char& c : row) c = c == '1' ? '0' : '1';
        inverted.push_back(row);
    }
    const auto read = readSymbolDib(dib(inverted, true, true));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(inkRows(read.value), kInk);
}

// Each case spoils one copy of the 60-byte good buffer. Header offsets: 0 header size, 4 width, 8
// height, 12 planes, 14 bits per pixel, 16 compression, 32 colours used.
TEST(SymbolDib, refusesWhatDoesNotFitTheBuffer) {
    const std::vector<std::uint8_t> good = dib(kRows);
    struct Case {
        const char* name;
        void (*spoil)(std::vector<std::uint8_t>&);
    };
    // "palette cut" keeps only half the palette. "rows cut" drops the last row byte. Height 4 asks
    // for 16 row bytes where 12 are stored.
    const Case cases[] = {
        {"empty", [](std::vector<std::uint8_t>& b) { b.clear(); }},
        {"header cut", [](std::vector<std::uint8_t>& b) { b.resize(39); }},
        {"header size past the end", [](std::vector<std::uint8_t>& b) { set32(b, 0, 4000); }},
        {"header size below 40", [](std::vector<std::uint8_t>& b) { set32(b, 0, 12); }},
        {"width 0", [](std::vector<std::uint8_t>& b) { set32(b, 4, 0); }},
        {"negative width", [](std::vector<std::uint8_t>& b) { set32(b, 4, 0xFFFFFFF6); }},
        {"huge width", [](std::vector<std::uint8_t>& b) { set32(b, 4, 0x7FFFFFFF); }},
        {"height 0", [](std::vector<std::uint8_t>& b) { set32(b, 8, 0); }},
        {"huge height", [](std::vector<std::uint8_t>& b) { set32(b, 8, 0x80000000); }},
        {"two planes", [](std::vector<std::uint8_t>& b) { b[12] = 2; }},
        {"eight bits", [](std::vector<std::uint8_t>& b) { b[14] = 8; }},
        {"compressed", [](std::vector<std::uint8_t>& b) { set32(b, 16, 1); }},
        {"large palette", [](std::vector<std::uint8_t>& b) { set32(b, 32, 1000000); }},
        {"palette cut", [](std::vector<std::uint8_t>& b) { b.resize(44); }},
        {"rows cut", [](std::vector<std::uint8_t>& b) { b.pop_back(); }},
        {"more rows than stored", [](std::vector<std::uint8_t>& b) { set32(b, 8, 4); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.spoil(bytes);
        const auto read = readSymbolDib(bytes);
        // Every refusal must carry a non-empty message, not just ok == false.
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_FALSE(read.message.empty()) << c.name;
    }
}

}  // namespace
}  // namespace zeno::print::barcode
