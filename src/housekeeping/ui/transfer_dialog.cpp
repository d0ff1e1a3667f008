/*
 * Runs the transfer window for each TransferMode. The copy modes add a row for the other folder,
 * which starts at the remembered CopyTo or CopyFrom option. CopyIn lists that other folder, and
 * every other mode lists the data folder. The panel marks rows with "->", and its changed signal
 * keeps the action button and the empty-folder notice in step. runAction checks the marks, the
 * folder and the user's answer, then runs the transfer on a copy of base_ and stores the folder in
 * the options before closing.
 */
#include "housekeeping/ui/transfer_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>

#include "housekeeping/ui/data_file_list_panel.h"
#include "housekeeping/ui/window_text.h"
#include "platform/files.h"
#include "platform/interaction.h"

namespace zeno::housekeeping::ui {

namespace fs = std::filesystem;

namespace {

bool isCopyMode(TransferMode mode) {
    return mode == TransferMode::CopyOut || mode == TransferMode::CopyIn;
}

// The remembered folder when it still exists, else the home folder.
fs::path startFolder(const std::string& remembered) {
    std::error_code ec;
    const fs::path folder = files::pathFromText(remembered);
    // An empty remembered text never passes. The fallback is HOME, and the current directory when
    // HOME is not set.
    if (!remembered.empty() && fs::is_directory(folder, ec)) return folder;
    const char* home = std::getenv("HOME");
    return home != nullptr ? fs::path(home) : fs::current_path(ec);
}

}  // namespace

TfrmCopyRename::TfrmCopyRename(TransferMode mode, DataFileTransferRequest base,
                               shell::OpenDialogModel& model, shell::UserOptions& options,
                               Interaction& ui, bool withStatus, QWidget* parent)
    : QDialog(parent),
      mode_(mode),
      base_(std::move(base)),
      model_(model),
      options_(options),
      ui_(ui) {
    setObjectName(QStringLiteral("TfrmCopyRename"));
    setWindowTitle(q(transferCaption(mode)));
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);

    if (isCopyMode(mode)) {
        auto* row = new QHBoxLayout;
        auto* prompt = new QLabel(
            q(text::W(mode == TransferMode::CopyOut ? "Válassza ki a célkönyvtárat : "
                                                    : "Válassza ki a forráskönyvtárat : ")),
            this);
        prompt->setStyleSheet(QStringLiteral("color: blue"));
        folder_ = new QLabel(this);
        folder_->setObjectName(QStringLiteral("folder"));
        QFont bold = folder_->font();
        bold.setBold(true);
        folder_->setFont(bold);
        auto* choose = new QPushButton(QStringLiteral("..."), this);
        choose->setObjectName(QStringLiteral("chooseFolder"));
        choose->setFont(bold);
        row->addWidget(prompt);
        row->addWidget(folder_, 1);
        row->addWidget(choose);
        layout->addLayout(row);
        // The folder chooser opens at the current other folder. A folder that setOtherFolder
        // refuses leaves everything unchanged.
        connect(choose, &QPushButton::clicked, this, [this] {
            const std::optional<std::string> chosen = ui_.chooseFolder(
                text::W("Válasszon egy könyvtárat"), fs::path(base_.otherFolder).string());
            if (chosen) setOtherFolder(fs::path(*chosen));
        });
    }

    panel_ = new DataFileListPanel(model_, "->", withStatus, this);
    layout->addWidget(panel_, 1);
    empty_ = new QLabel(q(text::W("A megadott könyvtárban nincsenek nyomtatványok !!!")), this);
    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setStyleSheet(QStringLiteral("color: red"));
    empty_->hide();
    layout->addWidget(empty_);

    action_ = new QPushButton(q(transferActionText(mode)), this);
    action_->setObjectName(QStringLiteral("action"));
    auto* cancel = new QPushButton(q(text::W("&Mégsem")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(action_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(action_, &QPushButton::clicked, this, [this] { runAction(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(panel_, &DataFileListPanel::changed, this, [this] { updateButtons(); });

    // The other folder is set before showFolder because CopyIn lists that folder.
    if (isCopyMode(mode)) {
        base_.otherFolder =
            startFolder(mode == TransferMode::CopyOut ? options_.CopyTo : options_.CopyFrom);
        folder_->setText(QString::fromStdString(base_.otherFolder.string()));
    }
    // Only this first listing passes listedNameLength(mode). A CopyIn folder chosen later is
    // listed with std::nullopt in that place.
    panel_->showFolder({mode == TransferMode::CopyIn ? base_.otherFolder : base_.dataDir,
                        {".dat"},
                        listedNameLength(mode),
                        std::nullopt});
}

bool TfrmCopyRename::setOtherFolder(const fs::path& folder) {
    if (const auto refusal = refuseOtherFolder(mode_, folder, base_.dataDir)) {
        ui_.error(*refusal);
        return false;
    }
    base_.otherFolder = folder;
    folder_->setText(QString::fromStdString(folder.string()));
    // Only CopyIn lists the new folder. In CopyOut the list shows the data folder, which the new
    // folder does not change.
    if (mode_ == TransferMode::CopyIn)
        panel_->showFolder({folder, {".dat"}, std::nullopt, std::nullopt});
    return true;
}

void TfrmCopyRename::updateButtons() {
    // The action depends on rows shown in the tree, so a filter that hides every row disables it
    // even while marks exist.
    const bool rows = panel_->list()->topLevelItemCount() > 0;
    action_->setEnabled(rows);
    // In CopyIn a folder with no rows at all replaces the tree with the red notice.
    if (mode_ == TransferMode::CopyIn) {
        panel_->list()->setVisible(!model_.rows().empty());
        empty_->setVisible(model_.rows().empty());
    }
}

bool TfrmCopyRename::runAction() {
    // The marks come from the model, so marked rows hidden by a filter are transferred too.
    const std::vector<fs::path> marked = model_.markedFiles();
    if (marked.empty()) {
        ui_.error(nothingMarkedMessage(mode_));
        return false;
    }
    // A folder taken from the options at startup never went through setOtherFolder, so it is
    // checked here. A refusal at this point returns without showing a message.
    if (isCopyMode(mode_) && refuseOtherFolder(mode_, base_.otherFolder, base_.dataDir)) {
        return false;
    }
    if (ui_.question(startQuestion(mode_)) != Answer::Yes) return false;
    // The mode and files go into a copy, so base_ keeps only the folders between runs.
    DataFileTransferRequest request = base_;
    request.mode = mode_;
    request.files = marked;
    runTransfer(request, ui_);
    // The result of runTransfer is not checked. The folder is remembered and the window accepted
    // once it returns.
    if (mode_ == TransferMode::CopyOut) options_.CopyTo = files::textFromPath(base_.otherFolder);
    if (mode_ == TransferMode::CopyIn) options_.CopyFrom = files::textFromPath(base_.otherFolder);
    accept();
    return true;
}

}  // namespace zeno::housekeeping::ui
