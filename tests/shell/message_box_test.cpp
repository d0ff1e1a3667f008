/*
 * Checks the message-box helpers: button order and captions, the fixed error, warning and question
 * boxes compared with the dialog layouts in platform/interaction_rules, icon resource names,
 * geometry from a measured text size, the dismiss button and the answer mapping, and the two wait
 * boxes. Each test builds content with messageBox or one of the fixed helpers and compares its
 * fields directly. Expected non-ASCII texts are written through text::W, like the strings they are
 * compared with.
 */
#include "shell/message_box.h"

#include <gtest/gtest.h>

#include "platform/interaction_rules.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using B = MessageButton;
using text::W;

// The input lists Yes twice and out of order. The result keeps one of each button, in the fixed
// order Ok, Yes, No, All, Cancel, Retry, NoToAll, whatever order was passed in.
TEST(MessageBox, ButtonsStandInTheirFixedOrderOnce) {
    const MessageBoxContent content =
        messageBox("c", "t", MessageIcon::None,
                   {B::NoToAll, B::Cancel, B::Yes, B::Ok, B::Retry, B::All, B::No, B::Yes});
    EXPECT_EQ(content.buttons,
              (std::vector<B>{B::Ok, B::Yes, B::No, B::All, B::Cancel, B::Retry, B::NoToAll}));
    std::vector<std::string> captions;
    // Captions are taken in the sorted order, so the expected list pairs one to one with the
    // button list above. The ampersand in each caption marks its access key.
    for (B b : content.buttons) captions.push_back(buttonCaption(b));
    EXPECT_EQ(captions, (std::vector<std::string>{W("&Rendben"), W("&Igen"), W("&Nem"), W("Min&d"),
                                                  W("&Mégsem"), W("Ismé&t"), W("&Egy sem")}));
}

