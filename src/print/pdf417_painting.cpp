/*
 * Paints barcode ink onto a canvas. drawInk maps each ink rectangle's pixel edges through rounded
 * scaling from the origin and fills them all in one call. paintBarcode encodes the control's data,
 * then draws either the error text or the background followed by the ink at one pixel per pixel.
 */
#include "print/pdf417_painting.h"

#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

#include "form/paint/paint_canvas.h"
#include "form/paint/paint_target.h"

namespace zeno::print {

void drawInk(form::paint::Canvas& canvas, const barcode::InkBitmap& bitmap, QPoint origin,
             double stepX, double stepY, const QColor& ink) {
    const auto x = [&](int pixel) {
        // Edges are rounded rather than widths, so one rectangle's end and its neighbour's start
        // land on the same device pixel: with stepX 2.5, pixel 3 maps to 7.5, which rounds to 8
        // from either side.
        return origin.x() + static_cast<int>(std::lround(pixel * stepX));
    };
    const auto y = [&](int pixel) {
        return origin.y() + static_cast<int>(std::lround(pixel * stepY));
    };
    std::vector<QRect> rects;
    for (const barcode::InkRect& r : barcode::inkRects(bitmap)) {
        const int left = x(r.x);
        const int top = y(r.y);
        const QRect rect(left, top, x(r.x + r.width) - left, y(r.y + r.height) - top);
        // A rectangle thinner than a step can round to zero size and is skipped.
        if (!rect.isEmpty()) rects.push_back(rect);
    }
    canvas.fillRects(rects, ink);
}

ReadResult paintBarcode(form::paint::Canvas& canvas, barcode::TPDF417& control) {
    const auto symbol = control.encode();
    const QColor bars = form::paint::qcolour(control.BarColor);
    if (!symbol.ok) {
        canvas.drawText(QPoint(20, 20), QString::fromStdString(symbol.message),
                        form::paint::PaintFont{}, bars);
        return ReadResult::failure(symbol.message);
    }
    const int left = std::max(0, control.LeftMargin);
    const int top = std::max(0, control.TopMargin);
    // The background is filled before the ink so the bars lie on top of it.
    canvas.fillRect(QRect(left, top, control.CurrentX() - left, control.CurrentY() - top),
                    form::paint::qcolour(control.BackColor));
    drawInk(canvas, symbol.value, QPoint(0, 0), 1.0, 1.0, bars);
    return ReadResult::success();
}

}  // namespace zeno::print
