/*
 * A dialog that shows XML generation progress. run shows it, runs the job synchronously and passes
 * the dialog itself as the job's progress, then finishes monitor_ and hides. start and advance
 * forward to monitor_ and show its position and count. Events are processed after each step so the
 * window repaints, and a close request is honoured only when monitor_ allows it.
 */
#include "submission/ui/generation_window.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace zeno::submission::ui {

TfrmGen0608XML::TfrmGen0608XML(Interaction& ui, QWidget* parent) : QDialog(parent), monitor_(ui) {
    setWindowTitle(QStringLiteral("XML file generálás"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QGridLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setTextVisible(false);
    layout->addWidget(bar_, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Feldolgozva :"), this), 1, 0);
    processed_ = new QLabel(this);
    processed_->setObjectName(QStringLiteral("processed"));
    layout->addWidget(processed_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Jó :"), this), 2, 0);
    good_ = new QLabel(this);
    good_->setObjectName(QStringLiteral("good"));
    layout->addWidget(good_, 2, 1);
    resize(360, 110);
}

GenerationResult TfrmGen0608XML::run(
    const std::function<GenerationResult(GenerationProgress&)>& job) {
    show();
    // Paints the dialog before the job blocks the event loop.
    QCoreApplication::processEvents();
    GenerationResult result = job(*this);
    monitor_.finish();
    hide();
    return result;
}

void TfrmGen0608XML::start(int maximum) {
    monitor_.start(maximum);
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    processed_->clear();
    good_->clear();
}

void TfrmGen0608XML::advance(int written) {
    monitor_.advance(written);
    bar_->setValue(monitor_.position());
    // Both labels show the same count text.
    const QString count = QString::fromStdString(monitor_.countText());
    processed_->setText(count);
    good_->setText(count);
    QCoreApplication::processEvents();
}

void TfrmGen0608XML::reject() {
    // Escape or the close button is ignored unless monitor_ allows closing.
    if (monitor_.closeRequested()) QDialog::reject();
}

}  // namespace zeno::submission::ui
