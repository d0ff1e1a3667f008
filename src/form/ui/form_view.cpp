/*
 * The form's screen area is made of a tab bar with one tab per page, a scroll area holding the
 * PageView of the active page, and a NavigatorWindow floating over it. Changes from the page view
 * or the navigator come back through their OnChanged callbacks into refresh. refresh brings the
 * tabs, the shown page, the navigator and the scroll position in step with the form. Tab picks go
 * through DynamicPages::requestPage, which may refuse. settingTab_ keeps currentChanged signals
 * raised while the code itself edits the tabs from being taken as user picks.
 */
#include "form/ui/form_view.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

#include "form/ui/navigator_window.h"
#include "form/ui/page_view.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::form::ui {

FormView::FormView(TNY& form, DynamicPages& pages, FieldEntry& entry, Interaction& interaction,
                   QWidget* parent)
    : QWidget(parent), form_(form), pages_(pages), entry_(entry), interaction_(interaction) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabBar(this);
    tabs_->setFocusPolicy(Qt::TabFocus);
    // The filter lets Tab and Enter on the tab bar move between instances and pages (see
    // eventFilter).
    tabs_->installEventFilter(this);
    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The page view gets no parent here; setWidget hands it to the scroll area, which scrolls over
    // the view's fixed size.
    view_ = new PageView(form_, entry_);
    scroll_->setWidget(view_);
    layout->addWidget(tabs_);
    layout->addWidget(scroll_, 1);
    // The navigator is a child of this widget rather than of the scrolled page, so it stays put
    // while the page scrolls; resizeEvent keeps it inside.
    navigator_ = new NavigatorWindow(form_, pages_, interaction_, this);
    navigator_->OnChanged = [this] { refresh(); };
    view_->OnChanged = [this] { refresh(); };
    view_->OnTabsFocused = [this] { tabs_->setFocus(); };
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { pickTab(index); });
    setFocusPolicy(Qt::StrongFocus);
}

void FormView::reload() {
    // Removing and adding tabs emits currentChanged, and settingTab_ makes pickTab ignore those
    // signals, so a rebuild cannot switch the active page.
    settingTab_ = true;
    while (tabs_->count() > 0) tabs_->removeTab(0);
    for (const auto& page : form_.pages()) {
        tabs_->addTab(QString::fromStdString(text::toUtf8(page->props().PID)));
    }
    settingTab_ = false;
    refresh();
}

void FormView::refresh() {
    TPG* active = form_.activePage();
    settingTab_ = true;
    const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
    // On a form with the "Vonalkód" item, the disabled pages from the page of its field on
    // lose their tabs while they are disabled.
    const int barcodeField = form_.commonItemDataEdit(text::W("Vonalkód"));
    const TPG* barcodePage =
        barcodeField >= 0 ? form_.pageOfId(static_cast<std::uint16_t>(barcodeField)) : nullptr;
    // This flag turns true at the barcode field's page and then stays true. For example, with that
    // field on page 2 of 4, a disabled page 1 keeps a grey tab, while disabled pages 2 to 4 are
    // hidden. With no such field, no tab is hidden.
    bool fromBarcodePage = false;
    // The loop stops at the shorter of the page list and the tab count, so it never indexes past
    // the tab bar.
    for (std::size_t i = 0; i < form_.pages().size() && static_cast<int>(i) < tabs_->count(); ++i) {
        const TPG& page = *form_.pages()[i];
        if (&page == barcodePage) fromBarcodePage = true;
        tabs_->setTabTextColor(static_cast<int>(i),
                               page.Disabled ? grey : palette().color(QPalette::WindowText));
        tabs_->setTabVisible(static_cast<int>(i), !(page.Disabled && fromBarcodePage));
        if (&page == active) tabs_->setCurrentIndex(static_cast<int>(i));
    }
    settingTab_ = false;
    // A different page goes through setPage, which also resizes the view; the same page only
    // resyncs its memo boxes and repaints.
    if (view_->page() != active) {
        view_->setPage(active);
    } else {
        view_->refresh();
    }
    navigator_->refresh();
    scrollToFocus();
}

// scrolledField_ and scrolledInstance_ hold the last field and instance scrolled to, so a refresh
// that does not move the focus leaves the user's own scrolling alone.
void FormView::scrollToFocus() {
    const TDE* focused = entry_.focused();
    const int instance = focused != nullptr ? focused->page()->CurrentInstance : -1;
    if (focused == scrolledField_ && instance == scrolledInstance_) return;
    scrolledField_ = focused;
    scrolledInstance_ = instance;
    // A focused field on another page is recorded but not scrolled to.
    if (focused == nullptr || focused->page() != view_->page()) return;
    // The far corner first, so that a field larger than the view shows its start.
    const QRect box = view_->fieldRect(*focused);
    scroll_->ensureVisible(box.right(), box.bottom(), kFocusMargin, kFocusMargin);
    scroll_->ensureVisible(box.left(), box.top(), kFocusMargin, kFocusMargin);
}

void FormView::setZoom(int percent) {
    view_->setZoom(percent);
    refresh();
}

void FormView::pickTab(int index) {
    // Picks raised while the code itself sets the tabs, out-of-range indices and the page already
    // active are ignored.
    if (settingTab_ || index < 0 || static_cast<std::size_t>(index) >= form_.pages().size()) return;
    TPG& page = *form_.pages()[static_cast<std::size_t>(index)];
    if (&page == form_.activePage()) return;
    entry_.leave();
    // requestPage returns a refusal text when the page cannot be shown. The tab bar already shows
    // the picked tab, so refresh moves it back before the message appears.
    if (const auto refusal = pages_.requestPage(page)) {
        refresh();  // back to the page that stays active
        interaction_.information(text::W("Lapozás"), *refusal);
        return;
    }
    refresh();
}

bool FormView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != tabs_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Keys on the page tabs: Tab and Enter go on to the next instance or page, Shift+Tab back;
    // the page's first field then takes the focus.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool backward =
        key->key() == Qt::Key_Backtab ||
        (key->key() == Qt::Key_Tab && key->modifiers().testFlag(Qt::ShiftModifier));
    const bool forward = !backward && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
                                       key->key() == Qt::Key_Enter);
    if (!forward && !backward) return QWidget::eventFilter(watched, event);
    if (forward) {
        pages_.tabForward();
    } else {
        pages_.tabBackward();
    }
    // The first refresh puts the new active page into the view so that its first field can take
    // the focus. The second refresh shows that focus in the tabs, the view and the navigator, and
    // scrolls to it.
    refresh();
    TPG* page = form_.activePage();
    if (page != nullptr && page->FirstField != nullptr && entry_.focus(*page->FirstField))
        view_->setFocus();
    refresh();
    // The key is consumed, so the tab bar does not also move between tabs.
    return true;
}

// After a resize the navigator is pulled back inside this widget. max(0, …) keeps the clamp range
// valid when the widget is smaller than the navigator, which then sits at 0.
void FormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QPoint at = navigator_->pos();
    navigator_->move(std::clamp(at.x(), 0, std::max(0, width() - navigator_->width())),
                     std::clamp(at.y(), 0, std::max(0, height() - navigator_->height())));
}

}  // namespace zeno::form::ui
