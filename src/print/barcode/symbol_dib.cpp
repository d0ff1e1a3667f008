/*
 * Parses a one-bit-per-pixel packed DIB into an InkBitmap holding one byte per pixel, 1 for ink.
 * parse checks each header field and each offset against the buffer before it reads, and throws
 * DibError at the first check that fails. readSymbolDib turns that error, or a std::bad_alloc,
 * into a failed ReadValue whose message has a fixed prefix. Rows are read top-down or bottom-up
 * according to the sign of the height, and they are always stored top-down.
 */
#include "print/barcode/symbol_dib.h"

#include "platform/text_codec.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zeno::print::barcode {
namespace {

constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB

struct DibError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// A palette entry (blue, green, red, reserved) is dark below half brightness.
bool darkEntry(std::span<const std::uint8_t> entry) {
    // Weighted sum of red, green and blue in thousandths: pure red (255) gives 76 and counts as
    // dark, while white gives 255 and does not.
    const int luma = (entry[2] * 299 + entry[1] * 587 + entry[0] * 114) / 1000;
    return luma < 128;
}

void check(bool condition, const char* what) {
    if (!condition) throw DibError(what);
}

InkBitmap parse(std::span<const std::uint8_t> dib) {
    check(dib.size() >= kInfoHeaderBytes, "shorter than its header");
    const std::uint32_t headerSize = le32(dib, 0);
    // The palette starts right after the header, so a header longer than 40 bytes is skipped. The
    // header must still end inside the buffer, which keeps the subtractions below from wrapping.
    check(headerSize >= kInfoHeaderBytes && headerSize <= dib.size(), "header size");
    const auto width = static_cast<std::int32_t>(le32(dib, 4));
    const auto height = static_cast<std::int32_t>(le32(dib, 8));
    check(le16(dib, 12) == 1, "planes");
    check(le16(dib, 14) == 1, "not one bit per pixel");
    check(le32(dib, 16) == kUncompressed, "compressed");
    check(width > 0 && width <= kMaxSymbolPixels, "width");
    check(height != 0 && height >= -kMaxSymbolPixels && height <= kMaxSymbolPixels, "height");
    std::uint32_t colours = le32(dib, 32);
    // A colour count of zero means the full palette, which is two entries at one bit per pixel.
    if (colours == 0) colours = 2;
    check(colours <= 2, "palette size");
    const std::size_t paletteAt = headerSize;
    check(dib.size() - paletteAt >= colours * 4U, "palette past the end");
    bool dark[2] = {false, false};
    for (std::uint32_t i = 0; i < colours; ++i)
        dark[i] = darkEntry(dib.subspan(paletteAt + i * 4, 4));
    const std::size_t rowsAt = paletteAt + colours * 4U;
    const std::size_t rows = static_cast<std::size_t>(std::abs(height));
    // Each row is padded to whole 32-bit words: a width of 33 takes (33 + 31) / 32 × 4 = 8 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    // Divides instead of multiplying rows by stride, so a huge height cannot overflow the product.
    check((dib.size() - rowsAt) / stride >= rows, "rows past the end");

    InkBitmap bitmap;
    bitmap.width = width;
    bitmap.height = static_cast<int>(rows);
    bitmap.ink.resize(static_cast<std::size_t>(width) * rows);
    const bool bottomUp = height > 0;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::size_t stored = bottomUp ? rows - 1 - y : y;
        const std::uint8_t* row = dib.data() + rowsAt + stored * stride;
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            // The leftmost pixel is the high bit: x = 9 reads bit 6 of byte 1.
            const unsigned index = (row[x / 8] >> (7 - x % 8)) & 1U;
            // An index past a one-colour palette takes the first colour.
            bitmap.ink[y * static_cast<std::size_t>(width) + x] = dark[index < colours ? index : 0];
        }
    }
    return bitmap;
}

}  // namespace

ReadValue<InkBitmap> readSymbolDib(std::span<const std::uint8_t> dib) {
    try {
        return ReadValue<InkBitmap>::success(parse(dib));
    } catch (const DibError& e) {
        return ReadValue<InkBitmap>::failure(text::W("Hibás vonalkódkép: ") + e.what());
    } catch (const std::bad_alloc&) {
        return ReadValue<InkBitmap>::failure(text::W("Hibás vonalkódkép: túl nagy"));
    }
}

}  // namespace zeno::print::barcode
