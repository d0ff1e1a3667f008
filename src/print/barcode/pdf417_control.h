// TPDF417: our own PDF417 encoder as the program sees it, with its published properties and
// their defaults. It encodes `Code` in byte compaction and yields the symbol as an ink bitmap
// at LeftMargin, TopMargin with modules BarWidthPixels × BarHeightPixels; CurrentX and CurrentY
// are then the symbol's right and bottom edge. Text and numeric compaction, truncated and macro
// PDF417 are not built: asking for one fails. Painting onto a canvas is paintBarcode
// (print/pdf417_painting.h).
#pragma once

#include "platform/read_result.h"
#include "print/barcode/ink_bitmap.h"
#include "print/barcode/pdf417.h"

#include <cstdint>
#include <string>

namespace zeno::print::barcode {

enum class TEncoding { PDF_BINARY, PDF_TEXT, PDF_NUMERIC };

class TPDF417 {
  public:
    bool AutoFit = true;
    int offsetX = 0;
    int offsetY = 0;
    std::string Code = "This is a PDF417 Barcode";  // bytes, encoded unchanged
    TEncoding PDFMode = TEncoding::PDF_BINARY;
    int PDFECLevel = 0;
    int PDFColumns = 10;  // outside 1..30: 1
    int PDFRows = 0;      // the fewest rows
    int PDFMaxRows = 0;   // 0: no limit besides 90
    bool PDFTruncated = false;
    int PDFMacroSegment = -1;  // -1: no macro PDF417
    int PDFMacroSegmentCount = 0;
    bool MacroPDFLastSegment = false;
    std::string PDFMacroFileName;
    std::string PDFMacroFileId;
    std::string PDFMacroTimeStamp;
    std::string PDFMacroSender;
    std::string PDFMacroAddresse;
    int PDFMacroFileSize = 0;
    int HorizontalPixelShaving = 0;
    int VerticalPixelShaving = 0;
    int TopMargin = 10;
    int LeftMargin = 10;
    int BarWidthPixels = 1;
    int BarHeightPixels = 7;
    std::uint32_t BackColor = 0x00FFFFFF;  // 0x00BBGGRR
    std::uint32_t BarColor = 0x00000000;

    // The right and bottom edge of the symbol encoded last (0 before one is, or after a
    // failure).
    int CurrentX() const { return currentX_; }
    int CurrentY() const { return currentY_; }

    // The settings the program encodes a barcode record with in general mode: byte compaction,
    // level 4, no margins, at least 1 row, 5 columns under 100 bytes, 10 up to 275, 15 above;
    // modules 1 × 3 pixels.
    static TPDF417 forRecord(std::string record);

    // The symbol of `Code`: a bitmap of CurrentX × CurrentY pixels, ink where the bars are
    // (margins and shaving included). A failure's message is the text shown instead of the
    // symbol (the "Configuration not posible, …" texts, or a mode that is not built).
    ReadValue<InkBitmap> encode();
    // The codewords alone, under the same settings.
    ReadValue<Pdf417Codewords> codewords() const;
    // Back to no macro PDF417.
    void resetMacroPDF();

  private:
    int currentX_ = 0;
    int currentY_ = 0;
};

// The modules of a symbol as a bitmap: each module moduleWidth × rowHeight pixels, `left` and
// `top` pixels of no ink before it, each bar `shaveX` pixels narrower (never below one pixel)
// and each row `shaveY` pixels lower.
InkBitmap symbolBitmap(const Pdf417Matrix& matrix, int moduleWidth, int rowHeight, int left = 0,
                       int top = 0, int shaveX = 0, int shaveY = 0);

}  // namespace zeno::print::barcode
