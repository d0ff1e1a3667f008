// The listing window "Nyomtatványadatok listázása" and its column editor "Listaszerkesztés".
// The filters are the shared panel's (its own rows hidden), the table shows the listing rows in
// the chosen columns; saving writes the text or HTML listing. What is listed, arranged and
// written is saved_forms_listing's; the windows only show.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "housekeeping/saved_forms_listing.h"
#include "shell/open_dialog_model.h"
#include "shell/user_options.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace zeno {
class Interaction;
class SystemContext;
}  // namespace zeno

namespace zeno::housekeeping::ui {

class DataFileListPanel;

class ListColumnEditorDialog : public QDialog {
    Q_OBJECT
  public:
    ListColumnEditorDialog(const ListColumns& chosen, Interaction& ui, QWidget* parent = nullptr);

    // "&OK": the choice, or nothing while the right list is empty (the editor stays open).
    std::optional<ListColumns> confirm();
    ListColumnEditor& editor() { return editor_; }
    QListWidget* leftList() const { return left_; }
    QListWidget* rightList() const { return right_; }
    QPushButton* button(const char* name) const;
    void refill();

  private:
    ListColumnEditor editor_;
    Interaction& ui_;
    QListWidget* left_;
    QListWidget* right_;
};

class TListForm : public QDialog {
    Q_OBJECT
  public:
    // `extensions` are the listed states (".dat", with the mailbox also the others); `print`
    // prints the text lines ("&Nyomtatás" stays off without it).
    TListForm(shell::OpenDialogModel& model, const std::filesystem::path& dataDir,
              std::vector<std::string> extensions, shell::UserOptions& options, Interaction& ui,
              const SystemContext& system, const std::filesystem::path& programFolder,
              std::function<void(const std::vector<std::string>&)> print = {},
              QWidget* parent = nullptr);

    // Rebuilds the table from the filters, the pairing box and the column choice.
    void rebuild();
    // "&Mentés file-ba" with the chosen file: the extension of the filter, the question before
    // replacing a different existing file, ListPath stored.
    bool saveTo(const std::filesystem::path& chosen, bool html);

    DataFileListPanel* panel() const { return panel_; }
    QCheckBox* pairedBox() const { return paired_; }
    QTreeWidget* table() const { return table_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* printButton() const { return printButton_; }
    const std::vector<ListingRow>& rows() const { return rows_; }

  private:
    void editColumns();
    void chooseAndSave();

    shell::OpenDialogModel& model_;
    shell::UserOptions& options_;
    Interaction& ui_;
    const SystemContext& system_;
    std::filesystem::path programFolder_;
    std::function<void(const std::vector<std::string>&)> print_;
    std::vector<ListingRow> rows_;
    DataFileListPanel* panel_;
    QCheckBox* paired_;
    QTreeWidget* table_;
    QPushButton* save_;
    QPushButton* printButton_;
};

}  // namespace zeno::housekeeping::ui
