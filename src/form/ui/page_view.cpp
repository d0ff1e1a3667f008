/*
 * Draws the active page at its zoom and turns mouse and keyboard input into calls on FieldEntry,
 * which does the field editing. After each change, changed resyncs the multi-line boxes, repaints
 * and notifies the form view through OnChanged. Multi-line fields get QPlainTextEdit boxes laid
 * over their painted rectangles. These boxes are rebuilt on every setPage and kept in step by
 * syncMemos, with syncing_ silencing their handler while the code sets their text. Value lists
 * open in ValueListPopup, which passes each row change to FieldEntry as it happens.
 */
#include "form/ui/page_view.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

#include "form/data_types.h"
#include "form/paint/element_painter.h"
#include "form/paint/font_mapping.h"
#include "form/paint/page_painter.h"
#include "platform/text_codec.h"

namespace zeno::form::ui {
namespace {

// Engine text is CP1250; it reaches QString by way of UTF-8.
QString qtext(std::string_view cp1250) {
    return QString::fromStdString(text::toUtf8(cp1250));
}

// Turns text typed into a memo box back into engine bytes.
std::string engineText(const QString& text) {
    return text::fromUtf8(text.toStdString()).bytes;
}

// How long a hint stays shown: over a line of a value list, and anywhere else.
constexpr int kValueListHintMs = 10000;
constexpr int kHintMs = 2500;

}  // namespace

// The selection window of a value list: one line per entry, the field's entry selected; a click
// or Enter keeps the choice, Escape restores the field.
class ValueListPopup : public QListWidget {
  public:
    ValueListPopup(FieldEntry& entry, std::function<void()> changed, QWidget* parent)
        : QListWidget(parent), entry_(entry), changed_(std::move(changed)) {
        // Qt::Popup makes the list a top-level window that closes on a click outside it; hideEvent
        // handles that case.
        setWindowFlags(Qt::Popup);
        // The font has a fixed pixel size, so the list does not follow the page zoom.
        QFont font(paint::liberationFamily("Courier New"));
        font.setPixelSize(13);
        setFont(font);
        // Every move of the current row, by arrow keys or mouse, is chosen at once so the field
        // shows it. filling_ suppresses this while the code itself fills the list or sets the row.
        connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0 && !filling_) {
                entry_.chooseValue(static_cast<std::size_t>(row));
                changed_();
            }
        });
        // A click keeps the choice that the row change already made.
        connect(this, &QListWidget::itemClicked, this, [this] { close(true); });
    }

    // Does nothing when the field entry has no open value list. filling_ is held during the
    // rebuild, so no current-row change in it is taken as a choice.
    void open(const QPoint& below) {
        const auto& state = entry_.valueList();
        if (!state) return;
        filling_ = true;
        clear();
        int widest = 0;
        for (const std::string& line : state->lines()) {
            const QString text = qtext(line);
            new QListWidgetItem(text, this);
            widest = std::max(widest, fontMetrics().horizontalAdvance(text));
        }
        filling_ = false;
        showSelection();
        // Every entry at its full width, as many lines as fit on the screen.
        const int frame = 2 * frameWidth();
        // The width is at least 100 pixels; otherwise it is the widest entry plus both frame edges
        // and a small margin.
        int width = std::max(100, widest + frame + 8);
        // The height fits every row, using row 0's height for all of them.
        const int wanted = count() * sizeHintForRow(0) + frame;
        int height = wanted;
        QPoint at = below;
        if (const QScreen* screen = QApplication::screenAt(below)) {
            const QRect area = screen->availableGeometry();
            height = std::min(wanted, area.height());
            // A list cut to the screen gets a scroll bar, so it is widened by the bar's width to
            // keep the entries whole.
            if (height < wanted) width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            width = std::min(width, area.width());
            // The list is kept on the screen: it shifts left past the right edge and moves above
            // the point past the bottom. For example, on a screen whose available area ends at y
            // 1079, a 300-high list asked for at y 900 goes to min(900, 1079) - 300 = 600.
            if (at.x() + width > area.right()) at.setX(std::max(area.left(), area.right() - width));
            if (at.y() + height > area.bottom())
                at.setY(std::max(area.top(), std::min(at.y(), area.bottom()) - height));
        }
        setGeometry(QRect(at, QSize(width, height)));
        show();
        setFocus();
    }

    // Typed characters select the entry whose code starts with them.
    void type(const QString& typed) {
        // Each character goes to the field entry as a key press, which picks the entry.
        // showSelection then moves the row without choosing again.
        for (const char32_t character : typed.toUcs4()) entry_.keyPress(character);
        showSelection();
        changed_();
    }

    // The row of the entry the field entry has selected.
    void showSelection() {
        const auto& state = entry_.valueList();
        // No row changes when the entry has nothing selected.
        if (!state || !state->selected) return;
        filling_ = true;
        setCurrentRow(static_cast<int>(*state->selected));
        filling_ = false;
    }

    // The entry's list is closed before hide, so hideEvent finds no open list and does not close
    // it a second time with keep.
    void close(bool keep) {
        if (!isVisible()) return;
        entry_.closeValueList(keep);
        hide();
        changed_();
    }

  protected:
    // Hovering a line shows its full text for ten seconds (the page's hints stay 2.5 seconds).
    bool viewportEvent(QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const QListWidgetItem* line = itemAt(help->pos())) {
            QToolTip::showText(help->globalPos(), line->text(), viewport(), visualItemRect(line),
                               kValueListHintMs);
        } else {
            QToolTip::hideText();
        }
        // The event is consumed either way, so the default item tooltip never shows.
        return true;
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            close(true);
        } else if (event->key() == Qt::Key_Escape) {
            close(false);
        } else if (const QString typed = event->text();
                   !typed.isEmpty() && typed.front().unicode() >= 32) {
            type(typed);
        } else {
            // Other keys, arrows among them, move the current row the usual way, which chooses the
            // entry through currentRowChanged.
            QListWidget::keyPressEvent(event);
        }
    }
    void hideEvent(QHideEvent* event) override {
        QListWidget::hideEvent(event);
        if (entry_.valueList()) {  // closed from outside (a click elsewhere): keep the choice
            entry_.closeValueList(true);
            changed_();
        }
    }

  private:
    FieldEntry& entry_;
    std::function<void()> changed_;
    bool filling_ = false;
};

