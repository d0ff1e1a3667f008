/*
 * Builds and drives the non-modal check window. The constructor lays out the buttons, the warnings
 * box and a vertical splitter that holds the item list above a read-only pane, places the window
 * from the remembered placement and wires every control. runCheck has the engine run the full
 * check between releasing and re-applying the pairing lock, then fillList rebuilds listed_ (the
 * positions of the engine's items that pass the warnings filter) and the rows from it. showPane,
 * openItem and saveList all reach the engine's items through listed_, so it must be rebuilt
 * whenever those items change. Showing the window runs a check and disables the main window's
 * check command; hiding stores the geometry and the list height and enables the command again.
 */
#include "shell/ui/check_window.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "platform/interaction_rules.h"
#include "platform/text_codec.h"

namespace zeno::shell {

namespace {

// dialog::displayText's result is read by QString::fromStdString as UTF-8.
QString qs(const std::string& cp1250) {
    return QString::fromStdString(dialog::displayText(cp1250));
}

// The list's icon of an item kind: a coloured disc with a sign.
QIcon kindIcon(CheckItemKind kind) {
    // Serious and Error keep the "!" sign and differ only in colour; Warning alone gets "i".
    QColor colour;
    QString sign = QStringLiteral("!");
    switch (kind) {
        case CheckItemKind::Serious:
            colour = QColor(192, 0, 0);
            break;
        case CheckItemKind::Warning:
            colour = QColor(224, 176, 0);
            sign = QStringLiteral("i");
            break;
        case CheckItemKind::Error:
            colour = QColor(240, 120, 0);
            break;
    }
    // The 14-pixel disc is inset by one pixel in the 16x16 transparent pixmap, so its antialiased
    // edge is not clipped.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, 14, 14);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
    painter.end();
    return QIcon(pixmap);
}

// Each row keeps the position of its engine item (as qulonglong) and its kind, so a row can be
// traced back to its item.
constexpr int kItemRole = Qt::UserRole;      // the engine's item position
constexpr int kKindRole = Qt::UserRole + 1;  // the CheckItemKind

}  // namespace

// A function-local static shared by every instance and kept until the program ends; it stays empty
// until the first hide stores a placement.
std::optional<CheckWindowPlacement>& TfrmEllenorzes::rememberedPlacement() {
    static std::optional<CheckWindowPlacement> placement;
    return placement;
}

// Qt::Window makes it a top-level window even with a parent, and the stay-on-top hint keeps it
// above the main window.
TfrmEllenorzes::TfrmEllenorzes(calc::CheckEngine& engine, Interaction& ui, Hooks hooks,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      engine_(engine),
      ui_(ui),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("TfrmEllenorzes"));
    setWindowTitle(qs(text::W("A nyomtatvány ellenőrzése")));
    setWindowModality(Qt::NonModal);
    setMinimumSize(kCheckWindowMinWidth, kCheckWindowMinHeight);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* check = new QPushButton(qs(text::W("&Ellenőrzés")), this);
    check->setObjectName(QStringLiteral("check"));
    auto* close = new QPushButton(qs(text::W("&Vége")), this);
    close->setObjectName(QStringLiteral("close"));
    warnings_ = new QCheckBox(qs(text::W("Figyelmeztetések megjelenítése")), this);
    warnings_->setObjectName(QStringLiteral("warnings"));
    warnings_->setChecked(true);
    top->addWidget(check);
    top->addWidget(close);
    top->addWidget(warnings_);
    top->addStretch();
    layout->addLayout(top);
    auto* hint = new QLabel(
        qs(text::W(
            "A hibasorra (kivéve [Nyomtatvány]) duplán rákattintva a hibás  mezőre ugrik !!!")),
        this);
    hint->setObjectName(QStringLiteral("hint"));
    layout->addWidget(hint);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    list_ = new QListWidget(splitter_);
    list_->setObjectName(QStringLiteral("items"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    save_ = new QAction(qs(text::W("A hibalista elmentése")), list_);
    save_->setObjectName(QStringLiteral("saveList"));
    list_->addAction(save_);
    pane_ = new QPlainTextEdit(splitter_);
    pane_->setObjectName(QStringLiteral("pane"));
    pane_->setReadOnly(true);
    QFont paneFont = list_->font();
    paneFont.setPointSizeF(paneFont.pointSizeF() + 2);
    pane_->setFont(paneFont);
    // With non-collapsible halves the list cannot be dragged to zero height, so hideEvent does not
    // store a zero list height, which would count as nothing remembered.
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_, 1);

    // Without a primary screen, a 1024x768 area at the origin still gives placeCheckWindow a
    // rectangle.
    const QRect screen = QGuiApplication::primaryScreen() != nullptr
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    const CheckWindowPlacement place = placeCheckWindow(
        rememberedPlacement(), {screen.x(), screen.y(), screen.width(), screen.height()});
    setGeometry(place.left, place.top, place.width, place.height);
    // A list height of 0 means none remembered and leaves the splitter's default split; otherwise
    // the pane gets the rest, at least 1 pixel, e.g. height 500 and list 320 give {320, 180}.
    if (place.listHeight > 0)
        splitter_->setSizes({place.listHeight, std::max(place.height - place.listHeight, 1)});

    connect(check, &QPushButton::clicked, this, [this] { runCheck(); });
    // close() hides the window and the activation is handed back to the main window.
    connect(close, &QPushButton::clicked, this, [this] {
        this->close();
        if (parentWidget() != nullptr) parentWidget()->activateWindow();
    });
    // Toggling the box runs the whole check again rather than only refiltering the listed items.
    connect(warnings_, &QCheckBox::clicked, this, [this] { runCheck(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { showPane(); });
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openItem(list_->row(item)); });
    connect(save_, &QAction::triggered, this, [this] { saveList(); });
    // The list starts from whatever the engine already holds; no check runs until the window is
    // shown.
    fillList();
}

void TfrmEllenorzes::runCheck() {
    if (hooks_.pairingLock) hooks_.pairingLock(false);
    // The engine reads the box's state when it checks, so it is copied before every run.
    engine_.showWarnings = warnings_->isChecked();
    engine_.RunFormCheck();
    if (hooks_.pairingLock) hooks_.pairingLock(true);
    fillList();
    // A run that lists nothing says so.
    if (listed_.empty()) pane_->setPlainText(qs(cleanCheckText()));
}

void TfrmEllenorzes::hideAndClear() {
    hide();
    // Emptying the engine first and then refilling drops listed_'s positions, which would
    // otherwise index past the cleared items.
    engine_.Clear();
    fillList();
}

void TfrmEllenorzes::fillList() {
    const std::vector<calc::CheckItem>& items = engine_.Items();
    // Row r shows items[listed_[r]]: if visibleItems drops item 1 of three, listed_ is {0, 2} and
    // row 1 shows item 2.
    listed_ = visibleItems(items, warnings_->isChecked());
    list_->clear();
    for (const std::size_t i : listed_) {
        const CheckItemKind kind = itemKind(items[i].text);
        auto* row = new QListWidgetItem(kindIcon(kind), qs(itemListText(items[i].text)), list_);
        row->setData(kItemRole, static_cast<qulonglong>(i));
        row->setData(kKindRole, static_cast<int>(kind));
    }
    // Matches saveList's early return when nothing is listed.
    save_->setEnabled(!listed_.empty());
    showPane();
}

void TfrmEllenorzes::showPane() {
    // No selection (-1) goes to paneRow as nullopt together with the row count; a nullopt answer
    // empties the pane.
    const int current = list_->currentRow();
    const std::optional<std::size_t> row = paneRow(
        current >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(current)) : std::nullopt,
        listed_.size());
    pane_->setPlainText(row ? qs(itemPaneText(engine_.Items()[listed_[*row]].text)) : QString());
}

