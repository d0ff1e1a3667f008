// The program end to end, offscreen: the main window on a temporary program folder holding the
// demo return (Z0101, packed from its sources); a new form chosen in the new-form dialog, values
// typed into the page view (the calculated fields and the supplementary pages' sum follow),
// checked in the check window, saved, closed, opened again from the open dialog with the same
// values.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "form/ui/form_view.h"
#include "form/ui/navigator_window.h"
#include "form/ui/page_view.h"
#include "platform/files.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/demo_program.h"
#include "shell/ui/check_window.h"
#include "shell/ui/main_window.h"
#include "shell_gui_support.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using namespace gui_test;
using C = Command;

class EndToEndTest : public ::testing::Test {
  protected:
    EndToEndTest() : store(root() / "user.reg", root() / "machine.reg") {
        startup.programFolder = root() / "prog";
        startup.ProgramVersion = "2.45.0";
        test::installDemoProgram(startup.programFolder, system);

        window = std::make_unique<TfrmMain>(startup, ShellServices{store, ui, system},
                                            std::vector<std::string>{});
        EXPECT_TRUE(window->create());
        window->resize(1000, 700);
        window->show();
    }
    fs::path root() const { return dir.path().toStdString(); }

    form::TNY& form() { return window->session()->viewParts().form; }
    form::ui::FormView& view() { return *window->formView(); }

    // Shows the field's page through its tab, clicks the field in the page view, types and
    // leaves it with Tab.
    void type(const char* vid, const QString& keys) {
        form::TDE* field = form().fieldByVid(vid);
        ASSERT_NE(field, nullptr) << vid;
        const form::TPG* page = form().pageOfId(field->DID());
        const auto& pages = form().pages();
        const auto at = std::find_if(pages.begin(), pages.end(),
                                     [page](const auto& p) { return p.get() == page; });
        view().tabs()->setCurrentIndex(static_cast<int>(at - pages.begin()));
        form::ui::PageView* pageView = view().pageView();
        ASSERT_EQ(pageView->page(), page) << vid;
        QTest::mouseClick(pageView, Qt::LeftButton, {}, pageView->fieldRect(*field).center());
        if (!keys.isEmpty()) QTest::keyClicks(pageView, keys);
        QTest::keyClick(pageView, Qt::Key_Tab);
    }
    std::string value(const char* vid) { return form().fieldValue(*form().fieldByVid(vid)); }

    std::map<std::string, std::string> allValues() {
        std::map<std::string, std::string> values;
        for (const form::TDE* f : form().AllFields()) {
            const form::TPG* page = form().pageOfId(f->DID());
            if (page != nullptr && page->Dynamic()) {
                for (int i = 0; i < page->InstanceCount; ++i)
                    values[f->VID() + "#" + std::to_string(i)] =
                        window->session()
                            ->viewParts()
                            .pages.instanceValue(i, f->DID())
                            .value_or("?");
            } else {
                values[f->VID()] = form().fieldValue(*f);
            }
        }
        return values;
    }

