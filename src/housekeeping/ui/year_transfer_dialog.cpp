/*
 * Builds the year-transfer window and runs the transfer from it. Each offered form becomes one
 * checkable row, in the order of `offered_`, so row i stands for `offered_[i]`. The "all" and
 * "none" buttons set or clear every mark. OK calls transferChecked, which copies the base request,
 * fills its forms from the checked rows, runs transferForms with the window's Interaction for
 * questions and progress, and reports the outcome through that Interaction. The window is accepted
 * only when something was checked and the transfer reported no error.
 */
#include "housekeeping/ui/year_transfer_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "housekeeping/ui/window_text.h"
#include "platform/interaction.h"

namespace zeno::housekeeping::ui {

YearTransferDialog::YearTransferDialog(const PreviousEdition& edition, TransferRequest base,
                                       std::vector<OfferedForm> offered, Interaction& ui,
                                       QWidget* parent)
    : QDialog(parent), base_(std::move(base)), offered_(std::move(offered)), ui_(ui) {
    // The title is put together in Windows-1250 and converted once by q. transferChecked converts
    // it back with cp to caption the closing information.
    setWindowTitle(q(edition.year + text::W("-ös nyomtatványok áttöltése")));
    auto* layout = new QVBoxLayout(this);
    auto* explanation =
        new QLabel(q(text::W("Az előző évi program egyes nyomtatványai az új évben is érvényesek; "
                             "elektronikus beküldésükhöz az új programmal kell kitölteni őket.")),
                   this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addWidget(new QLabel(
        QStringLiteral("Az alábbi listából kiválaszthatja a másolandó nyomtatványokat."), this));
    forms_ = new QTreeWidget(this);
    forms_->setObjectName(QStringLiteral("forms"));
    forms_->setRootIsDecorated(false);
    forms_->setHeaderLabels({QStringLiteral("Nyomtatványnév"), QStringLiteral("Verzió")});
    // Rows are only appended here and are never sorted or removed, which is what lets
    // transferChecked map row i straight to `offered_[i]`.
    for (const OfferedForm& form : offered_) {
        auto* item = new QTreeWidgetItem({q(form.formId), q(form.version)});
        // Every form starts unchecked, so pressing OK without touching the list rejects the window
        // without transferring anything.
        item->setCheckState(0, Qt::Unchecked);
        forms_->addTopLevelItem(item);
    }
    layout->addWidget(forms_);
    auto* buttons = new QHBoxLayout();
    auto* all = new QPushButton(QStringLiteral("M&indet"), this);
    auto* none = new QPushButton(QStringLiteral("&Egyet sem"), this);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Mégsem"), this);
    for (QPushButton* b : {all, none, ok, cancel}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(all, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { checkAll(false); });
    // Both branches close the window. An error message has already been shown by transferChecked
    // before the reject.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (transferChecked()) {
            accept();
        } else {
            reject();
        }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void YearTransferDialog::checkAll(bool checked) {
    for (int i = 0; i < forms_->topLevelItemCount(); ++i)
        forms_->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool YearTransferDialog::transferChecked() {
    // Copying base_ keeps its three folders. The form list is rebuilt from the marks on each call,
    // so repeated calls never pile up forms.
    TransferRequest request = base_;
    request.forms.clear();
    for (int i = 0; i < forms_->topLevelItemCount(); ++i) {
        if (forms_->topLevelItem(i)->checkState(0) == Qt::Checked)
            request.forms.push_back(offered_[static_cast<std::size_t>(i)]);
    }
    // With nothing checked there is no transfer and no message, and the caller closes the window
    // as if cancelled.
    if (request.forms.empty()) return false;
    // A run the user cancelled yields an error message even when no file failed, because
    // transferMessage treats cancellation as incomplete.
    const TransferMessage message = transferMessage(transferForms(request, &ui_));
    if (message.error) {
        ui_.error(message.text);
    } else {
        ui_.information(windowTitle().isEmpty() ? std::string() : cp(windowTitle()), message.text);
    }
    return !message.error;
}

}  // namespace zeno::housekeeping::ui
