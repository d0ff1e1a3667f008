/*
 * Manages the taxpayer registers in one dialog of two stacked pages: a list page (index 0) whose
 * table mirrors a TaxpayerListModel reset from the registers, and an edit page (index 1) whose
 * tabs hold the field widgets keyed by field name, with a sites tab and a further tab only in
 * general mode. startEdit refreshes the registers and loads a record or a blank one into the
 * widgets; Ok collects the widgets through typed, validates the taxpayer and then the sites,
 * stores through the registers and returns to the list with the stored record selected. Delete
 * asks, deletes and reloads the list. changed_ is set after each successful write.
 */
#include "shell/ui/taxpayer_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/interaction.h"
#include "platform/interaction_rules.h"
#include "platform/text_codec.h"
#include "shell/ui/cp1250_text.h"

namespace zeno::shell {
namespace {

using text::W;

// The labels and keys of one address: postal code, town, street, then after the street type
// the house number and the rest.
struct AddressItem {
    // key is the field's name both as the widget's object name and as the key used by
    // taxpayerFields and the site setters; label is the caption shown beside it.
    const char* key;
    const char* label;
};
// Order matters: the street-type box is inserted right after "utca", and addSitePanel pairs index
// i with its values array, giving index 0 the postal-code mask.
constexpr std::array<AddressItem, 8> kAddressItems = {{{"irszam", "Irányítószám:"},
                                                       {"varos", "Város :"},
                                                       {"utca", "Közterület megn. :"},
                                                       {"hazszam", "Házszám :"},
                                                       {"epulet", "Épület :"},
                                                       {"lepcsohaz", "Lépcsőház :"},
                                                       {"emelet", "Emelet :"},
                                                       {"ajto", "Ajtó :"}}};

// A field gets either the input mask or the Windows-1250 validator, never both.
QLineEdit* newEdit(QWidget* parent, const std::string& key, const char* mask = nullptr) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromStdString(text::toUtf8(key)));
    if (mask != nullptr)
        edit->setInputMask(QString::fromLatin1(mask));
    else
        edit->setValidator(new Cp1250Validator(edit));
    return edit;
}

QComboBox* newStreetTypes(QWidget* parent, const std::string& key) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromStdString(key));
    for (const char* type : kStreetTypes) box->addItem(QString::fromUtf8(type));
    // Index -1 means no type chosen, which streetTypeOf turns back into an empty string.
    box->setCurrentIndex(-1);
    return box;
}

// A stored type that streetTypeIndex does not know also shows as no selection.
void showStreetType(QComboBox* box, const std::string& stored) {
    const auto index = streetTypeIndex(stored);
    box->setCurrentIndex(index ? static_cast<int>(*index) : -1);
}

std::string streetTypeOf(const QComboBox* box) {
    return box->currentIndex() < 0 ? std::string() : W(kStreetTypes[box->currentIndex()]);
}

