// Our PDF417 encoder onto a canvas, and the drawing of any symbol's ink: each ink rectangle of
// the symbol's bitmap as one filled rectangle, its edges rounded from the symbol's origin so
// that neighbouring rectangles neither leave a gap nor overlap. Nothing but ink is drawn.
#pragma once

#include <QColor>
#include <QPoint>

#include "platform/read_result.h"
#include "print/barcode/ink_bitmap.h"
#include "print/barcode/pdf417_control.h"

namespace zeno::form::paint {
class Canvas;
}

namespace zeno::print {

// The bitmap's ink with its top-left corner at `origin`, each pixel stepX × stepY device pixels.
void drawInk(form::paint::Canvas& canvas, const barcode::InkBitmap& bitmap, QPoint origin,
             double stepX, double stepY, const QColor& ink);

// TPDF417's painting: the symbol in BarColor on BackColor from its margins, pixel for pixel;
// when the data do not fit, the control's text at 20, 20 instead, and the failure returned.
ReadResult paintBarcode(form::paint::Canvas& canvas, barcode::TPDF417& control);

}  // namespace zeno::print
