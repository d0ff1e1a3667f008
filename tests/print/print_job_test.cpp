// The print loop on the demo form with a recording interaction: the back-side messages, the
// progress caption, a cancel in the middle of a PDF job, the A3 fallback and OnAfterPrint.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "print/page_barcodes.h"
#include "print/print_device.h"
#include "print/print_job.h"
#include "test_support.h"

namespace zeno::print {
namespace {

// Cancels when the progress reaches `cancelAt`.
class CancellingInteraction : public RecordingInteraction {
  public:
    explicit CancellingInteraction(std::size_t cancelAt) : cancelAt_(cancelAt) {}
    // False only when the progress count equals cancelAt; every other step continues.
    bool stepProgress(std::size_t done) override { return done != cancelAt_; }

  private:
    std::size_t cancelAt_;
};

// One symbol a page; the pages named carry no data in it (their data needed more symbols).
class OverflowingSource : public PageBarcodeSource {
  public:
    // Every page gets one symbol. Pages whose ID is in the set report an empty payload.
    explicit OverflowingSource(std::set<std::string> overflowing)
        : overflowing_(std::move(overflowing)) {}
    ReadValue<std::unique_ptr<PageBarcodes>> prepare(const PageBarcodeRequest& request) override {
        struct Symbols : PageBarcodes {
            bool empty = false;
            int symbolCount() const override { return 1; }
            bool emptyPayloadFallback() const override { return empty; }
            ReadResult draw(form::paint::Canvas&, const form::paint::PaintTarget&, int) override {
                return ReadResult::success();
            }
        };
        auto symbols = std::make_unique<Symbols>();
        symbols->empty = overflowing_.count(request.page->props().PID) > 0;
        return ReadValue<std::unique_ptr<PageBarcodes>>::success(std::move(symbols));
    }

  private:
    std::set<std::string> overflowing_;
};

class DemoForm : public ::testing::Test {
  protected:
    // Page "04" gets three instances, with "Korte" stored on instance 1 only. Instance 2 is left
    // shown, and tests check the print restores it.
    void SetUp() override {
        const auto file = std::filesystem::path(ZENO_PROG_DIR) / "bev" / "Z0101.bev";
        ASSERT_TRUE(form::loadTemplateFile(model, file).isTemplate());
        ASSERT_EQ(model.pages().size(), 5u);
        form::DynamicPages pages(model);
        ASSERT_TRUE(pages.ensureInstances(page("04"), 3));
        ASSERT_TRUE(pages.setInstanceValue(1, model.fieldByVid("tetel_nev")->DID(), "Korte"));
        pages.showInstance(page("04"), 2);
    }
    form::TPG& page(const char* pid) { return *model.pageByPid(pid); }
    std::vector<PrintSheet> sheetsOf(std::initializer_list<PrintSheet> sheets) { return sheets; }
    // Every field's texts and every instance row: what a data file would hold.
    std::string snapshot() const {
        std::string out;
        for (const form::TDE* field : model.AllFields())
            out += field->Value + "|" + field->RawText + "\n";
        for (const auto& p : model.pages()) {
            for (std::size_t slot = 0; slot < p->InstanceValues.size(); ++slot)
                out += p->InstanceValues[slot] + ";";
            out += "\n";
        }
        return out;
    }

