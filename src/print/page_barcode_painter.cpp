/*
 * Turns a page's barcode records into ink bitmaps and later draws them.
 * PageBarcodePainter::prepare gathers the page's records and encodes each through encodeRecord,
 * which uses either the general PDF417 control or the shared authority encoder; it stops at the
 * first failure. The bitmaps go into a PageSymbols together with the base block's rectangle and
 * the page orientation. PageSymbols::draw then places each bitmap from those stored values and the
 * lowest edge it is given.
 */
#include "print/page_barcode_painter.h"

#include <QColor>
#include <QPoint>

#include <algorithm>
#include <utility>

#include "form/form_model.h"
#include "form/paint/paint_canvas.h"
#include "form/paint/paint_target.h"
#include "print/barcode/barcode_records.h"
#include "print/barcode/pdf417_control.h"
#include "print/pdf417_painting.h"

namespace zeno::print {
namespace {

// The sheet a failure belongs to: form, page and, on a dynamic page, the instance.
std::string sheetName(const form::TNY& form, const form::TPG& page) {
    std::string name = form.FormId + " - " + page.props().PID;
    // Instances count from 0 but are shown from 1, so instance 2 reads " / 3".
    if (page.Dynamic()) name += " / " + std::to_string(page.CurrentInstance + 1);
    return name;
}

}  // namespace

PageBarcodePainter::PageBarcodePainter(std::set<std::uint16_t> osFields, Authority authority)
    : osFields_(std::move(osFields)), authority_(std::move(authority)) {}

ReadValue<barcode::InkBitmap> PageBarcodePainter::encodeRecord(const std::string& record,
                                                               BarcodeEncoder encoder) const {
    if (encoder == BarcodeEncoder::General) {
        return barcode::TPDF417::forRecord(record).encode();
    }
    // The load result kept from the constructor is reused, so a failed load fails every
    // authority-mode record with the same message.
    if (!authority_.ok) return ReadValue<barcode::InkBitmap>::failure(authority_.message);
    return authority_.value->encode(record);
}

ReadValue<std::unique_ptr<PageBarcodes>> PageBarcodePainter::prepare(
    const PageBarcodeRequest& request) {
    using Result = ReadValue<std::unique_ptr<PageBarcodes>>;
    if (request.form == nullptr || request.page == nullptr) {
        return Result::failure("page barcodes: no page");
    }
    const form::TNY& form = *request.form;
    const form::TPG& page = *request.page;
    const auto data = barcode::pageBarcodeData(form, page, request.printCode, osFields_);
    std::vector<barcode::InkBitmap> symbols;
    for (const std::string& record : data.records.records) {
        auto symbol = encodeRecord(record, request.encoder);
        // The failure is prefixed with the sheet name, and no symbol of this page is kept.
        if (!symbol.ok) return Result::failure(sheetName(form, page) + ": " + symbol.message);
        symbols.push_back(std::move(symbol.value));
    }
    const auto& base = page.BaseBlock().props();
    return Result::success(
        std::make_unique<PageSymbols>(std::move(symbols), data.records.emptyPayloadFallback,
                                      page.props().ORI == form::TPrinterOrientation::poLandscape,
                                      base.L, base.T, base.W, base.H));
}

PageSymbols::PageSymbols(std::vector<barcode::InkBitmap> symbols, bool emptyPayloadFallback,
                         bool landscape, int baseLeft, int baseTop, int baseWidth, int baseHeight)
    : symbols_(std::move(symbols)),
      emptyPayloadFallback_(emptyPayloadFallback),
      landscape_(landscape),
      baseLeft_(baseLeft),
      baseTop_(baseTop),
      baseWidth_(baseWidth),
      baseHeight_(baseHeight) {}

int PageSymbols::symbolLeft(int n) const {
    // Portrait page with a base width of 2000: symbol 0 at 1630, symbol 1 at 1260. Landscape page:
    // symbol 0 at 30, symbol 1 at 400.
    return landscape_ ? n * kSymbolSpacing + kLandscapeFirstSymbol
                      : baseWidth_ - (n + 1) * kSymbolSpacing;
}

int PageSymbols::symbolTop(int lowestEdge) const {
    // Base height 2800 and lowest edge 2000 give max(2000, 2600) + 20 = 2620; a lowest edge of
    // 2700 gives 2720.
    return std::max(lowestEdge, baseHeight_ - kSymbolAreaHeight) + kSymbolGap;
}

ReadResult PageSymbols::draw(form::paint::Canvas& canvas, const form::paint::PaintTarget& target,
                             int lowestEdge) {
    // Off the printer target nothing is drawn, and the call still succeeds.
    if (!target.printer()) return ReadResult::success();
    // A pixel of a symbol is a design unit, mapped as a picture of the base block is.
    const double stepX = target.fx;
    // Only the vertical step carries the print scale, so a compressed page makes the symbols
    // shorter but not narrower.
    const double stepY = target.fy * target.printScale / 100.0;
    const int top = target.posY(baseTop_ + symbolTop(lowestEdge));
    for (int n = 0; n < symbolCount(); ++n) {
        const QPoint origin(target.posX(baseLeft_ + symbolLeft(n)), top);
        drawInk(canvas, symbols_[static_cast<std::size_t>(n)], origin, stepX, stepY, Qt::black);
    }
    return ReadResult::success();
}

}  // namespace zeno::print
