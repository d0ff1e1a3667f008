// Reading symbols back in the tests: a module matrix as grey pixels on white paper, any grey
// image read by zxing-cpp as PDF417, and libzint's module rows for the same bytes.
#pragma once

#include <ZXing/ReadBarcode.h>
#include <zint.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "print/barcode/pdf417.h"

namespace zeno::print::barcode::test {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;  // 0 black .. 255 white, row by row
};

// The matrix with each module moduleWidth × 3·moduleWidth pixels and a white quiet zone of
// four modules round it.
inline GreyImage paperOf(const Pdf417Matrix& matrix, int moduleWidth = 2) {
    const int quiet = 4 * moduleWidth;
    const int rowHeight = 3 * moduleWidth;
    GreyImage image;
    image.width = matrix.width * moduleWidth + 2 * quiet;
    image.height = matrix.rows * rowHeight + 2 * quiet;
    image.grey.assign(static_cast<std::size_t>(image.width * image.height), 255);
    for (int y = 0; y < matrix.rows * rowHeight; ++y) {
        for (int x = 0; x < matrix.width * moduleWidth; ++x) {
            if (matrix.bar(y / rowHeight, x / moduleWidth)) {
                image.grey[static_cast<std::size_t>((y + quiet) * image.width + x + quiet)] = 0;
            }
        }
    }
    return image;
}

inline ZXing::Results readAllPdf417(const std::uint8_t* grey, int width, int height,
                                    int bytesPerLine) {
    const ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum, bytesPerLine);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417).setTryHarder(true);
    return ZXing::ReadBarcodes(view, hints);
}

inline ZXing::Result readPdf417(const GreyImage& image) {
    const ZXing::ImageView view(image.grey.data(), image.width, image.height,
                                ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417).setTryHarder(true);
    return ZXing::ReadBarcode(view, hints);
}

inline std::vector<std::uint8_t> bytesOf(const ZXing::Result& result) {
    const ZXing::ByteArray& bytes = result.bytes();
    return {bytes.begin(), bytes.end()};
}

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// libzint's symbol for the bytes at the columns and level as a module matrix; rows 0 when it
// refuses them.
inline Pdf417Matrix zintMatrix(std::span<const std::uint8_t> bytes, int columns, int eccLevel) {
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    symbol->symbology = BARCODE_PDF417;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = eccLevel;
    symbol->option_2 = columns;
    Pdf417Matrix matrix;
    if (ZBarcode_Encode(symbol.get(), bytes.data(), static_cast<int>(bytes.size())) >= ZINT_ERROR) {
        return matrix;
    }
    matrix.rows = symbol->rows;
    matrix.width = symbol->width;
    matrix.modules.resize(static_cast<std::size_t>(matrix.rows * matrix.width));
    for (int row = 0; row < matrix.rows; ++row) {
        for (int x = 0; x < matrix.width; ++x) {
            matrix.modules[static_cast<std::size_t>(row * matrix.width + x)] =
                (symbol->encoded_data[row][x >> 3] >> (x & 7)) & 1;
        }
    }
    return matrix;
}

}  // namespace zeno::print::barcode::test
