/*
 * Paints a page's blocks in order and hands each child element to its painter by kind. One
 * PaintState is carried across all blocks, so each element sees the fill of the block painted
 * last. renderPage wraps this on a white RGB32 image after a size check. writePagePdf sets up a
 * PDF writer at the page's paper size and orientation and paints the page for a printer target.
 */
#include "form/paint/page_painter.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "form/dynamic_pages.h"
#include "form/field_entry.h"
#include "form/form_model.h"
#include "platform/text_codec.h"

namespace zeno::form::paint {

void paintPage(Canvas& canvas, const TPG& page, const PaintTarget& target,
               const FieldStateOf& fieldState, TextFitCache* textFits) {
    // Without an entry session nothing has the focus, and Tab reaches what the entry rules say.
    DynamicPages pages(page.form());
    const FieldEntry entry(page.form(), pages);
    PaintState state;
    for (const auto& block : page.blocks()) {
        paintBlock(canvas, *block, target, state);
        // On the screen a block with rounded corners clips its elements to its shape.
        const BlockProps& b = block->props();
        const int radius = target.thickness(b.FRS);
        // The clip is set after paintBlock has drawn the block, so the block's own frame and fill
        // are never clipped; the clip's ellipse is the frame thickness plus the radius.
        const bool clipped = target.screen() && radius >= 1;
        if (clipped) {
            canvas.clipRoundedRect(
                QRect(elementOrigin(*block, target), QSize(target.mapX(b.W), target.mapY(b.H))),
                target.thickness(b.FRT) + radius);
        }
        for (const auto& child : block->children()) {
            switch (child->kind()) {
                case ElementKind::Field: {
                    const auto& field = static_cast<const TDE&>(*child);
                    const FieldState shown =
                        fieldState ? fieldState(field) : FieldState{false, entry.reachable(field)};
                    paintField(canvas, field, target, state, shown);
                    break;
                }
                case ElementKind::Text:
                    paintText(canvas, static_cast<const TTE&>(*child), target, textFits);
                    break;
                case ElementKind::Picture:
                    paintPicture(canvas, static_cast<const TPI&>(*child), target, state);
                    break;
                case ElementKind::Rectangle:
                    paintRectangle(canvas, static_cast<const TSU&>(*child), target);
                    break;
                default:
                    break;
            }
        }
        // An empty rect switches clipping off, so the next block starts unclipped.
        if (clipped) canvas.clipRoundedRect(std::nullopt, 0);
    }
}

bool pageImageFits(const TPG& page, const PaintTarget& target) {
    const QSize size = pageSize(page, target);
    return size.width() > 0 && size.height() > 0 &&
           static_cast<long long>(size.width()) * size.height() <= kMaxPageImagePixels;
}

QImage renderPage(const TPG& page, const PaintTarget& target, const FieldStateOf& fieldState,
                  TextFitCache* textFits) {
    if (!pageImageFits(page, target)) return {};
    QImage image(pageSize(page, target), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    paintPage(canvas, page, target, fieldState, textFits);
    return image;
}

bool writePagePdf(const TPG& page, const QString& path, int dpi, bool blackWhite,
                  std::string* error) {
    QPdfWriter writer(path);
    writer.setResolution(dpi);
    const Paper paper = pagePaper(page);
    writer.setPageLayout(
        QPageLayout(QPageSize(paper.a3 ? QPageSize::A3 : QPageSize::A4),
                    paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    // When the painter cannot begin on the writer, the message is followed by the path converted
    // from its UTF-8 form.
    if (!painter.begin(&writer)) {
        if (error != nullptr)
            *error = text::W("A PDF-fájl nem írható: ") + text::fromUtf8(path.toStdString()).bytes;
        return false;
    }
    PaintTarget target = printerTarget(page, dpi);
    // The target comes from the page and dpi, and only blackWhite is set on top of it.
    target.blackWhite = blackWhite;
    QPainterCanvas canvas(painter);
    paintPage(canvas, page, target);
    // The result is whether the painter finished the PDF.
    return painter.end();
}

}  // namespace zeno::form::paint