TEST(MessageBox, FixedUsesAgreeWithTheInteractionDialogs) {
    struct Case {
        MessageBoxContent content;
        dialog::MessageBoxLayout platform;
        MessageIcon icon;
        std::vector<B> buttons;
    };
    // Each case pairs a shell helper with the dialog layout built for the same text. Note that
    // warningMessage is expected with the Information icon, not Warning.
    const Case cases[] = {
        {errorMessage("x"), dialog::errorBox("x"), MessageIcon::Error, {B::Ok}},
        {warningMessage("x"), dialog::warningBox("x"), MessageIcon::Information, {B::Ok}},
        {questionMessage("x"),
         dialog::questionBox("x", Buttons::YesNo),
         MessageIcon::Confirmation,
         {B::Yes, B::No}},
        {saveQuestionMessage("x"),
         dialog::questionBox("x", Buttons::YesNoCancel),
         MessageIcon::Confirmation,
         {B::Yes, B::No, B::Cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.caption);
        EXPECT_EQ(c.content.caption, c.platform.caption);
        EXPECT_EQ(c.content.text, "x");
        EXPECT_EQ(c.content.icon, c.icon);
        EXPECT_EQ(c.content.buttons, c.buttons);
        // ASSERT rather than EXPECT, so the indexed loop below never reads past the shorter of the
        // two button lists.
        ASSERT_EQ(c.content.buttons.size(), c.platform.buttons.size());
        for (std::size_t i = 0; i < c.content.buttons.size(); ++i) {
            EXPECT_EQ(buttonCaption(c.content.buttons[i]), c.platform.buttons[i].text);
        }
        // Single-button boxes are left out of the dismiss check, and only the multi-button ones
        // are compared with the dialog's dismiss answer.
        if (c.buttons.size() > 1) {
            EXPECT_EQ(answerOf(dismissButton(c.content)), c.platform.dismissAnswer);
        }
    }
    // Besides agreeing with the dialogs, the captions are pinned to these exact texts, including
    // the exclamation marks and spaces.
    EXPECT_EQ(errorMessage("x").caption, "Hiba !!!");
    EXPECT_EQ(warningMessage("x").caption, "Figyelem !");
    EXPECT_EQ(questionMessage("x").caption, W("Kérdés"));
}

TEST(MessageBox, IconResourceNames) {
    // None maps to an empty string rather than a null pointer, since EXPECT_STREQ compares it as
    // text.
    EXPECT_STREQ(iconResourceName(MessageIcon::None), "");
    EXPECT_STREQ(iconResourceName(MessageIcon::Information), "INFORMATION");
    EXPECT_STREQ(iconResourceName(MessageIcon::Warning), "WARNING");
    EXPECT_STREQ(iconResourceName(MessageIcon::Confirmation), "CONFIRMATION");
    EXPECT_STREQ(iconResourceName(MessageIcon::Error), "ERROR");
}

TEST(MessageBox, LayoutFromTheTextSize) {
    struct Case {
        const char* name;
        MessageIcon icon;
        std::vector<B> buttons;
        int textWidth, textHeight;
        int clientWidth, clientHeight, textLeft, textTop, buttonTop;
        std::vector<int> lefts;
    };
    // In all three cases clientHeight is buttonTop + 32, and textLeft is 64 with an icon and 16
    // without. The lefts fit a 68-wide button on a 76 step, centred in the client width: two
    // buttons span 144, so (428 - 144) / 2 = 142; seven span 524, so (556 - 524) / 2 = 16.
    const Case cases[] = {
        // A short text without icon: text at 16, centred in 32; buttons at 56.
        {"short, no icon", MessageIcon::None, {B::Ok}, 100, 13, 132, 88, 16, 17, 56, {32}},
        // A wide text beside an icon sets the width; a tall one pushes the buttons down.
        {"tall, icon",
         MessageIcon::Error,
         {B::Yes, B::No},
         300,
         52,
         428,
         116,
         64,
         8,
         84,
         {142, 218}},
        // Seven buttons are wider than the text: 76 x 7 + 24.
        {"many buttons",
         MessageIcon::Confirmation,
         {B::Ok, B::Yes, B::No, B::All, B::Cancel, B::Retry, B::NoToAll},
         40,
         32,
         556,
         96,
         64,
         8,
         64,
         {16, 92, 168, 244, 320, 396, 472}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // messageBox sorts the buttons first, so the expected lefts follow the fixed button order.
        const MessageBoxGeometry g =
            layoutMessageBox(messageBox("c", "t", c.icon, c.buttons), c.textWidth, c.textHeight);
        EXPECT_EQ(g.clientWidth, c.clientWidth);
        EXPECT_EQ(g.clientHeight, c.clientHeight);
        EXPECT_EQ(g.textLeft, c.textLeft);
        EXPECT_EQ(g.textTop, c.textTop);
        EXPECT_EQ(g.buttonTop, c.buttonTop);
        EXPECT_EQ(g.buttonLefts, c.lefts);
    }
}

// Each expected dismiss button here is the last one in fixed order: Cancel for Yes/No/Cancel, No
// for Yes/No, Retry for Ok/Retry. answerOf maps Ok to Cancel, not to an answer of its own.
TEST(MessageBox, DismissAndAnswers) {
    EXPECT_EQ(dismissButton(saveQuestionMessage("x")), B::Cancel);
    EXPECT_EQ(dismissButton(questionMessage("x")), B::No);
    EXPECT_EQ(dismissButton(messageBox("c", "t", MessageIcon::None, {B::Ok, B::Retry})), B::Retry);
    EXPECT_EQ(answerOf(B::Yes), Answer::Yes);
    EXPECT_EQ(answerOf(B::No), Answer::No);
    EXPECT_EQ(answerOf(B::Cancel), Answer::Cancel);
    EXPECT_EQ(answerOf(B::Ok), Answer::Cancel);
}

TEST(WaitBox, RecalculationAndPackageCheck) {
    const WaitBoxContent recalc = recalculationWaitBox();
    EXPECT_EQ(recalc.caption, W("Kérem várjon"));
    EXPECT_EQ(recalc.text, W("A mezők újraszámolása folyamatban..."));
    // The recalculation box is a tool window of fixed size, 300 x 82, with its text at 20, 16.
    EXPECT_TRUE(recalc.toolWindow);
    EXPECT_EQ(recalc.width, 300);
    EXPECT_EQ(recalc.height, 82);
    EXPECT_EQ(recalc.textLeft, 20);
    EXPECT_EQ(recalc.textTop, 16);
    const WaitBoxContent check = packageCheckWaitBox();
    // The package check box reuses the warning caption. Its text keeps its leading and trailing
    // spaces and is compared exactly.
    EXPECT_EQ(check.caption, "Figyelem !");
    EXPECT_EQ(check.text, W("         A nyomtatvány állományok ellenőrzése ...       "));
}

}  // namespace
}  // namespace zeno::shell
