/*
 * Builds the print tip dialog from the texts of `printTipNotice`, converting each from
 * Windows-1250 to UTF-8. `showTip` runs it modally and answers only whether the box is still
 * ticked.
 */
#include "print/ui/print_tip_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "print/print_preparation.h"

namespace zeno::print {
namespace {

// Converts a Windows-1250 text to a QString through UTF-8.
QString q(const std::string& cp1250) {
    return QString::fromStdString(text::toUtf8(cp1250));
}

}  // namespace

TfrmTipp::TfrmTipp(QWidget* parent) : QDialog(parent) {
    const Notice tip = printTipNotice();
    setObjectName(QStringLiteral("frmTipp"));
    setWindowTitle(q(tip.caption));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(q(tip.title), this);
    title->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    layout->addWidget(title);
    for (const std::string& paragraph : tip.paragraphs) {
        auto* label = new QLabel(q(paragraph), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    box_ = new QCheckBox(q(tip.checkBoxText), this);
    // Because the box starts ticked, closing the dialog in any way answers true unless the user
    // has unticked it.
    box_->setChecked(true);
    layout->addWidget(box_);
    auto* ok = new QPushButton(q(tip.buttonText), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}

bool TfrmTipp::dontShowAgain() const {
    return box_->isChecked();
}

bool TfrmTipp::showTip(QWidget* parent) {
    TfrmTipp tip(parent);
    // The exec result is ignored; only the box state is returned.
    tip.exec();
    return tip.dontShowAgain();
}

}  // namespace zeno::print
