// One page image on the recording device: the vertical compression for the barcodes, the
// first/last-page-only fields painted without touching the form, the field codes' positions,
// the footer's size, the drawing order and the sheet's paper.
#include <gtest/gtest.h>

#include <algorithm>

#include "form/dynamic_pages.h"
#include "paint/paint_test_support.h"
#include "print/page_barcodes.h"
#include "print/page_render.h"
#include "print/print_device.h"

namespace zeno::print {
namespace {

using form::paint::RecordingCanvas;
using form::paint::test::PageBuilder;
using form::paint::test::set;
using Op = RecordingCanvas::Op;

// Symbols that draw one marker rectangle; how many the page carries is given.
class FixedSymbols : public PageBarcodes {
  public:
    explicit FixedSymbols(int count) : count_(count) {}
    // The count is what showPage reports back as ShownPage::symbols.
    int symbolCount() const override { return count_; }
    bool emptyPayloadFallback() const override { return false; }
    ReadResult draw(form::paint::Canvas& canvas, const form::paint::PaintTarget&,
                    int lowestEdge) override {
        // The 1×1 marker sits at the lowest edge it was handed, so the recording shows where the
        // symbols were placed.
        canvas.fillRect(QRect(0, lowestEdge, 1, 1), Qt::magenta);
        return ReadResult::success();
    }

  private:
    int count_;
};

// Keeps every request it receives, so a test can count how often showPage asked for symbols.
class FixedSource : public PageBarcodeSource {
  public:
    explicit FixedSource(int count) : count_(count) {}
    ReadValue<std::unique_ptr<PageBarcodes>> prepare(const PageBarcodeRequest& request) override {
        requests.push_back(request);
        ReadValue<std::unique_ptr<PageBarcodes>> out;
        // The result is filled by hand: ok true, and the value owns a new FixedSymbols.
        out.ok = true;
        out.value = std::make_unique<FixedSymbols>(count_);
        return out;
    }
    std::vector<PageBarcodeRequest> requests;