    form::TNY model;
};

TEST_F(DemoForm, BackSideMessagesAndProgressCaptions) {
    const std::string first = backSideFirstMessage();
    const std::string later = backSideLaterMessage();
    EXPECT_EQ(text::toUtf8(first),
              "A nyomtatás valószínűleg a lap második oldalával kezdődik!\r"
              "   Beadásra csak olyan nyomtatvány kerülhet, melynél ha kell,\r"
              "            a lap mindkét oldalára nyomtatva van!");
    EXPECT_EQ(text::toUtf8(later),
              "Ha a nyomtatás leállt, megfordíthatja az utoljára kinyomtatott lapot,\r"
              "            hogy a másik oldalra kerüljön a következő kép!");

    {
        RecordingInteraction ui;
        RecordingDevice device;
        // A single sheet gets only the first back-side message.
        const PrintOutcome alone = PrintLoop(model, ui).print({{&page("05"), 0}}, device, {});
        ASSERT_TRUE(alone.result.ok);
        EXPECT_EQ(ui.texts("information"), std::vector<std::string>{first});
    }
    RecordingInteraction ui;
    RecordingDevice device;
    const PrintOutcome outcome = PrintLoop(model, ui).print(
        {{&page("04"), 0}, {&page("04"), 1}, {&page("05"), 0}}, device, {});
    // A three-sheet job gets only the later message, once.
    ASSERT_TRUE(outcome.result.ok);
    EXPECT_EQ(ui.texts("information"), std::vector<std::string>{later});
    std::vector<std::string> captions;
    for (const auto& record : ui.records()) {
        if (record.kind == "progressCaption") captions.push_back(record.caption);
    }
    // Captions read form, page ID, then sheet position and total; the job title is taken from the
    // first sheet.
    EXPECT_EQ(captions, (std::vector<std::string>{"Z0101 - 04 (1 / 3)", "Z0101 - 04 (2 / 3)",
                                                  "Z0101 - 05 (3 / 3)"}));
    EXPECT_EQ(device.title(), "Z0101 - 04");
    EXPECT_EQ(device.pages().size(), 3u);
    EXPECT_TRUE(device.ended());
}

// Pages "02" and "04" print portrait and "03" landscape, each sheet keeping its own paper within
// one job.
TEST_F(DemoForm, EachSheetTakesItsOwnPaperInOneJob) {
    RecordingInteraction ui;
    RecordingDevice device;
    std::vector<SheetReport> reports;
    PrintLoop loop(model, ui);
    loop.onSheet = [&](const SheetReport& report) { reports.push_back(report); };
    ASSERT_TRUE(
        loop.print({{&page("02"), 0}, {&page("03"), 0}, {&page("04"), 1}}, device, {}).result.ok);
    ASSERT_EQ(device.pages().size(), 3u);
    EXPECT_FALSE(device.pages()[0].sheet.paper.landscape);
    EXPECT_TRUE(device.pages()[1].sheet.paper.landscape);
    EXPECT_FALSE(device.pages()[2].sheet.paper.landscape);
    ASSERT_EQ(reports.size(), 3u);
    // Sheet instance 1 is reported as 2, numbered from one. Page "02", the first sheet, reports
    // -1.
    EXPECT_EQ(reports[2].instance, 2);
    EXPECT_EQ(reports[0].instance, -1);
}

TEST_F(DemoForm, CancelDropsThePdfAndRestoresTheForm) {
    test::TempDir dir;
    const std::string before = snapshot();
    // Set beforehand so the check after the cancel shows it is true again.
    model.Editable = true;
    bool afterPrint = false;
    model.OnAfterPrint = [&](form::TNY&) { afterPrint = true; };
    // stepProgress(2) returns false, so the third sheet never prints.
    CancellingInteraction ui(2);
    const auto device = PrinterDevice::forPdf(dir / "out.pdf");
    const PrintOutcome outcome = PrintLoop(model, ui).print(
        {{&page("04"), 0}, {&page("04"), 1}, {&page("04"), 2}}, *device, {});
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.sheetsPrinted, 2);
    // The cancelled PDF leaves nothing behind in the folder.
    EXPECT_TRUE(dir.names().empty()) << "no PDF and no temporary file is left";
    EXPECT_TRUE(model.Editable);
    // The shown instance is back at 2, and OnAfterPrint is not raised for a cancelled job.
    EXPECT_EQ(page("04").CurrentInstance, 2);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(afterPrint);
}

TEST_F(DemoForm, FinishedPdfJobIsPutInPlaceAndRaisesOnAfterPrint) {
    test::TempDir dir;
    bool afterPrint = false;
    model.OnAfterPrint = [&](form::TNY&) { afterPrint = true; };
    RecordingInteraction ui;
    const auto device = PrinterDevice::forPdf(dir / "out.pdf");
    ASSERT_TRUE(PrintLoop(model, ui).print({{&page("01"), 0}}, *device, {}).result.ok);
    // Only the finished PDF is left, with no temporary file beside it.
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.pdf"});
    EXPECT_TRUE(afterPrint);
    // The instance shown before the print is restored on success as well.
    EXPECT_EQ(page("04").CurrentInstance, 2);
}

TEST_F(DemoForm, SheetsWhoseDataDidNotFitTheirSymbolsAreNamedOnceAfterThePrint) {
    RecordingInteraction ui;
    RecordingDevice device(300);
    OverflowingSource source({"04"});
    PrintSettings settings;
    settings.printBarcode = true;
    std::vector<bool> reported;
    PrintLoop loop(model, ui, &source);
    loop.onSheet = [&](const SheetReport& sheet) { reported.push_back(sheet.emptyPayload); };
    const PrintOutcome outcome =
        loop.print({{&page("01"), 0}, {&page("04"), 0}, {&page("04"), 2}}, device, settings);
    ASSERT_TRUE(outcome.result.ok);
    EXPECT_EQ(reported, (std::vector<bool>{false, true, true}));
    // Sheets are named by page ID and one-based instance: instances 0 and 2 become "04 / 1" and
    // "04 / 3".
    EXPECT_EQ(outcome.emptyPayloadSheets, (std::vector<std::string>{"04 / 1", "04 / 3"}));
    // All affected sheets appear in one warning, raised once after the print.
    EXPECT_EQ(ui.texts("warning"),
              std::vector<std::string>{emptyPayloadMessage({"04 / 1", "04 / 3"})});
}

TEST_F(DemoForm, UnwritableFolderFailsWithoutAFile) {
    RecordingInteraction ui;
    const auto device = PrinterDevice::forPdf("/proc/zeno-no-such-folder/out.pdf");
    const PrintOutcome outcome = PrintLoop(model, ui).print({{&page("01"), 0}}, *device, {});
    EXPECT_FALSE(outcome.result.ok);
    EXPECT_NE(text::toUtf8(outcome.result.message).find("A PDF-fájl nem írható"),
              std::string::npos);
    // The failed job leaves no file at the target path.
    EXPECT_FALSE(std::filesystem::exists("/proc/zeno-no-such-folder/out.pdf"));
}

TEST_F(DemoForm, A3PagesGoOnA4WithOneWarningWhenThePrinterHasNoA3) {
    form::TNY a3;
    const auto file = std::filesystem::path(ZENO_PROG_DIR) / "bev" / "Z0101.bev";
    ASSERT_TRUE(form::loadTemplateFile(a3, file).isTemplate());
    // Every page is switched to A3 before printing.
    for (const auto& p : a3.pages()) p->setPS(form::TPageSizes::psA3);
    RecordingInteraction ui;
    // The third argument tells the recording device it has no A3 paper.
    RecordingDevice device(300, 0, /*hasA3=*/false);
    ASSERT_TRUE(PrintLoop(a3, ui)
                    .print({{a3.pages()[0].get(), 0}, {a3.pages()[1].get(), 0}}, device, {})
                    .result.ok);
    // Two A3 sheets raise a single warning.
    EXPECT_EQ(ui.texts("warning"), std::vector<std::string>{a3OnA4Message()});
    ASSERT_EQ(device.pages().size(), 2u);
    EXPECT_FALSE(device.pages()[0].sheet.paper.a3);
    // An A3 portrait page is flagged landscape, and printed on smaller paper it keeps that flag.
    EXPECT_TRUE(device.pages()[0].sheet.paper.landscape) << "the A3 page's shape is kept";
}

}  // namespace
}  // namespace zeno::print
