// Windows-1250 text at the edge of the shell's windows: Cp1250Validator refuses in an edit box
// what Windows-1250 cannot hold, so a text is stored as it was typed and never turned into "?";
// shown() and typedText() carry an engine text into a widget and an edit box's text back.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>

#include <string>

#include "platform/interaction_rules.h"
#include "platform/text_codec.h"

namespace zeno::shell {

class Cp1250Validator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return text::fromUtf8(input.toStdString()).ok() ? Acceptable : Invalid;
    }
};

// A Windows-1250 text as a widget shows it.
inline QString shown(const std::string& cp1250) {
    return QString::fromStdString(dialog::displayText(cp1250));
}

// An edit box's text in Windows-1250 (its validator keeps it within the code page).
inline std::string typedText(const QLineEdit* edit) {
    return text::fromUtf8(edit->text().toStdString()).bytes;
}

}  // namespace zeno::shell