  private:
    int count_;
};

// A job must be begun before a page is started. The page is started with the page's paper and the
// base block's size less 40 each way. The job is left open; tests that read device.pages() end it
// themselves.
ShownPage renderOnce(const form::TPG& page, PrintDevice& device, const PrintSettings& settings,
                     PageBarcodeSource* source, int instance = 0) {
    EXPECT_TRUE(device.beginJob("t").ok);
    const auto& base = page.BaseBlock().props();
    EXPECT_TRUE(device.startPage({form::paint::pagePaper(page), {base.W - 40, base.H - 40}}).ok);
    return showPage(page, instance, device, settings, source);
}

// lowest is the bottom edge of the page's only field, and scale the percentage showPage is
// expected to report.
struct CompressionCase {
    const char* name;
    int lowest;
    bool barcodes;
    int scale;
};

class Compression : public ::testing::TestWithParam<CompressionCase> {};

TEST_P(Compression, KeepsRoomForTheSymbols) {
    const CompressionCase& c = GetParam();
    PageBuilder builder;
    // Top at lowest - 20 with height 20 puts the field's bottom exactly at lowest.
    builder.field("%", {{"_T", std::to_string(c.lowest - 20)}, {"_H", "20"}});
    builder.done();
    EXPECT_EQ(lowestEdge(*builder.page), c.lowest);
    FixedSource source(1);
    PrintSettings settings;
    settings.printBarcode = c.barcodes;
    RecordingDevice device;
    const ShownPage shown = renderOnce(*builder.page, device, settings, &source);
    ASSERT_TRUE(shown.result.ok);
    EXPECT_EQ(shown.scale, c.scale);
    EXPECT_EQ(shown.symbols, c.barcodes ? 1 : 0);
    EXPECT_EQ(source.requests.size(), c.barcodes ? 1u : 0u);
}

// The boundary lies between 960 and 961: 960 keeps 100 and 961 already gives 99. With barcodes
// off, even 1100 stays at 100 and the source is never asked.
INSTANTIATE_TEST_SUITE_P(Print, Compression,
                         ::testing::Values(CompressionCase{"At1000", 1000, true, 96},
                                           CompressionCase{"At960", 960, true, 100},
                                           CompressionCase{"At961", 961, true, 99},
                                           CompressionCase{"BarcodesOff", 1100, false, 100}),
                         [](const auto& row) { return std::string(row.param.name); });

// The outer field ends at 100 + 20 = 120 and the inner one at 900 + 10 + 20 = 930. The block's own
// bottom, 900 + 150 = 1050, is the lowest edge.
TEST(Compression, OtherBlocksCountWithTheirOwnBottom) {
    PageBuilder builder;
    builder.field("%", {{"_T", "100"}, {"_H", "20"}});
    form::TBL& block = builder.form.addBlock(*builder.page);
    set(block, "_T", "900");
    set(block, "_H", "150");
    builder.field("%", {{"_T", "10"}, {"_H", "20"}}, &block);
    builder.done();
    EXPECT_EQ(lowestEdge(*builder.page), 1050);
    // Page height 1140 with lowest edge 1050 gives 91 when barcodes are printed. Without barcodes
    // no compression applies.
    EXPECT_EQ(compressionScale(1140, 1050, true), 91);
    EXPECT_EQ(compressionScale(1140, 1050, false), 100);
}

// A dynamic page with a field shown on the first page only (not printed otherwise) and a field
// that is not printed at all.
struct FirstPageOnly {
    // The page allows 5 instances. Values are stored only on instance 0, and instance 0 is shown
    // so the fields hold them before any print.
    FirstPageOnly() {
        set(*builder.page, "_MPC", "5");
        shared = &builder.field("%", {{"_PRN", "FALSE"}, {"_FLP", "TRUE"}, {"_FPF", "TRUE"}});
        hidden = &builder.field("%", {{"_PRN", "FALSE"}, {"_T", "100"}});
        builder.done();
        form::DynamicPages pages(builder.form);
        pages.ensureInstances(*builder.page, 3);
        pages.setInstanceValue(0, shared->DID(), "KOZOS");
        pages.setInstanceValue(0, hidden->DID(), "REJTETT");
        pages.showInstance(*builder.page, 0);
    }
    std::vector<QString> drawnTexts(int instance) {
        // Shows the chosen instance before rendering, so the drawn values are that instance's own.
        form::DynamicPages(builder.form).showInstance(*builder.page, instance);
        RecordingDevice device;
        // Default settings and no barcode source: only the form's own texts are drawn.
        EXPECT_TRUE(renderOnce(*builder.page, device, {}, nullptr, instance).result.ok);
        EXPECT_TRUE(device.endJob().ok);
        std::vector<QString> out;
        for (const auto& call : device.pages().front().calls) {
            if (call.op == Op::Text) out.push_back(call.text);
        }
        return out;
    }
    PageBuilder builder;
    form::TDE* shared = nullptr;
    form::TDE* hidden = nullptr;
};

TEST(FirstLastPageFields, ValueOnTheFirstInstanceOnlyAndTheFormUntouched) {
    FirstPageOnly fixture;
    const auto has = [](const std::vector<QString>& texts, const QString& what) {
        return std::find(texts.begin(), texts.end(), what) != texts.end();
    };
    const std::vector<QString> first = fixture.drawnTexts(0);
    EXPECT_TRUE(has(first, QStringLiteral("KOZOS")));
    EXPECT_FALSE(has(first, QStringLiteral("REJTETT")));
    // The shared field shows its owner's value on every instance on the screen; the print
    // paints it empty off the first instance, and the field keeps its value.
    const std::vector<QString> second = fixture.drawnTexts(1);
    EXPECT_FALSE(has(second, QStringLiteral("KOZOS")));
    // Instance 1 was printed with the shared field empty, yet the field still holds instance 0's
    // value.
    EXPECT_EQ(fixture.shared->Value, "KOZOS");
}

TEST(FieldCodes, SitOnTheirFieldsAndTheBlockCorner) {
    PageBuilder builder;
    form::TBL& block = builder.form.addBlock(*builder.page);
    set(block, "_L", "100");
    set(block, "_T", "200");
    set(block, "_W", "300");
    set(block, "_H", "100");
    // With field codes on, the shared prefix "0A0001A" is drawn once at the block corner and each
    // field gets the rest of its code.
    builder.field("%", {{"_CID", "0A0001A001A"}, {"_L", "40"}, {"_T", "30"}}, &block);
    builder.field("%", {{"_CID", "0A0001A002A"}, {"_L", "290"}, {"_T", "60"}}, &block);
    builder.done();
    PrintSettings settings;
    settings.fieldCodes = true;
    // The same 300 is given to printerTarget below, so the expected positions convert identically.
    RecordingDevice device(300);
    ASSERT_TRUE(renderOnce(*builder.page, device, settings, nullptr).result.ok);
    ASSERT_TRUE(device.endJob().ok);
    std::vector<RecordingCanvas::Call> codes;
    for (const auto& call : device.pages().front().calls) {
        // Field codes are the only 8-point texts on the page.
        if (call.op == Op::Text && call.font.size == 8) codes.push_back(call);
    }
    // Three texts: the block prefix and one per field.
    ASSERT_EQ(codes.size(), 3u);
    const form::paint::PaintTarget target = form::paint::printerTarget(*builder.page, 300);
    EXPECT_EQ(codes[0].text, QStringLiteral("0A0001A"));
    EXPECT_EQ(codes[0].at, QPoint(target.posX(100), target.posY(200)));
    EXPECT_EQ(codes[1].text, QStringLiteral("001A"));
    // The field sits at block origin plus its own offset: (100 + 40, 200 + 30).
    EXPECT_EQ(codes[1].at, QPoint(target.posX(140), target.posY(230)));
    // The second code would pass the block's right edge: it ends there.
    RecordingCanvas measure;
    const int width = measure.textSize(QStringLiteral("002A"), codes[2].font).width();
    // The field starts at 100 + 290 = 390, and the block ends at 100 + 300 = 400. The code is
    // right-aligned on 400 at y 200 + 60 = 260.
    EXPECT_EQ(codes[2].at, QPoint(target.posX(400) - width, target.posY(260)));
    // Block frames are black with field codes on.
    bool blackFrame = false;
    for (const auto& call : device.pages().front().calls) {
        if (call.op == Op::FramedRect && call.pen == QColor(Qt::black)) blackFrame = true;
    }
    EXPECT_TRUE(blackFrame);
}

// First run: both short texts fit at the starting size of 13.
TEST(Footer, ShrinksFrom13PointsToTheLargestSizeThatFits) {
    PageBuilder builder;
    builder.done();
    PrintSettings settings;
    settings.footerRight = "Nyomtatva : 2026.12.14 08.30.00";
    settings.footerLeft = "e-torv_P_(2.45.0)_1.0";
    RecordingDevice device(300);
    const ShownPage fits = renderOnce(*builder.page, device, settings, nullptr);
    EXPECT_EQ(fits.footerSize, 13);

    // 150 characters on the left force the size down.
    settings.footerLeft = std::string(150, 'x');
    RecordingDevice narrow(300);
    const ShownPage shrunk = renderOnce(*builder.page, narrow, settings, nullptr);
    ASSERT_LT(shrunk.footerSize, 13);
    // The recording canvas's characters are 6/10 of the pixel size wide: the size chosen is
    // the largest whose whole line fits the width less 4/30 of it.
    RecordingCanvas measure;
    const QSize printable = narrow.printableSize();
    // Integer division comes first: a width of 2400 leaves 2400 - 80 * 4 = 2080.
    const int room = printable.width() - printable.width() / 30 * 4;
    const QString whole =
        QString::fromStdString(settings.footerLeft + "     " + settings.footerRight);
    const auto widthAt = [&](int size) {
        return measure.textSize(whole, {"Arial", size, 300, 1, 0}).width();
    };
    // The two checks pin the chosen size as the largest whose whole line fits.
    EXPECT_LE(widthAt(shrunk.footerSize), room);
    EXPECT_GT(widthAt(shrunk.footerSize + 1), room);
}

// The first Paper flag is A3 and the second landscape. An A3 portrait page is flagged landscape
// and an A3 landscape page is not, while A4 keeps its orientation.
TEST(Paper, A3AndLandscapeComeFromThePageShape) {
    struct Case {
        const char* size;
        const char* orientation;
        form::paint::Paper paper;
    };
    for (const Case& c :
         {Case{"PSA4", "POPORTRAIT", {false, false}}, Case{"PSA4", "POLANDSCAPE", {false, true}},
          Case{"PSA3", "POPORTRAIT", {true, true}}, Case{"PSA3", "POLANDSCAPE", {true, false}}}) {
        PageBuilder builder;
        set(*builder.page, "_PS", c.size);
        set(*builder.page, "_ORI", c.orientation);
        builder.done();
        EXPECT_EQ(form::paint::pagePaper(*builder.page), c.paper) << c.size << c.orientation;
        const QSize sheet = form::paint::printerPageSize(*builder.page, 72);
        const auto& base = builder.page->BaseBlock().props();
        // At 72 the sheet's shape must match the base block's shape for all four combinations.
        EXPECT_EQ(sheet.width() > sheet.height(), base.W > base.H) << c.size << c.orientation;
    }
}

}  // namespace
}  // namespace zeno::print
