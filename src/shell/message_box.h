// MessageBox, the message dialog every command uses, and WaitBox, the small window shown while a
// step runs: what they show (caption, icon, buttons, layout), apart from any widget toolkit.
// The dialogs in ui/ only place what these describe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/interaction.h"

namespace zeno::shell {

// The icon kinds, numbered as the dialog's callers name them.
enum class MessageIcon { None = 0, Information = 1, Warning = 2, Confirmation = 3, Error = 4 };

// The buttons in the order they stand when present.
enum class MessageButton { Ok, Yes, No, All, Cancel, Retry, NoToAll };

struct MessageBoxContent {
    std::string caption;  // Windows-1250
    std::string text;     // Windows-1250, lines separated by a carriage return
    MessageIcon icon = MessageIcon::None;
    std::vector<MessageButton> buttons;  // in their fixed order, each once
    // The button Enter presses; unset: the first one.
    std::optional<MessageButton> defaultButton;
    // Captions that replace the standard ones of `buttons`, in the same order (Windows-1250);
    // empty: the standard captions.
    std::vector<std::string> buttonTexts;
};

// The content with `buttons` put in their fixed order, repeats dropped.
MessageBoxContent messageBox(std::string caption, std::string text, MessageIcon icon,
                             std::vector<MessageButton> buttons);

// "&Rendben", "&Igen", "&Nem", "Min&d", "&Mégsem", "Ismé&t", "&Egy sem" (Windows-1250).
std::string buttonCaption(MessageButton button);
// The bitmap resource name of an icon ("INFORMATION" ...), empty for none.
const char* iconResourceName(MessageIcon icon);

// The three fixed uses: error "Hiba !!!" (icon 4, "&Rendben"), warning "Figyelem !" (icon 1,
// "&Rendben"), question "Kérdés" (icon 3, "&Igen"/"&Nem"); the save question is the question
// with "&Mégsem" added.
MessageBoxContent errorMessage(const std::string& text);
MessageBoxContent warningMessage(const std::string& text);
MessageBoxContent questionMessage(const std::string& text);
MessageBoxContent saveQuestionMessage(const std::string& text);
// The message box of an Interaction call: error, warning, question (with its button set) or
// the information box with its own caption.
MessageBoxContent questionMessage(const std::string& text, Buttons buttons);
MessageBoxContent informationMessage(const std::string& caption, const std::string& text);

// What a button's press answers to an Interaction question: Yes, No, or Cancel for the rest.
Answer answerOf(MessageButton button);
// The button that Escape or the window's close button stands for: "&Mégsem" when present,
// else "&Nem", else the last button.
MessageButton dismissButton(const MessageBoxContent& content);

// Where everything stands in the client area, from the measured size of the text.
struct MessageBoxGeometry {
    static constexpr int kButtonWidth = 68;
    static constexpr int kButtonHeight = 24;
    static constexpr int kButtonPitch = 76;
    static constexpr int kIconSize = 32;
    int clientWidth = 0;
    int clientHeight = 0;
    int iconLeft = 0;
    int iconTop = 0;
    int textLeft = 0;
    int textTop = 0;
    int buttonTop = 0;
    std::vector<int> buttonLefts;
};

MessageBoxGeometry layoutMessageBox(const MessageBoxContent& content, int textWidth,
                                    int textHeight);

// The wait window: a caption and a text shown while a step runs.
struct WaitBoxContent {
    std::string caption;  // Windows-1250
    std::string text;     // Windows-1250
    bool toolWindow = false;
    int width = 0;  // client size; 0 sizes it to the text
    int height = 0;
    int textLeft = 20;
    int textTop = 16;
    int pointSize = 10;
    bool boldBlue = true;
};

// The recalculation's: a tool window 300 x 82 "Kérem várjon", "A mezők újraszámolása
// folyamatban..." in blue bold 10 point at 20, 16.
WaitBoxContent recalculationWaitBox();
// The full calculation of a new form without a usable cache: "Figyelem !",
// "         A nyomtatvány állományok ellenőrzése ...       ".
WaitBoxContent packageCheckWaitBox();

}  // namespace zeno::shell