QPushButton* newButton(QWidget* parent, const char* caption, const char* name) {
    auto* button = new QPushButton(shown(W(caption)), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// Both pages are built before showList runs, because showList uses tabs_, which buildEditPage
// creates.
TfrmTorzsAdatok::TfrmTorzsAdatok(MasterData& registers, bool generalMode, Interaction& ui,
                                 QWidget* parent)
    : QDialog(parent), registers_(registers), generalMode_(generalMode), ui_(ui) {
    setObjectName(QStringLiteral("frmTorzsAdatok"));
    setWindowTitle(shown(W("Törzsadatok kezelése")));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildListPage());
    pages_->addWidget(buildEditPage());
    layout->addWidget(pages_);
    resize(600, generalMode ? 560 : 540);
    showList(std::nullopt);
}

// Page 1 is the edit page, added second in the constructor.
bool TfrmTorzsAdatok::editing() const {
    return pages_->currentIndex() == 1;
}

QLineEdit* TfrmTorzsAdatok::edit(const std::string& key) const {
    const auto found = edits_.find(key);
    return found == edits_.end() ? nullptr : found->second;
}

QComboBox* TfrmTorzsAdatok::streetType(const std::string& key) const {
    const auto found = streetTypes_.find(key);
    return found == streetTypes_.end() ? nullptr : found->second;
}

std::vector<QLineEdit*> TfrmTorzsAdatok::sitePanelIds() const {
    std::vector<QLineEdit*> ids;
    // at() relies on every panel holding this key, which addSitePanel always adds.
    for (const SitePanel& panel : sitePanels_) ids.push_back(panel.edits.at("telephely azonosito"));
    return ids;
}

// --- List page ---

QWidget* TfrmTorzsAdatok::buildListPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    grid_ = new QTableWidget(0, 2, page);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels({shown(W("Adószám/Adóazonosító")), shown(W("Név"))});
    grid_->setColumnWidth(0, 127);
    grid_->setColumnWidth(1, 406);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = newButton(page, "Ú&j", "new");
    modify_ = newButton(page, "&Módosítás", "modify");
    delete_ = newButton(page, "&Törles", "delete");
    envelope_ = newButton(page, "&Boríték", "envelope");
    QPushButton* close = newButton(page, "&Vége", "close");
    for (QPushButton* button : {add, modify_, delete_, envelope_, close})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // The current grid row is pushed into the model before the sort, so the model can report where
    // that record moved and rebuildGrid can select it again.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (grid_->currentRow() >= 0)
            list_.selectRow(static_cast<std::size_t>(grid_->currentRow()));
        list_.clickHeader(column == 0 ? TaxpayerListModel::KeyColumn
                                      : TaxpayerListModel::NameColumn);
        rebuildGrid();
    });
    connect(add, &QPushButton::clicked, this, [this] { startEdit(std::nullopt); });
    // Shared by Modify and a double click; the grid row is turned into a register index through
    // list_.record, because the grid order follows the model's sort.
    const auto modifySelected = [this] {
        if (grid_->currentRow() >= 0)
            startEdit(list_.record(static_cast<std::size_t>(grid_->currentRow())));
    };
    connect(modify_, &QPushButton::clicked, this, modifySelected);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, modifySelected);
    connect(delete_, &QPushButton::clicked, this, &TfrmTorzsAdatok::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    return page;
}

// Rewrites every cell from the model; the grid never sorts by itself, it only shows the model's
// sort column and direction on the header.
void TfrmTorzsAdatok::rebuildGrid() {
    const int rows = static_cast<int>(list_.rowCount());
    grid_->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        grid_->setItem(row, 0,
                       new QTableWidgetItem(shown(list_.cell(r, TaxpayerListModel::KeyColumn))));
        grid_->setItem(row, 1,
                       new QTableWidgetItem(shown(list_.cell(r, TaxpayerListModel::NameColumn))));
    }
    grid_->horizontalHeader()->setSortIndicator(
        list_.sortColumn(), list_.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    const bool any = rows > 0;
    // An empty register hides the table and disables the buttons that need a selected row.
    grid_->setVisible(any);
    modify_->setEnabled(any);
    delete_->setEnabled(any);
    // The envelope print is not offered from this dialog yet, and never in general mode.
    envelope_->setEnabled(false);
    if (const auto row = list_.selectedRow()) grid_->selectRow(static_cast<int>(*row));
}

// Reloads from the registers so stores and deletes show up; selectRecord is a register index, and
// when it gives no row the first row is selected.
void TfrmTorzsAdatok::showList(std::optional<std::size_t> selectRecord) {
    list_.reset(registers_.taxpayers());
    if (selectRecord) list_.selectRecord(*selectRecord);
    if (!list_.selectedRow() && list_.rowCount() > 0) list_.selectRow(0);
    rebuildGrid();
    // The list page hides the tab bar and resets to the first tab, so the next edit starts on the
    // basic tab.
    tabs_->tabBar()->hide();
    tabs_->setCurrentIndex(0);
    pages_->setCurrentIndex(0);
}