void TfrmEllenorzes::openItem(int row) {
    // Rejects -1 and any row beyond the current listed_.
    if (row < 0 || static_cast<std::size_t>(row) >= listed_.size()) return;
    const std::optional<CheckTarget> target =
        itemTarget(engine_.Items()[listed_[static_cast<std::size_t>(row)]]);
    // An item without a target does nothing on double-click.
    if (target && hooks_.navigate) hooks_.navigate(target->field, target->instance);
}

void TfrmEllenorzes::saveList() {
    if (listed_.empty()) return;
    const std::optional<std::string> chosen =
        ui_.chooseSaveFile(saveListTitle(), saveListDefaultName(), saveListFilters());
    // Cancelling (nullopt) and an empty name both end quietly.
    if (!chosen || chosen->empty()) return;
    std::string message;
    // writeCheckList fills message when it fails, and that message is shown as the error.
    if (!writeCheckList(savePathWithExtension(*chosen), savedListText(engine_.Items(), listed_),
                        message)) {
        ui_.error(message);
    }
}

void TfrmEllenorzes::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show and hide events come from the window system (e.g. minimising and
    // restoring), so only the program's own show and hide run the check or toggle the command.
    if (event->spontaneous()) return;
    engine_.checkWindowVisible = true;
    if (hooks_.setCheckCommandEnabled) hooks_.setCheckCommandEnabled(false);
    runCheck();
}

void TfrmEllenorzes::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    // geometry() excludes the frame, the same measure setGeometry takes in the constructor, so the
    // window reopens where it was.
    const QRect frame = geometry();
    const QList<int> sizes = splitter_->sizes();
    rememberedPlacement() = CheckWindowPlacement{
        frame.x(), frame.y(), frame.width(), frame.height(), sizes.isEmpty() ? 0 : sizes.front()};
    engine_.checkWindowVisible = false;
    if (hooks_.setCheckCommandEnabled) hooks_.setCheckCommandEnabled(true);
}

}  // namespace zeno::shell
