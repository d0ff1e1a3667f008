/*
 * Turns a byte string into a PDF417 symbol with zint and returns it as a one-bit
 * device-independent bitmap with its size, rows, data columns and error-correction level. Without
 * a wanted aspect, zint picks the column count. With one, every count from 1 to kMaxColumns is
 * encoded and the symbol whose height : width lies closest is kept. The chosen symbol is
 * rasterised by zint and repacked by toDib into header, two-entry palette and bottom-up rows. A
 * memory failure anywhere gives outOfMemory; anything else zint rejects gives refused.
 */
#include "pdf417_image.h"

#include <zint.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace zeno::pdfenc {
namespace {

constexpr int kMaxColumns = 30;             // PDF417 data columns
constexpr float kOnePixelPerModule = 0.5f;  // zint's raster draws 2 pixels per module at scale 1
constexpr std::size_t kHeaderBytes = 40;    // BITMAPINFOHEADER
constexpr std::size_t kPaletteBytes = 8;    // two RGBQUAD entries

// Frees the zint symbol on every return path, including the early ones in encodeWithColumns.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// symbol is null unless status is ok.
struct Encoded {
    EncodeStatus status = EncodeStatus::refused;
    Symbol symbol;
};

// columns 0 lets zint choose. zint widens a symbol that would need more than 90 rows (a
// warning, not an error), so the columns actually used are read back from the width.
Encoded encodeWithColumns(std::span<const std::uint8_t> bytes, int eccLevel, int columns) {
    Symbol symbol(ZBarcode_Create());
    // A failed ZBarcode_Create is reported as out of memory.
    if (!symbol) return {EncodeStatus::outOfMemory, nullptr};
    symbol->symbology = BARCODE_PDF417;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = eccLevel;
    symbol->option_2 = columns;
    symbol->scale = kOnePixelPerModule;
    symbol->output_options = BARCODE_QUIET_ZONES;
    const int rc = ZBarcode_Encode(symbol.get(), bytes.data(), static_cast<int>(bytes.size()));
    // The memory error is tested first because it is itself at or above ZINT_ERROR; codes below
    // ZINT_ERROR are warnings and the symbol is kept.
    if (rc == ZINT_ERROR_MEMORY) return {EncodeStatus::outOfMemory, nullptr};
    if (rc >= ZINT_ERROR) return {EncodeStatus::refused, nullptr};
    return {EncodeStatus::ok, std::move(symbol)};
}

// How far the symbol's height : width is from the wanted one (0 = exact; a symbol twice too
// high is as far as one twice too low).
double aspectDistance(const zint_symbol& symbol, Aspect wanted) {
    // Example: a symbol 20 high and 100 wide against a wanted 1:4 gives 0.2 / 0.25 = 0.8 and a
    // distance of |ln 0.8| ≈ 0.22. Twice too high or twice too low both give ln 2 ≈ 0.69.
    const double actual = static_cast<double>(symbol.height) / symbol.width;
    const double target = static_cast<double>(wanted.height) / wanted.width;
    return std::abs(std::log(actual / target));
}

Encoded encodeClosestTo(std::span<const std::uint8_t> bytes, int eccLevel, Aspect wanted) {
    Encoded best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int columns = 1; columns <= kMaxColumns; ++columns) {
        Encoded candidate = encodeWithColumns(bytes, eccLevel, columns);
        // Running out of memory ends the search at once. A refused column count is skipped, and if
        // all are refused the default Encoded (refused, no symbol) is returned.
        if (candidate.status == EncodeStatus::outOfMemory) return candidate;
        if (candidate.status != EncodeStatus::ok) continue;
        const double distance = aspectDistance(*candidate.symbol, wanted);
        // The strict comparison keeps the smaller column count on a tie.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = std::move(candidate);
        }
    }
    return best;
}

