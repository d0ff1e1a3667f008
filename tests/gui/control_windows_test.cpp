// The control-file windows and the year-transfer window, offscreen: the creation window shows
// the taxpayer and the output names of the chosen tax number and writes on OK; the copy window
// filters the summaries and copies; without summaries the command gives its message.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "housekeeping/control_copy.h"
#include "housekeeping/control_export_model.h"
#include "housekeeping/control_fixture.h"
#include "housekeeping/ui/control_copy_dialog.h"
#include "housekeeping/ui/control_export_dialog.h"
#include "housekeeping/ui/housekeeping_commands.h"
#include "housekeeping/ui/year_transfer_dialog.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/package_fixture.h"
#include "test_support.h"

namespace zeno::housekeeping {
namespace {

namespace fs = std::filesystem;
using text::W;

// Each test gets its own temporary folder: "bev" holds the control descriptions, "adat" the data
// files and "Kontroll" the outputs. `ui` records every message by kind and hands out queued
// answers, and `system.localNow()` stamps the requests built directly from the model.
struct ControlWindows : ::testing::Test {
    zeno::test::TempDir dir;
    fs::path templates = dir / "bev";
    fs::path data = dir / "adat";
    fs::path control = dir / "Kontroll";
    RecordingInteraction ui;
    FixedSystemContext system;

    void SetUp() override {
        // One description for form Z0101 with `KimenetekSzáma=2` and two sections, File1 with
        // extension ABC and File2 with extension DEF. So each created set has an ABC and a DEF
        // output, named in the tests below.
        zeno::test::writeFile(
            templates / "Z0101.kvf",
            writeControlDescription({W("Nyomtatványtípus=Z0101"), W("EgyDATból=0"),
                                     W("KimenetekSzáma=2"), "File1", W("Kiterjesztés=ABC"), "x",
                                     W("Név=B Név,5,10"), "File2", W("Kiterjesztés=DEF"), "y",
                                     "Sor=R3"}));
        fixture::DataContent anna;
        anna.fixed = {{10, "Anna"}};
        zeno::test::writeFile(data / "a.dat", fixture::dataImage(anna));
        // The remark is set only after a.dat is written, so only b.dat carries it; the creation
        // test expects it in the third column of row 1.
        anna.remark = W("második");
        zeno::test::writeFile(data / "b.dat", fixture::dataImage(anna));
        // A copy with another tax number and name, under the same form, gives Z0101 its second
        // taxpayer: two tax-number entries and, in the copy test, two summaries.
        fixture::DataContent other = anna;
        other.taxNumber = "87654321213";
        other.name = "Nagy Béla";
        zeno::test::writeFile(data / "c.dat", fixture::dataImage(other));
        // Its form ID differs from the only description, so d.dat is never listed under Z0101;
        // Anna's tax number therefore keeps just the two rows a.dat and b.dat.
        fixture::DataContent otherForm = anna;
        otherForm.formId = "Z0102";
        zeno::test::writeFile(data / "d.dat", fixture::dataImage(otherForm));
    }
};

TEST_F(ControlWindows, TheCreationWindowShowsTheChoiceAndWritesOnOk) {
    // `descriptionFiles` collects the description files of the template folder; the model reads
    // the data folder and writes into the control folder.
    ControlExportModel model(ControlExportModel::descriptionFiles(templates, std::nullopt), data,
                             control);
    ui::ControlExportDialog dialog(model, ui, system);
    auto* formType = dialog.findChild<QComboBox*>("formType");
    auto* taxNumber = dialog.findChild<QComboBox*>("taxNumber");
    auto* ok = dialog.findChild<QPushButton*>("ok");
    ASSERT_EQ(formType->count(), 1);
    // OK stays disabled until both a form type and a tax number are chosen.
    EXPECT_FALSE(ok->isEnabled());
    formType->setCurrentIndex(0);
    // Two tax numbers: the one shared by a.dat and b.dat, and c.dat's. The entries are shown
    // grouped as 8-1-2 digits.
    ASSERT_EQ(taxNumber->count(), 2);
    EXPECT_EQ(taxNumber->itemText(0), "12345678-1-12");
    EXPECT_FALSE(ok->isEnabled());
    taxNumber->setCurrentIndex(0);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>("taxpayer")->text(), "Az adozó neve : Kiss Anna");
    // An output's name is the first eight digits of the tax number, then the section's extension
    // and `_0`: 12345678 with ABC gives `12345678.ABC_0`.
    EXPECT_EQ(dialog.findChild<QLabel*>("outputs")->text(), "12345678.ABC_0   12345678.DEF_0");
    auto* rows = dialog.findChild<QTreeWidget*>("dataFiles");
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->topLevelItem(1)->text(2), "második");
    EXPECT_EQ(rows->selectedItems().size(), 2);  // "EgyDATból" = 0: all chosen at first

