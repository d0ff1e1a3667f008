/*
 * Tests QtInteraction against real Qt widgets: message boxes, the notice and choice dialogs, the
 * wait box, the progress dialog and shell-open. For modal windows, a handler is registered with
 * onModal before the call that opens the window. The handler gets the window, finds its parts by
 * object name or button text, copies what it sees, and closes it by a click or Escape. The checks
 * then run once the call has returned. Non-modal windows are found among the application's
 * top-level widgets instead.
 */
#include "platform/ui/qt_interaction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "platform/text_codec.h"

namespace zeno {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;
using text::W;

// The sources hold accented Hungarian literals, so expected texts are decoded as UTF-8 before they
// are compared with what the widgets show.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

using gui_test::onModal;

// Clicks the button with this text; a missing button fails the test and closes the window.
void clickButton(QWidget* window, const QString& text) {
    // findChildren searches the whole widget tree, and the text must match exactly, mnemonic
    // ampersand included: "&Rendben" finds the button, "Rendben" does not.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    // Closing the window ends its modal loop, so the call that opened it returns and the test
    // fails instead of hanging.
    window->close();
}

// Fails and closes any modal window that comes up while it lives.
class NoModalExpected {
  public:
    // A single-shot timer with zero delay fires at the first pass of any event loop, including the
    // loop a modal dialog starts. The check therefore runs once, and only if an event loop runs
    // while this object lives.
    NoModalExpected() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "unexpected modal window";
                modal->close();
            }
        });
        timer_.start(0);
    }

  private:
    // Owned by the object, so destroying the guard also stops the check.
    QTimer timer_;
};

// Filled inside the modal handler, so the assertions can run after the dialog call has returned.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

