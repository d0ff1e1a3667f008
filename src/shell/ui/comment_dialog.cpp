/*
 * Builds the "Megjegyzés" input dialog. The edit box is capped at kMaxCommentLength characters,
 * refuses what Windows-1250 cannot hold, starts with the given comment all selected and is laid
 * out in fixed dialog units. editComment runs the dialog modally and returns comment()'s
 * Windows-1250 bytes only when it was accepted.
 */
#include "shell/ui/comment_dialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/interaction_rules.h"
#include "platform/text_codec.h"
#include "shell/ui/cp1250_text.h"

namespace zeno::shell {
namespace {

QString q(const std::string& cp1250) {
    return QString::fromStdString(dialog::displayText(cp1250));
}

}  // namespace

TCommentDialog::TCommentDialog(const std::string& comment, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CommentDialog"));
    setWindowTitle(q(text::W("Megjegyzés ")));

    prompt_ = new QLabel(q(text::W("Kérem írja be a megjegyzést :")), this);
    prompt_->setObjectName(QStringLiteral("prompt"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("comment"));
    edit_->setMaxLength(kMaxCommentLength);
    edit_->setValidator(new Cp1250Validator(edit_));
    edit_->setText(q(comment));
    edit_->selectAll();
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(q(text::W("Mégsem")), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Laid out in dialog units: a quarter of the font's average character width across, an
    // eighth of its text height down.
    const QFontMetrics metrics(font());
    const int unitX = metrics.averageCharWidth();
    const int unitY = metrics.height();
    // Integer division truncates each value on its own: with an average character width of 8 and a
    // height of 16, x(164) = 328 and y(41) = 82, and the dialog is 360 by 126 pixels.
    const auto x = [unitX](int units) { return units * unitX / 4; };
    const auto y = [unitY](int units) { return units * unitY / 8; };
    prompt_->setGeometry(x(8), y(8), x(164), metrics.height());
    edit_->setGeometry(x(8), y(19), x(164), edit_->sizeHint().height());
    const int buttonTop = y(41);
    ok_->setGeometry(x(38), buttonTop, x(50), y(14));
    cancel_->setGeometry(x(92), buttonTop, x(50), y(14));
    setFixedSize(x(180), y(63));
    // Focus starts in the edit box, so typing replaces the selected old comment.
    edit_->setFocus(Qt::OtherFocusReason);
}

std::string TCommentDialog::comment() const {
    // Converts the QString back to Windows-1250 bytes through its UTF-8 form.
    return text::fromUtf8(edit_->text().toStdString()).bytes;
}

std::optional<std::string> editComment(const std::string& comment, QWidget* parent) {
    TCommentDialog dialog(comment, parent);
    // "Mégsem", Escape and closing the window all reject, which gives nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.comment();
}

}  // namespace zeno::shell
