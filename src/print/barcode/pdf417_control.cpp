/*
 * Builds and runs the program's own PDF417 control. forRecord fills a TPDF417 with the
 * general-mode record settings. encode clears the current edges, asks codewords for the
 * byte-compaction codewords, lays them out with moduleMatrix and paints them through symbolBitmap,
 * and only then records the bitmap's size as CurrentX and CurrentY. codewords refuses any mode,
 * truncation or macro segment it cannot build, so encode fails with that message and leaves both
 * edges at 0. symbolBitmap fills pixel spans for each row's runs of bar modules, then copies the
 * row's first pixel line down its inked height.
 */
#include "print/barcode/pdf417_control.h"

#include <algorithm>
#include <span>
#include <utility>

namespace zeno::print::barcode {
namespace {

constexpr int kShortRecord = 100;  // fewer bytes: 5 columns
constexpr int kLongRecord = 275;   // more bytes: 15 columns

// Views the string's bytes in place, so the span is only good while `text` stays unchanged.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

TPDF417 TPDF417::forRecord(std::string record) {
    TPDF417 control;
    const auto length = record.size();
    control.Code = std::move(record);
    control.PDFMode = TEncoding::PDF_BINARY;
    control.PDFECLevel = 4;
    control.PDFTruncated = false;
    control.LeftMargin = 0;
    control.TopMargin = 0;
    control.PDFRows = 1;
    // Worked: 99 bytes give 5 columns, 100 and 275 give 10, and 276 give 15.
    control.PDFColumns = length < kShortRecord ? 5 : length <= kLongRecord ? 10 : 15;
    control.BarWidthPixels = 1;
    control.BarHeightPixels = 3;
    return control;
}

ReadValue<Pdf417Codewords> TPDF417::codewords() const {
    // Any macro segment of 0 or more counts as macro PDF417, so byte compaction works only once
    // resetMacroPDF, or the default, has left it at -1.
    if (PDFMode != TEncoding::PDF_BINARY || PDFTruncated || PDFMacroSegment >= 0) {
        return ReadValue<Pdf417Codewords>::failure(
            "PDF417: only byte compaction without macro and truncation is built");
    }
    return encodeCodewords(bytesOf(Code),
                           Pdf417Settings{PDFColumns, PDFECLevel, PDFRows, PDFMaxRows});
}

ReadValue<InkBitmap> TPDF417::encode() {
    // Cleared first, so a failed encode leaves both edges at 0.
    currentX_ = 0;
    currentY_ = 0;
    const auto encoded = codewords();
    if (!encoded.ok) return ReadValue<InkBitmap>::failure(encoded.message);
    // Module sizes below 1 pixel and negative margins are raised to those floors rather than
    // rejected.
    InkBitmap bitmap =
        symbolBitmap(moduleMatrix(encoded.value), std::max(1, BarWidthPixels),
                     std::max(1, BarHeightPixels), std::max(0, LeftMargin), std::max(0, TopMargin),
                     HorizontalPixelShaving, VerticalPixelShaving);
    currentX_ = bitmap.width;
    currentY_ = bitmap.height;
    return ReadValue<InkBitmap>::success(std::move(bitmap));
}

void TPDF417::resetMacroPDF() {
    PDFMacroSegment = -1;
    PDFMacroSegmentCount = 0;
    MacroPDFLastSegment = false;
    PDFMacroFileName.clear();
    PDFMacroFileId.clear();
    PDFMacroTimeStamp.clear();
    PDFMacroSender.clear();
    PDFMacroAddresse.clear();
    PDFMacroFileSize = 0;
}

InkBitmap symbolBitmap(const Pdf417Matrix& matrix, int moduleWidth, int rowHeight, int left,
                       int top, int shaveX, int shaveY) {
    InkBitmap bitmap;
    bitmap.width = left + matrix.width * moduleWidth;
    bitmap.height = top + matrix.rows * rowHeight;
    bitmap.ink.assign(static_cast<std::size_t>(bitmap.width * bitmap.height), 0);
    const int inkHeight = std::clamp(rowHeight - shaveY, 1, rowHeight);
    for (int row = 0; row < matrix.rows; ++row) {
        std::uint8_t* line =
            bitmap.ink.data() + static_cast<std::size_t>((top + row * rowHeight) * bitmap.width);
        int x = 0;
        while (x < matrix.width) {
            if (!matrix.bar(row, x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < matrix.width && matrix.bar(row, x)) ++x;
            const int from = left + start * moduleWidth;
            const int to = std::max(from + 1, left + x * moduleWidth - std::max(0, shaveX));
            std::fill(line + from, line + to, std::uint8_t{1});
        }
        for (int y = 1; y < inkHeight; ++y) {
            std::copy_n(line, bitmap.width, line + static_cast<std::size_t>(y * bitmap.width));
        }
    }
    return bitmap;
}

}  // namespace zeno::print::barcode