    QTemporaryDir dir;
    reg::Store store;
    OpeningInteraction ui;
    FixedSystemContext system;
    StartupState startup;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(EndToEndTest, NewFormTypedSavedClosedAndOpenedAgain) {
    ASSERT_EQ(window->catalogue().formIds, std::vector<std::string>{"Z0101"});
    onModal([](QWidget* dialog) { clickNamed(dialog, "ok"); });
    window->runCommand(C::NewForm);
    ASSERT_TRUE(window->session()->isOpen());
    EXPECT_TRUE(window->programState().FormOpen);
    EXPECT_TRUE(window->action(C::SaveForm)->isEnabled());
    EXPECT_EQ(window->zoom(), 100);
    EXPECT_EQ(window->statusPanel(2)->text(), QStringLiteral("Z0101"));

    type("nev", QStringLiteral("Teszt Elek"));
    type("adoszam", QStringLiteral("12345676112"));
    type("adoazonosito", QStringLiteral("8123456786"));
    // A refused key beeps and the status bar says what the field takes.
    EXPECT_TRUE(ui.texts("beep").empty());
    type("irsz", QStringLiteral("1051x"));
    EXPECT_EQ(value("irsz"), "1051");
    EXPECT_EQ(ui.texts("beep").size(), 1u);
    EXPECT_TRUE(window->statusPanel(4)->text().startsWith(
        QString::fromUtf8("A mezőbe csak számjegyek írhatók.")))
        << window->statusPanel(4)->text().toStdString();
    type("bevetel", QStringLiteral("1800000"));
    type("korrekcio", QStringLiteral("200000"));
    EXPECT_EQ(value("egyenleg"), "441000");
    type("darab", QStringLiteral("2"));
    type("tabla_1_2", QStringLiteral("3"));
    type("tabla_1_3", QStringLiteral("100"));
    EXPECT_EQ(value("tabla_osszesen"), "300");

    // The supplementary page, opened by the declaration: two items reduce the balance. The
    // declaration's rule fails when it is left: "&Javít" takes the focus back to it, "&Tovább"
    // lets it go.
    const auto answerExitCheck = [](const char* button, bool* shown) {
        onModal([button, shown](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("TfrmHibauzenet"));
            auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("message"));
            EXPECT_NE(memo, nullptr);
            if (memo != nullptr) {
                EXPECT_EQ(
                    memo->toPlainText(),
                    QString::fromUtf8("Nyilatkozat esetén a megnevezést is ki kell tölteni!"));
            }
            *shown = true;
            clickNamed(dialog, button);
        });
    };
    bool fixShown = false;
    answerExitCheck("fix", &fixShown);
    type("nyilatkozat", QString());
    EXPECT_TRUE(fixShown);
    form::TDE* declaration = form().fieldByVid("nyilatkozat");
    QTRY_VERIFY_WITH_TIMEOUT(window->session()->viewParts().entry.focused() == declaration, 2000);
    ASSERT_FALSE(form().pageByPid("04")->Disabled);
    bool nextShown = false;
    answerExitCheck("next", &nextShown);
    type("tetel_osszeg", QStringLiteral("1000"));
    EXPECT_TRUE(nextShown);
    view().navigator()->createButton()->click();
    EXPECT_EQ(form().pageByPid("04")->InstanceCount, 2);
    type("tetel_osszeg", QStringLiteral("500"));
    EXPECT_EQ(value("egyenleg"), "439500");

    // The check window lists what the form still lacks.
    window->runCommand(C::CheckButton);
    ASSERT_TRUE(window->checkWindow()->isVisible());
    EXPECT_FALSE(window->action(C::CheckButton)->isEnabled());
    auto* items = window->checkWindow()->findChild<QListWidget*>();
    ASSERT_NE(items, nullptr);
    QStringList listed;
    for (int i = 0; i < items->count(); ++i) listed << items->item(i)->text();
    // Five required fields left empty, and the declaration without the name it needs.
    EXPECT_EQ(listed.filter(QString::fromUtf8("A mező kötelezően kitöltendő !")).size(), 5)
        << listed.join('|').toStdString();
    EXPECT_TRUE(
        listed.contains(QString::fromUtf8("Nyilatkozat esetén a megnevezést is ki kell tölteni!")));
    window->checkWindow()->close();
    EXPECT_TRUE(window->action(C::CheckButton)->isEnabled());

    window->runCommand(C::SaveForm);
    const fs::path file = window->session()->dataFilePath();
    ASSERT_TRUE(fs::exists(file)) << file;
    const auto saved = allValues();

    ui.addAnswer("nem");
    window->runCommand(C::CloseForm);
    EXPECT_FALSE(window->session()->isOpen());
    EXPECT_FALSE(window->programState().FormOpen);

    onModal([](QWidget* dialog) {
        auto* rows = dialog->findChild<QTreeWidget*>(QStringLiteral("rows"));
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->topLevelItemCount(), 1);
        clickNamed(dialog, "ok");
    });
    window->runCommand(C::OpenForm);
    ASSERT_TRUE(window->session()->isOpen());
    EXPECT_EQ(window->session()->dataFilePath(), file);
    EXPECT_EQ(allValues(), saved);
    EXPECT_TRUE(ui.texts("error").empty()) << text::toUtf8(ui.texts("error").front());
}

// "Véletlen feltöltés" of test mode: the fields a user types into get values, and the calculated
// fields follow them at once.
TEST_F(EndToEndTest, RandomFillOfTestModeFillsTheFormAndCalculatesIt) {
    window->programState().TestMode = true;
    onModal([](QWidget* dialog) { clickNamed(dialog, "ok"); });
    window->runCommand(C::NewForm);
    ASSERT_TRUE(window->session()->isOpen());
    ASSERT_TRUE(window->action(C::RandomFill)->isVisible());
    ASSERT_TRUE(window->action(C::RandomFill)->isEnabled());
    EXPECT_EQ(value("egyenleg"), "");

    window->runCommand(C::RandomFill);
    EXPECT_FALSE(value("nev").empty());
    EXPECT_FALSE(value("bevetel").empty());
    const std::string balance = value("egyenleg");
    EXPECT_FALSE(balance.empty()) << "the balance was not calculated from the random income";
    window->session()->recalculate(false);
    EXPECT_EQ(value("egyenleg"), balance);
    EXPECT_TRUE(window->session()->modified());
}

// Undo and redo from the "Adatok" menu: the typed income goes with the balance calculated from
// it and comes back. The window's timer keeps the recovery image of the changed form, and
// closing without saving removes it.
TEST_F(EndToEndTest, UndoRedoFromTheMenuAndTheRecoveryImageOfTheChangedForm) {
    onModal([](QWidget* dialog) { clickNamed(dialog, "ok"); });
    window->runCommand(C::NewForm);
    ASSERT_TRUE(window->session()->isOpen());
    EXPECT_TRUE(window->action(C::Undo)->isEnabled());
    type("bevetel", QStringLiteral("1800000"));
    EXPECT_EQ(value("egyenleg"), "369000");

    window->action(C::Undo)->trigger();
    EXPECT_EQ(value("bevetel"), "");
    EXPECT_EQ(value("egyenleg"), "");
    EXPECT_EQ(window->session()->viewParts().entry.focused(), form().fieldByVid("bevetel"));
    window->action(C::Redo)->trigger();
    EXPECT_EQ(value("bevetel"), "1800000");
    EXPECT_EQ(value("egyenleg"), "369000");

    QTest::qWait(1500);
    const fs::path image = window->session()->recoveryFile();
    ASSERT_FALSE(image.empty()) << "the timer kept no image";
    EXPECT_TRUE(fs::exists(image));
    ui.addAnswer("nem");
    window->runCommand(C::CloseForm);
    EXPECT_FALSE(window->session()->isOpen());
    EXPECT_FALSE(fs::exists(image));
}

}  // namespace
}  // namespace zeno::shell
