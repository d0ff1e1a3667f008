// The page barcodes drawn onto a filled page as the printer gets it, at 150, 200 and 300 dpi,
// and read back with zxing-cpp: every symbol carries its record, whichever encoder made it.
// The recorded drawing shows the placement, the vertical scale and that only ink is drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "form/form_model.h"
#include "form/paint/page_painter.h"
#include "form/paint/paint_canvas.h"
#include "form/paint/paint_target.h"
#include "form/template_source.h"
#include "platform/files.h"
#include "print/barcode/barcode_records.h"
#include "print/page_barcode_painter.h"
#include "print/symbols/symbol_reading.h"

namespace zeno::print {
namespace {

using form::paint::PaintTarget;
using form::paint::RecordingCanvas;

// Draws from a 62-character alphabet with a seeded generator, so each seed always gives the same
// text.
std::string randomText(std::size_t length, std::uint32_t seed) {
    static const std::string letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 random(seed);
    std::string text(length, ' ');
    for (char& c : text) c = letters[random() % letters.size()];
    return text;
}

class PageBarcodePainterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto source =
            files::readFile(std::string(ZENO_PRINT_FIXTURES) + "/barcode_pages.bev.txt");
        ASSERT_TRUE(source.ok) << source.message;
        // The fixture form is read from a text template; its first page is portrait and its sixth
        // is landscape.
        ASSERT_TRUE(form::readTemplateSource(form, source.value).ok);
        // Random letters compress to about three quarters: two symbols on the portrait page,
        // three on the landscape one.
        form.setFieldValue(*form.fieldByVid("nev"), randomText(1000, 1));
        form.setFieldValue(*form.fieldByVid("fekvo"), randomText(1800, 2));
    }

    // Pages are numbered from 1 here, as in the cases below.
    form::TPG& page(int n) { return *form.pages()[static_cast<std::size_t>(n - 1)]; }

    // Every request carries the print code "0KZ3M9TA". A failed prepare is only an EXPECT, so the
    // caller gets a null pointer and must check it.
    std::unique_ptr<PageBarcodes> prepare(form::TPG& p, BarcodeEncoder encoder) {
        PageBarcodePainter painter;
        auto prepared = painter.prepare(PageBarcodeRequest{&form, &p, "0KZ3M9TA", encoder});
        EXPECT_TRUE(prepared.ok) << prepared.message;
        return std::move(prepared.value);
    }

    // The expected records form a set, so the comparison with what is read back ignores order and
    // duplicates.
    std::set<std::string> records(form::TPG& p) {
        const auto data = barcode::pageBarcodeData(form, p, "0KZ3M9TA", {});
        return {data.records.records.begin(), data.records.records.end()};
    }

    form::TNY form;
};

TEST_F(PageBarcodePainterTest, symbolsOnAPrintedPageReadBackAtEveryResolution) {
    struct Case {
        int page;
        std::size_t symbols;
    };
    // Page 1 must carry two symbols and page 6 three; the encoders must agree on both.
    for (const Case c : {Case{1, 2}, Case{6, 3}}) {
        form::TPG& p = page(c.page);
        const std::set<std::string> expected = records(p);
        ASSERT_EQ(expected.size(), c.symbols);
        for (const BarcodeEncoder encoder : {BarcodeEncoder::General, BarcodeEncoder::Authority}) {
            const auto barcodes = prepare(p, encoder);
            ASSERT_NE(barcodes, nullptr);
            ASSERT_EQ(barcodes->symbolCount(), static_cast<int>(c.symbols));
            for (const int dpi : {150, 200, 300}) {
                SCOPED_TRACE("page " + std::to_string(c.page) + ", " + std::to_string(dpi) +
                             " dpi, " +
                             (encoder == BarcodeEncoder::General ? "general" : "authority"));
                // The page is rendered as a printer would get it at this resolution, then the
                // symbols are drawn on top with 400 as the lowest edge of the page's content.
                const PaintTarget target = form::paint::printerTarget(p, dpi);
                QImage image = form::paint::renderPage(p, target);
                {
                    QPainter painter(&image);
                    form::paint::QPainterCanvas canvas(painter);
                    ASSERT_TRUE(barcodes->draw(canvas, target, 400).ok);
                }
                const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
                // The row stride is passed on, since image rows may be padded beyond their width.
                const ZXing::Results read =
                    barcode::test::readAllPdf417(grey.constBits(), grey.width(), grey.height(),
                                                 static_cast<int>(grey.bytesPerLine()));
                std::set<std::string> found;
                for (const ZXing::Result& r : read) {
                    const auto bytes = barcode::test::bytesOf(r);
                    found.emplace(bytes.begin(), bytes.end());
                }
                EXPECT_EQ(found, expected);
            }
        }
    }
}

