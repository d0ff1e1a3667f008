/*
 * Checks the message box and the wait box offscreen. The tests look at captions, the icon label,
 * button geometry taken from the computed layout, default buttons and results. ShellInteraction is
 * checked for asking through these boxes, and onModal answers each box from inside its modal loop.
 * The wait box is checked for being shown, with a wait cursor, only while its scope lives.
 */
#include "shell/ui/message_box_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "platform/text_codec.h"
#include "shell_gui_support.h"

namespace zeno::shell {
namespace {

using namespace gui_test;
using text::W;

// Compares against UTF-8 captions, mnemonic included; the first match wins, nullptr if none.
QPushButton* buttonWithText(QWidget* window, const char* utf8) {
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->text() == QString::fromUtf8(utf8)) return b;
    }
    return nullptr;
}

TEST(MessageBoxDialog, PlacesItsPartsAsLaidOut) {
    // Line breaks arrive as "\r" and are shown as "\n" in the label.
    const MessageBoxContent content =
        messageBox(W("Kérdés"), W("Első sor\rMásodik sor"), MessageIcon::Confirmation,
                   {MessageButton::Cancel, MessageButton::Yes, MessageButton::No});
    TMessageBox box(content);
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Kérdés"));
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("messageText"))->text(),
              QString::fromUtf8("Első sor\nMásodik sor"));
    // The icon label is named after the icon kind.
    EXPECT_NE(box.findChild<QLabel*>(QStringLiteral("CONFIRMATION")), nullptr);
    // The dialog's size and button places must equal the layout computed for this content.
    const MessageBoxGeometry& g = box.geometry();
    EXPECT_EQ(box.size(), QSize(g.clientWidth, g.clientHeight));
    // Buttons are placed Yes, No, Cancel whatever order they were passed in, each 68 by 24 at the
    // shared top.
    const char* captions[] = {"&Igen", "&Nem", "&Mégsem"};
    for (std::size_t i = 0; i < 3; ++i) {
        QPushButton* b = buttonWithText(&box, captions[i]);
        ASSERT_NE(b, nullptr) << captions[i];
        EXPECT_EQ(b->geometry(), QRect(g.buttonLefts[i], g.buttonTop, 68, 24));
    }
    // Closed without a button: "&Mégsem".
    EXPECT_EQ(box.result(), MessageButton::Cancel);
    buttonWithText(&box, "&Nem")->click();
    EXPECT_EQ(box.result(), MessageButton::No);
}

TEST(MessageBoxDialog, ShellInteractionAsksThroughIt) {
    ShellInteraction ui;
    QString caption;
    // question() blocks in the box's loop, so the answer is queued before the call.
    onModal([&caption](QWidget* box) {
        caption = box->windowTitle();
        QPushButton* yes = buttonWithText(box, "&Igen");
        ASSERT_NE(yes, nullptr);
        yes->click();
    });
    // YesNoCancel gives the box "Kérdés" as its title, and clicking "&Igen" returns Yes.
    EXPECT_EQ(ui.question(W("Kívánja az adatokat menteni?"), Buttons::YesNoCancel), Answer::Yes);
    EXPECT_EQ(caption, QString::fromUtf8("Kérdés"));

    onModal([&caption](QWidget* box) {
        caption = box->windowTitle();
        EXPECT_NE(box->findChild<QLabel*>(QStringLiteral("ERROR")), nullptr);
        // Closed without a button; error() returns once the box is gone.
        box->close();
    });
    ui.error("baj");
    EXPECT_EQ(caption, QStringLiteral("Hiba !!!"));
}

// A question whose "Igen" deletes or overwrites has "Nem" as its default button: Enter keeps
// the data. The others keep "Igen" first.
TEST(MessageBoxDialog, DestructiveQuestionsDefaultToNo) {
    struct Case {
        Buttons buttons;
        const char* defaultButton;
        Answer enter;
    };
    // Each case gives the button marked as default and the answer Enter must produce; only
    // YesNoSafe defaults to "&Nem".
    const Case cases[] = {
        {Buttons::YesNoSafe, "&Nem", Answer::No},
        {Buttons::YesNo, "&Igen", Answer::Yes},
        {Buttons::YesNoCancel, "&Igen", Answer::Yes},
    };
    ShellInteraction ui;
    for (const Case& c : cases) {
        QString chosenDefault;
        // Records the default button's caption, then presses Return to take it.
        onModal([&chosenDefault](QWidget* box) {
            for (QPushButton* b : box->findChildren<QPushButton*>()) {
                if (b->isDefault()) chosenDefault = b->text();
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(ui.question(W("Törli a nyomtatvány eddigi adatait ?"), c.buttons), c.enter);
        EXPECT_EQ(chosenDefault, QString::fromUtf8(c.defaultButton));
    }
}

// While the scope lives, the box is a visible child of the parent and a wait cursor overrides the
// usual one.
TEST(WaitBoxDialog, ShownWithTheHourglassWhileTheScopeLives) {
    QWidget parent;
    {
        WaitBoxScope scope(recalculationWaitBox(), &parent);
        auto* box = parent.findChild<TWaitBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Kérem várjon"));
        EXPECT_EQ(box->size(), QSize(300, 82));
        auto* text = box->findChild<QLabel*>(QStringLiteral("waitText"));
        EXPECT_EQ(text->text(), QString::fromUtf8("A mezők újraszámolása folyamatban..."));
        // The text sits at a fixed place inside the box and is bold.
        EXPECT_EQ(text->pos(), QPoint(20, 16));
        EXPECT_TRUE(text->font().bold());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Ending the scope takes the override cursor away again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QApplication::processEvents();
    auto* box = parent.findChild<TWaitBox*>();
    // After pending events run, the box is either gone or hidden.
    EXPECT_TRUE(box == nullptr || !box->isVisible());
}

}  // namespace
}  // namespace zeno::shell
