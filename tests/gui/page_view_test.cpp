// The page view, the page tabs and the navigator on the bundled demo return, offscreen: typing
// through the widgets gives what the headless entry driver gives; hit-testing at every zoom;
// the navigator creates and deletes instances; the value-list pop-up chooses and Escape
// restores, and its lines' hints outlast the page's; a disabled page's tab is refused with its
// message; the multi-line box feeds its field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <filesystem>
#include <memory>

#include "form/dynamic_pages.h"
#include "form/element_properties.h"
#include "form/field_entry.h"
#include "form/form_model.h"
#include "form/paint/element_painter.h"
#include "form/template_reader.h"
#include "form/ui/form_view.h"
#include "form/ui/navigator_window.h"
#include "form/ui/page_view.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::form::ui {
namespace {

const std::filesystem::path kTemplate = std::filesystem::path(ZENO_PROG_DIR) / "bev" / "Z0101.bev";

// Types the text as key presses carrying their characters (QTest's key clicks take ASCII only).
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A,
                        Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// A loaded demo form with its engine objects and the form view over them.
struct Session {
    Session() {
        EXPECT_TRUE(loadTemplateFile(form, kTemplate).isTemplate()) << kTemplate.string();
        pages.activatePage(*form.activePage());
        view = std::make_unique<FormView>(form, pages, entry, interaction);
        view->resize(1000, 800);
        view->reload();
        view->show();
    }
    TNY form;
    DynamicPages pages{form};
    RecordingInteraction interaction;
    FieldEntry entry{form, pages, &interaction};
    std::unique_ptr<FormView> view;

