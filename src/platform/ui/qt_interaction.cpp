/*
 * Implements the Interaction interface with Qt widgets: engine texts are Windows-1250 and pass
 * through qs before reaching a widget, while file paths stay UTF-8 through qpath and chosenPath.
 * Message boxes, the notice and the choice window are modal dialogs built on the stack, run with
 * exec and read after it returns, so their child widgets die with them. The wait box and the
 * progress dialog survive across calls in QPointer members: showWait creates the box once and
 * reuses it, and one progress dialog lives from beginProgress, through the stepProgress calls, to
 * endProgress. The destructor hides and deletes whatever is still open.
 */
#include "platform/ui/qt_interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

#include "platform/interaction_rules.h"
#include "platform/text_codec.h"

namespace zeno {
namespace {

// A Windows-1250 text for a widget.
QString qs(std::string_view cp1250) {
    // The text goes through dialog::displayText first, and its result is read as UTF-8.
    const std::string utf8 = dialog::displayText(cp1250);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Paths are UTF-8, as on disk.
QString qpath(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The Qt file dialogs return an empty string on cancel, which becomes nullopt. Any other path
// comes back as UTF-8.
std::optional<std::string> chosenPath(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

// A filter described "Text" with patterns "*.txt" and "*.csv" becomes "Text (*.txt *.csv)", and
// several filters are joined with ";;".
QString filterText(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns) patterns << qs(pattern);
        parts << qs(filter.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                     QLatin1Char(')');
    }
    return parts.join(QStringLiteral(";;"));
}

QMessageBox::Icon messageIcon(dialog::Icon icon) {
    switch (icon) {
        case dialog::Icon::Information:
            return QMessageBox::Information;
        case dialog::Icon::Warning:
            return QMessageBox::Warning;
        case dialog::Icon::Confirmation:
            return QMessageBox::Question;
        case dialog::Icon::Error:
            return QMessageBox::Critical;
        case dialog::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole buttonRole(Answer answer, bool onlyButton) {
    switch (answer) {
        case Answer::Yes:
            return onlyButton ? QMessageBox::AcceptRole : QMessageBox::YesRole;
        case Answer::No:
            return QMessageBox::NoRole;
        case Answer::Cancel:
            break;
    }
    // Cancel, and any answer outside the cases, gets the reject role.
    return QMessageBox::RejectRole;
}

void setBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Plain text keeps engine text from being read as markup, and word wrap lets long paragraphs fit
// the dialog width.
QLabel* plainLabel(const std::string& cp1250, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(qs(cp1250));
    return label;
}

// One confirming button, centred in its own row.
QPushButton* addCentredButton(const std::string& cp1250, QDialog* dialog, QVBoxLayout* layout) {
    auto* button = new QPushButton(qs(cp1250), dialog);
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    return button;
}

// A message shows in front even when the main window is minimised.
void restoreWindow(QWidget* parent) {
    if (parent != nullptr && parent->window()->isMinimized()) parent->window()->showNormal();
}

// Centres on the parent's window frame, or else on the screen's available area. With neither, the
// area stays invalid and the window is not moved. For an area centred at (500,400) and a window
// rect centred at (100,50), the window moves to (400,350).
void centre(QWidget* window, QWidget* parent) {
    QRect area;
    if (parent != nullptr) {
        area = parent->window()->frameGeometry();
    } else if (const QScreen* screen = window->screen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) window->move(area.center() - window->rect().center());
}

}  // namespace

QtInteraction::QtInteraction(QWidget* parent) : parent_(parent) {}

// Hiding first restores the override cursor so the cursor stack stays balanced. Deleting the box
// also deletes waitText_ as its child, and deleting through a cleared QPointer deletes nothing.
QtInteraction::~QtInteraction() {
    hideWait();
    endProgress();
    delete waitBox_.data();
}

void QtInteraction::setParentWindow(QWidget* parent) {
    parent_ = parent;
}

// Each button is paired with its answer so the clicked button can be mapped back after exec, and a
// lone button always becomes the default. If no listed button was clicked, for example when the
// box was closed with no escape button, the result is dismissAnswer.
Answer QtInteraction::showMessage(const dialog::MessageBoxLayout& layout) {
    restoreWindow(parent_);
    QMessageBox box(parent_);
    box.setWindowTitle(qs(layout.caption));
    box.setIcon(messageIcon(layout.icon));
    box.setTextFormat(Qt::PlainText);
    box.setText(qs(layout.text));
    std::vector<std::pair<QAbstractButton*, Answer>> buttons;
    for (const dialog::MessageButton& b : layout.buttons) {
        QPushButton* button =
            box.addButton(qs(b.text), buttonRole(b.answer, layout.buttons.size() == 1));
        if (b.answer == layout.defaultAnswer || layout.buttons.size() == 1)
            box.setDefaultButton(button);
        if (b.answer == layout.dismissAnswer) box.setEscapeButton(button);
        buttons.emplace_back(button, b.answer);
    }
    box.exec();
    for (const auto& [button, answer] : buttons) {
        if (box.clickedButton() == button) return answer;
    }
    return layout.dismissAnswer;
}

void QtInteraction::beep() {
    QApplication::beep();
}

void QtInteraction::error(const std::string& text) {
    showMessage(dialog::errorBox(text));
}

void QtInteraction::warning(const std::string& text) {
    showMessage(dialog::warningBox(text));
}

Answer QtInteraction::question(const std::string& text, Buttons buttons) {
    return showMessage(dialog::questionBox(text, buttons));
}

void QtInteraction::information(const std::string& caption, const std::string& text) {
    showMessage(dialog::informationBox(caption, text));
}

// Returns true only when a checkbox was shown and was ticked as the dialog closed.
bool QtInteraction::notice(const Notice& notice) {
    restoreWindow(parent_);
    QDialog dialog(parent_);
    dialog.setWindowTitle(qs(notice.caption));
    dialog.setMinimumWidth(420);
    auto* layout = new QVBoxLayout(&dialog);

    if (!notice.title.empty()) {
        QLabel* title = plainLabel(notice.title, &dialog);
        title->setObjectName(QStringLiteral("noticeTitle"));
        setBold(title);
        setTextColour(title, Qt::red);
        layout->addWidget(title);
    }
    for (const std::string& paragraph : notice.paragraphs) {
        QLabel* label = plainLabel(paragraph, &dialog);
        label->setObjectName(QStringLiteral("noticeParagraph"));
        layout->addWidget(label);
    }
    // The link points at "#" with external opening off, so a click only emits linkActivated. The
    // lambda hands the UTF-8 target to shellOpen, and the connection ends when the label is
    // destroyed. The text is HTML-escaped because the label uses rich text.
    if (!notice.linkText.empty()) {
        auto* link = new QLabel(&dialog);
        link->setObjectName(QStringLiteral("noticeLink"));
        link->setTextFormat(Qt::RichText);
        link->setText(QStringLiteral("<a href=\"#\">") + qs(notice.linkText).toHtmlEscaped() +
                      QStringLiteral("</a>"));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setOpenExternalLinks(false);
        QObject::connect(link, &QLabel::linkActivated, link,
                         [this, target = text::toUtf8(notice.linkTarget)] { shellOpen(target); });
        layout->addWidget(link);
    }
    if (!notice.memo.empty()) {
        auto* memo = new QPlainTextEdit(&dialog);
        memo->setObjectName(QStringLiteral("noticeMemo"));
        memo->setReadOnly(true);
        memo->setPlainText(qs(notice.memo));
        layout->addWidget(memo);
    }
    QCheckBox* checkBox = nullptr;
    if (!notice.checkBoxText.empty()) {
        checkBox = new QCheckBox(qs(notice.checkBoxText), &dialog);
        checkBox->setObjectName(QStringLiteral("noticeCheckBox"));
        layout->addWidget(checkBox);
    }
    addCentredButton(notice.buttonText, &dialog, layout)
        ->setObjectName(QStringLiteral("noticeButton"));

    dialog.exec();
    return checkBox != nullptr && checkBox->isChecked();
}

std::optional<std::size_t> QtInteraction::choose(const Choice& choice) {
    // An empty list returns nullopt without showing anything, so the combo below always holds at
    // least one item.
    if (choice.items.empty()) return std::nullopt;
    restoreWindow(parent_);
    QDialog dialog(parent_);
    dialog.setWindowTitle(qs(choice.caption));
    auto* layout = new QVBoxLayout(&dialog);

    QLabel* prompt = plainLabel(choice.prompt, &dialog);
    prompt->setObjectName(QStringLiteral("choicePrompt"));
    setBold(prompt);
    layout->addWidget(prompt);

    auto* combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("choiceCombo"));
    for (const std::string& item : choice.items) combo->addItem(qs(item));
    combo->setCurrentIndex(static_cast<int>(dialog::initialItem(choice)));
    layout->addWidget(combo);

    addCentredButton(choice.buttonText, &dialog, layout)
        ->setObjectName(QStringLiteral("choiceButton"));

    // Escape or closing the window rejects the dialog and gives nullopt, as does a combo with no
    // selection (index -1).
    if (dialog.exec() != QDialog::Accepted || combo->currentIndex() < 0) return std::nullopt;
    return static_cast<std::size_t>(combo->currentIndex());
}

void QtInteraction::showWait(const std::string& text) {
    // The box is created on the first call, or again after its parent deleted it. Later calls only
    // replace the text, resize it and re-centre it.
    if (waitBox_.isNull()) {
        auto* box =
            new QFrame(parent_, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        box->setObjectName(QStringLiteral("waitBox"));
        box->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(20, 16, 20, 16);
        waitText_ = new QLabel(box);
        waitText_->setObjectName(QStringLiteral("waitText"));
        waitText_->setTextFormat(Qt::PlainText);
        setBold(waitText_);
        setTextColour(waitText_, Qt::blue);
        layout->addWidget(waitText_);
        waitBox_ = box;
    }
    waitText_->setText(qs(text));
    waitBox_->adjustSize();
    centre(waitBox_, parent_);
    waitBox_->show();
    waitBox_->raise();
    // The flag makes sure one override cursor is pushed however often showWait runs, matching the
    // single restore in hideWait.
    if (!waitCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    }
    // Paint it now: the step it waits for keeps the event loop busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtInteraction::hideWait() {
    if (!waitBox_.isNull()) waitBox_->hide();
    if (waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
}

void QtInteraction::beginProgress(const std::string& caption, std::size_t total) {
    // Any earlier dialog is closed first, so at most one exists. Its maximum comes from
    // ProgressRange, not from total directly.
    endProgress();
    progressRange_ = std::make_unique<dialog::ProgressRange>(total);
    auto* progress = new QProgressDialog(qs(caption), qs(text::W("Mégsem")), 0,
                                         progressRange_->maximum(), parent_);
    progress->setWindowTitle(qs(caption));
    progress->setWindowModality(Qt::ApplicationModal);
    // With auto close and auto reset off, the dialog stays at its maximum until endProgress. It
    // appears only when the work lasts longer than 500 ms.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(500);
    progress->setValue(0);
    progress_ = progress;
}

bool QtInteraction::stepProgress(std::size_t done) {
    // With no active dialog, the caller is told to continue. Otherwise processing events lets a
    // click on the cancel button register before wasCanceled is read.
    if (progress_.isNull() || !progressRange_) return true;
    progress_->setValue(progressRange_->value(done));
    QCoreApplication::processEvents();
    return !progress_->wasCanceled();
}

void QtInteraction::setProgressCaption(const std::string& caption) {
    if (progress_.isNull()) return;
    progress_->setWindowTitle(qs(caption));
    progress_->setLabelText(qs(caption));
}

void QtInteraction::endProgress() {
    // Once progressRange_ is reset, stepProgress returns true without touching any widget.
    delete progress_.data();
    progressRange_.reset();
}

void QtInteraction::breathe() {
    QCoreApplication::processEvents();
}

std::optional<std::string> QtInteraction::chooseFolder(const std::string& title,
                                                       const std::string& startFolder) {
    return chosenPath(QFileDialog::getExistingDirectory(parent_, qs(title), qpath(startFolder)));
}

std::optional<std::string> QtInteraction::chooseOpenFile(const std::string& title,
                                                         const std::string& startFolder,
                                                         const std::vector<FileFilter>& filters) {
    return chosenPath(
        QFileDialog::getOpenFileName(parent_, qs(title), qpath(startFolder), filterText(filters)));
}

std::optional<std::string> QtInteraction::chooseSaveFile(const std::string& title,
                                                         const std::string& startPath,
                                                         const std::vector<FileFilter>& filters) {
    return chosenPath(
        QFileDialog::getSaveFileName(parent_, qs(title), qpath(startPath), filterText(filters)));
}

// Opens only what is classified as a web address or an existing local file. An address that strict
// parsing rejects, a missing file, a refused target, and any failure of the desktop handler all
// return false.
bool QtInteraction::shellOpen(const std::string& target) {
    const dialog::OpenTarget open = dialog::classifyOpenTarget(target);
    switch (open.kind) {
        case dialog::OpenTarget::Kind::Address: {
            const QUrl url(qpath(open.value), QUrl::StrictMode);
            return url.isValid() && QDesktopServices::openUrl(url);
        }
        case dialog::OpenTarget::Kind::LocalPath: {
            const QFileInfo file(qpath(open.value));
            return file.exists() &&
                   QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
        }
        case dialog::OpenTarget::Kind::Refused:
            break;
    }
    return false;
}

}  // namespace zeno
