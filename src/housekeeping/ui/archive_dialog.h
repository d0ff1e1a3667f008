// The archive window TfrmAdatArhiv ("Adatok archiválása" / "Adatok visszatöltése"): the shared
// data-file list with "<<>>" marks, the count of marked rows shown, the state of the current row
// (with the mailbox), and the buttons that mark, unmark, move, and in restore mode open an
// archived file as a new copy. Moving is runArchive's; the copy is the caller's hook.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>

#include "housekeeping/data_file_archive.h"
#include "shell/open_dialog_model.h"

class QLabel;
class QPushButton;

namespace zeno {
class Interaction;
}

namespace zeno::housekeeping::ui {

class DataFileListPanel;

class TfrmAdatArhiv : public QDialog {
    Q_OBJECT
  public:
    // `openCopy` opens an archived file as a new, unsaved form (the "Másolat" button; hidden
    // when unset or when archiving).
    TfrmAdatArhiv(ArchiveDirection direction, ArchiveRequest base, shell::OpenDialogModel& model,
                  Interaction& ui, bool withStatus,
                  std::function<bool(const std::filesystem::path&)> openCopy = {},
                  QWidget* parent = nullptr);

    // "Archiválás" / "Visszatöltés": true when the run went through (the window then closes).
    bool runAction();
    // "Másolat" of the current row.
    bool openCurrentCopy();

    DataFileListPanel* panel() const { return panel_; }
    QLabel* countLabel() const { return count_; }
    QLabel* stateLabel() const { return state_; }
    QPushButton* actionButton() const { return action_; }
    QPushButton* copyButton() const { return copy_; }

  private:
    void updateCounts();

    ArchiveDirection direction_;
    ArchiveRequest base_;
    shell::OpenDialogModel& model_;
    Interaction& ui_;
    std::function<bool(const std::filesystem::path&)> openCopy_;
    DataFileListPanel* panel_;
    QLabel* count_;
    QLabel* state_;
    QPushButton* action_;
    QPushButton* copy_;
};

}  // namespace zeno::housekeeping::ui