TEST(QtInteraction, MessageBoxes) {
    struct Case {
        const char* name;
        std::function<Answer(QtInteraction&)> show;
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons;
        std::optional<QString> click;  // nullopt: press Escape
        std::optional<Answer> answer;  // nullopt: the box answers nothing
    };
    // Expected on screen: the converted input's carriage return appears as a newline.
    const QString sample = u("Az adatállomány nem olvasható!\nMásodik sor");
    const std::string sample1250 = W("Az adatállomány nem olvasható!\rMásodik sor");
    // Escape answers No when the box has only Yes and No, and Cancel when it also has Cancel. For
    // error and warning, the lambdas return Yes only to fit the std::function type, and answer is
    // nullopt, so that value is never checked.
    const std::vector<Case> cases = {
        {"error",
         [&](QtInteraction& ui) {
             // error gets the Critical icon, while warning below shows Information, and each is
             // titled by its own fixed caption.
             ui.error(sample1250);
             return Answer::Yes;
         },
         u("Hiba !!!"),
         sample,
         QMessageBox::Critical,
         {u("&Rendben")},
         u("&Rendben"),
         std::nullopt},
        {"warning",
         [&](QtInteraction& ui) {
             // No button is named here, so this box is closed with Escape.
             ui.warning(sample1250);
             return Answer::Yes;
         },
         u("Figyelem !"),
         sample,
         QMessageBox::Information,
         {u("&Rendben")},
         std::nullopt,
         std::nullopt},
        {"information",
         [&](QtInteraction& ui) {
             // Unlike error and warning, information takes its caption from the caller.
             ui.information(W("Nyomtatás"), W("Nem adott meg nyomtatandó lapot!"));
             return Answer::Yes;
         },
         u("Nyomtatás"),
         u("Nem adott meg nyomtatandó lapot!"),
         QMessageBox::Information,
         {u("&Rendben")},
         u("&Rendben"),
         std::nullopt},
        {"yes",
         [&](QtInteraction& ui) { return ui.question(sample1250, Buttons::YesNo); },
         u("Kérdés"),
         sample,
         QMessageBox::Question,
         {u("&Igen"), u("&Nem")},
         u("&Igen"),
         Answer::Yes},
        {"no",
         [&](QtInteraction& ui) { return ui.question(sample1250, Buttons::YesNo); },
         u("Kérdés"),
         sample,
         QMessageBox::Question,
         {u("&Igen"), u("&Nem")},
         u("&Nem"),
         Answer::No},
        {"escape on yes/no",
         [&](QtInteraction& ui) { return ui.question(sample1250, Buttons::YesNo); },
         u("Kérdés"),
         sample,
         QMessageBox::Question,
         {u("&Igen"), u("&Nem")},
         std::nullopt,
         Answer::No},
        {"yes of three",
         [&](QtInteraction& ui) { return ui.question(sample1250, Buttons::YesNoCancel); },
         u("Kérdés"),
         sample,
         QMessageBox::Question,
         {u("&Igen"), u("&Nem"), u("&Mégsem")},
         u("&Igen"),
         Answer::Yes},
        {"no of three",
         [&](QtInteraction& ui) { return ui.question(sample1250, Buttons::YesNoCancel); },
         u("Kérdés"),
         sample,
         QMessageBox::Question,
         {u("&Igen"), u("&Nem"), u("&Mégsem")},
         u("&Nem"),
         Answer::No},
        {"cancel",
         [&](QtInteraction& ui) { return ui.question(sample1250, Buttons::YesNoCancel); },
         u("Kérdés"),
         sample,
         QMessageBox::Question,
         {u("&Igen"), u("&Nem"), u("&Mégsem")},
         u("&Mégsem"),
         Answer::Cancel},
        {"escape on three",
         [&](QtInteraction& ui) { return ui.question(sample1250, Buttons::YesNoCancel); },
         u("Kérdés"),
         sample,
         QMessageBox::Question,
         {u("&Igen"), u("&Nem"), u("&Mégsem")},
         std::nullopt,
         Answer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh interaction for each case, so no state carries over from the previous box.
        QtInteraction ui;
        SeenBox seen;
        // Registered before show is called, because show returns only after the box has been
        // closed.
        onModal([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr) {
                ADD_FAILURE() << "not a message box";
                // Closing a window of the wrong kind still lets show return, so the other cases
                // run.
                window->close();
                return;
            }
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            // Buttons are gathered in layout order, which is why they are compared without regard
            // to order below.
            for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
            if (c.click) {
                clickButton(box, *c.click);
            } else {
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        const Answer answer = c.show(ui);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.icon, c.icon);
        // The platform's button-box layout decides the order on screen.
        EXPECT_THAT(seen.buttons, UnorderedElementsAreArray(c.buttons));
        // Cases with answer nullopt check only what was shown.
        if (c.answer) {
            EXPECT_EQ(answer, *c.answer);
        }
    }
}

// Records shell-open instead of starting a desktop handler.
class LinkRecordingInteraction : public QtInteraction {
  public:
    // Returns true without starting anything, so the link test records targets in the order they
    // were asked for.
    bool shellOpen(const std::string& target) override {
        opened.push_back(target);
        return true;
    }
    std::vector<std::string> opened;
};

// Fills every optional part. The link text holds angle brackets to test escaping, and the memo
// holds a carriage return that should appear as a newline.
Notice fullNotice() {
    Notice n;
    n.caption = W("Figyelmeztetés");
    n.title = W("Figyelem!");
    n.paragraphs = {W("A Java titkosító nem működőképes!"),
                    W("Kérjük telepítse a Java futtató környezetet az alábbi helyről:")};
    n.linkText = W("Információs oldal <új>");
    n.linkTarget = "https://www.example.hu/java";
    n.memo = W("első sor\rmásodik sor");
    n.checkBoxText = W("Többet ne jelenjen meg ez az üzenet");
    return n;
}

// notice returns the check-box state even when the window is closed with Escape: ticked and
// confirmed gives true, clear and confirmed gives false, and ticked then Escape gives true.
TEST(QtInteraction, NoticeShowsItsPartsAndAnswersTheCheckBox) {
    struct Case {
        const char* name;
        bool tick;
        bool confirm;  // false: closed with Escape
    };
    for (const Case& c : std::vector<Case>{{"ticked, confirmed", true, true},
                                           {"clear, confirmed", false, true},
                                           {"ticked, closed", true, false}}) {
        SCOPED_TRACE(c.name);
        LinkRecordingInteraction ui;
        onModal([&](QWidget* window) {
            EXPECT_EQ(window->windowTitle(), u("Figyelmeztetés"));
            auto* title = window->findChild<QLabel*>(QStringLiteral("noticeTitle"));
            auto* link = window->findChild<QLabel*>(QStringLiteral("noticeLink"));
            auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("noticeMemo"));
            auto* box = window->findChild<QCheckBox*>(QStringLiteral("noticeCheckBox"));
            auto* button = window->findChild<QPushButton*>(QStringLiteral("noticeButton"));
            // A missing part fails the case and closes the window, so notice returns and the next
            // case runs.
            if (!title || !link || !memo || !box || !button) {
                ADD_FAILURE() << "a part of the notice is missing";
                window->close();
                return;
            }
            EXPECT_EQ(title->text(), u("Figyelem!"));
            EXPECT_TRUE(title->font().bold());
            EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::red));
            QStringList paragraphs;
            for (QLabel* label : window->findChildren<QLabel*>(QStringLiteral("noticeParagraph"))) {
                EXPECT_TRUE(label->wordWrap());
                paragraphs << label->text();
            }
            EXPECT_THAT(
                paragraphs,
                ElementsAre(u("A Java titkosító nem működőképes!"),
                            u("Kérjük telepítse a Java futtató környezetet az alábbi helyről:")));
            // The link text is shown as text, not as markup.
            EXPECT_TRUE(link->text().contains(u("Információs oldal &lt;új&gt;")));
            // Emitting the signal directly stands in for a mouse click on the link. Its argument
            // is "#", yet the recorded target below is the Notice's linkTarget, so the opened
            // address comes from the Notice and not from the signal.
            Q_EMIT link->linkActivated(QStringLiteral("#"));
            EXPECT_TRUE(memo->isReadOnly());
            EXPECT_EQ(memo->toPlainText(), u("első sor\nmásodik sor"));
            EXPECT_EQ(box->text(), u("Többet ne jelenjen meg ez az üzenet"));
            EXPECT_FALSE(box->isChecked());
            EXPECT_EQ(button->text(), u("Rendben"));
            // The box starts unchecked, so one click ticks it.
            if (c.tick) box->click();
            if (c.confirm) {
                button->click();
            } else {
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(ui.notice(fullNotice()), c.tick);
        // Exactly one shell-open per case, triggered by the emitted link signal.
        EXPECT_THAT(ui.opened, ElementsAre("https://www.example.hu/java"));
    }
}

// With only a caption, a paragraph and buttonText set, no title, link, memo or check box is built.
// The button shows buttonText "Ok" instead of "Rendben", and notice answers false because there is
// no box to tick.
TEST(QtInteraction, NoticeWithoutOptionalParts) {
    QtInteraction ui;
    Notice n;
    n.caption = W("Figyelem !");
    n.paragraphs = {W("Ez a nyomtatvány elektronikusan is beadható!")};
    n.buttonText = "Ok";
    bool partsAbsent = false;
    onModal([&](QWidget* window) {
        // Checked inside the handler, while the window still exists, and kept in a flag for the
        // assertion after notice returns.
        partsAbsent = window->findChild<QLabel*>(QStringLiteral("noticeTitle")) == nullptr &&
                      window->findChild<QLabel*>(QStringLiteral("noticeLink")) == nullptr &&
                      window->findChild<QPlainTextEdit*>(QStringLiteral("noticeMemo")) == nullptr &&
                      window->findChild<QCheckBox*>() == nullptr;
        clickButton(window, u("Ok"));
    });
    EXPECT_FALSE(ui.notice(n));
    EXPECT_TRUE(partsAbsent);
}

TEST(QtInteraction, Choice) {
    Choice choice;
    choice.caption = W("Választás");
    choice.prompt = W("Kérjük, válasszon szervezetet!");
    choice.items = {W("Adóhatóság"), W("Egyéb szervezet"), W("Vámhivatal")};
    // The combo must open on index 1, "Egyéb szervezet".
    choice.preselected = 1;

    struct Case {
        const char* name;
        std::optional<int> select;  // nullopt: Escape
        std::optional<std::size_t> expected;
    };
    for (const Case& c : std::vector<Case>{{"keep the preselected", 1, 1u},
                                           {"another item", 2, 2u},
                                           {"dismissed", std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        QtInteraction ui;
        onModal([&](QWidget* window) {
            EXPECT_EQ(window->windowTitle(), u("Választás"));
            auto* prompt = window->findChild<QLabel*>(QStringLiteral("choicePrompt"));
            auto* combo = window->findChild<QComboBox*>(QStringLiteral("choiceCombo"));
            if (!prompt || !combo) {
                ADD_FAILURE() << "a part of the choice is missing";
                window->close();
                return;
            }
            EXPECT_EQ(prompt->text(), u("Kérjük, válasszon szervezetet!"));
            EXPECT_TRUE(prompt->font().bold());
            EXPECT_EQ(combo->count(), 3);
            EXPECT_EQ(combo->itemText(2), u("Vámhivatal"));
            EXPECT_EQ(combo->currentIndex(), 1);
            if (c.select) {
                // choose returns the index that is current when "Rendben" is pressed, as a size_t:
                // selecting 2 gives 2u.
                combo->setCurrentIndex(*c.select);
                clickButton(window, u("Rendben"));
            } else {
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(ui.choose(choice), c.expected);
    }

    QtInteraction ui;
    NoModalExpected noDialog;
    // A Choice with no items returns nullopt without opening any window, and the guard fails the
    // test if a modal appears.
    EXPECT_EQ(ui.choose(Choice{}), std::nullopt);
}

// Returns the first top-level widget with this object name, or nullptr.
QWidget* topLevel(const QString& objectName) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName) return w;
    }
    return nullptr;
}

TEST(QtInteraction, WaitBox) {
    QtInteraction ui;
    ui.showWait(W("Kérem várjon..."));
    QWidget* box = topLevel(QStringLiteral("waitBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* label = box->findChild<QLabel*>(QStringLiteral("waitText"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u("Kérem várjon..."));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A second showWait reuses the same widget and only replaces the label text.
    ui.showWait(W("A mezők újraszámolása folyamatban..."));
    EXPECT_EQ(topLevel(QStringLiteral("waitBox")), box);
    EXPECT_EQ(label->text(), u("A mezők újraszámolása folyamatban..."));

    ui.hideWait();
    EXPECT_FALSE(box->isVisible());
    // No override cursor is left after one hideWait, so the two showWait calls pushed the wait
    // cursor only once.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // pushed once, popped once
}

TEST(QtInteraction, ProgressCanBeCancelled) {
    QtInteraction ui;
    ui.beginProgress(W("Archiválás"), 4);
    QProgressDialog* progress = nullptr;
    // Keeps the last progress dialog among the top-level widgets, since beginProgress returns no
    // handle.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<QProgressDialog*>(w)) progress = p;
    }
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), u("Archiválás"));
    EXPECT_EQ(progress->maximum(), 4);
    // The first push button found is taken as the cancel button, and its text confirms it.
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), u("Mégsem"));

    // Each step sets the dialog's value and returns true until cancel is pressed. The next step
    // then returns false.
    EXPECT_TRUE(ui.stepProgress(1));
    EXPECT_EQ(progress->value(), 1);
    cancel->click();
    EXPECT_FALSE(ui.stepProgress(2));
    ui.endProgress();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<QProgressDialog*>(w), nullptr);
    }
    // After endProgress there is no dialog to cancel, so stepping returns true again.
    EXPECT_TRUE(ui.stepProgress(3));  // no progress shown: nothing to cancel
}

}  // namespace

