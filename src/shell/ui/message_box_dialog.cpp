/*
 * Builds the message dialog and the wait window as fixed-size widgets placed by the geometry that
 * layoutMessageBox returns, and sends ShellInteraction's error, warning, question and information
 * calls through a modal TMessageBox. The text label's size hint feeds that layout, so the label is
 * measured before the icon and buttons are placed. A button's click stores its MessageButton and
 * accepts, while a box closed any other way keeps the dismiss button it started with. WaitBoxScope
 * shows a wait window and the wait cursor while it lives and takes both away in its destructor.
 */
#include "shell/ui/message_box_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "platform/interaction_rules.h"

namespace zeno::shell {

namespace {

// Windows-1250 text goes through dialog::displayText before it becomes a QString.
QString qs(const std::string& cp1250) {
    return QString::fromStdString(dialog::displayText(cp1250));
}

// Error has no case of its own and falls through to the critical pixmap, as None does, although
// the constructor makes no icon for None.
QStyle::StandardPixmap pixmapOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QStyle::SP_MessageBoxInformation;
        case MessageIcon::Warning:
            return QStyle::SP_MessageBoxWarning;
        case MessageIcon::Confirmation:
            return QStyle::SP_MessageBoxQuestion;
        case MessageIcon::Error:
        case MessageIcon::None:
            break;
    }
    return QStyle::SP_MessageBoxCritical;
}

}  // namespace

// result_ starts as the dismiss button, so a box closed by the title bar or Escape returns that
// button.
TMessageBox::TMessageBox(const MessageBoxContent& content, QWidget* parent)
    : QDialog(parent), result_(dismissButton(content)) {
    setWindowTitle(qs(content.caption));
    setObjectName(QStringLiteral("MessageBox"));
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("messageText"));
    text->setTextFormat(Qt::PlainText);
    text->setText(qs(content.text));
    // The text's natural size drives the whole layout: layoutMessageBox gets it and returns the
    // icon, text and button positions and the client size.
    const QSize textSize = text->sizeHint();
    geometry_ = layoutMessageBox(content, textSize.width(), textSize.height());
    text->setGeometry(geometry_.textLeft, geometry_.textTop, textSize.width(), textSize.height());

    if (content.icon != MessageIcon::None) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QString::fromLatin1(iconResourceName(content.icon)));
        icon->setPixmap(
            style()->standardIcon(pixmapOf(content.icon)).pixmap(MessageBoxGeometry::kIconSize));
        icon->setGeometry(geometry_.iconLeft, geometry_.iconTop, MessageBoxGeometry::kIconSize,
                          MessageBoxGeometry::kIconSize);
    }
    // Button i is placed at buttonLefts[i]; its caption is buttonTexts[i] when that many texts
    // were given, else buttonCaption's caption for the button.
    for (std::size_t i = 0; i < content.buttons.size(); ++i) {
        const MessageButton which = content.buttons[i];
        auto* button = new QPushButton(
            qs(i < content.buttonTexts.size() ? content.buttonTexts[i] : buttonCaption(which)),
            this);
        button->setGeometry(geometry_.buttonLefts[i], geometry_.buttonTop,
                            MessageBoxGeometry::kButtonWidth, MessageBoxGeometry::kButtonHeight);
        // With no defaultButton given, the first listed button is the default.
        if (which == content.defaultButton.value_or(content.buttons.front())) {
            // The focus too: Enter presses the focused button of a dialog.
            button->setDefault(true);
            button->setFocus();
        }
        connect(button, &QPushButton::clicked, this, [this, which] {
            result_ = which;
            accept();
        });
    }
    setFixedSize(geometry_.clientWidth, geometry_.clientHeight);
}

void TMessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Raised and activated after the base show, so the box comes to the foreground.
    raise();
    activateWindow();
}

MessageButton showMessageBox(const MessageBoxContent& content, QWidget* parent) {
    // A minimised main window is restored first, so the modal box shows over it.
    if (parent != nullptr && parent->window()->isMinimized()) parent->window()->showNormal();
    TMessageBox box(content, parent);
    box.exec();
    return box.result();
}

// toolWindow selects a Qt::Tool window, otherwise a dialog window.
TWaitBox::TWaitBox(const WaitBoxContent& content, QWidget* parent)
    : QWidget(parent, content.toolWindow ? Qt::Tool : Qt::Dialog) {
    setObjectName(QStringLiteral("WaitBox"));
    setWindowTitle(qs(content.caption));
    auto* text = new QLabel(qs(content.text), this);
    text->setObjectName(QStringLiteral("waitText"));
    QFont font = text->font();
    font.setPointSize(content.pointSize);
    font.setBold(content.boldBlue);
    text->setFont(font);
    if (content.boldBlue) text->setStyleSheet(QStringLiteral("color: blue;"));
    const QSize hint = text->sizeHint();
    text->setGeometry(content.textLeft, content.textTop, hint.width(), hint.height());
    // A positive width uses the given size; otherwise the window fits the text with the margins on
    // both sides, e.g. a 200x20 hint with textLeft 10 and textTop 8 gives 220x36.
    if (content.width > 0) {
        setFixedSize(content.width, content.height);
    } else {
        setFixedSize(hint.width() + 2 * content.textLeft, hint.height() + 2 * content.textTop);
    }
}

WaitBoxScope::WaitBoxScope(const WaitBoxContent& content, QWidget* parent)
    : box_(new TWaitBox(content, parent)) {
    // Delete-on-close makes the destructor's close() free the box; the QPointer turns null if the
    // box went earlier, which the destructor checks.
    box_->setAttribute(Qt::WA_DeleteOnClose);
    box_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Paint it now: the step it waits for keeps the event loop busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitBoxScope::~WaitBoxScope() {
    // Each scope sets one override cursor and restores one, so nested scopes unwind in order.
    QApplication::restoreOverrideCursor();
    if (!box_.isNull()) box_->close();
}

void ShellInteraction::setParentWindow(QWidget* parent) {
    // Held in a QPointer: once the parent is destroyed, later messages get a null parent.
    parent_ = parent;
    QtInteraction::setParentWindow(parent);
}

void ShellInteraction::error(const std::string& text) {
    showMessageBox(errorMessage(text), parent_);
}

void ShellInteraction::warning(const std::string& text) {
    showMessageBox(warningMessage(text), parent_);
}

Answer ShellInteraction::question(const std::string& text, Buttons buttons) {
    return answerOf(showMessageBox(questionMessage(text, buttons), parent_));
}

void ShellInteraction::information(const std::string& caption, const std::string& text) {
    showMessageBox(informationMessage(caption, text), parent_);
}

}  // namespace zeno::shell