PageView::PageView(TNY& form, FieldEntry& entry, QWidget* parent)
    : QWidget(parent), form_(form), entry_(entry) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The popup is made once and reused; each open fills it again.
    popup_ = new ValueListPopup(
        entry_, [this] { changed(); }, this);
}

PageView::~PageView() = default;

paint::PaintTarget PageView::target() const {
    return paint::screenTarget(zoom());
}

int PageView::zoom() const {
    // With no page the zoom is 100 %.
    return page_ != nullptr ? page_->Zoom() : 100;
}

void PageView::setPage(TPG* page) {
    if (page != page_) textFits_.clear();  // only the shown page's texts are kept
    page_ = page;
    // Memo boxes belong to one page at one zoom, so they are rebuilt on every call, zoom changes
    // included. The fixed size lets the scroll area scroll over the whole page.
    rebuildMemos();
    setFixedSize(page_ != nullptr ? paint::pageSize(*page_, target()) : QSize(0, 0));
    update();
}

void PageView::setZoom(int percent) {
    // An out-of-range zoom, or having no page, changes nothing. Otherwise every page gets the
    // zoom, and setPage of the same page rebuilds the boxes and the size.
    if (page_ == nullptr || percent < 30 || percent > 300) return;
    for (const auto& page : form_.pages()) page->setZoom(percent);
    setPage(page_);
}

// The field's W and H are scaled by the zoom and placed at the element's screen origin.
QRect PageView::fieldRect(const TDE& field) const {
    const paint::PaintTarget t = target();
    const QPoint origin = paint::elementOrigin(field, t);
    return {origin, QSize(t.mapX(field.props().W), t.mapY(field.props().H))};
}

// Fields are checked in block and child order, and the last hit wins where fields overlap. Fields
// not painted at this zoom are never found.
TDE* PageView::fieldAt(const QPoint& point) const {
    if (page_ == nullptr) return nullptr;
    TDE* found = nullptr;
    const paint::PaintTarget t = target();
    for (const auto& block : page_->blocks()) {
        for (const auto& child : block->children()) {
            if (child->kind() != ElementKind::Field) continue;
            auto* field = static_cast<TDE*>(child.get());
            if (paint::fieldPainted(*field, t) && fieldRect(*field).contains(point)) found = field;
        }
    }
    return found;
}

// Returns nullptr while the popup is hidden, so callers can tell whether a list is open.
QListWidget* PageView::valueListPopup() const {
    return popup_->isVisible() ? popup_ : nullptr;
}

QPlainTextEdit* PageView::memoOf(const TDE& field) const {
    const auto found = memos_.find(&field);
    return found != memos_.end() ? found->second : nullptr;
}

void PageView::refresh() {
    syncMemos();
    update();
}

