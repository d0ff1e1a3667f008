/*
 * Builds the archive or restore window around a data-file list panel that shares `model_`, so the
 * marks set by the buttons are the ones `runAction` reads. The panel's change signal refreshes the
 * count label and the enabled state of the action and copy buttons, and a change of current row
 * refreshes the state label. The action needs at least one marked visible row and a Yes answer. It
 * then passes the marked files, in a copy of the base request, to `runArchive`, and closes the
 * window unless the run stopped. The copy button hands the current file to the caller's hook and
 * closes the window when the hook succeeds.
 */
#include "housekeeping/ui/archive_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "housekeeping/ui/data_file_list_panel.h"
#include "housekeeping/ui/window_text.h"
#include "platform/interaction.h"

namespace zeno::housekeeping::ui {

namespace fs = std::filesystem;

TfrmAdatArhiv::TfrmAdatArhiv(ArchiveDirection direction, ArchiveRequest base,
                             shell::OpenDialogModel& model, Interaction& ui, bool withStatus,
                             std::function<bool(const fs::path&)> openCopy, QWidget* parent)
    : QDialog(parent),
      direction_(direction),
      base_(std::move(base)),
      model_(model),
      ui_(ui),
      openCopy_(std::move(openCopy)) {
    setObjectName(QStringLiteral("TfrmAdatArhiv"));
    setWindowTitle(q(archiveCaption(direction)));
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);
    panel_ = new DataFileListPanel(model_, "<<>>", withStatus, this);
    layout->addWidget(panel_, 1);

    auto* info = new QHBoxLayout;
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("state"));
    // The state label is still filled on every row change when hidden; `withStatus` only controls
    // whether it is seen.
    state_->setVisible(withStatus);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count"));
    info->addWidget(state_);
    info->addStretch();
    info->addWidget(count_);
    layout->addLayout(info);

    auto* markAll = new QPushButton(q(text::W("&Mindet kijelöl")), this);
    markAll->setObjectName(QStringLiteral("markAll"));
    auto* reset = new QPushButton(q(text::W("Alapállapot")), this);
    reset->setObjectName(QStringLiteral("reset"));
    action_ = new QPushButton(q(archiveActionText(direction)), this);
    action_->setObjectName(QStringLiteral("action"));
    copy_ = new QPushButton(q(text::W("Másolat")), this);
    copy_->setObjectName(QStringLiteral("copy"));
    // An empty `std::function` converts to false, so the copy button shows only when restoring
    // with a hook given.
    copy_->setVisible(direction == ArchiveDirection::Restore && openCopy_);
    auto* quit = new QPushButton(q(text::W("&Kilép")), this);
    quit->setObjectName(QStringLiteral("quit"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {markAll, reset, action_, copy_, quit}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(panel_, &DataFileListPanel::changed, this, [this] { updateCounts(); });
    connect(panel_->list(), &QTreeWidget::currentItemChanged, this, [this] {
        const std::optional<fs::path> file = panel_->currentFile();
        state_->setText(file ? q(stateText(*file)) : QString());
    });
    connect(markAll, &QPushButton::clicked, this, [this] {
        model_.markVisible(true);
        panel_->reload();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        model_.markVisible(false);
        panel_->reload();
    });
    connect(action_, &QPushButton::clicked, this, [this] { runAction(); });
    connect(copy_, &QPushButton::clicked, this, [this] { openCurrentCopy(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // This comes after all the connections, so any change signal the panel emits while filling
    // reaches `updateCounts`. Archiving lists the data folder and restoring lists the archive
    // folder, both limited to ".dat".
    panel_->showFolder({direction == ArchiveDirection::Archive ? base_.dataDir : base_.archiveDir,
                        {".dat"},
                        std::nullopt,
                        std::nullopt});
}

void TfrmAdatArhiv::updateCounts() {
    count_->setText(q(chosenCountText(model_.visibleMarkedCount())));
    // This depends on the number of rows, not on the marks. With three rows and none marked, the
    // action button is enabled and a click reports `nothingChosenMessage` from `runAction`.
    const bool rows = panel_->list()->topLevelItemCount() > 0;
    action_->setEnabled(rows);
    copy_->setEnabled(rows);
}

bool TfrmAdatArhiv::runAction() {
    if (model_.visibleMarkedCount() == 0) {
        ui_.error(nothingChosenMessage());
        return false;
    }
    if (ui_.question(archiveStartQuestion(direction_)) != Answer::Yes) return false;
    // Each run starts from the request given to the constructor. Only the direction and the file
    // list are filled in here.
    ArchiveRequest request = base_;
    request.direction = direction_;
    request.files = model_.markedFiles();
    const ArchiveResult result = runArchive(request, ui_);
    // A stopped run leaves the window open and reloads the list, so the rows match what the run
    // left behind.
    if (result.stopped) {
        panel_->reload();
        return false;
    }
    accept();
    return true;
}

bool TfrmAdatArhiv::openCurrentCopy() {
    const std::optional<fs::path> file = panel_->currentFile();
    // This is checked again because the method is public and can be called while the button is
    // hidden or no row is current.
    if (!file || !openCopy_) return false;
    if (ui_.question(text::W("Másolatot készít erről az archivált állományról ?")) != Answer::Yes)
        return false;
    if (!openCopy_(*file)) return false;
    accept();
    return true;
}

}  // namespace zeno::housekeeping::ui
