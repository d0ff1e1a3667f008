/*
 * Runs the column editor and the listing window. The editor keeps all of its state in
 * ListColumnEditor and rebuilds both lists from it through refill after each action, carrying the
 * right-hand selection over when that list keeps its length. TListForm puts a DataFileListPanel
 * with hidden rows above its own table. The panel's changed signal, the pairing box and the column
 * editor all lead to rebuild, which recomputes rows_ from the model and options_.ListCol. Saving
 * and printing format the last built rows_, so their output matches the table.
 */
#include "housekeeping/ui/listing_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "housekeeping/ui/data_file_list_panel.h"
#include "housekeeping/ui/window_text.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/system_context.h"

namespace zeno::housekeeping::ui {

namespace fs = std::filesystem;

namespace {

// Indexes come out in ascending order because the scan starts at 0. The result is empty when
// nothing is selected.
std::vector<std::size_t> selectedRows(const QListWidget* list) {
    std::vector<std::size_t> out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) out.push_back(static_cast<std::size_t>(i));
    }
    return out;
}

// The object name is what ListColumnEditorDialog::button later searches for, so each name must be
// unique within the dialog.
QPushButton* addButton(QDialog* dialog, QBoxLayout* row, const char* name, const char* text) {
    auto* b = new QPushButton(q(text::W(text)), dialog);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}

}  // namespace