void TfrmTorzsAdatok::deleteSelected() {
    const int row = grid_->currentRow();
    if (row < 0) return;
    const auto r = static_cast<std::size_t>(row);
    // The name is spliced into the question as Windows-1250 bytes; only an explicit Yes deletes.
    if (ui_.question(
            W("Biztosan törli a(z) ") + list_.cell(r, TaxpayerListModel::NameColumn) + "-t ? ",
            Buttons::YesNoSafe) != Answer::Yes)
        return;
    // The notice is shown even when the write succeeds; on failure the error is shown and the list
    // stays as it was.
    const MasterData::WriteResult written = registers_.deleteTaxpayer(list_.record(r));
    if (!written.notice.empty()) ui_.warning(written.notice);
    if (!written.ok) {
        ui_.error(written.message);
        return;
    }
    changed_ = true;
    showList(std::nullopt);
}

// --- Edit page ---

QWidget* TfrmTorzsAdatok::buildEditPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    tabs_ = new QTabWidget(page);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->addTab(buildBasicTab(), shown(W("Törzsadatok")));
    if (generalMode_) {
        tabs_->addTab(buildSitesTab(), shown(W("Telephelyek")));
        tabs_->addTab(buildFurtherTab(), shown(W("További törzsadatok")));
    }
    layout->addWidget(tabs_);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = newButton(page, "&Ok", "ok");
    QPushButton* cancel = newButton(page, "&Mégsem", "cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmTorzsAdatok::store);
    // Cancel stores nothing and returns to the list with the edited record selected; for a new
    // record edited_ is empty, so the first row is selected.
    connect(cancel, &QPushButton::clicked, this, [this] { showList(edited_); });
    return page;
}

QWidget* TfrmTorzsAdatok::buildBasicTab() {
    auto* tab = new QWidget(this);
    auto* grid = new QGridLayout(tab);
    int row = 0;
    // row is captured by reference so each call advances it; a key puts the caption into labels_,
    // so showKind can hide the label together with its field.
    const auto addRow = [&](const char* label, QWidget* field, const std::string& key = {}) {
        auto* caption = new QLabel(shown(W(label)), tab);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row++, 1);
        if (!key.empty()) labels_[key] = caption;
    };
    const auto addEdit = [&](const char* label, const std::string& key,
                             const char* mask = nullptr) {
        QLineEdit* edit = newEdit(tab, key, mask);
        edits_[key] = edit;
        addRow(label, edit, key);
    };

    kind_ = new QComboBox(tab);
    kind_->setObjectName(QStringLiteral("tipus"));
    for (const char* kind : {"Cég", "Egyéni vállalkozó", "Magánszemély"})
        kind_->addItem(shown(W(kind)));
    addRow("Az Ügyfél típusa : ", kind_);
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { showKind(); });
    addEdit("Cégnév :", "nev");
    addEdit("Vezetéknév :", "vnev");
    addEdit("Keresztnév :", "knev");
    fullName_ = new QLabel(tab);
    fullName_->setObjectName(QStringLiteral("fullName"));
    fullName_->setStyleSheet(QStringLiteral("font-weight: bold; color: navy"));
    // The full name takes a row of its own in the field column, with no caption.
    grid->addWidget(fullName_, row++, 1);
    // The full name follows the two name fields only when editing of either one finishes;
    // startEdit sets it directly when loading.
    for (const char* name : {"vnev", "knev"})
        connect(edits_[name], &QLineEdit::editingFinished, this, [this] {
            fullName_->setText(edits_["vnev"]->text() + QLatin1Char(' ') + edits_["knev"]->text());
        });
    addEdit("Adószám : ", "adoszam", "99999999-9-99");
    addEdit("Adóazonosító jel vagy egyéb azonosító: ", "adoazonosito");

    // Two address blocks: suffix "" gives keys such as "irszam" and "kozt", suffix "1" gives
    // "irszam1" and "kozt1". The first heading is set later by showKind; the second keeps a fixed
    // caption.
    for (const std::string suffix : {"", "1"}) {
        QLabel* heading = new QLabel(shown(W(suffix.empty() ? "" : "Levelezési cím : ")), tab);
        if (suffix.empty()) addressHeading_ = heading;
        grid->addWidget(heading, row++, 0, 1, 2);
        for (const AddressItem& item : kAddressItems) {
            addEdit(item.label, item.key + suffix,
                    std::string(item.key) == "irszam" ? "9999" : nullptr);
            if (std::string(item.key) == "utca") {
                QComboBox* types = newStreetTypes(tab, "kozt" + suffix);
                streetTypes_["kozt" + suffix] = types;
                addRow("", types);
            }
        }
    }
    addEdit("Ügyintéző :", "ugyi");
    addEdit("Telefonszáma :", "ugyitel");
    addEdit("Számlaszám :", "szamlaszam", "99999999-99999999-99999999");
    addEdit("Pénzintézet neve : ", "bankneve");
    // The tab is placed in a scroll area, and the scroll area is what becomes the tab page.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(tab);
    scroll->setWidgetResizable(true);
    return scroll;
}

