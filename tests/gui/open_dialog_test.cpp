/*
 * Tests the dialog for opening a saved data file, driven directly and offscreen over three data
 * files in a temporary folder. The fixture builds the form catalogue, writes the files, and fills
 * the model before any dialog exists, so every test starts from the same three rows. The tests
 * then check how rows are shown and sorted, how the filters act and are remembered, and how column
 * widths are kept in the options between dialogs. They also check the request the dialog returns,
 * refused while another user holds the file's lock, and the copy action that asks a question first
 * and is off in viewing mode.
 */
#include "shell/ui/open_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "form/data_file_lock.h"
#include "platform/text_codec.h"
#include "shell_gui_support.h"

namespace zeno::shell {
namespace {

using namespace gui_test;
using text::W;

class OpenDialogTest : public ::testing::Test {
  protected:
    OpenDialogTest() {
        // Form ids and their paths go in matching order; the test that opens a file expects T1's
        // template path to be "/bev/T1.bev".
        forms.formIds = {"T1", "T2"};
        forms.paths = {"T1$/bev/T1.bev", "T2$/bev/T2.bev"};
        // The files are written out of name order. a.dat is the only T2 row and the only 2005
        // period, so the filter tests can tell the rows apart.
        write("b.dat", {"T1", "12345678241", W("Kiss Ágnes"), "20060101", "20061231", "2006.03.14",
                        "", "", ""});
        write("a.dat", {"T2", "", "Nagy", "20050101", "20051231", "2006.02.01", "", "", W("első")});
        write("c.dat", {"T1", "", W("Ábel"), "20060101", "20061231", "2006.01.01", "", "", ""});
        // The refresh runs in the constructor body, after every member is built and the three
        // files are written, so the model sees all of them.
        model.refresh(folder());
    }
    void write(const char* name, const SavedHeader& h) {
        writeFile(dir.filePath(QString::fromLatin1(name)), dataFileBytes(h));
    }
    std::filesystem::path folder() const { return dir.path().toStdString(); }

    // Reads the top-level items in their current display order, so the result shows the effect of
    // a sort.
    static std::vector<std::string> column(QTreeWidget* list, int c) {
        std::vector<std::string> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->text(c).toStdString());
        return out;
    }

    QTemporaryDir dir;
    InstalledForms forms;
    // Declared after forms because it is built from it, and members are initialised in declaration
    // order.
    OpenDialogModel model{forms, false, ""};
    UserOptions options;
    RecordingInteraction ui;
};

TEST_F(OpenDialogTest, ListsTheRowsAndSortsOnHeaderClicks) {
    TfrmOpenDlg dialog(model, options, ui, false);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Kitöltött nyomtatvány megnyitása"));
    QTreeWidget* list = dialog.list();
    EXPECT_EQ(list->columnCount(), 10);
    EXPECT_EQ(list->headerItem()->text(1), QString::fromUtf8("Adószám"));
    EXPECT_TRUE(list->isColumnHidden(9));  // the file name
    EXPECT_EQ(list->columnWidth(2), 201);
    // Before any header click, the rows come in file-name order.
    EXPECT_EQ(column(list, 9), (std::vector<std::string>{"a.dat", "b.dat", "c.dat"}));
    // The eleven-digit tax number is shown grouped 8-1-2.
    EXPECT_EQ(column(list, 1)[1], "12345678-2-41");

    list->setCurrentItem(list->topLevelItem(1));  // b.dat stays selected through the sorting
    // Ascending by name gives Kiss, Nagy, Ábel, so the accented Á sorts after the plain letters.
    list->header()->sectionClicked(2);
    EXPECT_EQ(column(list, 9), (std::vector<std::string>{"b.dat", "a.dat", "c.dat"}));
    list->header()->sectionClicked(2);
    EXPECT_EQ(column(list, 9), (std::vector<std::string>{"c.dat", "a.dat", "b.dat"}));
    EXPECT_EQ(list->currentItem()->text(9), QStringLiteral("b.dat"));
}

TEST_F(OpenDialogTest, FiltersApplyWhileTheBoxIsTicked) {
    {
        TfrmOpenDlg dialog(model, options, ui, false);
        QComboBox* formList = dialog.filterList(OpenFilter::FormId);
        // Index 1 is T1 and index 2 is T2.
        ASSERT_EQ(formList->count(), 3);  // no condition, T1, T2
        EXPECT_FALSE(formList->isEnabled());
        dialog.filterBox()->setChecked(true);
        EXPECT_TRUE(formList->isEnabled());
        formList->setCurrentIndex(1);
        EXPECT_EQ(column(dialog.list(), 9), (std::vector<std::string>{"b.dat", "c.dat"}));
        QComboBox* period = dialog.filterList(OpenFilter::Period);
        EXPECT_EQ(period->itemText(2), QStringLiteral("2006.01.01-2006.12.31"));
        period->setCurrentIndex(1);  // 2005: no T1 row
        EXPECT_EQ(dialog.list()->topLevelItemCount(), 0);
        // An empty list leaves nothing to open, so OK is off.
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("ok"))->isEnabled());
        period->setCurrentIndex(0);
        dialog.reject();
    }
    // The next opening within the run starts with the same choices.
    TfrmOpenDlg again(model, options, ui, false);
    // A fresh dialog over the same fixture objects brings back the ticked box and the T1 choice.
    EXPECT_TRUE(again.filterBox()->isChecked());
    EXPECT_EQ(again.filterList(OpenFilter::FormId)->currentText(), QStringLiteral("T1"));
    EXPECT_EQ(again.list()->topLevelItemCount(), 2);
}