ListColumnEditorDialog::ListColumnEditorDialog(const ListColumns& chosen, Interaction& ui,
                                               QWidget* parent)
    : QDialog(parent), editor_(chosen), ui_(ui) {
    setObjectName(QStringLiteral("Listaszerkesztes"));
    setWindowTitle(q(text::W("Listaszerkesztés")));
    auto* layout = new QHBoxLayout(this);
    left_ = new QListWidget(this);
    right_ = new QListWidget(this);
    // Extended selection lets several columns move in one step.
    for (QListWidget* list : {left_, right_})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* middle = new QVBoxLayout;
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(new QLabel(q(text::W("Megjelenítendő oszlopnevek:")), this));
    rightColumn->addWidget(right_);
    auto* buttons = new QVBoxLayout;
    layout->addWidget(left_);
    layout->addLayout(middle);
    layout->addLayout(rightColumn);
    layout->addLayout(buttons);
    QPushButton* toRight = addButton(this, middle, "toRight", ">");
    QPushButton* toLeft = addButton(this, middle, "toLeft", "<");
    QPushButton* up = addButton(this, buttons, "up", "Fel");
    QPushButton* down = addButton(this, buttons, "down", "Le");
    QPushButton* reset = addButton(this, buttons, "reset", "&Alapértelmezett");
    QPushButton* ok = addButton(this, buttons, "ok", "&OK");
    QPushButton* cancel = addButton(this, buttons, "cancel", "&Mégsem");

    const auto moveRight = [this] {
        editor_.moveRight(selectedRows(left_));
        refill();
    };
    const auto moveLeft = [this] {
        editor_.moveLeft(selectedRows(right_));
        refill();
    };
    // Moving up or down needs exactly one selected column. The editor returns the position the
    // column ended up at, and that item is then selected.
    const auto exchange = [this](bool upwards) {
        const std::vector<std::size_t> selected = selectedRows(right_);
        if (selected.size() != 1) return;
        const std::size_t at =
            upwards ? editor_.moveUp(selected[0]) : editor_.moveDown(selected[0]);
        refill();
        right_->item(static_cast<int>(at))->setSelected(true);
        refill();  // the enabling of the new selection
    };
    connect(toRight, &QPushButton::clicked, this, moveRight);
    connect(toLeft, &QPushButton::clicked, this, moveLeft);
    connect(left_, &QListWidget::itemDoubleClicked, this, moveRight);
    connect(right_, &QListWidget::itemDoubleClicked, this, moveLeft);
    connect(up, &QPushButton::clicked, this, [exchange] { exchange(true); });
    connect(down, &QPushButton::clicked, this, [exchange] { exchange(false); });
    connect(reset, &QPushButton::clicked, this, [this] {
        editor_.reset();
        refill();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (confirm()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every selection change in the right list runs refill, so the button states follow the
    // selection.
    connect(right_, &QListWidget::itemSelectionChanged, this, [this] { refill(); });
    refill();
}

QPushButton* ListColumnEditorDialog::button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

void ListColumnEditorDialog::refill() {
    // The selection is read before fill clears the list, because clear() drops it.
    const std::vector<std::size_t> selected = selectedRows(right_);
    const auto fill = [](QListWidget* list, const std::vector<std::string>& items,
                         const std::vector<std::size_t>& keep) {
        // The blocker stops clear and setSelected from firing itemSelectionChanged, which would
        // call refill again from inside refill.
        const QSignalBlocker quiet(list);
        list->clear();
        for (const std::string& item : items) list->addItem(q(item));
        for (std::size_t i : keep) {
            if (i < items.size()) list->item(static_cast<int>(i))->setSelected(true);
        }
    };
    // The old selection is restored only when the right list keeps its length, as after up or
    // down. After a move left or right the same indexes would point at other columns, so the
    // selection is dropped.
    const bool sameRight = right_->count() == static_cast<int>(editor_.right().size());
    fill(left_, editor_.left(), {});
    fill(right_, editor_.right(), sameRight ? selected : std::vector<std::size_t>());
    // Buttons are enabled from the selection as restored, not from the one read at the start.
    const std::vector<std::size_t> now = selectedRows(right_);
    button("toRight")->setEnabled(editor_.canMoveRight());
    button("toLeft")->setEnabled(editor_.canMoveLeft());
    button("up")->setEnabled(editor_.canMoveUp(now));
    button("down")->setEnabled(editor_.canMoveDown(now));
}

std::optional<ListColumns> ListColumnEditorDialog::confirm() {
    return editor_.confirm(ui_);
}

TListForm::TListForm(shell::OpenDialogModel& model, const fs::path& dataDir,
                     std::vector<std::string> extensions, shell::UserOptions& options,
                     Interaction& ui, const SystemContext& system, const fs::path& programFolder,
                     std::function<void(const std::vector<std::string>&)> print, QWidget* parent)
    : QDialog(parent),
      model_(model),
      options_(options),
      ui_(ui),
      system_(system),
      programFolder_(programFolder),
      print_(std::move(print)) {
    setObjectName(QStringLiteral("TListForm"));
    setWindowTitle(q(text::W("Nyomtatványadatok listázása")));
    resize(900, 500);
    // An empty choice becomes the default, stored with the options.
    ensureListColumns(options_.ListCol);
    auto* layout = new QVBoxLayout(this);
    panel_ = new DataFileListPanel(model_, "", false, this);
    // The panel builds no rows of its own, but its changed signal still fires on every fillRows,
    // and this window fills its table at that point.
    panel_->hideRows();
    layout->addWidget(panel_);
    paired_ = new QCheckBox(q(text::W("Csak az összerendelt nyomtatványok")), this);
    paired_->setObjectName(QStringLiteral("paired"));
    layout->addWidget(paired_);
    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("table"));
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    layout->addWidget(table_, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* edit = addButton(this, buttons, "edit", "&Listaszerkesztés");
    printButton_ = addButton(this, buttons, "print", "&Nyomtatás");
    save_ = addButton(this, buttons, "save", "&Mentés file-ba");
    QPushButton* fresh = addButton(this, buttons, "new", "&Új");
    QPushButton* quit = addButton(this, buttons, "quit", "&Kilép");
    layout->addLayout(buttons);

    // This is connected before showFolder, so the first listing already fills the table.
    connect(panel_, &DataFileListPanel::changed, this, [this] { rebuild(); });
    connect(paired_, &QCheckBox::toggled, this, [this] { rebuild(); });
    connect(edit, &QPushButton::clicked, this, [this] { editColumns(); });
    connect(save_, &QPushButton::clicked, this, [this] { chooseAndSave(); });
    connect(printButton_, &QPushButton::clicked, this, [this] {
        if (print_) print_(listingTextLines(rows_, options_.ListCol, system_.localNow(), true));
    });
    // Unchecking the box clears the single filter values through the panel's toggled handler, but
    // only when it was checked. The model's filter is then reset as a whole anyway before the
    // folder is listed again.
    connect(fresh, &QPushButton::clicked, this, [this] {
        panel_->filterBox()->setChecked(false);
        model_.filter() = {};
        panel_->reload();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    panel_->showFolder({dataDir, std::move(extensions), std::nullopt, std::nullopt});
}

void TListForm::rebuild() {
    // When pairing is not available, the box is unchecked under a signal blocker so that its
    // toggled handler does not call rebuild recursively.
    const bool available = pairingRestrictionAvailable(model_);
    paired_->setEnabled(available);
    if (!available) {
        const QSignalBlocker quiet(paired_);
        paired_->setChecked(false);
    }
    rows_ = listingRows(model_, options_.ListCol, paired_->isChecked(), ui_);
    // Only the first shownColumnCount entries of ListCol become columns, and each row's values are
    // read up to that count.
    const std::size_t n = shownColumnCount(options_.ListCol);
    table_->clear();
    table_->setColumnCount(static_cast<int>(n));
    QStringList titles;
    for (std::size_t c = 0; c < n; ++c) titles << q(options_.ListCol[c]);
    table_->setHeaderLabels(titles);
    for (const ListingRow& row : rows_) {
        auto* item = new QTreeWidgetItem(table_);
        for (std::size_t c = 0; c < n; ++c) item->setText(static_cast<int>(c), q(row.values[c]));
    }
    if (table_->topLevelItemCount() > 0) table_->setCurrentItem(table_->topLevelItem(0));
    save_->setEnabled(!rows_.empty());
    // Printing also needs a print function, so it stays disabled without one even when rows exist.
    printButton_->setEnabled(!rows_.empty() && print_);
}

void TListForm::editColumns() {
    ListColumnEditorDialog editor(options_.ListCol, ui_, this);
    if (editor.exec() == QDialog::Accepted) {
        // ListCol changes only when the editor is accepted and confirm yields a choice. The table
        // is rebuilt in every case, including after a cancel.
        if (const auto chosen = editor.confirm()) options_.ListCol = *chosen;
    }
    rebuild();
}

void TListForm::chooseAndSave() {
    // Saving starts at the remembered ListPath, or at the program folder when none is stored.
    const fs::path start =
        options_.ListPath.empty() ? programFolder_ : files::pathFromText(options_.ListPath);
    const std::optional<std::string> chosen =
        ui_.chooseSaveFile(text::W("Mentés file-ba"), start.string(),
                           {{text::W("Szövegfile"), {"*.txt"}}, {"HTML", {"*.html"}}});
    if (!chosen) return;
    const fs::path file(*chosen);
    // An .html or .htm extension selects HTML, and any other extension, or none, writes text.
    saveTo(file, file.extension() == ".html" || file.extension() == ".htm");
}

bool TListForm::saveTo(const fs::path& chosen, bool html) {
    // The written name can differ from the chosen one, so the replace question receives both
    // names.
    const fs::path file = listingFileName(chosen, html);
    if (const auto question = replaceQuestion(chosen, file);
        question && ui_.question(*question, Buttons::YesNoSafe) != Answer::Yes) {
        return false;
    }
    const LocalDateTime now = system_.localNow();
    const std::vector<std::string> lines =
        html ? listingHtmlLines(rows_, options_.ListCol, now)
             : listingTextLines(rows_, options_.ListCol, now, false);
    // ListPath is updated only after a successful save, to the folder of the file actually
    // written.
    if (!saveListing(file, lines, html, ui_)) return false;
    options_.ListPath = files::textFromPath(file.parent_path());
    return true;
}

}  // namespace zeno::housekeeping::ui