void PageView::changed() {
    refresh();
    // The view refreshes itself first, then the form view is told.
    if (OnChanged) OnChanged();
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent is set, so the whole area is filled before painting.
    painter.fillRect(rect(), Qt::white);
    if (page_ == nullptr) return;
    paint::QPainterCanvas canvas(painter);
    paint::paintPage(
        canvas, *page_, target(),
        [this](const TDE& field) {
            // Each field is painted with whether it has the entry's focus and whether the entry
            // can reach it.
            return paint::FieldState{.focused = entry_.focused() == &field,
                                     .reachable = entry_.reachable(field)};
        },
        &textFits_);
}

void PageView::mousePressEvent(QMouseEvent* event) {
    // Any click takes the keyboard focus, even one outside a field or with another button.
    setFocus();
    if (event->button() != Qt::LeftButton) return;
    if (TDE* field = fieldAt(event->position().toPoint())) {
        entry_.click(*field);
        // A multi-line field's own box takes the keyboard focus, so typing goes into it.
        if (QPlainTextEdit* memo = memoOf(*field)) memo->setFocus();
        changed();
    }
}

void PageView::mouseDoubleClickEvent(QMouseEvent* event) {
    TDE* field = fieldAt(event->position().toPoint());
    // Only a double-click on the field that already has the focus opens a list, and only when the
    // entry agrees to open one.
    if (field == nullptr || entry_.focused() != field) return;
    if (entry_.openValueList()) openValueList(event->globalPosition().toPoint());
}

void PageView::openValueList(const QPoint& below) {
    popup_->open(below);
    changed();
}

void PageView::entryKey(EntryKey key) {
    entry_.keyDown(key);
    // When the entry reports the tabs as focused, the form view moves the keyboard focus to the
    // tab bar.
    if (entry_.tabsFocused() && OnTabsFocused) OnTabsFocused();
    if (TDE* focused = entry_.focused()) {
        if (QPlainTextEdit* memo = memoOf(*focused)) memo->setFocus();
    }
    changed();
}

bool PageView::openValueListBelowField() {
    // Opens the entry's list unless one is already open. Returns false when no field has the focus
    // or the entry refuses.
    if (entry_.focused() == nullptr || (!entry_.valueList() && !entry_.openValueList()))
        return false;
    const QRect box = fieldRect(*entry_.focused());
    // The list opens one pixel below the field's bottom-left corner, in screen coordinates.
    openValueList(mapToGlobal(box.bottomLeft() + QPoint(0, 1)));
    return true;
}

void PageView::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    // Alt+Down and F4 open a value list, as in every list box.
    if ((alt && event->key() == Qt::Key_Down) || event->key() == Qt::Key_F4) {
        // This applies only to a field with a value list; otherwise Alt+Down is handled below as
        // Down, and F4 as any other key.
        if (entry_.focused() != nullptr && !entry_.focused()->props().VL.empty()) {
            openValueListBelowField();
            return;
        }
    }
    switch (event->key()) {
        case Qt::Key_Tab:
            entryKey(shift ? EntryKey::BackTab : EntryKey::Tab);
            return;
        case Qt::Key_Backtab:
            entryKey(EntryKey::BackTab);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            entryKey(EntryKey::Enter);
            return;
        case Qt::Key_Home:
            entryKey(EntryKey::Home);
            return;
        case Qt::Key_End:
            entryKey(EntryKey::End);
            return;
        case Qt::Key_Left:
            entryKey(EntryKey::Left);
            return;
        case Qt::Key_Right:
            entryKey(EntryKey::Right);
            return;
        case Qt::Key_Up:
            entryKey(EntryKey::Up);
            return;
        case Qt::Key_Down:
            if (ctrl) {
                // Ctrl+Down opens the value list when there is one; otherwise it goes to the entry
                // as CtrlDown.
                if (!openValueListBelowField()) entryKey(EntryKey::CtrlDown);
                return;
            }
            entryKey(EntryKey::Down);
            return;
        case Qt::Key_Backspace:
            entryKey(EntryKey::Backspace);
            return;
        case Qt::Key_Delete:
            entryKey(EntryKey::Delete);
            return;
        case Qt::Key_PageUp:
            entryKey(EntryKey::PgUp);
            return;
        case Qt::Key_PageDown:
            entryKey(EntryKey::PgDn);
            return;
        case Qt::Key_Insert:
            // Insert only toggles the overwrite setting; nothing is redrawn.
            entry_.settings.OverwriteMode = !entry_.settings.OverwriteMode;
            return;
        default:
            break;
    }
    // Ctrl combinations never type. Only C, X and V act, but the view refreshes either way.
    if (ctrl) {
        if (event->key() == Qt::Key_C) entry_.copy();
        if (event->key() == Qt::Key_X) entry_.cut();
        if (event->key() == Qt::Key_V) entry_.paste();
        changed();
        return;
    }
    const QString typed = event->text();
    // Keys that produce no text go on to QWidget.
    if (typed.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A character typed into a value-list field opens its list first: the list takes it.
    const TDE* focused = entry_.focused();
    if (focused != nullptr && !focused->props().VL.empty() && !entry_.valueList() &&
        openValueListBelowField()) {
        popup_->type(typed);
        return;
    }
    // Control characters below 32 are dropped; the rest go to the entry one at a time.
    for (const char32_t character : typed.toUcs4()) {
        if (character >= 32) entry_.keyPress(character);
    }
    changed();
}

