// The print windows offscreen: TFPrint's caption item and its navigation items ending disabled,
// TFPrintSet's range edit refusing letters and an unconfirmed range taken as "Módosít" takes it,
// TFPrintOneSet's number box, and the print commands enabled on a machine without a printer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "print/print_device.h"
#include "print/ui/page_selection_dialog.h"
#include "print/ui/print_commands.h"
#include "print/ui/print_window.h"
#include "shell/demo_program.h"
#include "shell/form_session.h"
#include "shell/main_window_commands.h"
#include "shell/user_options.h"
#include "test_support.h"

namespace zeno::print {
namespace {

// Three instances of 04 give the window seven sheets: 01, 02, 03, 05 and the three instances.
class PrintWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto file = std::filesystem::path(ZENO_PROG_DIR) / "bev" / "Z0101.bev";
        ASSERT_TRUE(form::loadTemplateFile(model, file).isTemplate());
        ASSERT_TRUE(form::DynamicPages(model).ensureInstances(*model.pageByPid("04"), 3));
    }
    form::TNY model;
};

TEST_F(PrintWindows, PrintWindowCaptionAndNavigationEndDisabled) {
    // The window opens maximised and renders the current sheet into a 760 by 1100 image.
    TFPrint window(model, {});
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Nyomtatás"));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.captionText(), QStringLiteral("Z0101: 01 [7]"));
    EXPECT_FALSE(window.image().isNull());
    EXPECT_EQ(window.image().size(), QSize(760, 1100));
    for (const char* item : {"Első", "Előző 10.", "Előző"})
        EXPECT_FALSE(window.item(QString::fromUtf8(item))->isEnabled()) << item;
    ASSERT_TRUE(window.item(QString::fromUtf8("Következő"))->isEnabled());
    // Three triggers of "Következő" pass 02 and 03 and reach the first instance of 04.
    for (int i = 0; i < 3; ++i) window.item(QString::fromUtf8("Következő"))->trigger();
    EXPECT_EQ(window.captionText(), QStringLiteral("Z0101: 04 / 1 [7]"));
    // With three instances, "Következő 10." stays enabled while "Előző 10." is off at instance 1.
    EXPECT_FALSE(window.item(QString::fromUtf8("Előző 10."))->isEnabled())
        << "at the first instance";
    EXPECT_TRUE(window.item(QString::fromUtf8("Következő 10."))->isEnabled());
    // At the last sheet all three forward items are off, while "Első" and "&Vissza" stay enabled.
    window.item(QString::fromUtf8("Utolsó"))->trigger();
    EXPECT_EQ(window.captionText(), QStringLiteral("Z0101: 05 [7]"));
    for (const char* item : {"Következő", "Következő 10.", "Utolsó"})
        EXPECT_FALSE(window.item(QString::fromUtf8(item))->isEnabled()) << item;
    EXPECT_TRUE(window.item(QString::fromUtf8("Első"))->isEnabled());
    EXPECT_TRUE(window.item(QStringLiteral("&Vissza"))->isEnabled());
    // Navigating the window does not move the model's own current instance of 04.
    EXPECT_EQ(model.pageByPid("04")->CurrentInstance, 0) << "the form shows what it showed";
}

TEST_F(PrintWindows, RangeEditRefusesLettersAndRendbenTakesTheTypedRange) {
    TFPrintSet dialog(model);
    // The "pages" child is first checked as a plain widget, so a missing list fails here and is
    // not dereferenced below.
    auto* list = dialog.findChild<QWidget*>(QStringLiteral("pages"));
    ASSERT_NE(list, nullptr);
    // The dynamic page is the fourth entry.
    dialog.findChild<QListWidget*>(QStringLiteral("pages"))->setCurrentRow(3);
    QLineEdit* range = dialog.rangeEdit();
    // The range edit is enabled for the dynamic page and starts with "1-3", the full span of its
    // three instances.
    ASSERT_TRUE(range->isEnabled());
    EXPECT_EQ(range->text(), QStringLiteral("1-3"));
    range->clear();
    QTest::keyClicks(range, QStringLiteral("3a-b1;x2"));
    // The edit drops letters as they are typed and keeps digits, "-" and ";".
    EXPECT_EQ(range->text(), QStringLiteral("3-1;2"));
    // The chosen sheets come from the typed text even though the stored range for row 3 stays
    // "1-3": the typed range gives exactly three sheets of the dynamic page.
    const std::vector<PrintSheet> sheets = dialog.chosenSheets();
    EXPECT_EQ(dialog.selection().storedRange(3), "1-3");
    int dynamicSheets = 0;
    for (const PrintSheet& sheet : sheets) dynamicSheets += sheet.page->Dynamic() ? 1 : 0;
    EXPECT_EQ(dynamicSheets, 3);
}

