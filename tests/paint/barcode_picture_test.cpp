// The one-dimensional barcode picture: its modules, and what zxing-cpp reads from the bitmap and
// from the printed page; a value that is not ten digits gives the empty framed box.
#include <gtest/gtest.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QPainter>
#include <QTransform>

#include "form/paint/element_painter.h"
#include "form/paint/picture_bitmaps.h"
#include "paint_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::paint::test {
namespace {

// Reads the code left to right; a vertical code reads from the bottom up, so it is turned a
// quarter clockwise first.
std::string decode(const QImage& image, bool vertical) {
    const QImage turned = vertical ? image.transformed(QTransform().rotate(90)) : image;
    const QImage grey = turned.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::ITF);
    hints.setTryRotate(false);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(
        ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                         static_cast<int>(grey.bytesPerLine())),
        hints);
    return result.isValid() ? result.text() : std::string();
}

TEST(BarcodePicture, ModulesOfTenDigits) {
    const std::string modules = interleaved2of5("1234567890");
    EXPECT_EQ(modules.size(), 78u);
    EXPECT_TRUE(modules.starts_with("1010"));
    EXPECT_TRUE(modules.ends_with("1101"));
    // "1" (wide narrow narrow narrow wide) as bars with "2" (narrow wide narrow narrow wide) as
    // spaces.
    EXPECT_EQ(modules.substr(4, 14), "11010010101100");
    for (const std::string_view bad : {"123456789", "12345678901", "12345678a0", ""}) {
        EXPECT_EQ(interleaved2of5(bad), "") << bad;
    }
}

TEST(BarcodePicture, BitmapsDecodeToTheDigits) {
    for (const bool vertical : {false, true}) {
        for (const std::string digits : {"1234567890", "0000000000", "9081726354"}) {
            const QImage image = barcodeBitmap(digits, vertical, Qt::black, Qt::white, 66, 137);
            EXPECT_EQ(image.size(), vertical ? QSize(160, 392) : QSize(392, 160));
            EXPECT_EQ(decode(image, vertical), digits) << vertical << " " << digits;
        }
    }
}

TEST(BarcodePicture, NotTenDigitsGivesAnEmptyFramedBox) {
    const QImage image = barcodeBitmap("123456789", true, Qt::black, Qt::white, 66, 137);
    EXPECT_EQ(image.size(), QSize(66, 137));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(65, 136), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(33, 68), QColor(Qt::white));
    EXPECT_EQ(decode(image, true), "");
}

// A page with the "Vonalkód" common item and a barcode picture, printed at 300 dpi.
TEST(BarcodePicture, PrintedFromTheFormsField) {
    PageBuilder b;
    TDE& field = b.field("%", {{"_UW", "100"}});
    TAD& item = b.form.addCommonItem();
    set(item, "_Name", text::W("Vonalkód"));
    set(item, "_DataEdit", "1");
    TPI& picture = b.form.addPicture(b.base());
    set(picture, "_PIC", "PLVONALKOD");
    set(picture, "_L", "100");
    set(picture, "_T", "100");
    TNY& form = b.done();

    const PaintTarget printer = printerTarget(*b.page, 300);
    const QRect box(printer.posX(100), printer.posY(100), printer.mapX(kBarcodeWidth),
                    printer.mapY(kBarcodeHeight));
    const auto printed = [&] {
        QImage image(box.size() + QSize(80, 80), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(40 - box.x(), 40 - box.y());
        QPainterCanvas canvas(painter);
        PaintState state;
        paintPicture(canvas, picture, printer, state);
        painter.end();
        return image;
    };
    form.setFieldValue(field, "5566778899");
    EXPECT_EQ(decode(printed(), true), "5566778899");

    form.setFieldValue(field, "556677889");
    RecordingCanvas canvas;
    PaintState state;
    paintPicture(canvas, picture, screenTarget(100), state);
    ASSERT_EQ(canvas.callsOf(Op::Image).size(), 1u);
    EXPECT_EQ(canvas.callsOf(Op::Image).front().rect, QRect(100, 100, 66, 137));
    EXPECT_EQ(canvas.callsOf(Op::Image).front().extra, 66 * 65536 + 137);  // the empty box's bitmap
    EXPECT_EQ(decode(printed(), true), "");
}

}  // namespace
}  // namespace zeno::form::paint::test
