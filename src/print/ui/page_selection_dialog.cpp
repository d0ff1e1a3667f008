/*
 * Two page-selection dialogs built on a selection model. In TFPrintSet, the check list mirrors
 * selection_'s entries row by row; a range edit, enabled only for a dynamic row, sets that page's
 * instances; every change to the model is followed by refreshList. In TFPrintOneSet, a page combo
 * box and an instance spin box pick a single sheet.
 */
#include "print/ui/page_selection_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "form/form_model.h"
#include "platform/text_codec.h"

namespace zeno::print {
namespace {

// Model texts are Windows-1250 and reach Qt through UTF-8.
QString q(const std::string& cp1250) {
    return QString::fromStdString(text::toUtf8(cp1250));
}

QPushButton* button(const char* utf8, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(utf8), parent);
    // With autoDefault off, no button becomes the dialog's default on Enter, so Enter in the range
    // edit does not press one of them.
    b->setAutoDefault(false);
    return b;
}

// The range edit's keys: digits, "-" and ";" (backspace edits as always).
QValidator* rangeValidator(QObject* parent) {
    // Only the allowed characters are checked, at any length including empty; the shape of the
    // range is left to the selection model.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9;-]*")), parent);
}

}  // namespace

TFPrintSet::TFPrintSet(const form::TNY& form, QWidget* parent) : QDialog(parent), selection_(form) {
    setObjectName(QStringLiteral("FPrintSet"));
    setWindowTitle(QString::fromUtf8("Nyomtatandó lapok"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nyomtatvány: ") + q(form.FormId), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("pages"));
    layout->addWidget(list_);
    auto* rangeRow = new QHBoxLayout;
    range_ = new QLineEdit(this);
    range_->setObjectName(QStringLiteral("range"));
    range_->setValidator(rangeValidator(range_));
    // The edit stays disabled until a dynamic row becomes current.
    range_->setEnabled(false);
    rangeRow->addWidget(range_);
    QPushButton* modify = button("Módosít", this);
    QPushButton* keep = button("Nem módosít", this);
    QPushButton* all = button("Minden dinamikus lap", this);
    for (QPushButton* b : {modify, keep, all}) rangeRow->addWidget(b);
    layout->addLayout(rangeRow);
    auto* buttons = new QHBoxLayout;
    QPushButton* tickAll = button("Mind", this);
    QPushButton* none = button("Egy sem", this);
    QPushButton* ok = button("Rendben", this);
    QPushButton* cancel = button("Mégsem", this);
    for (QPushButton* b : {tickAll, none, ok, cancel}) buttons->addWidget(b);
    layout->addLayout(buttons);

    refreshList();
    connect(list_, &QListWidget::currentRowChanged, this, [this] { rowChanged(); });
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The list row is used as the entry index, which holds because refreshList adds one item
        // per entry in order.
        selection_.setTicked(static_cast<std::size_t>(list_->row(item)),
                             item->checkState() == Qt::Checked);
    });
    connect(modify, &QPushButton::clicked, this, [this] { applyRange(); });
    connect(keep, &QPushButton::clicked, this, [this] {
        // "Nem módosít" only restores the stored text; nothing is applied.
        if (editedRow_ >= 0)
            range_->setText(q(selection_.storedRange(static_cast<std::size_t>(editedRow_))));
    });
    connect(all, &QPushButton::clicked, this, [this] {
        // Fills in the range of every instance; it still takes "Módosít" or OK to apply it.
        if (editedRow_ >= 0)
            range_->setText(q(selection_.allInstances(static_cast<std::size_t>(editedRow_))));
    });
    connect(tickAll, &QPushButton::clicked, this, [this] {
        selection_.tickAll();
        refreshList();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        selection_.untickAll();
        refreshList();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFPrintSet::refreshList() {
    // The blocker keeps the rebuild from firing itemChanged, which would write check states back,
    // and currentRowChanged; rowChanged is called directly at the end instead.
    const QSignalBlocker block(list_);
    // The current row is saved first, because clear() loses it.
    const int row = list_->currentRow();
    list_->clear();
    for (std::size_t i = 0; i < selection_.entries().size(); ++i) {
        auto* item = new QListWidgetItem(q(selection_.listText(i)), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(selection_.entries()[i].ticked ? Qt::Checked : Qt::Unchecked);
    }
    if (row >= 0 && row < list_->count()) list_->setCurrentRow(row);
    rowChanged();
}

void TFPrintSet::rowChanged() {
    const int row = list_->currentRow();
    const bool dynamic =
        row >= 0 && selection_.entries()[static_cast<std::size_t>(row)].page->Dynamic();
    editedRow_ = dynamic ? row : -1;
    range_->setEnabled(dynamic);
    // Changing rows replaces the edit's text with the stored range, so an unapplied edit on the
    // previous row is lost.
    range_->setText(dynamic ? q(selection_.storedRange(static_cast<std::size_t>(row))) : QString());
}

void TFPrintSet::applyRange() {
    if (editedRow_ < 0) return;
    // After modify, refreshList shows the list text and the stored range the model now holds.
    selection_.modify(static_cast<std::size_t>(editedRow_), range_->text().toStdString());
    refreshList();
}

std::vector<PrintSheet> TFPrintSet::chosenSheets() {
    // An unconfirmed edit counts as "Módosít": the sheets come from that one normalised set.
    if (editedRow_ >= 0 && range_->text().toStdString() !=
                               selection_.storedRange(static_cast<std::size_t>(editedRow_))) {
        applyRange();
    }
    return selection_.sheets();
}

TFPrintOneSet::TFPrintOneSet(const form::TNY& form, QWidget* parent)
    : QDialog(parent), selection_(form) {
    setObjectName(QStringLiteral("FPrintOneSet"));
    setWindowTitle(QString::fromUtf8("Egy lap nyomtatása"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nyomtatvány: ") + q(form.FormId), this));
    pages_ = new QComboBox(this);
    for (const form::TPG* page : selection_.pages()) pages_->addItem(q(page->props().PID));
    layout->addWidget(pages_);
    number_ = new QSpinBox(this);
    layout->addWidget(number_);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = button("Rendben", this);
    QPushButton* cancel = button("Mégsem", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Every page change resets the spin box.
    connect(pages_, &QComboBox::currentIndexChanged, this, [this] { pageChanged(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    pageChanged();
}

void TFPrintOneSet::pageChanged() {
    const int index = pages_->currentIndex();
    const form::TPG* page =
        index >= 0 ? selection_.pages()[static_cast<std::size_t>(index)] : nullptr;
    const bool dynamic = page != nullptr && page->Dynamic();
    number_->setVisible(dynamic);
    // A dynamic page allows instances 1 to InstanceCount; any other page is held at 1 and the spin
    // box is hidden.
    number_->setRange(1, dynamic ? page->InstanceCount : 1);
    number_->setValue(1);
}

std::optional<PrintSheet> TFPrintOneSet::chosenSheet() const {
    const int index = pages_->currentIndex();
    // With no page chosen, a null index is passed on; the instance goes through counted from 1, as
    // the spin box shows it.
    return selection_.sheet(index >= 0 ? std::optional<std::size_t>(index) : std::nullopt,
                            number_->value());
}

}  // namespace zeno::print
