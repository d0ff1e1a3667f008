// The seam between the print engine and a page's barcode symbols. Before a page is painted the
// engine asks the source for the page's symbols (whether there are any decides the vertical
// compression); after the page's elements it has them drawn below the lowest element. The
// barcode side builds the page text, the records and the symbols; the print engine knows nothing
// of them but this.
#pragma once

#include "platform/read_result.h"

#include <memory>
#include <string>

namespace zeno::form {
class TNY;
class TPG;
}  // namespace zeno::form

namespace zeno::form::paint {
class Canvas;
struct PaintTarget;
}  // namespace zeno::form::paint

namespace zeno::print {

// Which encoder makes the symbols: the outside library in the authority's mode, our own PDF417
// encoder in general mode.
enum class BarcodeEncoder { Authority, General };

// What a page's symbols depend on besides the page: the page shows the instance being printed.
struct PageBarcodeRequest {
    const form::TNY* form = nullptr;
    const form::TPG* page = nullptr;
    std::string printCode;  // PrintCode: 8 characters
    BarcodeEncoder encoder = BarcodeEncoder::Authority;
};

// A page's records, encoded and ready to draw.
class PageBarcodes {
  public:
    virtual ~PageBarcodes() = default;

    // Symbols this page carries; 0 means the page is neither compressed nor given symbols.
    virtual int symbolCount() const = 0;
    // The payload needed more symbols than the page holds: one record with an empty payload.
    virtual bool emptyPayloadFallback() const = 0;
    // Draws the symbols onto the printer or print-picture target; `lowestEdge` is the lowest
    // bottom edge of the page's elements in design units, before compression (the target
    // carries the compression as its print scale). A failure names the sheet's failing call.
    virtual ReadResult draw(form::paint::Canvas& canvas, const form::paint::PaintTarget& target,
                            int lowestEdge) = 0;
};

// Prepares a page's symbols; a failure (an encoder that fails, data that do not fit) stops the
// print with its message.
class PageBarcodeSource {
  public:
    virtual ~PageBarcodeSource() = default;
    virtual ReadValue<std::unique_ptr<PageBarcodes>> prepare(const PageBarcodeRequest& request) = 0;
};

}  // namespace zeno::print
