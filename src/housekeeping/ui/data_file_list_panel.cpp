/*
 * Builds a panel over a shared shell::OpenDialogModel that holds an optional status combo, a check
 * box with five filter combos, and a tree of rows. Every user action first writes to the model,
 * then rebuilds the widgets from it. showFolder stores a listing and calls reload, which refreshes
 * the model, refills the filter combos and then the rows, in that order. fillRows ends by emitting
 * changed even when the rows are hidden, so an owning window can rebuild its own view. Each row
 * carries its file path in a hidden role, so marking and currentFile still work after sorting or
 * filtering.
 */
#include "housekeeping/ui/data_file_list_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "housekeeping/ui/window_text.h"

namespace zeno::housekeeping::ui {

namespace {

// Each row's file path is stored under this role in column 0, so an item can be mapped back to its
// file whatever order the model gives the rows.
constexpr int kFileRole = Qt::UserRole;

// The position in this table fixes both the on-screen column of each filter combo and its index in
// filters_. filterList() indexes filters_ by the enum value, so it finds the right combo only
// while each enum value equals its position here.
constexpr std::array<std::pair<shell::OpenFilter, const char*>, 5> kFilters{{
    {shell::OpenFilter::FormId, "Nyomtatvány"},
    {shell::OpenFilter::Name, "Név : "},
    {shell::OpenFilter::Period, "Idöszak : "},
    {shell::OpenFilter::Info, "Információ : "},
    {shell::OpenFilter::Comment, "Megjegyzés : "},
}};

}  // namespace

DataFileListPanel::DataFileListPanel(shell::OpenDialogModel& model, std::string markText,
                                     bool withStatus, QWidget* parent)
    : QWidget(parent), model_(model), markText_(std::move(markText)), withStatus_(withStatus) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The status combo is always created, so status() can always read it. withStatus only decides
    // whether it is visible and whether reload uses it.
    status_ = new QComboBox(this);
    status_->setObjectName(QStringLiteral("status"));
    for (const std::string& title : shell::statusChoiceTitles()) status_->addItem(q(title));
    auto* statusRow = new QHBoxLayout;
    auto* statusLabel = new QLabel(q(text::W("Státusz : ")), this);
    statusRow->addWidget(statusLabel);
    statusRow->addWidget(status_);
    statusRow->addStretch();
    layout->addLayout(statusRow);
    statusLabel->setVisible(withStatus);
    status_->setVisible(withStatus);

    filterBox_ = new QCheckBox(q(text::W("Feltételek megadása : ")), this);
    filterBox_->setObjectName(QStringLiteral("filterBox"));
    layout->addWidget(filterBox_);
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < kFilters.size(); ++i) {
        auto* box = new QComboBox(this);
        // The combos are named filter0 to filter4, by their position in kFilters.
        box->setObjectName(QStringLiteral("filter%1").arg(i));
        filters_[i] = box;
        grid->addWidget(new QLabel(q(text::W(kFilters[i].second)), this), 0, static_cast<int>(i));
        grid->addWidget(box, 1, static_cast<int>(i));
    }
    layout->addLayout(grid);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("rows"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    QStringList titles;
    for (const std::string& title : model_.columnTitles()) titles << q(title);
    list_->setHeaderLabels(titles);
    // Only the last model column is hidden. The path a row needs is taken from kFileRole, not from
    // this cell.
    list_->setColumnHidden(static_cast<int>(titles.size()) - 1, true);  // the file name
    list_->header()->setSectionsClickable(true);
    // With this policy the two QActions added to list_ form its right-click menu.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* markAll = new QAction(q(text::W("Az összes sor kijelölése")), list_);
    auto* unmarkAll = new QAction(q(text::W("A kijelölések megszüntetése")), list_);
    list_->addAction(markAll);
    list_->addAction(unmarkAll);
    layout->addWidget(list_, 1);

    // The model changes the marks, and fillRows redraws the mark prefixes and emits changed.
    connect(markAll, &QAction::triggered, this, [this] {
        model_.markVisible(true);
        fillRows();
    });
    connect(unmarkAll, &QAction::triggered, this, [this] {
        model_.markVisible(false);
        fillRows();
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { toggleRow(list_->indexOfTopLevelItem(item)); });
    // Header sections follow columnTitles one to one, so the clicked section index is passed to
    // the model as its column index.
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        model_.sortBy(static_cast<std::size_t>(section));
        fillRows();
    });
    // A new status means other extensions, so the whole folder is listed again rather than only
    // the rows redrawn.
    connect(status_, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    // Turning the filters off clears every filter value in the model, so turning them on again
    // starts with all combos on the blank entry.
    connect(filterBox_, &QCheckBox::toggled, this, [this](bool on) {
        model_.filter().enabled = on;
        if (!on) {
            for (const auto& [f, label] : kFilters) model_.filter()[f].clear();
        }
        fillFilterLists();
        fillRows();
    });
    for (std::size_t i = 0; i < kFilters.size(); ++i) {
        // Index 0 is the blank entry that fillFilterLists adds first, and it means no restriction.
        // Other indexes carry the raw value bytes as item data, so the model gets its own string
        // back unchanged rather than the displayed QString.
        connect(filters_[i], &QComboBox::currentIndexChanged, this, [this, i](int index) {
            model_.filter()[kFilters[i].first] =
                index <= 0 ? std::string()
                           : filters_[i]->itemData(index).toByteArray().toStdString();
            fillRows();
        });
    }
}

