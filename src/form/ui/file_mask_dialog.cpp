/*
 * A two-list dialog for building a file-name mask, in which FileMaskModel owns both lists and
 * makes every decision. The left list holds the parts not yet in the mask, and the right list
 * holds the mask's parts in order. Each button or double-click passes the selected rows to the
 * model. refill then rebuilds both lists from the model, and updateButtons asks the model which
 * buttons may be enabled. The widgets keep no state of their own between refills, so the model's
 * order is what mask() returns.
 */
#include "form/ui/file_mask_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "platform/text_codec.h"

namespace zeno::form {

namespace {

// Part names are CP1250 engine text; they reach QString by way of UTF-8.
QString qs(std::string_view cp1250) {
    const std::string utf8 = text::toUtf8(cp1250);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The captions in this file are UTF-8 source text, so they need no CP1250 conversion.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The row indices of the selected items, in ascending order, or empty when nothing is selected.
// The model's checks take this list as it is.
std::vector<int> selectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected()) rows.push_back(row);
    }
    return rows;
}

// ExtendedSelection lets Shift and Ctrl pick several parts for one move.
QListWidget* makeList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

}  // namespace

// model_ is declared before the widgets, so it is built from the incoming mask first and the
// refill at the end can fill both lists at once.
TfrmMaszk::TfrmMaszk(std::string_view mask, QWidget* parent)
    : QDialog(parent),
      model_(mask),
      available_(makeList(this)),
      chosen_(makeList(this)),
      chooseButton_(new QPushButton(u(">"), this)),
      unchooseButton_(new QPushButton(u("<"), this)),
      upButton_(new QPushButton(u("Fel"), this)),
      downButton_(new QPushButton(u("Le"), this)) {
    setWindowTitle(u("File maszk beállítása"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u("Lehetséges értékek"), this), 0, 0);
    grid->addWidget(new QLabel(u("File maszk"), this), 0, 2);
    grid->addWidget(available_, 1, 0);
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    moveButtons->addWidget(chooseButton_);
    moveButtons->addWidget(unchooseButton_);
    moveButtons->addStretch();
    grid->addLayout(moveButtons, 1, 1);
    grid->addWidget(chosen_, 1, 2);
    auto* orderButtons = new QVBoxLayout;
    orderButtons->addStretch();
    orderButtons->addWidget(upButton_);
    orderButtons->addWidget(downButton_);
    orderButtons->addStretch();
    grid->addLayout(orderButtons, 1, 3);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(u("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(u("&Mégsem"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(chooseButton_, &QPushButton::clicked, this, &TfrmMaszk::choose);
    connect(unchooseButton_, &QPushButton::clicked, this, &TfrmMaszk::unchoose);
    connect(upButton_, &QPushButton::clicked, this, &TfrmMaszk::moveUp);
    connect(downButton_, &QPushButton::clicked, this, &TfrmMaszk::moveDown);
    // A double-click moves only the clicked item, because the selection is narrowed to it before
    // choose runs; the other selected rows stay where they are.
    connect(available_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        available_->clearSelection();
        item->setSelected(true);
        choose();
    });
    connect(chosen_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        chosen_->clearSelection();
        item->setSelected(true);
        unchoose();
    });
    // Any selection change in either list re-evaluates all four buttons.
    connect(available_, &QListWidget::itemSelectionChanged, this, &TfrmMaszk::updateButtons);
    connect(chosen_, &QListWidget::itemSelectionChanged, this, &TfrmMaszk::updateButtons);
    // The first refill also sets the buttons' initial states, since no selection signal has fired
    // yet.
    refill();
}

void TfrmMaszk::choose() {
    model_.choose(selectedRows(available_));
    refill();
}

void TfrmMaszk::unchoose() {
    model_.unchoose(selectedRows(chosen_));
    refill();
}

// The model decides whether the selection may move, and only the first selected row is passed on.
// The row the model returns is selected again after the refill, so repeated clicks keep moving the
// same part.
void TfrmMaszk::moveUp() {
    const std::vector<int> rows = selectedRows(chosen_);
    if (!model_.canMoveUp(rows)) return;
    refill(model_.moveUp(rows.front()));
}

void TfrmMaszk::moveDown() {
    const std::vector<int> rows = selectedRows(chosen_);
    if (!model_.canMoveDown(rows)) return;
    refill(model_.moveDown(rows.front()));
}

// Both lists' signals are blocked while they are cleared and refilled, so itemSelectionChanged
// does not call updateButtons on half-built lists; updateButtons runs once at the end instead. A
// selectChosen outside 0..count-1, such as the default -1, leaves nothing selected.
void TfrmMaszk::refill(int selectChosen) {
    const QSignalBlocker blockAvailable(available_);
    const QSignalBlocker blockChosen(chosen_);
    available_->clear();
    chosen_->clear();
    for (const int part : model_.available())
        available_->addItem(qs(FileMaskModel::partName(part)));
    for (const int part : model_.chosen()) chosen_->addItem(qs(FileMaskModel::partName(part)));
    if (selectChosen >= 0 && selectChosen < chosen_->count())
        chosen_->item(selectChosen)->setSelected(true);
    updateButtons();
}

// Each button's enabled state comes only from the model's check of the current selection.
void TfrmMaszk::updateButtons() {
    const std::vector<int> availableRows = selectedRows(available_);
    const std::vector<int> chosenRows = selectedRows(chosen_);
    chooseButton_->setEnabled(model_.canChoose(availableRows));
    unchooseButton_->setEnabled(model_.canUnchoose(chosenRows));
    upButton_->setEnabled(model_.canMoveUp(chosenRows));
    downButton_->setEnabled(model_.canMoveDown(chosenRows));
}

}  // namespace zeno::form
