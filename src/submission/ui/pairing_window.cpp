/*
 * Builds the pairing window over a PairingChoice and keeps the two in step. Each button or header
 * click changes the choice first and then rebuilds the list from it with fillRows, so the list
 * mirrors the choice's rows and their order. A check box toggle goes straight to the choice by row
 * index and refreshes only the count. Closing is left to the choice, except through Mégsem, which
 * always closes.
 */
#include "submission/ui/pairing_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/text_codec.h"
#include "submission/pairing_choice.h"

namespace zeno::submission::ui {
namespace {

// The choice keeps its text in Windows-1250; every value shown passes through here to reach Qt as
// UTF-8.
QString q(const std::string& cp1250) {
    return QString::fromStdString(text::toUtf8(cp1250));
}

// Auto-default is off, so no button becomes the one Enter presses merely because it has focus.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Tfrm0608set::Tfrm0608set(PairingChoice& choice, QWidget* parent)
    : QDialog(parent), choice_(choice) {
    setWindowTitle(QStringLiteral("Nyomtatványok összerendelése (08, 081K, 082, 083, 084)"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Főnyomtatvány (A) adatai:"), this));
    const PairingChoice::Header& header = choice.header();
    auto* keys = new QGridLayout();
    const std::pair<const char*, QString> rows[] = {
        {"Adószám : ", q(header.taxNumber)},
        {"Név : ", q(header.name)},
        {"Adóazonosító jel : ", q(header.taxId)},
        {"Időszak :", q(header.period)},
    };
    int row = 0;
    for (const auto& [label, value] : rows) {
        keys->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        auto* shown = new QLabel(value, this);
        shown->setObjectName(QStringLiteral("key%1").arg(row));
        keys->addWidget(shown, row++, 1);
    }
    // Placed under the four key rows in the label column, and shown only when the main form is a
    // correction.
    auto* correction = new QLabel(QStringLiteral("Helyesbítés"), this);
    correction->setObjectName(QStringLiteral("lbHelyesbites"));
    correction->setVisible(header.correction);
    keys->addWidget(correction, row, 0);
    layout->addLayout(keys);

    // Carriage returns become newlines so a multi-line message breaks in the label. This label and
    // the list below are shown exclusively: an error text hides the list, an empty one hides the
    // label.
    auto* error =
        new QLabel(q(choice.errorText()).replace(QLatin1Char('\r'), QLatin1Char('\n')), this);
    error->setObjectName(QStringLiteral("lbHiba"));
    error->setWordWrap(true);
    error->setAlignment(Qt::AlignCenter);
    error->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 14pt;"));
    error->setVisible(!choice.errorText().empty());
    layout->addWidget(error, 1);

    layout->addWidget(new QLabel(QStringLiteral("Összerendelhető alnyomtatványok (M) :"), this));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("clbox"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels({QString(), QStringLiteral("Adóazonosító"), QStringLiteral("Név"),
                            QStringLiteral("Megjegyzés")});
    QHeaderView* sections = list_->header();
    sections->setSectionsClickable(true);
    sections->setStretchLastSection(false);
    sections->setMinimumSectionSize(30);
    sections->resizeSection(0, 30);
    sections->resizeSection(1, 100);
    sections->resizeSection(2, 200);
    sections->resizeSection(3, 400);
    list_->setVisible(choice.errorText().empty());
    layout->addWidget(list_, 3);

    auto* countRow = new QHBoxLayout();
    countRow->addWidget(new QLabel(QStringLiteral("Összerendelésre kijelölve : "), this));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count"));
    countRow->addWidget(count_);
    countRow->addStretch();
    layout->addLayout(countRow);

    auto* buttons = new QHBoxLayout();
    auto* all = button(QStringLiteral("M&indet"), "all", this);
    auto* none = button(QStringLiteral("&Egyet sem"), "none", this);
    auto* ok = button(QStringLiteral("&OK"), "ok", this);
    auto* cancel = button(QStringLiteral("&Mégsem"), "cancel", this);
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(780, 560);
    fillRows();

    connect(all, &QPushButton::clicked, this, [this] {
        choice_.checkAll(true);
        fillRows();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        choice_.checkAll(false);
        fillRows();
    });
    // OK closes only when the choice confirms; otherwise the window stays open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (choice_.confirm()) accept();
    });
    // Setting closing_ first lets the overridden reject pass without asking the choice.
    connect(cancel, &QPushButton::clicked, this, [this] {
        closing_ = true;
        QDialog::reject();
    });
    // The section index is cast straight to a column, so the header's section order has to match
    // PairingChoice::Column.
    connect(sections, &QHeaderView::sectionClicked, this, [this](int section) {
        choice_.sortBy(static_cast<PairingChoice::Column>(section));
        fillRows();
    });
    // Only column 0 holds the check box. The item's position is used as the choice's row index,
    // which holds because fillRows adds items in the choice's row order.
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0) return;
        choice_.setChecked(static_cast<std::size_t>(list_->indexOfTopLevelItem(item)),
                           item->checkState(0) == Qt::Checked);
        showCount();
    });
}

void Tfrm0608set::fillRows() {
    // Without the blocker each setCheckState below would reach the itemChanged handler and write
    // the same state back into the choice row by row.
    const QSignalBlocker quiet(list_);
    list_->clear();
    const auto& rows = choice_.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(
            {QString(), q(rows[i].employeeTaxId), q(rows[i].employeeName), q(rows[i].remark)});
        item->setCheckState(0, choice_.isChecked(i) ? Qt::Checked : Qt::Unchecked);
        // Items keep their check marks but cannot be toggled while the choice disables rows.
        if (!choice_.rowsEnabled()) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        list_->addTopLevelItem(item);
    }
    showCount();
}

void Tfrm0608set::showCount() {
    count_->setText(q(choice_.countText()));
}

// The base show runs first, so the choice's report of changed pairings appears over a window
// already on screen.
void Tfrm0608set::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    choice_.reportChanged();
}

// Esc and the close box close only after Mégsem set closing_ or when the choice allows it.
void Tfrm0608set::reject() {
    if (closing_ || choice_.mayClose()) QDialog::reject();
}

}  // namespace zeno::submission::ui