// The number box counts instances from 1 to 3; 99 is clamped to 3, which the chosen sheet holds as
// instance index 2.
TEST_F(PrintWindows, OnePageNumberBoxIsLimitedToTheInstances) {
    TFPrintOneSet dialog(model);
    dialog.pageBox()->setCurrentIndex(3);
    EXPECT_EQ(dialog.numberBox()->maximum(), 3);
    EXPECT_EQ(dialog.numberBox()->minimum(), 1);
    dialog.numberBox()->setValue(99);
    EXPECT_EQ(dialog.chosenSheet()->instance, 2);
}

// The print commands depend only on whether a form is open, so they are enabled with no printer
// installed; "PrintEmpty" is enabled with no form open.
TEST(PrintCommandStates, EnabledWithoutAnInstalledPrinter) {
    shell::ProgramState state;
    state.FormOpen = true;
    const shell::CommandStates open = shell::commandStates(state);
    for (const auto command : {shell::Command::Print, shell::Command::PrintButton,
                               shell::Command::PrintOnePage, shell::Command::PrintPreview}) {
        EXPECT_TRUE(open[command].enabled) << static_cast<int>(command);
    }
    state.FormOpen = false;
    EXPECT_TRUE(shell::commandStates(state)[shell::Command::PrintEmpty].enabled);
}

}  // namespace
}  // namespace zeno::print

namespace zeno::print {
namespace {

// A fixed PDF file instead of the print dialog.
class PdfDestination : public PrintDestination {
  public:
    // Each call to choose records the title it was given and returns a PDF device on the one fixed
    // file.
    explicit PdfDestination(std::filesystem::path file) : file_(std::move(file)) {}
    std::unique_ptr<PrintDevice> choose(const std::string& title) override {
        titles.push_back(title);
        return PrinterDevice::forPdf(file_);
    }
    std::vector<std::string> titles;

  private:
    std::filesystem::path file_;
};

// Accepts the next modal dialog as soon as it is shown.
void acceptNextDialog() {
    // A zero-delay shot runs once the event loop turns again, inside the modal dialog's own loop,
    // so this must be called before the command that opens the dialog. If no modal dialog is
    // active then, the shot does nothing.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
}

TEST(PrintCommandsTest, PrintGoesThroughTheSelectionToTheChosenDestination) {
    test::TempDir folder;
    FixedSystemContext system;
    const auto bev = shell::test::installDemoProgram(folder.path(), system);
    shell::UserOptions options;
    options.ShowTip = false;
    RecordingInteraction ui;
    shell::FormSession session(shell::test::demoSessionSettings(folder.path()), options, ui,
                               system);
    ASSERT_TRUE(session.newForm(bev));
    for (const auto& [vid, value] : {std::pair{"nev", "Teszt Elek"},
                                     {"adoszam", "12345678142"},
                                     {"tol", "20260101"},
                                     {"ig", "20261231"}}) {
        ASSERT_TRUE(session.setFieldValue(vid, value));
    }
    PdfDestination destination(folder / "out.pdf");
    PrintCommands commands(session, options, ui, system, nullptr);
    commands.destination = &destination;
    // The first pass prints without barcodes, so no encoder is needed.
    commands.state.barcodeOption = false;
    acceptNextDialog();
    commands.print();
    // One destination title, "Z0101 - 01", means the destination was asked exactly once.
    EXPECT_EQ(destination.titles, std::vector<std::string>{"Z0101 - 01"});
    EXPECT_TRUE(std::filesystem::exists(folder / "out.pdf"));
    EXPECT_FALSE(session.dataFilePath().empty()) << "an editable form is saved first";
    EXPECT_TRUE(ui.texts("error").empty());

    // With barcodes on and no outside encoder in the program folder the print stops on the
    // first sheet, names it, and leaves no PDF.
    std::filesystem::remove(folder / "out.pdf");
    // The second pass reuses the same commands and session, so only the barcode option differs.
    commands.state.barcodeOption = true;
    acceptNextDialog();
    commands.print();
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pdf"));
    ASSERT_EQ(ui.texts("error").size(), 1u);
    EXPECT_NE(ui.texts("error").front().find("Z0101 - 01"), std::string::npos)
        << ui.texts("error").front();
}

}  // namespace
}  // namespace zeno::print