    EXPECT_TRUE(dialog.createFiles());
    // With both rows chosen the ABC output holds one line for each data file, so Anna's rows a.dat
    // and b.dat give the same line twice.
    EXPECT_EQ(zeno::test::readFile(control / "12345678.ABC_0"), "Anna \r\nAnna \r\n");
    ASSERT_EQ(ui.texts("information").size(), 1u);
    EXPECT_TRUE(ui.texts("information")[0].starts_with(
        W("A kontroll állomány(ok) létrehozása véget ért !")));

    // Again: the existing output is named in the question; "Nem" writes nothing.
    ui.addAnswer("nem");
    EXPECT_FALSE(dialog.createFiles());
    ASSERT_EQ(ui.texts("question").size(), 1u);
    EXPECT_NE(ui.texts("question")[0].find(W("már létezik !")), std::string::npos);
}

TEST_F(ControlWindows, TheCopyWindowFiltersAndCopies) {
    ControlExportModel model(ControlExportModel::descriptionFiles(templates, std::nullopt), data,
                             control);
    // The exports for both tax numbers are written straight through the model, not through the
    // dialog, so the copy window starts with one summary each.
    model.chooseFormType(0);
    for (std::size_t tax = 0; tax < 2; ++tax) {
        model.chooseTaxNumber(tax);
        const ControlWriteResult written =
            writeControlExport(buildControlExport(model.request({0}, system.localNow())));
        ASSERT_TRUE(written.ok) << written.message;
    }
    const ControlCopyModel copies(control);
    const fs::path target = dir / "cel";
    fs::create_directories(target);
    ui::ControlCopyDialog dialog(copies, ui, target);
    auto* summaries = dialog.findChild<QTreeWidget*>("summaries");
    auto* taxFilter = dialog.findChild<QComboBox*>("taxFilter");
    EXPECT_EQ(summaries->topLevelItemCount(), 2);
    // The filter holds an empty entry first, then one entry for each tax number: 1 + 2 = 3.
    ASSERT_EQ(taxFilter->count(), 3);
    EXPECT_EQ(taxFilter->itemText(0), "");
    // Index 2 is the second tax number, 87654321213, which is listed as 87654321-2-13.
    taxFilter->setCurrentIndex(2);
    ASSERT_EQ(summaries->topLevelItemCount(), 1);
    EXPECT_EQ(summaries->topLevelItem(0)->text(0), "87654321-2-13");

    // With no row checked the copy returns false and gives only the warning below.
    EXPECT_FALSE(dialog.copyChecked());
    EXPECT_EQ(ui.texts("warning"), std::vector<std::string>{W("Nincs kijelölve egy sor sem !!!")});
    summaries->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(dialog.copyChecked());
    // The checked summary brings both of its outputs, ABC and DEF; Anna's outputs, hidden by the
    // filter, stay behind.
    EXPECT_TRUE(fs::exists(target / "87654321.ABC_0"));
    EXPECT_TRUE(fs::exists(target / "87654321.DEF_0"));
    EXPECT_FALSE(fs::exists(target / "12345678.ABC_0"));
    EXPECT_EQ(ui.texts("information").back(),
              W("               A másolás megtörtént !!!             "));
}

