// The page barcodes of a print (the barcode side of page_barcodes.h): for each sheet the page
// text, its records and one symbol per record, made by the encoder the request names; drawn
// below the page's lowest element, symbol n at base-block width − (n + 1) × 370 on a portrait
// page (right to left) and at n × 370 + 30 on a landscape one, with the page's vertical scale.
// Only the ink of a symbol is drawn, cropped to the symbol itself, so that no symbol covers a
// neighbour or runs past the page; nothing is drawn off the printer and print-picture targets.
#pragma once

#include "print/barcode/authority_encoder.h"
#include "print/barcode/ink_bitmap.h"
#include "print/page_barcodes.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zeno::print {

// Where symbol n of a page stands, in design units of the base block.
inline constexpr int kSymbolSpacing = 370;
inline constexpr int kLandscapeFirstSymbol = 30;
inline constexpr int kSymbolAreaHeight =
    200;                               // the symbols stand at least this high from the bottom
inline constexpr int kSymbolGap = 20;  // below the lowest element

class PageBarcodePainter final : public PageBarcodeSource {
  public:
    using Authority = ReadValue<std::shared_ptr<barcode::AuthorityEncoder>>;

    // `osFields`: the calculated fields whose formula begins with "$os" (page_text.h).
    // `authority`: the authority's encoder as loaded (the program folder's by default); when it
    // could not be loaded, its message fails every page that asks for it.
    explicit PageBarcodePainter(std::set<std::uint16_t> osFields = {},
                                Authority authority = barcode::AuthorityEncoder::shared());

    ReadValue<std::unique_ptr<PageBarcodes>> prepare(const PageBarcodeRequest& request) override;

  private:
    ReadValue<barcode::InkBitmap> encodeRecord(const std::string& record,
                                               BarcodeEncoder encoder) const;

    std::set<std::uint16_t> osFields_;
    Authority authority_;
};

// A page's encoded symbols and how to place them.
class PageSymbols final : public PageBarcodes {
  public:
    PageSymbols(std::vector<barcode::InkBitmap> symbols, bool emptyPayloadFallback, bool landscape,
                int baseLeft, int baseTop, int baseWidth, int baseHeight);

    int symbolCount() const override { return static_cast<int>(symbols_.size()); }
    bool emptyPayloadFallback() const override { return emptyPayloadFallback_; }
    ReadResult draw(form::paint::Canvas& canvas, const form::paint::PaintTarget& target,
                    int lowestEdge) override;

    // Symbol n's top-left corner in design units for the page's lowest edge.
    int symbolLeft(int n) const;
    int symbolTop(int lowestEdge) const;

  private:
    std::vector<barcode::InkBitmap> symbols_;
    bool emptyPayloadFallback_ = false;
    bool landscape_ = false;
    int baseLeft_ = 0;
    int baseTop_ = 0;
    int baseWidth_ = 0;
    int baseHeight_ = 0;
};

}  // namespace zeno::print