// Takes the URLs QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // URLs in the order the handler received them.
    std::vector<QUrl> urls;
  public Q_SLOTS:
    // QDesktopServices calls this slot by the name given to setUrlHandler, "open", so renaming the
    // slot breaks the routing.
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace {

// A bare host name is opened as http, and an existing local file as a file URL. A missing file, a
// javascript scheme and an empty string return false and reach no handler, so exactly three URLs
// are caught.
TEST(QtInteraction, ShellOpenGoesThroughTheDesktopHandlers) {
    UrlCatcher catcher;
    for (const char* scheme : {"http", "https", "file"}) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = dir.filePath(u("súgó.txt"));
    {
        // Closing at the end of the block leaves an empty file on disk for shellOpen to find.
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QtInteraction ui;
    EXPECT_TRUE(ui.shellOpen("https://www.example.hu/info"));
    EXPECT_TRUE(ui.shellOpen("www.example.hu"));
    EXPECT_TRUE(ui.shellOpen(document.toStdString()));
    EXPECT_FALSE(ui.shellOpen(dir.filePath(QStringLiteral("nincs.pdf")).toStdString()));
    EXPECT_FALSE(ui.shellOpen("javascript:alert(1)"));
    EXPECT_FALSE(ui.shellOpen(""));

    // The handlers point at a local object, so they are removed before it goes out of scope and
    // before any later test opens a URL.
    for (const char* scheme : {"http", "https", "file"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    EXPECT_THAT(catcher.urls, ElementsAre(QUrl(QStringLiteral("https://www.example.hu/info")),
                                          QUrl(QStringLiteral("http://www.example.hu")),
                                          QUrl::fromLocalFile(document)));
}

}  // namespace
}  // namespace zeno

#include "qt_interaction_test.moc"