    PageView& pageView() const { return *view->pageView(); }
    TDE& field(std::string_view vid) const {
        TDE* found = form.fieldByVid(vid);
        EXPECT_NE(found, nullptr) << vid;
        return *found;
    }
    TDE& commonItem(const char* name) const {
        return *form.fieldById(static_cast<std::uint16_t>(form.commonItemDataEdit(text::W(name))));
    }
    void click(const TDE& f) const {
        QTest::mouseClick(&pageView(), Qt::LeftButton, {}, pageView().fieldRect(f).center());
    }
};

TEST(PageView, TypingThroughTheWidgetsMatchesTheHeadlessDriver) {
    Session widgets;
    TNY headless;
    ASSERT_TRUE(loadTemplateFile(headless, kTemplate).isTemplate());
    DynamicPages headlessPages(headless);
    RecordingInteraction headlessInteraction;
    FieldEntry driver(headless, headlessPages, &headlessInteraction);
    headlessPages.activatePage(*headless.activePage());

    const QString name = QString::fromUtf8("Kovács Ödön");
    const char* items[] = {"Adózó neve", "Adózó adószáma", "Irányítószám"};
    const QString typed[] = {name, QStringLiteral("12345678241"), QStringLiteral("1051")};
    for (std::size_t i = 0; i < std::size(items); ++i) {
        widgets.click(widgets.commonItem(items[i]));
        typeText(&widgets.pageView(), typed[i]);
        QTest::keyClick(&widgets.pageView(), Qt::Key_Tab);

        TDE& target = *headless.fieldById(
            static_cast<std::uint16_t>(headless.commonItemDataEdit(text::W(items[i]))));
        driver.click(target);
        for (const char32_t c : typed[i].toUcs4()) driver.keyPress(c);
        driver.keyDown(EntryKey::Tab);
    }
    // Backspace in the widgets and in the driver.
    widgets.click(widgets.commonItem("Irányítószám"));
    QTest::keyClick(&widgets.pageView(), Qt::Key_End);
    QTest::keyClick(&widgets.pageView(), Qt::Key_Backspace);
    TDE& zip = *headless.fieldById(
        static_cast<std::uint16_t>(headless.commonItemDataEdit(text::W("Irányítószám"))));
    driver.click(zip);
    driver.keyDown(EntryKey::End);
    driver.keyDown(EntryKey::Backspace);

    EXPECT_EQ(widgets.commonItem("Adózó neve").Value, text::W("Kovács Ödön"));
    ASSERT_EQ(widgets.form.AllFields().size(), headless.AllFields().size());
    for (std::size_t i = 0; i < headless.AllFields().size(); ++i) {
        EXPECT_EQ(widgets.form.AllFields()[i]->Value, headless.AllFields()[i]->Value) << i;
        EXPECT_EQ(widgets.form.AllFields()[i]->RawText, headless.AllFields()[i]->RawText) << i;
    }
    EXPECT_EQ(widgets.entry.focused() != nullptr, driver.focused() != nullptr);
}

TEST(PageView, HitTestingFindsEveryFieldAtEveryZoom) {
    Session s;
    for (const int zoom : {30, 75, 100, 150, 300}) {
        s.view->setZoom(zoom);
        EXPECT_EQ(s.form.activePage()->Zoom(), zoom);
        EXPECT_EQ(s.pageView().size(),
                  paint::pageSize(*s.form.activePage(), paint::screenTarget(zoom)));
        for (TDE* field : s.form.activePage()->TabFields) {
            if (!paint::fieldPainted(*field, paint::screenTarget(zoom))) continue;
            const QRect box = s.pageView().fieldRect(*field);
            EXPECT_EQ(s.pageView().fieldAt(box.center()), field) << zoom << " " << field->DID();
        }
    }
    s.view->setZoom(20);  // out of range: ignored
    EXPECT_EQ(s.form.activePage()->Zoom(), 300);
    EXPECT_EQ(s.pageView().fieldAt(QPoint(1, 1)), nullptr);
}

TEST(PageView, NavigatorCreatesAndDeletesInstances) {
    Session s;
    NavigatorWindow& navigator = *s.view->navigator();
    EXPECT_FALSE(navigator.isVisible());
    s.view->tabs()->setCurrentIndex(3);  // the dynamic page "04"
    TPG& page = *s.form.pages().at(3);
    ASSERT_EQ(s.form.activePage(), &page);
    EXPECT_TRUE(navigator.isVisible());
    EXPECT_FALSE(navigator.button(NavigatorButton::Next)->isEnabled());

    QTest::mouseClick(navigator.createButton(), Qt::LeftButton);
    QTest::mouseClick(navigator.createButton(), Qt::LeftButton);
    EXPECT_EQ(page.InstanceCount, 3);
    EXPECT_EQ(page.CurrentInstance, 2);
    EXPECT_EQ(navigator.instanceBox()->text(), QStringLiteral("3"));

    QTest::mouseClick(navigator.button(NavigatorButton::First), Qt::LeftButton);
    EXPECT_EQ(page.CurrentInstance, 0);
    navigator.instanceBox()->setFocus();
    navigator.instanceBox()->selectAll();
    QTest::keyClicks(navigator.instanceBox(), QStringLiteral("2"));
    EXPECT_EQ(page.CurrentInstance, 1);

    // "Törlés" asks first; No keeps the instance, Yes deletes it.
    s.interaction.addAnswer("no");
    QTest::mouseClick(navigator.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(page.InstanceCount, 3);
    s.interaction.addAnswer("yes");
    QTest::mouseClick(navigator.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(page.InstanceCount, 2);
    EXPECT_EQ(s.interaction.texts("question").size(), 2u);
    // Its "Igen" destroys the instance's data: "Nem" is the default answer.
    EXPECT_EQ(s.interaction.questionButtons(),
              (std::vector<Buttons>{Buttons::YesNoSafe, Buttons::YesNoSafe}));

    s.view->tabs()->setCurrentIndex(0);
    EXPECT_FALSE(navigator.isVisible());
}

TEST(PageView, ValueListPopupChoosesAndEscapeRestores) {
    Session s;
    s.view->tabs()->setCurrentIndex(1);
    TDE& field = s.field("adonem");
    s.click(field);
    ASSERT_EQ(s.entry.focused(), &field);

    QTest::keyClick(&s.pageView(), Qt::Key_Down, Qt::ControlModifier);
    QListWidget* popup = s.pageView().valueListPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->count(), 3);
    popup->setCurrentRow(1);
    EXPECT_EQ(field.RawText, "102");
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(s.pageView().valueListPopup(), nullptr);
    EXPECT_EQ(field.RawText, "102");

    QTest::keyClick(&s.pageView(), Qt::Key_Down, Qt::ControlModifier);
    popup = s.pageView().valueListPopup();
    ASSERT_NE(popup, nullptr);
    popup->setCurrentRow(2);
    EXPECT_EQ(field.RawText, "103");
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(field.RawText, "102");
    EXPECT_EQ(s.pageView().valueListPopup(), nullptr);
}

// The list box keys: Alt+Down and F4 open the list on its field; typed characters select the
// entry whose code starts with them; the list shows every entry at its full width.
TEST(PageView, ValueListOpensFromTheKeyboardAndTypingSelects) {
    Session s;
    s.view->tabs()->setCurrentIndex(1);
    TDE& field = s.field("adonem");
    s.click(field);
    ASSERT_EQ(s.entry.focused(), &field);

    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_F4, Qt::NoModifier}}) {
        QTest::keyClick(&s.pageView(), key, modifiers);
        QListWidget* popup = s.pageView().valueListPopup();
        ASSERT_NE(popup, nullptr) << key;
        EXPECT_EQ(popup->count(), 3);
        for (int row = 0; row < popup->count(); ++row) {
            const QRect line = popup->visualItemRect(popup->item(row));
            EXPECT_TRUE(popup->viewport()->rect().contains(line)) << "row " << row;
            EXPECT_GE(line.width(),
                      popup->fontMetrics().horizontalAdvance(popup->item(row)->text()));
        }
        typeText(popup, QStringLiteral("102"));
        EXPECT_EQ(popup->currentRow(), 1);
        EXPECT_EQ(field.RawText, "102");
        QTest::keyClick(popup, Qt::Key_Return);
        EXPECT_EQ(s.pageView().valueListPopup(), nullptr);
        EXPECT_EQ(field.RawText, "102");
    }

    // Typing into the closed list opens it on the matching entry; a code no entry starts with
    // is refused with the beep.
    typeText(&s.pageView(), QStringLiteral("103"));
    ASSERT_NE(s.pageView().valueListPopup(), nullptr);
    EXPECT_EQ(field.RawText, "103");
    typeText(s.pageView().valueListPopup(), QStringLiteral("9"));
    EXPECT_EQ(field.RawText, "103");
    EXPECT_EQ(s.interaction.records().back().kind, "beep");
}