TEST_F(ControlWindows, ASummaryLineOutsideTheControlFolderIsAFailedCopy) {
    fs::create_directories(control);
    zeno::test::writeFile(dir / "titok.txt", "secret");
    // A hand-made summary whose last line points through ".." to a file beside the control folder.
    // The copy must fail for it rather than reach outside the folder.
    zeno::test::writeFile(control / "x-ABC.kif", "x\r\nZ0101\r\n1\r\n2026.12.14 09:00:00\r\n" +
                                                     (control / ".." / "titok.txt").string() +
                                                     "\r\n");
    const ControlCopyModel copies(control);
    const fs::path target = dir / "cel";
    fs::create_directories(target);
    ui::ControlCopyDialog dialog(copies, ui, target);
    dialog.findChild<QTreeWidget*>("summaries")->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(dialog.copyChecked());
    EXPECT_FALSE(fs::exists(target / "titok.txt"));
    ASSERT_EQ(ui.texts("error").size(), 1u);
    EXPECT_TRUE(ui.texts("error")[0].starts_with(W("Hiba történt a(z) ")));
    EXPECT_TRUE(ui.texts("error")[0].ends_with(W(" file másolásakor !!! ")));
    // A failed copy gives the error only, never the closing information message.
    EXPECT_TRUE(ui.texts("information").empty());
}

// An empty registry and a control folder that was never created: the command, given a null parent,
// must stop at its warning.
TEST_F(ControlWindows, WithoutSummariesTheCopyCommandGivesItsMessage) {
    reg::Store registry(dir / "user.reg", dir / "machine.reg");
    const ui::HousekeepingContext context{dir.path(), templates, data,    std::nullopt,
                                          ui,         system,    registry};
    ui::copyControlFiles(context, nullptr);
    EXPECT_EQ(ui.texts("warning"),
              std::vector<std::string>{W("Ön még nem készített kontroll mentést !!!")});
}

TEST_F(ControlWindows, TheYearTransferWindowTransfersTheCheckedForms) {
    const fs::path previous = dir / "elozo";
    // The previous edition's template header carries 0x0102, which the form list must show as
    // "1.2" in its second column.
    zeno::test::writeFile(previous / "0428.bev", shell::test::templateHeaderBytes("0428", 0x0102));
    zeno::test::writeFile(previous / "0428.nyk", "[Szervezet]\r\nPrefix=TORV\r\n");
    zeno::test::writeFile(previous / "0428.asc", "kulcs\r\n");
    zeno::test::writeFile(dir / "zeno.asc", "kulcs\r\n");
    fs::create_directories(templates);
    const PreviousEdition& edition = PreviousEdition::standard();
    TransferRequest base{previous, templates, dir.path(), {}};
    // The forms offered are worked out from the previous folder against the current template
    // folder. Here only 0428 is offered, since "bev" is empty.
    ui::YearTransferDialog dialog(edition, base, offeredForms(edition, previous, templates), ui);
    EXPECT_EQ(dialog.windowTitle(), "2005-ös nyomtatványok áttöltése");
    auto* forms = dialog.findChild<QTreeWidget*>("forms");
    ASSERT_EQ(forms->topLevelItemCount(), 1);
    EXPECT_EQ(forms->topLevelItem(0)->text(1), "1.2");
    EXPECT_FALSE(dialog.transferChecked());  // none checked: as if cancelled
    EXPECT_FALSE(fs::exists(templates / "0428.bev"));
    dialog.checkAll(true);
    EXPECT_TRUE(dialog.transferChecked());
    // Only after checkAll(true) does the transfer bring the template into the current folder.
    EXPECT_TRUE(fs::exists(templates / "0428.bev"));
    EXPECT_EQ(ui.texts("information").back(),
              W("A bevallások áttöltése megtörtént.\rA frissítéshez indítsa újra az Zeno-et!"));
}

}  // namespace
}  // namespace zeno::housekeeping