QWidget* TfrmTorzsAdatok::buildSitesTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* scroll = new QScrollArea(tab);
    scroll->setObjectName(QStringLiteral("sites"));
    auto* holder = new QWidget(scroll);
    // The layout ends with a stretch; addSitePanel inserts each panel in front of it, so panels
    // stack from the top.
    siteLayout_ = new QVBoxLayout(holder);
    siteLayout_->addStretch();
    scroll->setWidget(holder);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    QPushButton* add = newButton(tab, "Új telephely", "newSite");
    layout->addWidget(add);
    connect(add, &QPushButton::clicked, this, &TfrmTorzsAdatok::newSite);
    return tab;
}

QWidget* TfrmTorzsAdatok::buildFurtherTab() {
    auto* tab = new QWidget(this);
    auto* grid = new QGridLayout(tab);
    const struct {
        const char* label;
        const char* key;
        const char* mask;
    } fields[] = {{"VPID:", "vpid", "\\HU9999999999"},
                  {"Regisztrációs szám:", "regisztraciosSzam", "9999999999"},
                  {"Engedélyszám:", "engedelyszam", "\\HU999999"},
                  {"Bejelentő adóazonosító jele:", "bejelentoadoazon", "9999999999"}};
    int row = 0;
    for (const auto& field : fields) {
        QLineEdit* edit = newEdit(tab, field.key, field.mask);
        edits_[field.key] = edit;
        grid->addWidget(new QLabel(shown(W(field.label)), tab), row, 0);
        grid->addWidget(edit, row++, 1);
    }
    // The stretch below the last row keeps the four fields at the top of the tab.
    grid->setRowStretch(row, 1);
    return tab;
}

// Index 0, 1 or 2 as listed in kind_. For index 1, for example, "nev" is hidden, both name fields
// and the full name are shown, and both "adoszam" and "adoazonosito" stay visible.
void TfrmTorzsAdatok::showKind() {
    const int kind = kind_->currentIndex();
    const auto show = [this](const std::string& key, bool shown) {
        edits_[key]->setVisible(shown);
        labels_[key]->setVisible(shown);
    };
    show("nev", kind == 0);
    show("vnev", kind != 0);
    show("knev", kind != 0);
    fullName_->setVisible(kind != 0);
    show("adoszam", kind != 2);
    show("adoazonosito", kind != 0);
    addressHeading_->setText(shown(W(kind == 0   ? "Székhely címe :"
                                     : kind == 1 ? "Székhely címe/ állandó lakcím :"
                                                 : "Állandó lakcím :")));
}

// The registers are refreshed first, so the record index and the sites read below match the
// current data; a new record starts from a default TTorzsAdat.
void TfrmTorzsAdatok::startEdit(std::optional<std::size_t> record) {
    registers_.refresh();
    edited_ = record;
    record_ = record ? registers_.taxpayers().at(*record) : TTorzsAdat{};
    // Each field name may match a line edit, a street-type box, or neither; unmatched names are
    // left to record_.
    for (const auto& [key, value] : taxpayerFields(record_)) {
        if (QLineEdit* field = edit(key)) field->setText(shown(value));
        if (QComboBox* types = streetType(key)) showStreetType(types, value);
    }
    // An out-of-range stored type is clamped, so 5 shows as 2 and -1 as 0.
    kind_->setCurrentIndex(std::clamp(record_.tipus, 0, 2));
    // The kind can be chosen only for a new record.
    kind_->setEnabled(!record);
    fullName_->setText(shown(record_.vnev + ' ' + record_.knev));
    showKind();
    // The old panels' frames are deleted at once, before the new record's sites are added.
    for (SitePanel& panel : sitePanels_) delete panel.frame;
    sitePanels_.clear();
    if (generalMode_ && record)
        for (const TTelephelyTorzsAdat& site : registers_.sitesOf(record_)) addSitePanel(site);
    tabs_->tabBar()->setVisible(generalMode_);
    tabs_->setCurrentIndex(0);
    pages_->setCurrentIndex(1);
    edits_[record_.tipus == 0 ? "nev" : "vnev"]->setFocus(Qt::OtherFocusReason);
}