shell::StatusChoice DataFileListPanel::status() const {
    // currentIndex is -1 on an empty combo, and clamping to 0 turns that into the first choice.
    // The index is cast straight to the enum, so the order of statusChoiceTitles must match the
    // enum's order.
    return static_cast<shell::StatusChoice>(std::max(0, status_->currentIndex()));
}

void DataFileListPanel::showFolder(shell::DataFileListing listing) {
    // The listing is kept so that reload can list the same folder again after a status change.
    listing_ = std::move(listing);
    reload();
}

void DataFileListPanel::reload() {
    // This overwrites the stored extensions, so the ones passed to showFolder are not used again
    // while the status choice is shown.
    if (withStatus_) listing_.extensions = shell::statusExtensions(status());
    // The model is refreshed first because the filter values and the visible rows are both read
    // from it.
    model_.refresh(listing_);
    fillFilterLists();
    fillRows();
}

void DataFileListPanel::fillFilterLists() {
    for (std::size_t i = 0; i < kFilters.size(); ++i) {
        const shell::OpenFilter f = kFilters[i].first;
        QComboBox* box = filters_[i];
        // The blocker keeps clear, addItem and setCurrentIndex from firing currentIndexChanged,
        // which would otherwise write the blank or intermediate values back into the model's
        // filter.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItem(QString());
        for (const std::string& value : model_.filterValues(f)) {
            box->addItem(q(value), QByteArray::fromStdString(value));
            // The value already held by the model's filter is selected again. If that value is no
            // longer offered, the combo stays on the blank entry while the model keeps the old
            // value.
            if (value == model_.filter()[f]) box->setCurrentIndex(box->count() - 1);
        }
        box->setEnabled(model_.filter().enabled);
    }
    // The filter check box depends on whether the model has any rows at all, not only visible
    // ones.
    filterBox_->setEnabled(!model_.rows().empty());
}

void DataFileListPanel::hideRows() {
    // No member sets rowsShown_ back to true, so hiding the rows lasts for the panel's lifetime.
    rowsShown_ = false;
    list_->clear();
    list_->hide();
}

void DataFileListPanel::fillRows() {
    list_->clear();
    // With hidden rows the tree stays empty, but changed is still emitted so that the owning
    // window rebuilds its own view.
    if (!rowsShown_) {
        emit changed();
        return;
    }
    for (const shell::OpenRow& row : model_.visibleRows()) {
        auto* item = new QTreeWidgetItem(list_);
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            // Only the first cell gets the prefix. For example, with markText "->" and a first
            // cell "ABC", a marked row shows "->ABC".
            const std::string mark = c == 0 && model_.marked(row.file) ? markText_ : "";
            item->setText(static_cast<int>(c), q(mark + row.cells[c]));
        }
        item->setData(0, kFileRole, QString::fromStdString(row.file.string()));
    }
    // The first row becomes current, so currentFile has a value whenever any row is shown.
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    emit changed();
}

std::optional<std::filesystem::path> DataFileListPanel::currentFile() const {
    const QTreeWidgetItem* item = list_->currentItem();
    if (item == nullptr) return std::nullopt;
    // The path comes from the hidden role, so the mark prefix in the visible cell never ends up in
    // it.
    return std::filesystem::path(item->data(0, kFileRole).toString().toStdString());
}

void DataFileListPanel::toggleRow(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item == nullptr) return;
    // fillRows deletes every item, so the pointer is not used after it. The saved index reselects
    // whatever row now stands at the same position.
    model_.toggleMark(item->data(0, kFileRole).toString().toStdString());
    fillRows();
    list_->setCurrentItem(list_->topLevelItem(row));
}

}  // namespace zeno::housekeeping::ui