bool PageView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const TDE* field = fieldAt(help->pos());
        if (field != nullptr && !field->props().HNT.empty()) {
            QToolTip::showText(help->globalPos(), qtext(field->props().HNT), this,
                               fieldRect(*field), kHintMs);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

// Tab and Shift+Tab move between fields, not between widgets.
bool PageView::focusNextPrevChild(bool) {
    // Returning false keeps Qt from moving the focus out of the view on Tab, so keyPressEvent gets
    // the key.
    return false;
}

void PageView::rebuildMemos() {
    // The boxes are children of this view and are deleted here by hand, since each box's handler
    // holds its field, which belongs to the old page.
    for (auto& [field, memo] : memos_) delete memo;
    memos_.clear();
    if (page_ == nullptr) return;
    const paint::PaintTarget t = target();
    // Only fields in the page's tab order that have MUL set and are painted at this zoom get a
    // box.
    for (TDE* field : page_->TabFields) {
        const FieldProps& p = field->props();
        if (!p.MUL || !paint::fieldPainted(*field, t)) continue;
        auto* memo = new QPlainTextEdit(this);
        const int frame = t.thickness(p.FRT);
        // The box is inset by the frame thickness, so the painted frame stays visible around it.
        memo->setGeometry(fieldRect(*field).adjusted(frame, frame, -frame, -frame));
        memo->setFrameShape(QFrame::NoFrame);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setTabChangesFocus(false);
        memo->setFont(
            paint::qfont(paint::PaintFont{p.FN, std::max(1, p.FSI * t.zoom / 100), 96, p.FST, 0}));
        memo->installEventFilter(this);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, field, memo] {
            if (syncing_) return;
            QString text = memo->toPlainText();
            // The box uses LF line ends while field values use CR LF; syncMemos converts back the
            // other way.
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            const std::string value = engineText(text);
            const std::uint16_t limit = field->props().ML;  // the box's maximum length; 0: none
            // A text over ML bytes, or one the entry refuses, is undone. For example, with ML 5 a
            // sixth character disappears again.
            if ((limit > 0 && value.size() > limit) || !entry_.setMemoText(*field, value)) {
                syncMemos();  // refused like typing: the box shows the field again
                return;
            }
            if (OnChanged) OnChanged();
        });
        memos_.emplace(field, memo);
        memo->show();
    }
    syncMemos();
}

void PageView::syncMemos() {
    syncing_ = true;
    // The text is set only when it differs, so the caret is not reset on every refresh. syncing_
    // keeps that set from coming back through textChanged.
    for (auto& [field, memo] : memos_) {
        QString text = qtext(field->Value);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (memo->toPlainText() != text) memo->setPlainText(text);
        const bool focused = entry_.focused() == field;
        QPalette palette = memo->palette();
        // The focused box is yellow; the others use the field's FIC colour.
        palette.setColor(QPalette::Base,
                         focused ? QColor(255, 255, 0) : paint::qcolour(field->props().FIC));
        palette.setColor(QPalette::Text, paint::qcolour(field->props().FC));
        memo->setPalette(palette);
    }
    syncing_ = false;
}

bool PageView::eventFilter(QObject* watched, QEvent* event) {
    for (auto& [field, memo] : memos_) {
        if (memo != watched) continue;
        // Clicking into a box moves the entry's focus to its field, so the two focuses agree.
        if (event->type() == QEvent::FocusIn && entry_.focused() != field) {
            entry_.focus(*const_cast<TDE*>(field));
            changed();
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Tab leaves a box: the view takes the keyboard focus, and the key moves to the next
            // or previous field as it would on the page.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                setFocus();
                entryKey(key->key() == Qt::Key_Backtab ||
                                 key->modifiers().testFlag(Qt::ShiftModifier)
                             ? EntryKey::BackTab
                             : EntryKey::Tab);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zeno::form::ui
