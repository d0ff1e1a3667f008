/*
 * Builds the open dialog's widgets around an OpenDialogModel that outlives it: a row list whose
 * titles and widths come from the model and options, a check box that enables five filter combo
 * boxes, and Ok, copy and cancel buttons. Each sort or filter change writes into the model's
 * filter and calls fillRows, which rebuilds the list while keeping the selected file and the
 * horizontal scroll. Opening asks the model to decide on the selected row: an allowed row becomes
 * request_ and accepts the dialog, and a refused one shows the model's message. Every close,
 * accepted or not, saves the column widths through done.
 */
#include "shell/ui/open_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/interaction_rules.h"
#include "platform/text_codec.h"

namespace zeno::shell {

namespace {

// Turns Windows-1250 bytes into a QString through dialog::displayText, whose result is read as
// UTF-8 by fromStdString.
QString qs(const std::string& cp1250) {
    return QString::fromStdString(dialog::displayText(cp1250));
}

// Each row's column-0 item stores its data file path under this role, and selectedRow reads it
// back to find the matching model row.
constexpr int kFileRole = Qt::UserRole;

// This order sets the grid column of each filter and the order of the connects; filters_ itself is
// indexed by the enum's value, not by the position here.
constexpr OpenFilter kFilters[] = {OpenFilter::FormId, OpenFilter::Name, OpenFilter::Period,
                                   OpenFilter::Info, OpenFilter::Comment};

// Comment has no case return: it breaks out to the shared return below, which also serves any
// value outside the listed enumerators.
const char* filterLabel(OpenFilter f) {
    switch (f) {
        case OpenFilter::FormId:
            return "Nyomtatvány";
        case OpenFilter::Name:
            return "Név : ";
        case OpenFilter::Period:
            return "Idöszak : ";
        case OpenFilter::Info:
            return "Információ : ";
        case OpenFilter::Comment:
            break;
    }
    return "Megjegyzés : ";
}

}  // namespace

TfrmOpenDlg::TfrmOpenDlg(OpenDialogModel& model, UserOptions& options, Interaction& ui,
                         bool viewMode, QWidget* parent)
    : QDialog(parent), model_(model), options_(options), ui_(ui), viewMode_(viewMode) {
    setObjectName(QStringLiteral("OpenDialog"));
    setWindowTitle(qs(text::W(viewMode ? "Nyomtatvány megnyitása megtekintésre"
                                       : "Kitöltött nyomtatvány megnyitása")));
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("rows"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const std::string& title : model_.columnTitles()) titles << qs(title);
    list_->setHeaderLabels(titles);
    list_->header()->setSectionsClickable(true);
    list_->header()->setStretchLastSection(false);
    // A stored width of zero hides the column; done writes hidden columns back as zero, so a
    // hidden column stays hidden at the next opening.
    const std::vector<int> widths = model_.columnWidths(options_);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] == 0) {
            list_->setColumnHidden(static_cast<int>(i), true);
        } else {
            list_->setColumnWidth(static_cast<int>(i), widths[i]);
        }
    }
    layout->addWidget(list_, 1);

    filterBox_ = new QCheckBox(qs(text::W("Feltételek megadása : ")), this);
    filterBox_->setObjectName(QStringLiteral("filterBox"));
    layout->addWidget(filterBox_);
    auto* grid = new QGridLayout;
    int column = 0;
    for (OpenFilter f : kFilters) {
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("filter%1").arg(static_cast<int>(f)));
        filters_[static_cast<std::size_t>(f)] = box;
        grid->addWidget(new QLabel(qs(text::W(filterLabel(f))), this), 0, column);
        grid->addWidget(box, 1, column++);
    }
    layout->addLayout(grid);

    ok_ = new QPushButton(qs(text::W("&Ok")), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    copy_ = new QPushButton(qs(text::W("Má&solat")), this);
    copy_->setObjectName(QStringLiteral("copy"));
    auto* cancel = new QPushButton(qs(text::W("&Mégsem")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(copy_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The information and comment choices are not kept between openings.
    model_.filter().info.clear();
    model_.filter().comment.clear();
    // The box starts from the remembered enabled flag; fillFilterLists then enables or disables
    // each combo box to match it.
    filterBox_->setChecked(model_.filter().enabled);
    // The filter lists are filled before the rows because fillFilterLists clears remembered values
    // that no file offers any more, so fillRows filters with the cleaned settings.
    fillFilterLists();
    fillRows();

    // The model keeps the sort; fillRows then reselects the same file after the reorder.
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        model_.sortBy(static_cast<std::size_t>(section));
        fillRows();
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
    connect(filterBox_, &QCheckBox::toggled, this, [this](bool on) {
        model_.filter().enabled = on;
        for (QComboBox* box : filters_) box->setEnabled(on);
        fillRows();
    });
    for (OpenFilter f : kFilters) {
        connect(filters_[static_cast<std::size_t>(f)], &QComboBox::currentIndexChanged, this,
                [this, f](int index) {
                    QComboBox* box = filters_[static_cast<std::size_t>(f)];
                    // Index 0 is the blank "no condition" entry and stores an empty string; other
                    // entries carry the raw Windows-1250 value as item data, so the model compares
                    // bytes rather than the displayed text.
                    model_.filter()[f] = index <= 0
                                             ? std::string()
                                             : box->itemData(index).toByteArray().toStdString();
                    fillRows();
                });
    }
    connect(ok_, &QPushButton::clicked, this, [this] { openSelected(); });
    connect(copy_, &QPushButton::clicked, this, [this] {
        // Only a Yes answer starts the copy; any other answer leaves the dialog open with nothing
        // chosen.
        if (ui_.question(text::W("Indulhat a másolat készítés az aktuális sorról ? ")) ==
            Answer::Yes) {
            openSelected(true);
        }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Signals are blocked while each box is cleared and refilled, so the intermediate index changes do
// not write into the filter or refill the rows.
void TfrmOpenDlg::fillFilterLists() {
    for (OpenFilter f : kFilters) {
        QComboBox* box = filters_[static_cast<std::size_t>(f)];
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItem(QString());  // no condition
        int chosen = 0;
        for (const std::string& value : model_.filterValues(f)) {
            box->addItem(qs(value), QByteArray::fromStdString(value));
            // For example, with values A and B and B remembered, the items are blank, A, B and
            // chosen becomes 2.
            if (value == model_.filter()[f]) chosen = box->count() - 1;
        }
        if (chosen == 0) model_.filter()[f].clear();  // a remembered value no file has any more
        box->setCurrentIndex(chosen);
        box->setEnabled(model_.filter().enabled);
    }
}

// The selection and scroll position are read before clear() wipes them, then restored on the new
// items.
void TfrmOpenDlg::fillRows() {
    const std::optional<OpenRow> selected = selectedRow();
    const int scroll = list_->horizontalScrollBar()->value();
    list_->clear();
    QTreeWidgetItem* reselect = nullptr;
    for (const OpenRow& row : model_.visibleRows()) {
        auto* item = new QTreeWidgetItem(list_);
        for (std::size_t c = 0; c < row.cells.size(); ++c)
            item->setText(static_cast<int>(c), qs(row.cells[c]));
        item->setData(0, kFileRole, QString::fromStdString(row.file.string()));
        if (selected && selected->file == row.file) reselect = item;
    }
    // When the previously selected file is filtered out or nothing was selected, the first row
    // becomes current, so a non-empty list always has a current row.
    if (reselect == nullptr && list_->topLevelItemCount() > 0) reselect = list_->topLevelItem(0);
    if (reselect != nullptr) list_->setCurrentItem(reselect);
    list_->horizontalScrollBar()->setValue(scroll);
    ok_->setEnabled(list_->topLevelItemCount() > 0);
    // Copy is offered only outside view mode and, like Ok, only when there are rows.
    copy_->setEnabled(!viewMode_ && list_->topLevelItemCount() > 0);
}

// Searches all model rows, not only the visible ones, by the stored path; returns nullopt when
// there is no current item or no row has that path.
std::optional<OpenRow> TfrmOpenDlg::selectedRow() const {
    const QTreeWidgetItem* item = list_->currentItem();
    if (item == nullptr) return std::nullopt;
    const std::filesystem::path file = item->data(0, kFileRole).toString().toStdString();
    for (const OpenRow& row : model_.rows()) {
        if (row.file == file) return row;
    }
    return std::nullopt;
}

void TfrmOpenDlg::openSelected(bool copy) {
    const std::optional<OpenRow> row = selectedRow();
    if (!row) return;
    const OpenDecision decision = model_.decide(*row);
    if (!decision.allowed) {
        ui_.error(decision.message);
        return;
    }
    // copy is false for Ok and a double click and true only from the copy button after the
    // question.
    request_ = OpenRequest{row->file, row->formId, decision.templatePath, copy};
    accept();
}

// done runs for accept and reject alike, so the widths are saved whether a file was opened or the
// dialog was cancelled.
void TfrmOpenDlg::done(int result) {
    std::vector<int> widths;
    for (int c = 0; c < list_->columnCount(); ++c)
        widths.push_back(list_->isColumnHidden(c) ? 0 : list_->columnWidth(c));
    model_.saveColumnWidths(options_, widths);
    QDialog::done(result);
}

}  // namespace zeno::shell
