// The transfer window TfrmCopyRename: the shared data-file list with "->" marks and the mode's
// action button; in the two copy modes the other folder with its "..." chooser. The action
// collects the marked files and hands them to runTransfer; the window only shows.
#pragma once

#include <QDialog>
#include <filesystem>

#include "housekeeping/data_file_transfer.h"
#include "shell/open_dialog_model.h"
#include "shell/user_options.h"

class QLabel;
class QPushButton;

namespace zeno {
class Interaction;
}

namespace zeno::housekeeping::ui {

class DataFileListPanel;

class TfrmCopyRename : public QDialog {
    Q_OBJECT
  public:
    // `base` names the data and archive folders and the file mask; `withStatus` shows the
    // status choice (the mailbox exists).
    TfrmCopyRename(TransferMode mode, DataFileTransferRequest base, shell::OpenDialogModel& model,
                   shell::UserOptions& options, Interaction& ui, bool withStatus,
                   QWidget* parent = nullptr);

    // Makes `folder` the other folder (copy modes); the data folder is refused with a message.
    bool setOtherFolder(const std::filesystem::path& folder);
    // The action button: true when the operation ran (the window then closes).
    bool runAction();

    DataFileListPanel* panel() const { return panel_; }
    QPushButton* actionButton() const { return action_; }
    QLabel* folderLabel() const { return folder_; }
    QLabel* emptyLabel() const { return empty_; }

  private:
    void updateButtons();

    TransferMode mode_;
    DataFileTransferRequest base_;
    shell::OpenDialogModel& model_;
    shell::UserOptions& options_;
    Interaction& ui_;
    DataFileListPanel* panel_;
    QLabel* folder_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* action_;
};

}  // namespace zeno::housekeeping::ui