// A refused key is dropped as before, with the beep and a text of what the field accepts.
TEST(PageView, ARefusedKeyBeepsAndSaysWhatTheFieldAccepts) {
    Session s;
    std::vector<std::string> statuses;
    s.entry.OnKeyRefused = [&statuses](const std::string& text) { statuses.push_back(text); };
    s.view->tabs()->setCurrentIndex(1);
    TDE& field = s.field("bevetel");
    s.click(field);
    typeText(&s.pageView(), QStringLiteral("55000,5"));
    EXPECT_EQ(field.RawText, "550005");
    ASSERT_EQ(s.interaction.texts("beep").size(), 1u);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(text::toUtf8(statuses.front()).rfind("A mezőbe csak számjegyek írhatók.", 0), 0u)
        << text::toUtf8(statuses.front());
}

// Tab onto a field below the visible part of the page scrolls it into view with a margin.
TEST(PageView, TheFocusedFieldIsScrolledIntoView) {
    Session s;
    s.view->resize(700, 260);
    s.view->tabs()->setCurrentIndex(1);
    QScrollArea* area = s.view->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    TPG& page = *s.form.activePage();
    for (TDE* target : page.TabFields) {
        if (!s.entry.reachable(*target)) continue;
        s.click(*target);
        break;
    }
    bool scrolled = false;
    for (int i = 0; i < 40 && s.entry.focused() != nullptr; ++i) {
        QTest::keyClick(&s.pageView(), Qt::Key_Tab);
        const TDE* focused = s.entry.focused();
        if (focused == nullptr || focused->page() != s.form.activePage()) break;
        const QRect box = s.pageView().fieldRect(*focused);
        const QRect shown(s.pageView().mapFrom(area->viewport(), QPoint(0, 0)),
                          area->viewport()->size());
        EXPECT_TRUE(shown.contains(box)) << focused->VID();
        scrolled = scrolled || area->verticalScrollBar()->value() > 0;
    }
    EXPECT_TRUE(scrolled);
}