void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// zint's raster is top-down RGB, 3 bytes a pixel; a pixel is dark when its red is.
std::vector<std::uint8_t> toDib(const zint_symbol& symbol) {
    const auto width = static_cast<std::size_t>(symbol.bitmap_width);
    const auto height = static_cast<std::size_t>(symbol.bitmap_height);
    // One-bit rows are padded to a multiple of 4 bytes: a width of 100 pixels gives (100 + 31) /
    // 32 * 4 = 16 bytes.
    const std::size_t stride = (width + 31) / 32 * 4;
    const std::size_t bitsBytes = stride * height;
    std::vector<std::uint8_t> dib;
    dib.reserve(kHeaderBytes + kPaletteBytes + bitsBytes);
    const auto put32 = [&dib](std::size_t value) {
        putLe(dib, static_cast<std::uint32_t>(value), 4);
    };
    put32(kHeaderBytes);  // biSize
    put32(width);         // biWidth
    put32(height);        // biHeight (positive: bottom-up)
    putLe(dib, 1, 2);     // biPlanes
    putLe(dib, 1, 2);     // biBitCount
    put32(0);             // biCompression = BI_RGB
    put32(bitsBytes);     // biSizeImage
    put32(0);             // biXPelsPerMeter
    put32(0);             // biYPelsPerMeter
    put32(2);             // biClrUsed
    put32(2);             // biClrImportant
    put32(0x00000000);    // palette 0: black
    put32(0x00FFFFFF);    // palette 1: white
    const std::size_t bitsAt = dib.size();
    // The zero fill makes every pixel palette entry 0 (black), so only light pixels need setting.
    dib.resize(bitsAt + bitsBytes, 0);
    for (std::size_t y = 0; y < height; ++y) {
        const unsigned char* pixels = symbol.bitmap + y * width * 3;
        // Raster row y goes to bitmap row height − 1 − y because the positive height stores rows
        // bottom-up.
        std::uint8_t* row = dib.data() + bitsAt + (height - 1 - y) * stride;
        for (std::size_t x = 0; x < width; ++x) {
            const bool dark = pixels[x * 3] < 128;
            // The leftmost pixel is the high bit: x = 9 sets bit 0x40 of byte 1.
            if (!dark) row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
    }
    return dib;
}

}  // namespace

// Accepts "height:width" with each part 1 to 4 decimal digits and above zero: "3:10" gives {3,
// 10}. "0:5", "12345:1", "3:", "a:1" and "3:4:5" give nullopt.
std::optional<Aspect> parseAspect(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto parsePart = [](std::string_view part) -> std::optional<int> {
        int value = 0;
        if (part.empty() || part.size() > 4) return std::nullopt;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (error != std::errc{} || end != part.data() + part.size() || value <= 0) {
            return std::nullopt;
        }
        return value;
    };
    const auto height = parsePart(text.substr(0, colon));
    const auto width = parsePart(text.substr(colon + 1));
    if (!height || !width) return std::nullopt;
    return Aspect{*height, *width};
}

EncodeResult encodeSymbol(std::span<const std::uint8_t> bytes, int eccLevel,
                          std::optional<Aspect> aspect) {
    // Empty or over-long input is refused before any zint call, which also keeps the size within
    // the int passed to ZBarcode_Encode.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(ZINT_MAX_DATA_LEN)) {
        return {EncodeStatus::refused, {}};
    }
    Encoded encoded =
        aspect ? encodeClosestTo(bytes, eccLevel, *aspect) : encodeWithColumns(bytes, eccLevel, 0);
    if (encoded.status != EncodeStatus::ok) return {encoded.status, {}};
    zint_symbol& symbol = *encoded.symbol;
    // Draws the chosen symbol unrotated into symbol.bitmap; the size checks below guard toDib's
    // reads.
    const int rc = ZBarcode_Buffer(&symbol, 0);
    if (rc == ZINT_ERROR_MEMORY) return {EncodeStatus::outOfMemory, {}};
    if (rc >= ZINT_ERROR || symbol.bitmap == nullptr || symbol.bitmap_width <= 0 ||
        symbol.bitmap_height <= 0) {
        return {EncodeStatus::refused, {}};
    }
    // toDib and the vector moves can throw bad_alloc, which is reported as outOfMemory rather than
    // escaping.
    try {
        SymbolImage image;
        image.dib = toDib(symbol);
        image.width = symbol.bitmap_width;
        image.height = symbol.bitmap_height;
        image.rows = symbol.rows;
        // Example: a width of 137 modules gives (137 − 69) / 17 = 4 data columns.
        image.columns = (symbol.width - 69) / 17;  // start, stop and row indicators: 69 modules
        // The level is read from the symbol after encoding, not from the eccLevel argument.
        image.eccLevel = symbol.option_1;
        return {EncodeStatus::ok, std::move(image)};
    } catch (const std::bad_alloc&) {
        return {EncodeStatus::outOfMemory, {}};
    }
}

}  // namespace zeno::pdfenc
