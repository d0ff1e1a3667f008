// The data-file list as the housekeeping windows show it: the status choice ("Státusz : ", only
// with the mailbox), the rows of the shared list model with their marks in the first cell, the
// filter box with its five lists, and the pop-up menu that marks or unmarks every row. A double
// click toggles a row's mark; the model keeps the marks, so a row a filter hides stays marked.
#pragma once

#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/open_dialog_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTreeWidget;

namespace zeno::housekeeping::ui {

class DataFileListPanel : public QWidget {
    Q_OBJECT
  public:
    // `markText` begins a marked row's first cell ("->" or "<<>>"); `withStatus` shows the
    // status choice (the mailbox exists).
    DataFileListPanel(shell::OpenDialogModel& model, std::string markText, bool withStatus,
                      QWidget* parent = nullptr);

    // Lists `listing`'s folder; with the status choice shown, the chosen status's extensions
    // replace the listing's own.
    void showFolder(shell::DataFileListing listing);
    void reload();

    shell::StatusChoice status() const;
    QTreeWidget* list() const { return list_; }
    QCheckBox* filterBox() const { return filterBox_; }
    QComboBox* statusList() const { return status_; }
    QComboBox* filterList(shell::OpenFilter f) const {
        return filters_[static_cast<std::size_t>(f)];
    }
    // The file of the current row, if any.
    std::optional<std::filesystem::path> currentFile() const;
    void toggleRow(int row);
    // Hides the panel's own rows (a window that shows the rows its own way): they are not built.
    void hideRows();

  signals:
    // The rows or their marks changed.
    void changed();

  private:
    void fillFilterLists();
    void fillRows();

    shell::OpenDialogModel& model_;
    std::string markText_;
    bool withStatus_;
    bool rowsShown_ = true;
    shell::DataFileListing listing_;
    QComboBox* status_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QCheckBox* filterBox_ = nullptr;
    std::array<QComboBox*, 5> filters_{};
};

}  // namespace zeno::housekeeping::ui