// A line of a value list shows its full text as a hint that stays ten seconds; the page's own
// hints go after two and a half.
TEST(PageView, ValueListLineHintsOutlastThePageHints) {
    Session s;
    s.view->tabs()->setCurrentIndex(1);
    TDE& field = s.field("adonem");
    ASSERT_TRUE(setProperty(field, "_HNT", text::W("Az adózó neve")));
    s.click(field);
    QTest::keyClick(&s.pageView(), Qt::Key_Down, Qt::ControlModifier);
    QListWidget* popup = s.pageView().valueListPopup();
    ASSERT_NE(popup, nullptr);
    QTest::qWait(50);  // the pop-up takes the focus first, which hides any hint
    const QPoint overLine = popup->visualItemRect(popup->item(1)).center();
    QHelpEvent lineHint(QEvent::ToolTip, overLine, popup->viewport()->mapToGlobal(overLine));
    QApplication::sendEvent(popup->viewport(), &lineHint);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), popup->item(1)->text());
    QTest::qWait(3000);
    EXPECT_TRUE(QToolTip::isVisible());
    QTest::keyClick(popup, Qt::Key_Escape);
    QTest::qWait(50);

    const QPoint overField = s.pageView().fieldRect(field).center();
    QHelpEvent fieldHint(QEvent::ToolTip, overField, s.pageView().mapToGlobal(overField));
    QApplication::sendEvent(&s.pageView(), &fieldHint);
    ASSERT_TRUE(QToolTip::isVisible());
    QElapsedTimer shown;
    shown.start();
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Az adózó neve"));
    QTest::qWait(1000);
    EXPECT_TRUE(QToolTip::isVisible());
    // It goes after its 2.5 seconds; a busy machine may fire the timer late, never early, so
    // wait for it well short of the 10 seconds of a value-list line.
    while (QToolTip::isVisible() && shown.elapsed() < 8000) QTest::qWait(50);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_GE(shown.elapsed(), 2400);
}

TEST(PageView, DisabledPageTabIsGreyAndRefused) {
    Session s;
    TPG& third = *s.form.pages().at(2);
    ASSERT_TRUE(s.pages.setDisabled(third, true, text::W("Nem kell kitölteni")));
    s.view->refresh();
    EXPECT_NE(s.view->tabs()->tabTextColor(2), s.view->tabs()->tabTextColor(0));
    // The demo's "Vonalkód" field is on page 01: a disabled later page loses its tab too.
    EXPECT_FALSE(s.view->tabs()->isTabVisible(2));
    EXPECT_TRUE(s.view->tabs()->isTabVisible(1));
    TPG* active = s.form.activePage();
    s.view->tabs()->setCurrentIndex(2);
    EXPECT_EQ(s.form.activePage(), active);
    EXPECT_EQ(s.view->tabs()->currentIndex(), 0);
    ASSERT_EQ(s.interaction.records().size(), 1u);
    EXPECT_EQ(s.interaction.records().front().caption, text::W("Lapozás"));
    EXPECT_NE(s.interaction.records().front().text.find(text::W("Nem kell kitölteni")),
              std::string::npos);
    ASSERT_TRUE(s.pages.setDisabled(third, false, ""));
    s.view->refresh();
    EXPECT_TRUE(s.view->tabs()->isTabVisible(2));
}

TEST(PageView, MultiLineBoxFeedsItsField) {
    Session s;
    s.view->tabs()->setCurrentIndex(4);
    TDE& field = s.field("megjegyzes");
    QPlainTextEdit* memo = s.pageView().memoOf(field);
    ASSERT_NE(memo, nullptr);
    s.click(field);
    memo->setPlainText(QString::fromUtf8("első sor\nmásodik"));
    EXPECT_EQ(field.Value, text::W("első sor\r\nmásodik"));
    // _ML is the box's maximum length: a longer text is refused and the box shows the field.
    ASSERT_TRUE(setProperty(field, "_ML", "20"));
    memo->setPlainText(QString::fromUtf8("egy nagyon hosszú megjegyzés"));
    EXPECT_EQ(field.Value, text::W("első sor\r\nmásodik"));
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("első sor\nmásodik"));
    // Tab in the box moves on like Tab on a field.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_NE(s.entry.focused(), &field);
}

}  // namespace
}  // namespace zeno::form::ui
