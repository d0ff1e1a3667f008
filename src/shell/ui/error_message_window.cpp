/*
 * Builds the modal field-exit dialog from an ExitFailure. The failure gives the window caption and
 * the memo's text, and exitFailureKind picks the title's colour. The two buttons end the dialog
 * with kFix or 0, and showErrorMessage reports whether it ended with kFix.
 */
#include "shell/ui/error_message_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/interaction_rules.h"
#include "platform/text_codec.h"
#include "shell/check_list.h"

namespace zeno::shell {

namespace {

QString qs(const std::string& cp1250) {
    return QString::fromStdString(dialog::displayText(cp1250));
}

}  // namespace

TfrmHibauzenet::TfrmHibauzenet(const calc::CheckEngine::ExitFailure& failure, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmHibauzenet"));
    setModal(true);
    setWindowTitle(qs(failure.caption));
    resize(420, 240);
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(qs(text::W("Figyelem !")), this);
    title->setObjectName(QStringLiteral("title"));
    QFont big = title->font();
    // The title is drawn bold at twice the default point size.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    QPalette palette = title->palette();
    // Only the Error kind is red; every other kind is navy (0, 0, 128).
    palette.setColor(QPalette::WindowText, exitFailureKind(failure) == CheckItemKind::Error
                                               ? QColor(Qt::red)
                                               : QColor(0, 0, 128));
    title->setPalette(palette);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("message"));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->setPlainText(qs(failure.text));
    layout->addWidget(memo, 1);

    auto* fix = new QPushButton(qs(text::W("&Javít")), this);
    fix->setObjectName(QStringLiteral("fix"));
    // As default and auto-default, "&Javít" takes Enter; "&Tovább" is not auto-default, so
    // focusing it does not take Enter away.
    fix->setDefault(true);
    fix->setAutoDefault(true);
    auto* next = new QPushButton(qs(text::W("&Tovább")), this);
    next->setObjectName(QStringLiteral("next"));
    next->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fix);
    buttons->addWidget(next);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Escape and closing the window reject with QDialog::Rejected, which is also 0, so they count
    // as "&Tovább".
    connect(fix, &QPushButton::clicked, this, [this] { done(kFix); });
    connect(next, &QPushButton::clicked, this, [this] { done(0); });
    fix->setFocus();
}

bool showErrorMessage(const calc::CheckEngine::ExitFailure& failure, QWidget* parent) {
    TfrmHibauzenet dialog(failure, parent);
    // exec returns the code that done() received.
    return dialog.exec() == TfrmHibauzenet::kFix;
}

}  // namespace zeno::shell
