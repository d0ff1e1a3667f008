/*
 * Two dialogs for the tax-adviser register: TfrmAdoTanacsadok lists the advisers in a read-only
 * grid, and TfrmAdoTanacsadoAdatai edits one adviser. The list opens the data window through
 * runDataWindow and gets back the accepted adviser or nothing. It then writes that adviser at the
 * edited index or appends it, sets changed_ and rebuilds the grid. The data window validates
 * against the whole list and the edited index before it accepts, so the list never stores a
 * rejected adviser.
 */
#include "shell/ui/adviser_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/interaction.h"
#include "platform/interaction_rules.h"
#include "platform/text_codec.h"
#include "shell/ui/cp1250_text.h"

namespace zeno::shell {
namespace {

using text::W;

QLineEdit* addEdit(QGridLayout* grid, int row, const char* label, const char* name,
                   const std::string& value, QWidget* parent) {
    grid->addWidget(new QLabel(shown(W(label)), parent), row, 0);
    auto* edit = new QLineEdit(shown(value), parent);
    // The object names are the field names validateAdviser reports, which tryAccept uses to choose
    // the field to focus.
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new Cp1250Validator(edit));
    grid->addWidget(edit, row, 1);
    return edit;
}

QPushButton* addButton(QBoxLayout* row, const char* caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(shown(W(caption)), parent);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    return button;
}

}  // namespace

TfrmAdoTanacsadoAdatai::TfrmAdoTanacsadoAdatai(const TAdoTanacsado& adviser,
                                               const std::vector<TAdoTanacsado>& advisers,
                                               std::optional<std::size_t> edited, Interaction& ui,
                                               QWidget* parent)
    : QDialog(parent), advisers_(advisers), edited_(edited), ui_(ui), adviser_(adviser) {
    setObjectName(QStringLiteral("frmAdoTanacsadoAdatai"));
    setWindowTitle(shown(W("Adótanácsadó adatai")));
    auto* grid = new QGridLayout(this);
    name_ = addEdit(grid, 0, "Név:", "neve", adviser.neve, this);
    id_ = addEdit(grid, 1, "Azonosító:", "azonosito", adviser.azonosito, this);
    certificate_ =
        addEdit(grid, 2, "Bizonyítvány száma:", "bizonyitvany", adviser.bizonyitvany, this);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = addButton(buttons, "OK", "ok", this);
    QPushButton* cancel = addButton(buttons, "Mégsem", "cancel", this);
    ok->setDefault(true);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &TfrmAdoTanacsadoAdatai::tryAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAdoTanacsadoAdatai::tryAccept() {
    const TAdoTanacsado typed =
        normalised(TAdoTanacsado{typedText(name_), typedText(id_), typedText(certificate_)});
    // On a finding the dialog stays open, shows the message and focuses the named field; any field
    // name other than "neve" or "azonosito" focuses the certificate edit.
    if (const auto found = validateAdviser(typed, advisers_, edited_)) {
        ui_.information(W("Adótanácsadó adatai"), found->message);
        QLineEdit* field = found->field == "neve"        ? name_
                           : found->field == "azonosito" ? id_
                                                         : certificate_;
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    // adviser_ changes only here, so a cancelled dialog still holds the adviser it was opened
    // with.
    adviser_ = typed;
    accept();
}

TfrmAdoTanacsadok::TfrmAdoTanacsadok(std::vector<TAdoTanacsado>& advisers, Interaction& ui,
                                     QWidget* parent)
    : QDialog(parent), advisers_(advisers), ui_(ui) {
    setObjectName(QStringLiteral("frmAdoTanacsadok"));
    setWindowTitle(shown(W("Adótanácsadók kezelése")));
    // edit() runs the data window through this member instead of calling exec() itself; the
    // default answers the adviser only when the window is accepted.
    runDataWindow = [](TfrmAdoTanacsadoAdatai& window) -> std::optional<TAdoTanacsado> {
        if (window.exec() != QDialog::Accepted) return std::nullopt;
        return window.adviser();
    };
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels(
        {shown(W("Azonosító")), shown(W("Név")), shown(W("Bizonyítvány"))});
    grid_->setColumnWidth(0, 127);
    grid_->setColumnWidth(1, 229);
    grid_->setColumnWidth(2, 78);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    layout->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = addButton(buttons, "Új &adótanácsadó", "new", this);
    modify_ = addButton(buttons, "&Módosítás", "modify", this);
    delete_ = addButton(buttons, "&Törles", "delete", this);
    QPushButton* close = addButton(buttons, "&Vége", "close", this);
    layout->addLayout(buttons);
    resize(480, 300);

    connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    connect(modify_, &QPushButton::clicked, this, [this] {
        // Modify needs a current row and does nothing without one.
        if (grid_->currentRow() >= 0) edit(static_cast<std::size_t>(grid_->currentRow()));
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { edit(static_cast<std::size_t>(row)); });
    connect(delete_, &QPushButton::clicked, this, &TfrmAdoTanacsadok::remove);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The list starts with the first adviser selected when there is any.
    rebuild(0);
}

void TfrmAdoTanacsadok::rebuild(int select) {
    // Every item is recreated from advisers_ on each rebuild, so the grid always mirrors the
    // vector.
    grid_->setRowCount(static_cast<int>(advisers_.size()));
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const TAdoTanacsado& adviser = advisers_[static_cast<std::size_t>(row)];
        grid_->setItem(row, 0, new QTableWidgetItem(shown(adviser.azonosito)));
        grid_->setItem(row, 1, new QTableWidgetItem(shown(adviser.neve)));
        grid_->setItem(row, 2, new QTableWidgetItem(shown(adviser.bizonyitvany)));
    }
    const bool any = !advisers_.empty();
    grid_->setVisible(any);
    modify_->setEnabled(any);
    delete_->setEnabled(any);
    // The clamp keeps the selection on a real row: deleting the last of three rows passes 2 and
    // selects the new last row, 1. It is skipped for an empty list, where the upper bound would be
    // -1, below the lower bound.
    if (any) grid_->selectRow(std::clamp(select, 0, grid_->rowCount() - 1));
}

void TfrmAdoTanacsadok::edit(std::optional<std::size_t> index) {
    // No index means a new adviser, started from an empty TAdoTanacsado; the index also goes to
    // the window for its validation.
    TfrmAdoTanacsadoAdatai window(index ? advisers_[*index] : TAdoTanacsado{}, advisers_, index,
                                  ui_, this);
    const std::optional<TAdoTanacsado> stored = runDataWindow(window);
    if (!stored) return;
    if (index)
        advisers_[*index] = *stored;
    else
        advisers_.push_back(*stored);
    changed_ = true;
    // Selects the edited row, or the appended last row for a new adviser.
    rebuild(index ? static_cast<int>(*index) : static_cast<int>(advisers_.size()) - 1);
}

void TfrmAdoTanacsadok::remove() {
    const int row = grid_->currentRow();
    if (row < 0) return;
    const TAdoTanacsado& adviser = advisers_[static_cast<std::size_t>(row)];
    // Only an explicit Yes deletes; any other answer leaves the list unchanged.
    if (ui_.question(W("Biztosan törli a(z) ") + adviser.neve + W(" adótanácsadót ? "),
                     Buttons::YesNoSafe) != Answer::Yes)
        return;
    advisers_.erase(advisers_.begin() + row);
    changed_ = true;
    // The same row position is selected again, which now holds the following adviser, or the new
    // last one when the last row was deleted.
    rebuild(row);
}

}  // namespace zeno::shell
