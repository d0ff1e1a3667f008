// The transfer and archive windows, offscreen: marks in the first cell, the action refused with
// nothing marked, the run over the marked files (a marked row hidden by a filter included), the
// remembered copy folder, the other folder refused when it is the data folder, the rename list
// of short names only, and the rename command's message without a file-name mask.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "form/fixtures/data_file/saved_data_file.h"
#include "housekeeping/ui/archive_dialog.h"
#include "housekeeping/ui/data_file_list_panel.h"
#include "housekeeping/ui/housekeeping_commands.h"
#include "housekeeping/ui/listing_dialog.h"
#include "housekeeping/ui/transfer_dialog.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/form_catalogue.h"
#include "shell/user_options.h"
#include "test_support.h"

namespace zeno::housekeeping {
namespace {

namespace fs = std::filesystem;
using form::test::writeDataFile;
using text::W;
namespace windows = zeno::housekeeping::ui;

// The data folder, the archive folder and an outside "pendrive" folder. `options` carries the
// remembered folders, the file-name mask and the listing columns that the windows read and write
// back.
struct DataFileWindows : ::testing::Test {
    zeno::test::TempDir dir;
    fs::path data = dir / "adat";
    fs::path archive = dir / "archiv";
    fs::path other = dir / "pendrive";
    shell::InstalledForms forms;
    shell::OpenDialogModel model{forms, false, ""};
    shell::UserOptions options;
    RecordingInteraction ui;

