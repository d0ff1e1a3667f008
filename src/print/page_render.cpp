/*
 * Paints one page instance onto the preview, the printer or a print picture. showPage first asks
 * the barcode source for the page's symbols, because whether there are any decides the compression
 * scale from lowestEdge and compressionScale. It then builds the paint target and paints the
 * blocks and their elements, the field codes, the symbols and finally the footer, each on top of
 * the previous. A failure while preparing or drawing the symbols ends the call with that result,
 * and nothing after it is painted. On the picture path everything goes to a PicturePage that is
 * handed to the device at the end.
 */
#include "print/page_render.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <optional>

#include "form/form_model.h"
#include "form/paint/element_painter.h"
#include "platform/text_codec.h"
#include "print/footer.h"
#include "print/page_barcodes.h"
#include "print/print_device.h"

namespace zeno::print {
namespace {

using form::ElementKind;
using form::TBL;
using form::TDE;
using form::TPG;
namespace paint = form::paint;

// The design size of a page on the preview and the picture: the base block less its border.
QSize designSize(const TPG& page) {
    const auto& base = page.BaseBlock().props();
    // A base width of 2040 gives 2000; a size of 40 or less still gives 1, so the fx and fy
    // divisions never divide by zero.
    return {std::max(1, base.W - 40), std::max(1, base.H - 40)};
}

int bottomOf(const form::TElement& element) {
    switch (element.kind()) {
        case ElementKind::Field: {
            const auto& p = static_cast<const TDE&>(element).props();
            return p.T + p.H;
        }
        case ElementKind::Text: {
            const auto& p = static_cast<const form::TTE&>(element).props();
            return p.T + p.H;
        }
        case ElementKind::Picture: {
            const auto& p = static_cast<const form::TPI&>(element).props();
            return p.T + p.H;
        }
        case ElementKind::Rectangle: {
            const auto& p = static_cast<const form::TSU&>(element).props();
            return p.T + p.H;
        }
        // Other kinds add nothing to the lowest edge.
        default:
            return 0;
    }
}

// A field of a dynamic page that is not printed but shown on the first or last page only: its
// value on that instance, an empty box on the others. Any other printed field shows its value.
paint::FieldState printedState(const TDE& field, int instance, int lastInstance) {
    const auto& p = field.props();
    paint::FieldState state;
    if (field.form().FillMode && !p.PRN && p.FLP) {
        state.blank = !((p.FPF && instance == 0) || (p.LPF && instance == lastInstance));
    }
    return state;
}

// Block by block: the block, its rectangles, pictures, texts, then its fields.
void paintBlocks(paint::Canvas& canvas, const TPG& page, int instance,
                 const paint::PaintTarget& target, bool codeFrames) {
    // One paint state is shared by every block and element of the page, so whatever one paint call
    // leaves in it reaches the later ones.
    paint::PaintState state;
    // A page that is not dynamic counts as one instance, so instance 0 is both its first and its
    // last.
    const int lastInstance = page.Dynamic() ? page.InstanceCount - 1 : 0;
    for (const auto& block : page.blocks()) {
        const bool base = block.get() == &page.BaseBlock();
        paint::paintBlock(canvas, *block, target, state, {base, codeFrames});
        // Each kind is a separate pass over the block's children. Within a block, fields therefore
        // paint over texts, texts over pictures and pictures over rectangles, whatever their order
        // among the children.
        for (const ElementKind kind : {ElementKind::Rectangle, ElementKind::Picture,
                                       ElementKind::Text, ElementKind::Field}) {
            for (const auto& child : block->children()) {
                if (child->kind() != kind) continue;
                switch (kind) {
                    case ElementKind::Rectangle:
                        paint::paintRectangle(canvas, static_cast<const form::TSU&>(*child),
                                              target);
                        break;
                    case ElementKind::Picture:
                        paint::paintPicture(canvas, static_cast<const form::TPI&>(*child), target,
                                            state);
                        break;
                    case ElementKind::Text:
                        paint::paintText(canvas, static_cast<const form::TTE&>(*child), target);
                        break;
                    default: {
                        const auto& field = static_cast<const TDE&>(*child);
                        paint::paintField(canvas, field, target, state,
                                          printedState(field, instance, lastInstance));
                        break;
                    }
                }
            }
        }
    }
}

// The field codes: 8 pt black on white. The first coded field of a block puts the first seven
// characters of its code at the block's corner; every coded field puts the rest at its own
// corner, kept inside the block's right edge. Positions map as the painting maps them.
void paintFieldCodes(paint::Canvas& canvas, const TPG& page, const paint::PaintTarget& target) {
    const paint::PaintFont font{"Arial", 8, target.fontDpi(), 0, 0};
    const auto write = [&](QPoint at, const std::string& code) {
        const QString line = QString::fromStdString(text::toUtf8(code));
        canvas.fillRect(QRect(at, canvas.textSize(line, font)), Qt::white);
        canvas.drawText(at, line, font, Qt::black);
    };
    for (const auto& block : page.blocks()) {
        const auto& b = block->props();
        const bool base = block.get() == &page.BaseBlock();
        bool first = true;
        for (const auto& child : block->children()) {
            if (child->kind() != ElementKind::Field) continue;
            const auto& field = static_cast<const TDE&>(*child);
            const std::string code = field.CID();
            if (code.empty()) continue;
            if (first) {
                // The base block's codes go at the mapped point (3, 3) instead of at the block's
                // own position.
                const QPoint corner = base ? QPoint(target.mapX(3), target.mapY(3))
                                           : QPoint(target.posX(b.L), target.posY(b.T));
                write(corner, code.substr(0, 7));
                first = false;
            }
            // Example: for a block's first coded field, the code "ABCDEFGHIJ" writes "ABCDEFG" at
            // the block corner and "HIJ" at the field's own corner. A code of 7 characters or
            // fewer gives only the first part.
            if (code.size() <= 7) continue;
            const std::string rest = code.substr(7);
            const auto& p = field.props();
            int x = target.posX(b.L + p.L);
            const int right = target.posX(b.L + b.W);
            const int width =
                canvas.textSize(QString::fromStdString(text::toUtf8(rest)), font).width();
            // Shifts the text left so it ends at the block's right edge; a text wider than the
            // block then starts left of the block.
            if (x + width > right) x = right - width;
            write(QPoint(x, target.posY(b.T + p.T)), rest);
        }
    }
}

}  // namespace

int lowestEdge(const TPG& page) {
    int lowest = 0;
    for (const auto& block : page.blocks()) {
        // Blocks other than the base block count with their whole bottom edge, and their elements
        // are not looked at.
        if (block.get() != &page.BaseBlock()) {
            lowest = std::max(lowest, block->props().T + block->props().H);
            continue;
        }
        for (const auto& child : block->children()) lowest = std::max(lowest, bottomOf(*child));
    }
    return lowest;
}

int compressionScale(int pageHeight, int lowest, bool symbols) {
    // Worked: a page height of 2800 and a lowest edge of 2900, with symbols, give (2800 − 180) ×
    // 100 / 2900 = 90. Without symbols, or when the content already ends at least 180 units above
    // the bottom, the scale stays 100.
    if (!symbols || lowest <= 0 || pageHeight - 180 >= lowest) return 100;
    return std::max(1, (pageHeight - 180) * 100 / lowest);
}

ShownPage showPage(const TPG& page, int instance, PrintDevice& device,
                   const PrintSettings& settings, PageBarcodeSource* barcodes) {
    ShownPage shown;
    std::unique_ptr<PageBarcodes> symbols;
    // Prepared before anything is painted, so a failing source stops the page with nothing drawn.
    if (settings.printBarcode && barcodes != nullptr) {
        ReadValue<std::unique_ptr<PageBarcodes>> prepared =
            barcodes->prepare({&page.form(), &page, settings.printCode, settings.encoder});
        if (!prepared.ok) {
            shown.result = ReadResult::failure(prepared.message);
            return shown;
        }
        symbols = std::move(prepared.value);
    }
    shown.symbols = symbols ? symbols->symbolCount() : 0;
    shown.emptyPayload = symbols && symbols->emptyPayloadFallback();
    const int lowest = lowestEdge(page);
    shown.scale = compressionScale(page.BaseBlock().props().H, lowest, shown.symbols > 0);

    // The target: the preview's design units, the picture's design size, or the printable area.
    const bool picture = settings.asPicture && !device.preview();
    paint::PaintTarget target;
    QSize size = designSize(page);
    int dpi = 96;
    if (device.preview()) {
        target = paint::previewTarget(shown.scale);
    } else {
        target.kind = paint::TargetKind::Printer;
        target.printScale = shown.scale;
        target.printing = true;
        target.landscape = paint::pagePaper(page).landscape;
        if (!picture) {
            size = device.printableSize();
            dpi = device.resolution();
        }
        target.printerDpi = dpi;
        // On the picture path the size is the design size, so fx and fy are 1 and dpi stays 96. On
        // the plain printer, fx and fy map design units to printable pixels.
        target.fx = static_cast<double>(size.width()) / designSize(page).width();
        target.fy = static_cast<double>(size.height()) / designSize(page).height();
    }
    target.blackWhite = settings.blackWhite;
    target.blockBackgroundOff = settings.blockBackgroundOff;

    std::optional<PicturePage> picturePage;
    if (picture) picturePage.emplace(size);
    paint::Canvas& canvas = picture ? picturePage->canvas() : device.canvas();

    // The code frames also need the page's PRN flag; the field codes painted below do not.
    const bool codes = settings.fieldCodes && page.props().PRN && !device.preview();
    paintBlocks(canvas, page, instance, target, codes);
    if (settings.fieldCodes && !device.preview()) paintFieldCodes(canvas, page, target);
    if (symbols && shown.symbols > 0) {
        if (ReadResult drawn = symbols->draw(canvas, target, lowest); !drawn.ok) {
            shown.result = drawn;
            return shown;
        }
    }
    // Painted last, over the elements and symbols, using the target's pixel size and resolution.
    shown.footerSize = paintFooter(canvas, size, dpi, settings.footerLeft, settings.footerRight);
    // The picture reaches the device only when every earlier step has succeeded.
    if (picture) device.drawPicture(picturePage->finish());
    return shown;
}

}  // namespace zeno::print