// Starts from record_, so fields without a widget keep their stored values; hidden fields are
// still taken from their edits.
TTorzsAdat TfrmTorzsAdatok::typed() const {
    TTorzsAdat t = record_;
    t.tipus = kind_->currentIndex();
    for (const auto& [key, field] : edits_) setTaxpayerField(t, key, typedText(field));
    for (const auto& [key, box] : streetTypes_) setTaxpayerField(t, key, streetTypeOf(box));
    return normalised(t);
}

// An issue with a site index in range goes to that panel's field, or to its identifier when the
// field is not found; otherwise it goes to a top-level edit, then to a street-type box. The tab
// holding the target is made current before focusing.
void TfrmTorzsAdatok::focusField(const ValidationIssue& issue) {
    QWidget* target = nullptr;
    if (issue.site >= 0 && static_cast<std::size_t>(issue.site) < sitePanels_.size()) {
        const SitePanel& panel = sitePanels_[static_cast<std::size_t>(issue.site)];
        const auto found = panel.edits.find(issue.field);
        target = found != panel.edits.end() ? found->second : panel.edits.at("telephely azonosito");
    } else if (QLineEdit* field = edit(issue.field)) {
        target = field;
    } else {
        target = streetType(issue.field);
    }
    if (target == nullptr) return;
    for (int tab = 0; tab < tabs_->count(); ++tab)
        if (tabs_->widget(tab)->isAncestorOf(target)) tabs_->setCurrentIndex(tab);
    target->setFocus(Qt::OtherFocusReason);
}

void TfrmTorzsAdatok::store() {
    const TTorzsAdat taxpayer = typed();
    TaxpayerCheck check;
    check.generalMode = generalMode_;
    check.others = &registers_.taxpayers();
    check.editedIndex = edited_;
    // Validation repeats: a Question answered No marks the tax identifier as accepted and checks
    // again. Any other answer to a Question, and any issue that is not an Error, only focuses the
    // field; an Error also shows its message. Either way nothing is stored.
    while (const auto found = validateTaxpayer(taxpayer, check)) {
        if (found->kind == ValidationIssue::Question &&
            ui_.question(found->message) == Answer::No) {
            check.taxIdentifierAccepted = true;
            continue;
        }
        if (found->kind == ValidationIssue::Error) ui_.error(found->message);
        focusField(*found);
        return;
    }
    // Outside general mode an existing record keeps its stored sites and a new record gets none.
    std::vector<TTelephelyTorzsAdat> sites;
    if (generalMode_) {
        sites = panelSites();
        if (const auto found = validateSites(sites)) {
            ui_.error(found->message);
            focusField(*found);
            return;
        }
    } else if (edited_) {
        sites = registers_.sitesOf(registers_.taxpayers().at(*edited_));
    }
    const MasterData::WriteResult written = registers_.storeTaxpayer(taxpayer, edited_, sites);
    if (!written.notice.empty()) ui_.warning(written.notice);
    if (!written.ok) {
        ui_.error(written.message);
        return;
    }
    changed_ = true;
    // A new record is selected by the last register index.
    showList(edited_ ? *edited_ : registers_.taxpayers().size() - 1);
}

// --- Sites ---

