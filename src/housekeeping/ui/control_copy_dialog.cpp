/*
 * Lists control summaries in a tree, filtered by the current texts of the tax-number and form-type
 * combos. `refill` asks the model for the visible summaries and keeps their pointers in `shown_`,
 * in the same order as the tree rows. `copyChecked` uses that order to map checked rows back to
 * summaries and passes them to the model's copy, together with the target folder. The target
 * folder starts as the given folder and changes only through `setTarget` or the "..." chooser.
 * Every copy error is shown, and the success text only when the whole copy reports ok.
 */
#include "housekeeping/ui/control_copy_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "housekeeping/ui/window_text.h"
#include "platform/files.h"
#include "platform/interaction.h"

namespace zeno::housekeeping::ui {

ControlCopyDialog::ControlCopyDialog(const ControlCopyModel& model, Interaction& ui,
                                     std::filesystem::path startFolder, QWidget* parent)
    : QDialog(parent), model_(model), ui_(ui) {
    setWindowTitle(QStringLiteral("Kontroll állományok másolása"));
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout();
    taxFilter_ = new QComboBox(this);
    taxFilter_->setObjectName(QStringLiteral("taxFilter"));
    // Adding items to an empty combo changes its current index. The combos are filled before the
    // connections at the end, so this cannot call `refill` while `summaries_` does not yet exist.
    for (const std::string& v : model.taxNumberFilter()) taxFilter_->addItem(q(v));
    formFilter_ = new QComboBox(this);
    formFilter_->setObjectName(QStringLiteral("formFilter"));
    for (const std::string& v : model.formTypeFilter()) formFilter_->addItem(q(v));
    filters->addWidget(taxFilter_);
    filters->addWidget(formFilter_);
    layout->addLayout(filters);
    summaries_ = new QTreeWidget(this);
    summaries_->setObjectName(QStringLiteral("summaries"));
    summaries_->setRootIsDecorated(false);
    summaries_->setHeaderLabels({QStringLiteral("Adószám"), QStringLiteral("Nyomtatvány"),
                                 QStringLiteral("Rekordszám"), QStringLiteral("Létrehozva")});
    layout->addWidget(summaries_);
    auto* targetRow = new QHBoxLayout();
    targetRow->addWidget(new QLabel(QStringLiteral("A cél könyvtár megadása : "), this));
    targetLabel_ = new QLabel(this);
    targetLabel_->setObjectName(QStringLiteral("target"));
    targetRow->addWidget(targetLabel_, 1);
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    targetRow->addWidget(choose);
    layout->addLayout(targetRow);
    auto* buttons = new QHBoxLayout();
    auto* copy = new QPushButton(QStringLiteral("Másolás"), this);
    copy->setObjectName(QStringLiteral("copy"));
    auto* quit = new QPushButton(QStringLiteral("Kilép"), this);
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    // `targetLabel_` must already exist, because `setTarget` writes the folder text into it.
    setTarget(std::move(startFolder));
    refill();

    connect(taxFilter_, &QComboBox::currentIndexChanged, this, &ControlCopyDialog::refill);
    connect(formFilter_, &QComboBox::currentIndexChanged, this, &ControlCopyDialog::refill);
    connect(choose, &QPushButton::clicked, this, [this] {
        // The chooser opens at the current target. A cancelled choice returns nullopt and leaves
        // the target unchanged.
        if (const auto folder =
                ui_.chooseFolder(text::W("A cél könyvtár megadása"), target_.string()))
            setTarget(*folder);
    });
    connect(copy, &QPushButton::clicked, this, &ControlCopyDialog::copyChecked);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void ControlCopyDialog::setTarget(std::filesystem::path folder) {
    target_ = std::move(folder);
    targetLabel_->setText(q(files::textFromPath(target_)));
}

void ControlCopyDialog::refill() {
    // `shown_` and the tree are rebuilt together, so that row i always stands for `shown_[i]`. Any
    // checks from before are dropped, and every row starts unchecked.
    shown_ = model_.visible(cp(taxFilter_->currentText()), cp(formFilter_->currentText()));
    summaries_->clear();
    for (const ControlSummary* s : shown_) {
        auto* item =
            new QTreeWidgetItem({q(s->taxNumber), q(s->formType), q(s->records), q(s->created)});
        item->setCheckState(0, Qt::Unchecked);
        summaries_->addTopLevelItem(item);
    }
}

bool ControlCopyDialog::copyChecked() {
    std::vector<const ControlSummary*> chosen;
    // Checked rows are collected in row order. For example, with rows 0 and 2 checked, `chosen` is
    // {`shown_[0]`, `shown_[2]`}.
    for (int i = 0; i < summaries_->topLevelItemCount(); ++i) {
        if (summaries_->topLevelItem(i)->checkState(0) == Qt::Checked)
            chosen.push_back(shown_[static_cast<std::size_t>(i)]);
    }
    if (chosen.empty()) {
        ui_.warning(ControlCopyModel::nothingChosenMessage());
        return false;
    }
    const ControlCopyModel::CopyResult result = model_.copy(chosen, target_);
    // Errors are shown even when the result is ok. The return value is the model's ok flag, not
    // whether the error list is empty.
    for (const std::string& error : result.errors) ui_.error(error);
    if (result.ok) ui_.information(text::W("Kontroll állományok másolása"), result.message);
    return result.ok;
}

}  // namespace zeno::housekeeping::ui
