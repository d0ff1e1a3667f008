/*
 * A small floating frame over the page that shows and changes the instance of the active dynamic
 * page. Each control asks DynamicPages to act and then calls after. after redraws from
 * pages_.navigator() and calls OnChanged only when the engine reports a change. refresh sets every
 * control from that NavigatorState and hides the frame when the state is not visible. Dragging
 * with the left button moves the frame within its parent.
 */
#include "form/ui/navigator_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::form::ui {
namespace {

QString qtext(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// One navigation button: the engine command it sends, its caption and its tooltip.
struct ButtonInfo {
    NavigatorButton which;
    const char* glyph;
    const char* hint;  // UTF-8
};

// The order here is also the order of buttons_ and of the enabled flags in refresh, so all three
// must match.
constexpr ButtonInfo kButtons[] = {
    {NavigatorButton::First, "|<", "Első"},
    {NavigatorButton::Previous10, "<<", "Előző 10."},
    {NavigatorButton::Previous, "<", "Előző"},
    {NavigatorButton::Next, ">", "Következő"},
    {NavigatorButton::Next10, ">>", "Következő 10."},
    {NavigatorButton::Last, ">|", "Utolsó"},
};

}  // namespace

NavigatorWindow::NavigatorWindow(TNY& form, DynamicPages& pages, Interaction& interaction,
                                 QWidget* parent)
    : QFrame(parent), form_(form), pages_(pages), interaction_(interaction) {
    setFixedSize(204, 56);
    setAutoFillBackground(true);
    QPalette navy = palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    navy.setColor(QPalette::WindowText, Qt::yellow);
    setPalette(navy);
    setCursor(Qt::PointingHandCursor);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(kButtons[i].glyph));
        b->setToolTip(qtext(kButtons[i].hint));
        b->setFixedSize(22, 22);
        const NavigatorButton which = kButtons[i].which;
        connect(b, &QToolButton::clicked, this, [this, which] {
            // The focus goes back to the parent first, so the clicked button does not keep it.
            parentWidget()->setFocus();
            after(pages_.navigate(which));
        });
        buttons_[i] = b;
        row->addWidget(b);
    }
    grid->addLayout(row, 0, 0, 1, 2);

    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(2);
    number_ = new QLineEdit(this);
    // The validator admits only 1..9999 while typing; the handler below still caps the number at
    // the page's maximum.
    number_->setValidator(new QIntValidator(1, 9999, number_));
    number_->setFixedWidth(36);
    QFont bold = font();
    bold.setBold(true);
    const auto label = [&](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setFont(bold);
        return l;
    };
    count_ = label(QString());
    max_ = label(QString());
    numbers->addWidget(number_);
    numbers->addWidget(label(QStringLiteral("/")));
    numbers->addWidget(count_);
    numbers->addWidget(label(QStringLiteral("/")));
    numbers->addWidget(max_);
    numbers->addStretch();
    create_ = new QPushButton(qtext("Új"), this);
    create_->setToolTip(qtext("Új lap-példány létrehozása"));
    remove_ = new QPushButton(qtext("Törlés"), this);
    remove_->setToolTip(qtext("Kiválasztott lap-példány törlése"));
    for (QPushButton* b : {create_, remove_}) {
        b->setFixedHeight(22);
        numbers->addWidget(b);
    }
    grid->addLayout(numbers, 1, 0, 1, 2);

    // Typing a number jumps straight to that instance. For example, typing 7 on a page with at
    // most 5 instances gives target min(7, 5) - 1 = 4, the fifth instance. Empty text, text set
    // while settingText_ is raised, no active page, a loading form and the instance already shown
    // are all ignored.
    connect(number_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (settingText_ || text.isEmpty()) return;
        bool ok = false;
        const int number = text.toInt(&ok);
        TPG* page = form_.activePage();
        if (!ok || number < 1 || page == nullptr || form_.Loading) return;
        const int target = std::min(number, page->maxInstances()) - 1;
        if (target == page->CurrentInstance) return;
        after(pages_.showInstance(*page, target));
    });
    connect(create_, &QPushButton::clicked, this, [this] {
        parentWidget()->setFocus();
        after(pages_.createAfterCurrent());
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        parentWidget()->setFocus();
        const std::string question =
            text::W("A törléssel a lapon szereplő összes adat elveszik!\r\nBiztosan folytatja?");
        // Only an explicit Yes deletes the instance; any other answer leaves it.
        if (interaction_.question(question, Buttons::YesNoSafe) != Answer::Yes) return;
        after(pages_.deleteCurrent());
    });
    // The frame stays hidden until refresh finds the navigator state visible.
    hide();
}

// Looks the command up in kButtons, whose index is also the index into buttons_; returns nullptr
// for a command with no button.
QToolButton* NavigatorWindow::button(NavigatorButton which) const {
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        if (kButtons[i].which == which) return buttons_[i];
    }
    return nullptr;
}

// The frame always redraws, but OnChanged runs only when the engine reported a change.
void NavigatorWindow::after(bool changed) {
    refresh();
    if (changed && OnChanged) OnChanged();
}

void NavigatorWindow::refresh() {
    const NavigatorState state = pages_.navigator();
    if (!state.visible) {
        hide();
        return;
    }
    // Same order as kButtons: First, Previous10, Previous, Next, Next10, Last.
    const bool enabled[] = {state.first, state.previous10, state.previous,
                            state.next,  state.next10,     state.last};
    for (std::size_t i = 0; i < std::size(kButtons); ++i) buttons_[i]->setEnabled(enabled[i]);
    // settingText_ is raised around this write, and the box's textEdited handler ignores edits
    // while it is raised.
    settingText_ = true;
    number_->setText(QString::number(state.shownNumber));
    settingText_ = false;
    number_->setReadOnly(!state.editEnabled);
    QPalette box = number_->palette();
    // A read-only box is also greyed, so it visibly differs from an editable one.
    box.setColor(QPalette::Base, state.editEnabled ? QColor(Qt::white) : QColor(Qt::lightGray));
    number_->setPalette(box);
    count_->setText(QString::number(state.instanceCount));
    max_->setText(QString::number(state.maxInstances));
    create_->setEnabled(state.create);
    remove_->setEnabled(state.remove);
    // Only a hidden frame is placed, so a frame the user dragged keeps its place across refreshes;
    // raise puts it above the scroll area.
    if (!isVisible()) {
        move(std::max(0, parentWidget()->width() - width() - 30), 30);
        show();
        raise();
    }
}

void NavigatorWindow::mousePressEvent(QMouseEvent* event) {
    // grab_ is the press point in the frame's own coordinates.
    if (event->button() == Qt::LeftButton) grab_ = event->position().toPoint();
}

void NavigatorWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    // Subtracting grab_ keeps the pressed point under the cursor. The result is clamped into the
    // parent, and it sits at 0 on an axis where the parent is smaller than the frame.
    QPoint to = mapToParent(event->position().toPoint() - grab_);
    const QSize area = parentWidget()->size();
    to.setX(std::clamp(to.x(), 0, std::max(0, area.width() - width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, area.height() - height())));
    move(to);
}

}  // namespace zeno::form::ui
