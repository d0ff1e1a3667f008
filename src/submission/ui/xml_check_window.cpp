/*
 * Implements XmlCheckProgress as a dialog the check run drives directly: start records the size
 * and start time and shows the window, advance turns the byte position into thousandths on the bar
 * and refreshes counters and the time estimate, and validating swaps to a bar-only view. Each of
 * these and cancelled pump the event queue, which is how the window repaints and how a close click
 * reaches askToCancel mid-run. Cancellation is only a flag the run polls; the window never closes
 * itself.
 */
#include "submission/ui/xml_check_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zeno::submission::ui {
namespace {

constexpr int kSteps = 1000;  // the bar counts thousandths of the file

QString counter(const char* label, int value) {
    return QString::fromUtf8(label) + QString::number(value) + QStringLiteral(" db");
}

}  // namespace

XmlCheckWindow::XmlCheckWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      progress_(new QProgressBar(this)),
      processed_(new QLabel(this)),
      erroneous_(new QLabel(this)),
      good_(new QLabel(this)),
      remaining_(new QLabel(this)),
      hint_(new QLabel(QString::fromUtf8("Megszakításhoz zárja be az ablakot!"), this)) {
    setObjectName("XmlCheckWindow");
    setWindowTitle(QString::fromUtf8("XML file formai és tartalmi ellenőrzése"));
    progress_->setRange(0, kSteps);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* each : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(processed_),
                          static_cast<QWidget*>(erroneous_), static_cast<QWidget*>(good_),
                          static_cast<QWidget*>(remaining_), static_cast<QWidget*>(hint_)})
        layout->addWidget(each);
    // Fills the labels with zeros; the bar stays at 0 because size_ is still 0.
    advance(0, 0, 0, 0);
}

void XmlCheckWindow::start(std::uintmax_t bytes) {
    size_ = bytes;
    started_ = std::chrono::steady_clock::now();
    show();
    QCoreApplication::processEvents();
}

void XmlCheckWindow::validating(bool on) {
    setWindowTitle(on ? QString::fromUtf8("XML formai ellenőrzése XSD szerint")
                      : QString::fromUtf8("XML file formai és tartalmi ellenőrzése"));
    for (QLabel* label : {processed_, erroneous_, good_, remaining_}) label->setVisible(!on);
    QCoreApplication::processEvents();
}

void XmlCheckWindow::advance(std::uintmax_t position, int processed, int erroneous, int good) {
    // With no known size the bar is left as it is; 250 of 1000 bytes, for example, sets 250.
    if (size_ > 0) progress_->setValue(static_cast<int>(position * kSteps / size_));
    processed_->setText(counter("Feldolgozva : ", processed));
    erroneous_->setText(counter("Hibás : ", erroneous));
    good_->setText(counter("Jó : ", good));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started_);
    remaining_->setText(QString::fromUtf8("Hátralévő idő : ") +
                        remainingText(elapsed, position, size_));
    QCoreApplication::processEvents();
}

bool XmlCheckWindow::cancelled() {
    QCoreApplication::processEvents();
    return cancelled_;
}

// Position 0 or a position past the size gives 00:00:00. Example: 10000 ms elapsed at byte 250 of
// 1000 gives 10000 × 750 / 250 / 1000 = 30 s, shown as 00:00:30; hours do not wrap, so 100 hours
// shows as 100:00:00.
QString XmlCheckWindow::remainingText(std::chrono::milliseconds elapsed, std::uintmax_t position,
                                      std::uintmax_t size) {
    const long long seconds = position == 0 || size < position
                                  ? 0
                                  : static_cast<long long>(static_cast<double>(elapsed.count()) *
                                                           static_cast<double>(size - position) /
                                                           static_cast<double>(position) / 1000.0);
    return QString("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

// Asks only while not yet cancelled; after a yes, later closes return true without asking again.
bool XmlCheckWindow::askToCancel() {
    if (!cancelled_ &&
        QMessageBox::question(this, windowTitle(), QString::fromUtf8("Megszakítja a betöltést?")) ==
            QMessageBox::Yes)
        cancelled_ = true;
    return cancelled_;
}

void XmlCheckWindow::closeEvent(QCloseEvent* event) {
    // The run ends the window itself; closing only asks to cancel it.
    askToCancel();
    event->ignore();
}

// Esc takes the same path as the close box, so it cannot close the dialog either.
void XmlCheckWindow::reject() {
    askToCancel();
}

}  // namespace zeno::submission::ui
