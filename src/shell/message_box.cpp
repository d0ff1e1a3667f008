/*
 * Builds what message boxes and wait boxes show, and lays out a message box from the measured size
 * of its text. Every fixed helper (error, warning, question, save question, information) goes
 * through messageBox, so each content's buttons come out sorted by enum order with no repeats.
 * answerOf and dismissButton turn a pressed or implied button back into an Interaction answer.
 * layoutMessageBox turns the content and text size into pixel positions for the ui dialogs to
 * place.
 */
#include "shell/message_box.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace zeno::shell {

MessageBoxContent messageBox(std::string caption, std::string text, MessageIcon icon,
                             std::vector<MessageButton> buttons) {
    // Sorting by enum value puts the buttons in their fixed on-screen order and makes repeats
    // adjacent, so unique can drop them: {No, Yes, No} becomes {Yes, No}.
    std::sort(buttons.begin(), buttons.end());
    buttons.erase(std::unique(buttons.begin(), buttons.end()), buttons.end());
    return {std::move(caption), std::move(text), icon, std::move(buttons), std::nullopt, {}};
}

std::string buttonCaption(MessageButton button) {
    switch (button) {
        case MessageButton::Ok:
            return text::W("&Rendben");
        case MessageButton::Yes:
            return text::W("&Igen");
        case MessageButton::No:
            return text::W("&Nem");
        case MessageButton::All:
            return text::W("Min&d");
        case MessageButton::Cancel:
            return text::W("&Mégsem");
        case MessageButton::Retry:
            return text::W("Ismé&t");
        case MessageButton::NoToAll:
            return text::W("&Egy sem");
    }
    // Only a value outside the listed enumerators gets here, and it gets an empty caption.
    return {};
}

const char* iconResourceName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return "INFORMATION";
        case MessageIcon::Warning:
            return "WARNING";
        case MessageIcon::Confirmation:
            return "CONFIRMATION";
        case MessageIcon::Error:
            return "ERROR";
        case MessageIcon::None:
            break;
    }
    return "";
}

MessageBoxContent errorMessage(const std::string& text) {
    return messageBox(kErrorCaption, text, MessageIcon::Error, {MessageButton::Ok});
}

MessageBoxContent warningMessage(const std::string& text) {
    // The warning box uses icon 1 (Information), not MessageIcon::Warning.
    return messageBox(kWarningCaption, text, MessageIcon::Information, {MessageButton::Ok});
}

MessageBoxContent questionMessage(const std::string& text) {
    return messageBox(kQuestionCaption, text, MessageIcon::Confirmation,
                      {MessageButton::Yes, MessageButton::No});
}

MessageBoxContent saveQuestionMessage(const std::string& text) {
    return messageBox(kQuestionCaption, text, MessageIcon::Confirmation,
                      {MessageButton::Yes, MessageButton::No, MessageButton::Cancel});
}

MessageBoxContent questionMessage(const std::string& text, Buttons buttons) {
    // YesNoCancel becomes the save question. YesNoSafe keeps Yes/No but makes No the Enter
    // default. Any other value leaves the default unset, so Enter presses Yes, the first button.
    if (buttons == Buttons::YesNoCancel) return saveQuestionMessage(text);
    MessageBoxContent content = questionMessage(text);
    if (buttons == Buttons::YesNoSafe) content.defaultButton = MessageButton::No;
    return content;
}

MessageBoxContent informationMessage(const std::string& caption, const std::string& text) {
    return messageBox(caption, text, MessageIcon::Information, {MessageButton::Ok});
}

Answer answerOf(MessageButton button) {
    switch (button) {
        case MessageButton::Yes:
            return Answer::Yes;
        case MessageButton::No:
            return Answer::No;
        // Ok, All, Cancel, Retry and NoToAll all answer Cancel.
        default:
            break;
    }
    return Answer::Cancel;
}

MessageButton dismissButton(const MessageBoxContent& content) {
    const auto has = [&content](MessageButton b) {
        return std::find(content.buttons.begin(), content.buttons.end(), b) !=
               content.buttons.end();
    };
    // Cancel is checked before No, so a Yes/No/Cancel box dismisses to Cancel and a Yes/No box to
    // No. An Ok box dismisses to its last button, Ok, and an empty list also gives Ok.
    if (has(MessageButton::Cancel)) return MessageButton::Cancel;
    if (has(MessageButton::No)) return MessageButton::No;
    return content.buttons.empty() ? MessageButton::Ok : content.buttons.back();
}

MessageBoxGeometry layoutMessageBox(const MessageBoxContent& content, int textWidth,
                                    int textHeight) {
    using G = MessageBoxGeometry;
    G g;
    g.iconLeft = 16;
    g.iconTop = 8;
    // Without an icon the text starts at 16; beside an icon it leaves the icon a margin of 16.
    g.textLeft = content.icon == MessageIcon::None ? 16 : g.iconLeft + G::kIconSize + 16;
    const int count = static_cast<int>(content.buttons.size());
    // The width is the larger of the text plus a textLeft margin on each side and the button row
    // plus 24: with two buttons that minimum is 76*2+24 = 176.
    g.clientWidth = std::max(textWidth + 2 * g.textLeft, G::kButtonPitch * count + 24);
    // Text at least as tall as the icon starts at 8 and pushes the buttons down. Shorter text is
    // centred against the icon: a height of 16 gives textTop 8+(32-16)/2 = 16 and buttons at 56.
    const bool tall = textHeight >= G::kIconSize;
    g.textTop = tall ? 8 : 8 + (G::kIconSize - textHeight) / 2;
    g.buttonTop = tall ? g.textTop + textHeight + 24 : 56;
    g.clientHeight = g.buttonTop + 32;
    // The row spans the pitch between the first and last button's lefts plus one button's width.
    // Two buttons need 76+68 = 144, so in a width of 176 they start at (176-144)/2 = 16 and 92.
    const int row = count > 0 ? G::kButtonPitch * (count - 1) + G::kButtonWidth : 0;
    int left = (g.clientWidth - row) / 2;
    for (int i = 0; i < count; ++i, left += G::kButtonPitch) g.buttonLefts.push_back(left);
    return g;
}

WaitBoxContent recalculationWaitBox() {
    WaitBoxContent content;
    content.caption = text::W("Kérem várjon");
    content.text = text::W("A mezők újraszámolása folyamatban...");
    content.toolWindow = true;
    content.width = 300;
    content.height = 82;
    return content;
}

// Width and height stay 0, so the window is sized to the text, and the spaces around it widen the
// window.
WaitBoxContent packageCheckWaitBox() {
    WaitBoxContent content;
    content.caption = kWarningCaption;
    content.text = text::W("         A nyomtatvány állományok ellenőrzése ...       ");
    return content;
}

}  // namespace zeno::shell