// The symbols in a PDF page, rasterised by pdftoppm at 150 dpi in grey, as a scan would be.
TEST_F(PageBarcodePainterTest, symbolsInAPdfPageReadBack) {
    // The test is skipped, not failed, where pdftoppm is not installed.
    if (std::system("pdftoppm -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftoppm";
    form::TPG& p = page(6);
    const std::set<std::string> expected = records(p);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zeno-barcode-pdf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const BarcodeEncoder encoder : {BarcodeEncoder::General, BarcodeEncoder::Authority}) {
        const auto barcodes = prepare(p, encoder);
        const QString pdf = QString::fromStdString((folder / "page.pdf").string());
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            writer.setPageLayout(
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
            QPainter painter(&writer);
            form::paint::QPainterCanvas canvas(painter);
            const PaintTarget target = form::paint::printerTarget(p, 300);
            form::paint::paintPage(canvas, p, target);
            ASSERT_TRUE(barcodes->draw(canvas, target, 400).ok);
        }
        // With -gray and -singlefile, pdftoppm writes one file named page.pgm, which is loaded
        // next.
        const std::string command = "pdftoppm -r 150 -gray -singlefile '" + pdf.toStdString() +
                                    "' '" + (folder / "page").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const QImage grey = QImage(QString::fromStdString((folder / "page.pgm").string()))
                                .convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(grey.isNull());
        const ZXing::Results read = barcode::test::readAllPdf417(
            grey.constBits(), grey.width(), grey.height(), static_cast<int>(grey.bytesPerLine()));
        std::set<std::string> found;
        for (const ZXing::Result& r : read) {
            const auto bytes = barcode::test::bytesOf(r);
            found.emplace(bytes.begin(), bytes.end());
        }
        EXPECT_EQ(found, expected)
            << (encoder == BarcodeEncoder::General ? "general" : "authority");
    }
    // The folder is removed only when no ASSERT above has ended the test.
    std::filesystem::remove_all(folder);
}

TEST_F(PageBarcodePainterTest, placementAndInkOnly) {
    struct Case {
        int page;
        int printScale;
        int lowestEdge;
    };
    // The second case prints at 96 percent with a lowest edge of 1000, below where the symbols
    // would otherwise stand.
    for (const Case c : {Case{1, 100, 400}, Case{1, 96, 1000}, Case{6, 100, 700}}) {
        form::TPG& p = page(c.page);
        const auto barcodes = prepare(p, BarcodeEncoder::General);
        const auto* symbols = dynamic_cast<const PageSymbols*>(barcodes.get());
        ASSERT_NE(symbols, nullptr);
        const PaintTarget target = form::paint::printerTarget(p, 300, c.printScale);
        RecordingCanvas canvas;
        ASSERT_TRUE(barcodes->draw(canvas, target, c.lowestEdge).ok);
        ASSERT_FALSE(canvas.calls().empty());
        const auto& base = p.BaseBlock().props();
        const bool landscape = c.page == 6;
        // Symbols start 20 units below the lower of the content's edge and 200 above the base
        // block's foot. For a base height of 1100 and an edge of 400, that is max(400, 900) + 20 =
        // 920.
        const int designTop = std::max(c.lowestEdge, base.H - 200) + 20;
        EXPECT_EQ(symbols->symbolTop(c.lowestEdge), designTop);
        for (int n = 0; n < barcodes->symbolCount(); ++n) {
            // Landscape symbols run from 30 to the right in steps of 370; portrait ones end at the
            // base width, so symbol 0 starts at W - 370 and symbol 1 at W - 740.
            const int left = landscape ? n * 370 + 30 : base.W - (n + 1) * 370;
            EXPECT_EQ(symbols->symbolLeft(n), left);
            // The symbol's ink starts at its corner (the start pattern's first bar) and stays
            // within the symbol: 324 modules wide at most, 3 units a row.
            QRect bounds;
            // The area is the symbol's box in device pixels: 325 units wide and 90 rows of 3 units
            // high, mapped through the target's scale.
            const QRect area(target.posX(left), target.posY(designTop), target.mapX(325),
                             target.mapY(3 * 90));
            for (const auto& call : canvas.calls()) {
                // Every rectangle whose corner lies in the area adds to the bounds, which grow to
                // hold each one whole.
                if (area.contains(call.rect.topLeft())) bounds |= call.rect;
            }
            SCOPED_TRACE("page " + std::to_string(c.page) + " symbol " + std::to_string(n));
            EXPECT_EQ(bounds.topLeft(), area.topLeft());
            EXPECT_LE(bounds.right(), area.right());
        }
        // Every drawing call must be a black fill, so white modules and the background are never
        // painted over the page.
        for (const auto& call : canvas.calls()) {
            EXPECT_EQ(call.op, RecordingCanvas::Op::FillRect);
            EXPECT_EQ(call.colour, QColor(Qt::black));
        }
        // Symbols stand apart: no rectangle of one reaches into the next.
        std::vector<QRect> rects;
        for (const auto& call : canvas.calls()) rects.push_back(call.rect);
        // Sorted by left edge, rectangles of one symbol sit close together; a jump of more than 40
        // units marks the start of the next symbol, which must begin right of the previous
        // rectangle.
        std::sort(rects.begin(), rects.end(),
                  [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        for (std::size_t i = 1; i < rects.size(); ++i) {
            if (rects[i].left() - rects[i - 1].left() > target.mapX(40)) {
                EXPECT_LT(rects[i - 1].right(), rects[i].left());
            }
        }
    }
}

TEST_F(PageBarcodePainterTest, nothingOffThePrinterAndOneEmptyRecordForTooMuchData) {
    form::TPG& p = page(1);
    const auto barcodes = prepare(p, BarcodeEncoder::General);
    RecordingCanvas canvas;
    // The preview target and a screen target draw nothing, even though the same symbols are ready.
    ASSERT_TRUE(barcodes->draw(canvas, form::paint::previewTarget(), 400).ok);
    EXPECT_TRUE(canvas.calls().empty());
    ASSERT_TRUE(barcodes->draw(canvas, form::paint::screenTarget(100), 400).ok);
    EXPECT_TRUE(canvas.calls().empty());

    // More than four symbols' worth of data: one record with an empty payload.
    form.setFieldValue(*form.fieldByVid("nev"), randomText(4000, 3));
    const auto fallback = prepare(p, BarcodeEncoder::General);
    // The fallback is one symbol whose payload is empty.
    EXPECT_EQ(fallback->symbolCount(), 1);
    EXPECT_TRUE(fallback->emptyPayloadFallback());
}

TEST_F(PageBarcodePainterTest, anEncoderLackingACallFailsTheSheet) {
    // The authority encoder comes from a library that lacks its calls; the general encoder is left
    // at its default.
    PageBarcodePainter painter({}, barcode::AuthorityEncoder::load("libz.so.1"));
    const auto authority =
        painter.prepare(PageBarcodeRequest{&form, &page(1), "0KZ3M9TA", BarcodeEncoder::Authority});
    EXPECT_FALSE(authority.ok);
    // The message starts with the sheet's name, followed by the encoder's complaint naming the
    // missing call.
    EXPECT_TRUE(authority.message.starts_with("B0417 - 01: ")) << authority.message;
    EXPECT_NE(authority.message.find("PDFOutputAsDIBFile"), std::string::npos);
    // Our own encoder does not need the library.
    EXPECT_TRUE(
        painter.prepare(PageBarcodeRequest{&form, &page(1), "0KZ3M9TA", BarcodeEncoder::General})
            .ok);
}

}  // namespace
}  // namespace zeno::print