    void SetUp() override {
        // All three folders exist before any window is made, so each window starts on a real
        // folder; the copy-in test relies on the outside folder being empty at first.
        for (const fs::path& folder : {data, archive, other}) fs::create_directories(folder);
        // Two files share one tax number but differ in form, T1 and T2, so the form filter can
        // split them. The third has a long name and an empty tax number.
        writeDataFile(data, {"a.dat", "T1", "12345678241", "Kiss Anna", "", "", ""});
        writeDataFile(data, {"b.dat", "T2", "12345678241", "Nagy Béla", "", "", ""});
        writeDataFile(data, {"long-name-13.dat", "T1", "", "Hosszú", "", "", ""});
    }
    // The mask "13" is given to the windows directly; the rename command test clears `FileMaszk`
    // instead, to reach the command's own check.
    DataFileTransferRequest base() const {
        DataFileTransferRequest r;
        r.dataDir = data;
        r.archiveDir = archive;
        r.fileMask = "13";
        return r;
    }
    // The first cell carries the form ID with the mark prefix of the mode in front of it, so the
    // tests read marks from there.
    static std::vector<std::string> firstCells(const QTreeWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->text(0).toStdString());
        return out;
    }
};

TEST_F(DataFileWindows, CopyingOutTheMarkedRowsIntoTheRememberedFolder) {
    // The remembered copy-out folder is shown as the other folder when the window opens.
    options.CopyTo = files::textFromPath(other);
    windows::TfrmCopyRename window(TransferMode::CopyOut, base(), model, options, ui, false);
    EXPECT_EQ(window.windowTitle().toStdString(), "Adatfile-ok másolása Zeno-ből");
    EXPECT_EQ(window.folderLabel()->text().toStdString(), other.string());
    EXPECT_FALSE(window.panel()->statusList()->isVisible());
    QTreeWidget* list = window.panel()->list();
    ASSERT_EQ(list->topLevelItemCount(), 3);

    // Nothing is marked yet, so the action is refused with the mode's own message and nothing is
    // copied.
    EXPECT_FALSE(window.runAction());
    EXPECT_EQ(ui.texts("error"),
              std::vector<std::string>{nothingMarkedMessage(TransferMode::CopyOut)});

    window.panel()->toggleRow(1);
    // In copy mode a marked row's first cell is prefixed with "->"; only row 1, b.dat, is marked.
    EXPECT_EQ(firstCells(list), (std::vector<std::string>{"T1", "->T2", "T1"}));
    // The queued "igen" answers the confirmation that comes before the copy.
    ui.addAnswer("igen");
    EXPECT_TRUE(window.runAction());
    EXPECT_TRUE(fs::exists(other / "b.dat"));
    EXPECT_FALSE(fs::exists(other / "a.dat"));
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // A successful run keeps the remembered folder as the one actually used.
    EXPECT_EQ(options.CopyTo, files::textFromPath(other));
}

TEST_F(DataFileWindows, CopyingInRefusesTheDataFolderAndShowsAnEmptyFolder) {
    options.CopyFrom = files::textFromPath(other);
    windows::TfrmCopyRename window(TransferMode::CopyIn, base(), model, options, ui, false);
    // The outside folder is still empty here, so the empty-folder label shows and the action
    // button is off.
    EXPECT_TRUE(window.emptyLabel()->isVisibleTo(&window));
    EXPECT_FALSE(window.actionButton()->isEnabled());

    // The data folder itself is refused as the other folder: one error, and the label keeps the
    // previous folder.
    EXPECT_FALSE(window.setOtherFolder(data));
    EXPECT_EQ(ui.texts("error").size(), 1u);
    EXPECT_EQ(window.folderLabel()->text().toStdString(), other.string());

    // Once a file exists in the outside folder, choosing it again refreshes the list and turns the
    // action on.
    writeDataFile(other, {"c.dat", "T1", "", "Kovács", "", "", ""});
    EXPECT_TRUE(window.setOtherFolder(other));
    EXPECT_FALSE(window.emptyLabel()->isVisibleTo(&window));
    EXPECT_TRUE(window.actionButton()->isEnabled());
    window.panel()->toggleRow(0);
    ui.addAnswer("igen");
    EXPECT_TRUE(window.runAction());
    EXPECT_TRUE(fs::exists(data / "c.dat"));
    EXPECT_EQ(options.CopyFrom, files::textFromPath(other));
}

TEST_F(DataFileWindows, RenamingListsShortNamesAndNeedsAMask) {
    windows::TfrmCopyRename window(TransferMode::Rename, base(), model, options, ui, false);
    // Only two of the three files are listed for renaming, since long-name-13.dat does not have a
    // short name.
    EXPECT_EQ(window.panel()->list()->topLevelItemCount(), 2);
    EXPECT_EQ(window.actionButton()->text().toStdString(), "Átnevezés");

    options.FileMaszk.clear();
    const windows::DataFileWindowContext context{forms,   false, "", data, archive,
                                                 options, ui,    {}, {}};
    // The window's construction may have recorded messages, so they are cleared to compare the
    // command's error alone.
    ui.clear();
    // With `FileMaszk` empty the command gives `noFileMaskMessage()` as an error.
    windows::transferDataFiles(context, TransferMode::Rename, false, nullptr);
    EXPECT_EQ(ui.texts("error"), std::vector<std::string>{noFileMaskMessage()});
}

TEST_F(DataFileWindows, ArchivingMovesMarkedRowsAlsoWhenAFilterHidesThem) {
    windows::TfrmAdatArhiv window(ArchiveDirection::Archive,
                                  {ArchiveDirection::Archive, data, archive, {}}, model, ui, false);
    EXPECT_EQ(window.windowTitle().toStdString(), "Adatok archiválása");
    // The copy button is hidden when archiving; the restore test expects it visible.
    EXPECT_FALSE(window.copyButton()->isVisibleTo(&window));
    EXPECT_FALSE(window.runAction());
    EXPECT_EQ(ui.texts("error"), std::vector<std::string>{W("Nincs semmi kijelölve !!!")});

    window.panel()->toggleRow(0);
    window.panel()->toggleRow(1);
    // In the archive window marks show as the "<<>>" prefix.
    EXPECT_EQ(firstCells(window.panel()->list()),
              (std::vector<std::string>{"<<>>T1", "<<>>T2", "T1"}));
    EXPECT_EQ(window.countLabel()->text().toStdString(), "Kiválasztva 2 darab");
    // Filter on T1: the marked T2 row is hidden and no longer counted, but still moved.
    window.panel()->filterBox()->setChecked(true);
    QComboBox* formFilter = window.panel()->filterList(shell::OpenFilter::FormId);
    // Filtering on T1 leaves a.dat and long-name-13.dat. The count label counts only marked rows
    // still shown, 2 falling to 1, yet the run moves both marked files.
    formFilter->setCurrentIndex(formFilter->findText(QStringLiteral("T1")));
    EXPECT_EQ(window.panel()->list()->topLevelItemCount(), 2);
    EXPECT_EQ(window.countLabel()->text().toStdString(), "Kiválasztva 1 darab");
    ui.addAnswer("igen");
    EXPECT_TRUE(window.runAction());
    EXPECT_TRUE(fs::exists(archive / "a.dat"));
    EXPECT_TRUE(fs::exists(archive / "b.dat"));
    // The unmarked row stays in the data folder.
    EXPECT_TRUE(fs::exists(data / "long-name-13.dat"));
    EXPECT_EQ(ui.texts("question"),
              std::vector<std::string>{W("Indulhat az adatok archiválása ?")});
}

TEST_F(DataFileWindows, RestoringOffersACopyOfTheCurrentRow) {
    // a.dat is moved into the archive beforehand, so the restore window has a row to act on.
    fs::rename(data / "a.dat", archive / "a.dat");
    std::vector<fs::path> opened;
    windows::TfrmAdatArhiv window(ArchiveDirection::Restore,
                                  {ArchiveDirection::Restore, data, archive, {}}, model, ui, true,
                                  [&opened](const fs::path& file) {
                                      opened.push_back(file);
                                      return true;
                                  });
    EXPECT_EQ(window.actionButton()->text().toStdString(), "Visszatöltés");
    EXPECT_TRUE(window.copyButton()->isVisibleTo(&window));
    EXPECT_EQ(window.stateLabel()->text().toStdString(), "Státusz : Módosítható");
    ui.addAnswer("nem");
    // "nem" declines the question and opens nothing; the next call, answered "igen", opens the
    // archived file itself.
    EXPECT_FALSE(window.openCurrentCopy());
    ui.addAnswer("igen");
    EXPECT_TRUE(window.openCurrentCopy());
    EXPECT_EQ(opened, std::vector<fs::path>{archive / "a.dat"});
    EXPECT_TRUE(fs::exists(archive / "a.dat"));  // a copy moves nothing
}

TEST_F(DataFileWindows, TheListingShowsTheChosenColumnsAndSaves) {
    FixedSystemContext system;
    // The fixed local time is passed to the listing window.
    system.local = {{2026, 12, 14}, {9, 5, 7}};
    options.ListCol = {W("Név"), W("Nyomtatvány")};
    // Two chosen columns give a two-column table; all three data files are rows.
    windows::TListForm window(model, data, {".dat"}, options, ui, system, dir.path());
    EXPECT_EQ(window.table()->columnCount(), 2);
    EXPECT_EQ(window.table()->topLevelItemCount(), 3);
    EXPECT_EQ(window.table()->topLevelItem(0)->text(0).toStdString(), "Hosszú");
    EXPECT_FALSE(window.pairedBox()->isEnabled());
    EXPECT_TRUE(window.saveButton()->isEnabled());
    EXPECT_FALSE(window.printButton()->isEnabled());  // no print given

    // A folder name with a dot: only the file's own extension is replaced.
    fs::create_directories(dir / "lista.v2");
    ASSERT_TRUE(window.saveTo(dir / "lista.v2/nyomtatvanyok", true));
    EXPECT_TRUE(fs::exists(dir / "lista.v2/nyomtatvanyok.html"));
    EXPECT_EQ(options.ListPath, files::textFromPath(dir / "lista.v2"));

    // Filtered to nothing: saving is off.
    window.panel()->filterBox()->setChecked(true);
    QComboBox* name = window.panel()->filterList(shell::OpenFilter::Name);
    // Only Kiss Anna's a.dat is left. Adding the T2 form filter then leaves no row, and saving is
    // switched off.
    name->setCurrentIndex(name->findText(QStringLiteral("Kiss Anna")));
    EXPECT_EQ(window.table()->topLevelItemCount(), 1);
    window.panel()
        ->filterList(shell::OpenFilter::FormId)
        ->setCurrentIndex(window.panel()->filterList(shell::OpenFilter::FormId)->findText("T2"));
    EXPECT_EQ(window.table()->topLevelItemCount(), 0);
    EXPECT_FALSE(window.saveButton()->isEnabled());

    // An empty choice is replaced by the default when the window is made.
    options.ListCol = {};
    windows::TListForm fresh(model, data, {".dat"}, options, ui, system, dir.path());
    // The window writes the default columns back into the options, which gives nine columns.
    EXPECT_EQ(options.ListCol, defaultListColumns());
    EXPECT_EQ(fresh.table()->columnCount(), 9);
}

TEST_F(DataFileWindows, TheColumnEditorEnablesByItsLists) {
    windows::ListColumnEditorDialog editor(ListColumns{W("Név"), W("Nyomtatvány")}, ui);
    EXPECT_EQ(editor.rightList()->count(), 2);
    // The right list holds the two chosen columns and the left list the other seven: nine in all,
    // the default count.
    EXPECT_EQ(editor.leftList()->count(), 7);
    EXPECT_FALSE(editor.button("up")->isEnabled());
    editor.rightList()->item(1)->setSelected(true);
    EXPECT_TRUE(editor.button("up")->isEnabled());
    // The selected item is the last one, so "down" stays disabled while "up" is enabled.
    EXPECT_FALSE(editor.button("down")->isEnabled());
    editor.button("up")->click();
    EXPECT_EQ(editor.rightList()->item(0)->text().toStdString(), "Nyomtatvány");
    // Moving an item up keeps it selected at its new place.
    EXPECT_TRUE(editor.rightList()->item(0)->isSelected());
    editor.button("reset")->click();
    EXPECT_FALSE(editor.button("toRight")->isEnabled());
    for (int i = 0; i < editor.rightList()->count(); ++i)
        editor.rightList()->item(i)->setSelected(true);
    // Every column is moved to the left, leaving the right list empty, so "toLeft" turns off.
    editor.button("toLeft")->click();
    EXPECT_FALSE(editor.button("toLeft")->isEnabled());
    editor.button("ok")->click();
    // OK with an empty right list is refused: the dialog is not accepted and gives the information
    // message instead.
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_EQ(ui.texts("information"),
              std::vector<std::string>{W("Legalább egy oszlopnak szerepelnie kell a listában!")});
}

}  // namespace
}  // namespace zeno::housekeeping