TEST_F(OpenDialogTest, ColumnWidthsAreKeptInTheOptions) {
    {
        TfrmOpenDlg dialog(model, options, ui, false);
        dialog.list()->setColumnWidth(2, 150);
        dialog.reject();
    }
    // Closing the dialog stores all ten widths. The hidden file-name column is stored as 0.
    ASSERT_EQ(options.ColNum, 10);
    EXPECT_EQ(options.ColumnWidths[2], 150);
    EXPECT_EQ(options.ColumnWidths[9], 0);
    TfrmOpenDlg again(model, options, ui, false);
    EXPECT_EQ(again.list()->columnWidth(2), 150);
}

TEST_F(OpenDialogTest, OpensTheChosenRowUnlessItIsLocked) {
    const std::filesystem::path locked = folder() / "b.dat";
    form::DataFileLock lock;
    ASSERT_TRUE(lock.lock(form::lockPathOf(locked), "kovacs", ui));

    TfrmOpenDlg dialog(model, options, ui, false);
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
    dialog.openSelected();
    // The lock held by another user leaves no request. The error names the holder.
    EXPECT_FALSE(dialog.request());
    EXPECT_EQ(
        ui.texts("error"),
        std::vector<std::string>{W("A nyomtatvány nem nyitható meg, mert kovacs használja !!!")});

    lock.release();
    dialog.openSelected();
    ASSERT_TRUE(dialog.request());
    EXPECT_EQ(dialog.request()->dataFile, locked);
    EXPECT_EQ(dialog.request()->formId, "T1");
    EXPECT_EQ(dialog.request()->templatePath, std::filesystem::path("/bev/T1.bev"));
    EXPECT_FALSE(dialog.request()->copy);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(OpenDialogTest, CopyAsksFirstAndIsOffWhenViewing) {
    TfrmOpenDlg viewing(model, options, ui, true);
    EXPECT_EQ(viewing.windowTitle(), QString::fromUtf8("Nyomtatvány megnyitása megtekintésre"));
    EXPECT_FALSE(viewing.findChild<QPushButton*>(QStringLiteral("copy"))->isEnabled());

    TfrmOpenDlg dialog(model, options, ui, false);
    auto* copy = dialog.findChild<QPushButton*>(QStringLiteral("copy"));
    ASSERT_TRUE(copy->isEnabled());
    copy->click();  // no answer: "&Nem"
    EXPECT_FALSE(dialog.request());
    EXPECT_EQ(ui.texts("question"),
              std::vector<std::string>{W("Indulhat a másolat készítés az aktuális sorról ? ")});
    // With the queued yes the copy request is made; without an answer the default "&Nem" applies.
    ui.addAnswer("igen");
    copy->click();
    ASSERT_TRUE(dialog.request());
    EXPECT_TRUE(dialog.request()->copy);
}

}  // namespace
}  // namespace zeno::shell
