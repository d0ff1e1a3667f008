// What the user-interaction dialogs show and what their answers mean, apart from any widget
// toolkit. The Qt dialogs (platform/ui/qt_interaction) only lay these out, the scripted
// interaction answers by the same rules, and tests check them directly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interaction.h"

namespace zeno::dialog {

enum class Icon { None, Information, Warning, Confirmation, Error };

struct MessageButton {
    std::string text;  // Windows-1250; "&" marks the keyboard shortcut
    Answer answer;
};

// One message box: caption, icon, text and its buttons from left to right.
struct MessageBoxLayout {
    std::string caption;  // Windows-1250
    std::string text;     // Windows-1250, lines separated by a carriage return
    Icon icon = Icon::None;
    std::vector<MessageButton> buttons;
    Answer dismissAnswer = Answer::No;   // closed with Escape or by the window's close button
    Answer defaultAnswer = Answer::Yes;  // the button Enter presses (the first one unless set)
};

// The three fixed uses of the message dialog and the plain information box.
MessageBoxLayout errorBox(const std::string& text);
MessageBoxLayout warningBox(const std::string& text);
MessageBoxLayout questionBox(const std::string& text, Buttons buttons);
MessageBoxLayout informationBox(const std::string& caption, const std::string& text);

// A typed answer to a question (UTF-8, case-insensitive): "igen"/"yes", "nem"/"no",
// "mégsem"/"megsem"/"cancel"; nullopt for anything else.
std::optional<Answer> parseAnswer(std::string_view utf8);
// The answer a question with these buttons can give: Cancel becomes No on a Yes/No question.
Answer fitAnswer(Answer answer, Buttons buttons);

// A Windows-1250 text as shown by a widget: UTF-8, lines separated by "\n" (a CR LF pair, a
// lone CR and a lone LF each end a line).
std::string displayText(std::string_view cp1250);

// The item a choice shows first: the preselected one when it is in the list, else the first.
std::size_t initialItem(const Choice& choice);

// What shell-open does with a target (UTF-8). Web addresses ("http:", "https:", "mailto:",
// "file:", and "www." without a scheme, which becomes "http://www.") go to the desktop's
// handler; a target without a scheme is a local path; any other scheme, an empty target and
// one with control characters are refused.
struct OpenTarget {
    enum class Kind { Address, LocalPath, Refused };
    Kind kind = Kind::Refused;
    std::string value;  // the address or the path to open
};
OpenTarget classifyOpenTarget(std::string_view target);

// A progress bar counts in int: totals beyond its range are scaled down.
class ProgressRange {
  public:
    explicit ProgressRange(std::size_t total);
    int maximum() const { return maximum_; }
    int value(std::size_t done) const;  // done is clamped to the total

  private:
    std::size_t total_;
    int maximum_;
};

}  // namespace zeno::dialog
