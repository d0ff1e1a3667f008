// One PDF417 symbol made with libzint and drawn as a packed 1-bit DIB (the image format of the
// encoder library, described in pdfenc.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zeno::pdfenc {

// Wanted height : width of a symbol, both positive.
struct Aspect {
    int height = 0;
    int width = 0;
};

// "H:W" with two positive whole numbers of at most four digits each; nullopt otherwise.
std::optional<Aspect> parseAspect(std::string_view text);

struct SymbolImage {
    std::vector<std::uint8_t> dib;  // header, palette and rows
    int width = 0;                  // pixels, quiet zone included
    int height = 0;
    int rows = 0;
    int columns = 0;
    int eccLevel = 0;
};

enum class EncodeStatus { ok, refused, outOfMemory };

struct EncodeResult {
    EncodeStatus status = EncodeStatus::refused;
    SymbolImage image;
};

// Encodes the bytes unchanged (raw data mode). eccLevel -1 lets the encoder choose by the amount
// of data. With an aspect, every column count from 1 to 30 is tried and the symbol whose height
// (rows × row height, in module widths) to width (in modules, quiet zone left out) comes
// closest to it is kept; the first such count wins a tie. Without one the encoder chooses.
EncodeResult encodeSymbol(std::span<const std::uint8_t> bytes, int eccLevel,
                          std::optional<Aspect> aspect);

}  // namespace zeno::pdfenc
