// TPDF417 onto a canvas: the symbol on its background from the margins, or the control's text
// at 20, 20 and a failure when the data do not fit.
#include <gtest/gtest.h>

#include "form/paint/paint_canvas.h"
#include "print/pdf417_painting.h"

#include <string>

namespace zeno::print {
namespace {

using form::paint::RecordingCanvas;

TEST(Pdf417Painting, symbolOnItsBackgroundOrTheTextInstead) {
    barcode::TPDF417 control;
    control.BarColor = 0x000000FF;  // red
    RecordingCanvas canvas;
    ASSERT_TRUE(paintBarcode(canvas, control).ok);
    ASSERT_GT(canvas.calls().size(), 1U);
    const auto& background = canvas.calls().front();
    EXPECT_EQ(background.rect, QRect(10, 10, control.CurrentX() - 10, control.CurrentY() - 10));
    EXPECT_EQ(background.colour, QColor(Qt::white));
    for (std::size_t i = 1; i < canvas.calls().size(); ++i) {
        EXPECT_EQ(canvas.calls()[i].colour, QColor(Qt::red));
        EXPECT_TRUE(background.rect.contains(canvas.calls()[i].rect));
    }

    canvas.clear();
    control.Code = std::string(600, 'x');
    control.PDFECLevel = 4;
    control.PDFColumns = 5;
    const ReadResult failed = paintBarcode(canvas, control);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, "Configuration not posible, rows= 107");
    ASSERT_EQ(canvas.calls().size(), 1U);
    EXPECT_EQ(canvas.calls().front().op, RecordingCanvas::Op::Text);
    EXPECT_EQ(canvas.calls().front().at, QPoint(20, 20));
    EXPECT_EQ(canvas.calls().front().text, QString("Configuration not posible, rows= 107"));
}

}  // namespace
}  // namespace zeno::print