void TfrmTorzsAdatok::addSitePanel(const TTelephelyTorzsAdat& site) {
    SitePanel panel;
    panel.number = site.SiteNumber;
    panel.frame = new QFrame(siteLayout_->parentWidget());
    panel.frame->setFrameShape(QFrame::Box);
    panel.frame->setFixedHeight(150);
    auto* grid = new QGridLayout(panel.frame);
    QLineEdit* id = newEdit(panel.frame, "telephely azonosito");
    id->setMaxLength(13);
    id->setText(shown(site.azonosito));
    panel.edits["telephely azonosito"] = id;
    grid->addWidget(
        new QLabel(shown(W("Telephely azonosító (engedélyszám, nyt. szám, stb.):")), panel.frame),
        0, 0, 1, 2);
    grid->addWidget(id, 0, 2, 1, 2);
    const std::array<std::string, 9> values = {
        site.cim.irszam,    site.cim.varos,  site.cim.utca, site.cim.hazszam, site.cim.epulet,
        site.cim.lepcsohaz, site.cim.emelet, site.cim.ajto, site.cim.kozt};
    // cell counts grid cells four to a row, each item taking a label and an edit cell. The
    // identifier fills row 0; "irszam" at cell 4 lands in row 1, columns 0 and 1; "utca" at 8 in
    // row 2, columns 0 and 1; the street type at 10 goes to row 2, column 3; "hazszam" at 12
    // starts row 3.
    int cell = 4;
    for (std::size_t i = 0; i < kAddressItems.size(); ++i) {
        const AddressItem& item = kAddressItems[i];
        QLineEdit* edit = newEdit(panel.frame, item.key, i == 0 ? "9999" : nullptr);
        edit->setText(shown(values[i]));
        panel.edits[item.key] = edit;
        grid->addWidget(new QLabel(shown(W(item.label)), panel.frame), cell / 4, cell % 4);
        grid->addWidget(edit, cell / 4, cell % 4 + 1);
        cell += 2;
        if (i == 2) {
            panel.kozt = newStreetTypes(panel.frame, "kozt");
            showStreetType(panel.kozt, values[8]);
            grid->addWidget(panel.kozt, cell / 4, cell % 4 + 1);
            cell += 2;
        }
    }
    QPushButton* remove = newButton(panel.frame, "Telephely törlése", "deleteSite");
    // The delete button goes one grid row below the last address row, in the last column.
    grid->addWidget(remove, cell / 4 + 1, 3);
    const QFrame* frame = panel.frame;
    // The frame pointer is captured instead of an index, because indices shift as other panels are
    // removed.
    connect(remove, &QPushButton::clicked, this, [this, frame] { deleteSite(frame); });
    siteLayout_->insertWidget(siteLayout_->count() - 1, panel.frame);
    sitePanels_.push_back(std::move(panel));
}

std::vector<TTelephelyTorzsAdat> TfrmTorzsAdatok::panelSites() const {
    std::vector<TTelephelyTorzsAdat> sites;
    for (const SitePanel& panel : sitePanels_) {
        TTelephelyTorzsAdat site;
        site.SiteNumber = panel.number;
        for (const auto& [key, field] : panel.edits) setSiteField(site, key, typedText(field));
        site.cim.kozt = streetTypeOf(panel.kozt);
        sites.push_back(std::move(site));
    }
    return sites;
}

void TfrmTorzsAdatok::newSite() {
    const TTorzsAdat taxpayer = typed();
    // A key made only of dashes and spaces, such as the bare separators left by a mask, counts as
    // empty.
    if (taxpayer.key().find_first_not_of("- ") == std::string::npos) {
        ui_.error(W("Az adószámot és/vagy adóazonosító jelet ki kell töltenie !"));
        return;
    }
    // The new number is the highest existing one plus one; atoi gives 0 for a non-numeric number,
    // so panels "1" and "3" give "4", and no panels give "1".
    int number = 0;
    for (const SitePanel& panel : sitePanels_)
        number = std::max(number, std::atoi(panel.number.c_str()));
    TTelephelyTorzsAdat site;
    site.SiteNumber = std::to_string(number + 1);
    addSitePanel(site);
}

void TfrmTorzsAdatok::deleteSite(const QFrame* frame) {
    const auto found =
        std::find_if(sitePanels_.begin(), sitePanels_.end(),
                     [frame](const SitePanel& panel) { return panel.frame == frame; });
    if (found == sitePanels_.end()) return;
    // deleteLater waits until control returns to the event loop, because this runs from the
    // frame's own delete button; the entry leaves sitePanels_ at once.
    found->frame->deleteLater();
    sitePanels_.erase(found);
}

}  // namespace zeno::shell
