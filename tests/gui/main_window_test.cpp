/*
 * Drives the main window offscreen against a temporary registry store, a recording interaction and
 * a fixed system context. It checks that actions, shortcuts and the toolbar follow the command
 * table and the enabling rules of commandStates. Program state is changed directly and then pushed
 * to the actions through refreshCommands, and commands run through triggered actions or
 * runCommand. Work the window hands on goes to its hooks, which the tests replace with recorders.
 * Modal dialogs are answered by onModal, queued before the command that opens them, and questions
 * take their answers from ui.addAnswer given in advance.
 */
#include "shell/ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>

#include <filesystem>
#include <fstream>

#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/ui/new_form_dialog.h"
#include "shell/ui/open_dialog.h"
#include "shell_gui_support.h"

namespace zeno::shell {
namespace {

using namespace gui_test;
using text::W;
using C = Command;

// Captions in the command table are cp1250 bytes; they go through UTF-8 to be compared with Qt
// texts.
QString q(const std::string& cp1250) {
    return QString::fromStdString(text::toUtf8(cp1250));
}

// Each test gets a fresh window over its own temporary folder, registry files and recording
// interaction.
class MainWindowTest : public ::testing::Test {
  protected:
    // Both registry files live under the temporary folder, so no test touches a real store.
    MainWindowTest() : store(root() / "user.reg", root() / "machine.reg") {
        startup.programFolder = root() / "prog";
        startup.ProgramVersion = "2.45.0";
        // The program folder must exist before the window is built, because the window works from
        // it.
        std::filesystem::create_directories(startup.programFolder);
        window = std::make_unique<TfrmMain>(startup, ShellServices{store, ui, system},
                                            std::vector<std::string>{});
        // create() builds the menus, toolbar and status panels; the tests rely on it succeeding.
        EXPECT_TRUE(window->create());
        // Two installed forms for tests that call setCatalogue; each path is the form id, a '$'
        // and the template path. The window does not get them until a test passes them on.
        forms.formIds = {"T1", "T2"};
        forms.paths = {"T1$/bev/T1.bev", "T2$/bev/T2.bev"};
    }
    // Every path of the fixture hangs off this temporary folder.
    std::filesystem::path root() const { return dir.path().toStdString(); }

    // Puts the window in a state and applies the enabling rules.
    void setState(const std::function<void(ProgramState&)>& change) {
        // The change works on the window's own state, so it stays in place for the commands run
        // afterwards.
        change(window->programState());
        // Without this the actions would still show the state they had before the change.
        window->refreshCommands();
    }

    // Declared first so it is built before store, whose constructor calls root(); members are
    // built in declaration order.
    QTemporaryDir dir;
    reg::Store store;
    // Records what the window shows or asks, and hands out the answers queued with addAnswer.
    OpeningInteraction ui;
    FixedSystemContext system;
    StartupState startup;
    InstalledForms forms;
    // Built in the constructor, after the members it gets references to.
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowTest, MenusAndToolbarComeFromTheCommandTable) {
    for (const CommandInfo& info : commandTable()) {
        QAction* action = window->action(info.id);
        ASSERT_NE(action, nullptr) << info.caption;
        // Commands before NewButton in the enumeration are menu items and are checked by their
        // text; the rest are toolbar buttons and are checked by their tooltip.
        if (info.id < C::NewButton) {
            // A menu item with a second key names its keys after a tab.
            EXPECT_EQ(action->text().section(QLatin1Char('\t'), 0, 0),
                      q(commandCaption(info.id, false)))
                << info.caption;
        } else {
            // Toolbar captions are compared as UTF-8 directly, without the cp1250 step.
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(info.caption));
        }
    }
    EXPECT_EQ(window->action(C::NewForm)->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    EXPECT_EQ(window->action(C::Help)->shortcut(), QKeySequence(QStringLiteral("F1")));
    // The usual desktop keys beside the program's own, each named in its menu item.
    struct Keys {
        C command;
        QStringList keys;
    };
    // Each list gives the program's own key first and the usual desktop keys after it, in the
    // order the action must hold them.
    const Keys desktopKeys[] = {
        {C::SaveForm, {"Ctrl+E", "Ctrl+S"}},     {C::OpenForm, {"Ctrl+M", "Ctrl+O"}},
        {C::CloseForm, {"Ctrl+B", "Ctrl+W"}},    {C::Exit, {"Ctrl+Q"}},
        {C::ZoomInButton, {"Ctrl++", "Ctrl+="}}, {C::ZoomOutButton, {"Ctrl+-"}},
    };
    for (const Keys& k : desktopKeys) {
        QStringList bound;
        // PortableText gives the same spelling on every platform, such as "Ctrl++".
        for (const QKeySequence& key : window->action(k.command)->shortcuts())
            bound << key.toString(QKeySequence::PortableText);
        EXPECT_EQ(bound, k.keys) << commandInfo(k.command).caption;
        // Only commands with a parent are menu items, and only they show their keys after a tab,
        // joined by ", ": for example "\tCtrl+E, Ctrl+S".
        if (commandInfo(k.command).parent) {
            EXPECT_TRUE(window->action(k.command)->text().endsWith(
                QLatin1Char('\t') + k.keys.join(QStringLiteral(", "))))
                << commandInfo(k.command).caption;
        }
    }

    // The toolbar, left to right: buttons, separators, the zoom box and the calculated-fields
    // label.
    QStringList order;
    // Widget actions stand for embedded widgets, not buttons: the first is the zoom box and the
    // last the calculated-fields label.
    for (QAction* a : window->findChild<QToolBar*>(QStringLiteral("toolbar"))->actions()) {
        if (a->isSeparator()) {
            order << QStringLiteral("|");
        } else if (qobject_cast<QWidgetAction*>(a) != nullptr) {
            order << QStringLiteral("[widget]");
        } else {
            order << a->toolTip();
        }
    }
    EXPECT_EQ(
        order,
        (QStringList{QString::fromUtf8("Új nyomtatvány"), QStringLiteral("Nyomtatvány betöltése"),
                     QString::fromUtf8("Nyomtatvány mentése"), QString::fromUtf8("Megjegyzés"),
                     QString::fromUtf8("Elektronikus küldés Ügyfélkapun keresztül"),
                     QString::fromUtf8("Hibabejelentés"), QStringLiteral("|"),
                     QString::fromUtf8("Nyomtatás"), QString::fromUtf8("Ellenőrzés"),
                     QString::fromUtf8("Nyomtatvány adatainak a törlése"), QStringLiteral("|"),
                     QStringLiteral("[widget]"), QString::fromUtf8("Kicsinyítés"),
                     QString::fromUtf8("Nagyítás"), QString::fromUtf8("Beállítások"),
                     QString::fromUtf8("Számológép"), QString::fromUtf8("Kilépés a programból"),
                     QStringLiteral("[widget]")}));
    // The zoom box shows the percentage and cannot be typed into.
    EXPECT_EQ(window->zoomBox()->text(), QStringLiteral("100"));
    EXPECT_TRUE(window->zoomBox()->isReadOnly());
}

// Runs every action through six program states and compares it with what commandStates computes
// for the same state.
TEST_F(MainWindowTest, EveryActionFollowsTheEnablingRules) {
    window->setCatalogue(forms);
    const std::function<void(ProgramState&)> states[] = {
        [](ProgramState&) {},
        [](ProgramState& s) { s.catalogueEmpty = true; },
        [](ProgramState& s) {
            s.FormOpen = true;
            s.zoom = 150;
        },
        [](ProgramState& s) {
            s.FormOpen = true;
            s.ViewMode = true;
            s.CommandLineRun = true;
            s.Editable = false;
        },
        [](ProgramState& s) {
            s.GeneralMode = true;
            s.TestMode = true;
            s.calculatorFound = true;
        },
        [](ProgramState& s) {
            s.FormOpen = true;
            s.pairingMainForm = true;
        },
    };
    // The commands this window carries out now; the rest waits for its subsystem.
    const C carriedOut[] = {C::NewForm,
                            C::OpenForm,
                            C::OpenForView,
                            C::CloseForm,
                            C::Undo,
                            C::Redo,
                            C::Help,
                            C::About,
                            C::EncryptionHelp,
                            C::FieldCodeHints,
                            C::InstalledFormsList,
                            C::Exit,
                            C::NewButton,
                            C::OpenButton,
                            C::ZoomInButton,
                            C::ZoomOutButton,
                            C::CalculatorButton,
                            C::ExitButton,
                            C::SaveForm,
                            C::SaveButton,
                            C::ClearData,
                            C::ClearButton,
                            C::Recalculate,
                            C::Check,
                            C::CheckButton,
                            C::Comment,
                            C::CommentButton,
                            C::FieldDefinitionCsv,
                            C::HelpDeskButton,
                            C::RandomFill,
                            C::Print,
                            C::PrintButton,
                            C::PrintOnePage,
                            C::PrintPreview,
                            C::PrintAsText,
                            C::PrintEmpty,
                            C::PrintCommonIds,
                            C::ControlFileCreate,
                            C::ControlFileCopy,
                            C::Transfer2005,
                            C::PairForms,
                            C::MarkForSending,
                            C::PrepareSignature,
                            C::XmlGenerateCheck,
                            C::WithdrawMark,
                            C::EncryptionStart,
                            C::GatewayUpload,
                            C::UploadButton,
                            C::OfficeGateway};
    for (std::size_t i = 0; i < std::size(states); ++i) {
        SCOPED_TRACE(i);
        // Each state starts from the defaults, so earlier states do not add up.
        window->programState() = ProgramState{};
        setState(states[i]);
        // The expectation is computed from the same state the window now holds.
        const CommandStates expected = commandStates(window->programState());
        for (const CommandInfo& info : commandTable()) {
            QAction* action = window->action(info.id);
            EXPECT_EQ(action->isVisible(), expected[info.id].visible) << info.caption;
            // A command counts as a menu if some other command names it as its parent.
            const bool isMenu =
                std::any_of(commandTable().begin(), commandTable().end(),
                            [&info](const CommandInfo& other) { return other.parent == info.id; });
            // Menus and carried-out commands follow the rules. Every other action stays disabled
            // whatever the rules say.
            if (isMenu || std::find(std::begin(carriedOut), std::end(carriedOut), info.id) !=
                              std::end(carriedOut)) {
                // A hidden action counts as disabled.
                EXPECT_EQ(action->isEnabled(),
                          expected[info.id].enabled && expected[info.id].visible)
                    << info.caption;
            } else {
                // Commands outside the carried-out list never become enabled, even in a state that
                // would allow them.
                EXPECT_FALSE(action->isEnabled()) << info.caption;
            }
        }
    }
    // Present but waiting for their subsystems, even where the rules would allow them.
    setState([](ProgramState& s) {
        s = ProgramState{};
        s.FormOpen = true;
    });
    // The rules themselves allow PrintEnvelope once a form is open, so its disabled action shows
    // the window holding it back.
    EXPECT_TRUE(commandStates(window->programState())[C::PrintEnvelope].enabled);
    EXPECT_FALSE(window->action(C::PrintEnvelope)->isEnabled());
    EXPECT_FALSE(window->action(C::Settings)->isEnabled());
}

// Every toolbar button shows the state of its menu item, in every program state.
TEST_F(MainWindowTest, MenuAndToolbarAgreeInEveryState) {
    // Each toolbar button that has a menu twin must match that twin's enabled state, both on the
    // action and on the button widget.
    window->setCatalogue(forms);
    const std::function<void(ProgramState&)> states[] = {
        [](ProgramState&) {},
        [](ProgramState& s) { s.catalogueEmpty = true; },
        [](ProgramState& s) { s.FormOpen = true; },
        [](ProgramState& s) {
            s.FormOpen = true;
            s.formHasChecks = true;
            s.zoom = 150;
        },
        [](ProgramState& s) {
            s.FormOpen = true;
            s.Editable = false;
        },
        [](ProgramState& s) {
            s.FormOpen = true;
            s.ViewMode = true;
            s.CommandLineRun = true;
            s.Editable = false;
        },
        [](ProgramState& s) { s.CommandLineRun = true; },
        [](ProgramState& s) {
            s.GeneralMode = true;
            s.FormOpen = true;
        },
        [](ProgramState& s) {
            s.FormOpen = true;
            s.xmlEditing = true;
        },
    };
    auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("toolbar"));
    for (std::size_t i = 0; i < std::size(states); ++i) {
        SCOPED_TRACE(i);
        window->programState() = ProgramState{};
        setState(states[i]);
        for (const CommandInfo& info : commandTable()) {
            // Only commands with a menu twin are compared.
            const std::optional<C> twin = menuTwin(info.id);
            if (!twin) continue;
            const bool menuEnabled = window->action(*twin)->isEnabled();
            EXPECT_EQ(window->action(info.id)->isEnabled(), menuEnabled) << info.caption;
            // widgetForAction gives nullptr for actions with no button on this toolbar; those are
            // skipped.
            if (QWidget* button = toolbar->widgetForAction(window->action(info.id))) {
                EXPECT_EQ(button->isEnabled(), menuEnabled) << info.caption;
            }
        }
    }
}

// Zoom moves in steps of 10 between 100 and 250; setZoom clamps out-of-range values, and each
// change is reported through zoomChanged.
TEST_F(MainWindowTest, ZoomStepsAndLimits) {
    std::vector<int> zooms;
    window->hooks.zoomChanged = [&zooms](int z) { zooms.push_back(z); };
    setState([](ProgramState& s) { s.FormOpen = true; });
    // At 100 the window cannot zoom out any further.
    EXPECT_FALSE(window->action(C::ZoomOutButton)->isEnabled());
    window->action(C::ZoomInButton)->trigger();
    window->action(C::ZoomInButton)->trigger();
    // Two steps up: 100, 110, 120.
    EXPECT_EQ(window->zoomBox()->text(), QStringLiteral("120"));
    EXPECT_TRUE(window->action(C::ZoomOutButton)->isEnabled());
    window->setZoom(400);
    // 400 is clamped to the upper limit of 250, which then disables zooming in.
    EXPECT_EQ(window->zoom(), 250);
    EXPECT_EQ(window->zoomBox()->text(), QStringLiteral("250"));
    EXPECT_FALSE(window->action(C::ZoomInButton)->isEnabled());
    window->action(C::ZoomOutButton)->trigger();
    window->setZoom(20);
    // 110 and 120 from the two steps, 250 from the clamp, 240 from one step down, and 100 from
    // clamping 20 to the lower limit.
    EXPECT_EQ(zooms, (std::vector<int>{110, 120, 250, 240, 100}));
}

// The label is hidden while calculated fields are on and blinks while they are off.
TEST_F(MainWindowTest, CalculatedFieldsOffLabelBlinks) {
    window->show();
    QLabel* label = window->calcOffLabel();
    EXPECT_EQ(label->text(), QString::fromUtf8("Kikapcsolt a számított mezők kezelése !"));
    EXPECT_FALSE(label->isVisible());
    // The toolbar lays its widgets out when it handles the change, so visibility is awaited.
    window->setCalcOn(false);
    EXPECT_FALSE(window->programState().CalcOn);
    // Appears within half a second, then disappears and comes back within three seconds each: it
    // blinks.
    QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), 500);
    QTRY_VERIFY_WITH_TIMEOUT(!label->isVisible(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), 3000);
    window->setCalcOn(true);
    // Switching back on hides it, and the wait shows that blinking has stopped rather than only
    // paused.
    QTRY_VERIFY_WITH_TIMEOUT(!label->isVisible(), 500);
    QTest::qWait(1200);
    EXPECT_FALSE(label->isVisible());
}

// Six status panels with fixed widths; the first four are centred and the last two are not.
TEST_F(MainWindowTest, SixStatusPanelsAndTheFocusButton) {
    const int widths[] = {90, 50, 160, 160, 250, 250};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(window->statusPanel(i)->width(), widths[i]) << i;
        EXPECT_EQ(window->statusPanel(i)->alignment() == Qt::AlignCenter, i < 4) << i;
    }
    window->show();
    // Panel 0 shows the program version from the startup state once the window is shown.
    EXPECT_EQ(window->statusPanel(0)->text(), QString::fromUtf8("Verzió : 2.45.0"));
    // The catalogue is built when the window is first shown: an empty template folder warns.
    EXPECT_TRUE(window->catalogue().empty());
    EXPECT_EQ(ui.texts("warning").size(), 1u);
    EXPECT_FALSE(window->action(C::NewForm)->isEnabled());

    auto* button = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);
    // The button exists but has no size, so it cannot be seen.
    EXPECT_EQ(button->size(), QSize(0, 0));
}

// Closing a form with unsaved data asks whether to save it. Cancel leaves everything as it was;
// yes saves once and then closes.
TEST_F(MainWindowTest, CloseAsksAndCancelKeepsTheForm) {
    int closes = 0;
    int saves = 0;
    // The save function in the returned state counts its calls and reports success.
    window->hooks.openForm = [&saves] {
        return OpenFormState{true, true, true, [&saves] {
                                 ++saves;
                                 return true;
                             }};
    };
    window->hooks.closeForm = [&closes] { ++closes; };
    setState([](ProgramState& s) {
        s.catalogueEmpty = false;
        s.FormOpen = true;
        s.ViewMode = false;
    });
    // Panel 2 holds the form id; closing must clear it.
    window->setStatusText(2, "T1");

    ui.addAnswer("megsem");
    window->runCommand(C::CloseForm);
    // After "megsem" the close hook is not called and the form stays open.
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(window->programState().FormOpen);
    EXPECT_EQ(window->statusPanel(2)->text(), QStringLiteral("T1"));

    ui.addAnswer("igen");
    window->runCommand(C::CloseForm);
    // After "igen" the save runs before the close, then the panel clears and CloseForm turns off.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->programState().FormOpen);
    EXPECT_EQ(window->statusPanel(2)->text(), QString());
    EXPECT_FALSE(window->action(C::CloseForm)->isEnabled());
    // The same save question was asked both times.
    EXPECT_EQ(ui.texts("question"),
              (std::vector<std::string>(2, W("Kívánja az adatokat menteni?"))));
}

// The new-form dialog hands the chosen form id to the newForm hook.
TEST_F(MainWindowTest, NewFormHandsTheChoiceOn) {
    window->setCatalogue(forms);
    std::vector<std::string> chosen;
    window->hooks.newForm = [&chosen](const NewFormRequest& r) { chosen.push_back(r.formId); };
    // Queued before the trigger, because the trigger opens the dialog modally and only returns
    // when it closes.
    onModal([](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("forms"));
        ASSERT_NE(list, nullptr);
        // Index 1 of the catalogue is "T2".
        list->setCurrentIndex(1);
        clickNamed(dialog, "ok");
    });
    window->action(C::NewButton)->trigger();
    EXPECT_EQ(chosen, std::vector<std::string>{"T2"});

    // A form with unsaved data: "&Mégsem" to the save question stops before the dialog.
    window->hooks.openForm = [] { return OpenFormState{true, true, true, [] { return true; }}; };
    ui.addAnswer("megsem");
    // Cancelling the save question stops before the dialog, so the hook is not called again.
    window->runCommand(C::NewForm);
    EXPECT_EQ(chosen.size(), 1u);
}

// The open dialog lists the data files it finds in the data folder and passes the chosen file to
// openDataFile with a flag for viewing.
TEST_F(MainWindowTest, OpenListsTheDataFolderAndHandsTheRowOn) {
    window->setCatalogue(forms);
    const std::filesystem::path data = window->logic().folders().data;
    // A single data file whose fields name form T1, so the dialog shows exactly one row.
    writeFile(QString::fromStdString((data / "x.dat").string()),
              dataFileBytes({"T1", "", "Kiss", "", "", "2006.01.02", "", "", ""}));
    std::vector<std::pair<std::filesystem::path, bool>> opened;
    window->hooks.openDataFile = [&opened](const OpenRequest& r, bool view) {
        opened.emplace_back(r.dataFile, view);
    };

    onModal([](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("rows"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->topLevelItemCount(), 1);
        clickNamed(dialog, "ok");
    });
    window->runCommand(C::OpenForm);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, data / "x.dat");
    // The plain open command does not ask for viewing.
    EXPECT_FALSE(opened[0].second);

    // Viewing: cancelled, the view mode ends again.
    onModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Nyomtatvány megnyitása megtekintésre"));
        clickNamed(dialog, "cancel");
    });
    // OpenForView sets view mode while its dialog is up; cancelling must reset it and
    // CommandLineRun.
    window->runCommand(C::OpenForView);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(window->programState().ViewMode);
    EXPECT_FALSE(window->programState().CommandLineRun);
}

TEST_F(MainWindowTest, InstalledFormsListsTheTemplateFolder) {
    window->setCatalogue(forms);
    // A file in the template folder that cannot be read as a template gives no row.
    const std::filesystem::path bev = window->logic().folders().templates;
    writeFile(QString::fromStdString((bev / "broken.bev").string()), "not a template");
    QStringList titles;
    // -1 shows whether the dialog callback ran at all.
    int rows = -1;
    onModal([&](QWidget* dialog) {
        auto* grid = dialog->findChild<QTreeWidget*>(QStringLiteral("installedForms"));
        ASSERT_NE(grid, nullptr);
        for (int c = 0; c < grid->columnCount(); ++c) titles << grid->headerItem()->text(c);
        rows = grid->topLevelItemCount();
        clickNamed(dialog, "ok");
    });
    window->runCommand(C::InstalledFormsList);
    EXPECT_EQ(titles, (QStringList{QString::fromUtf8("Nyomtatvány"), QString::fromUtf8("Verzió"),
                                   QStringLiteral("File"), QString::fromUtf8("Megnevezés")}));
    EXPECT_EQ(rows, 0);
}

// Help reports missing pages, opens them through the desktop when they exist, and falls back to
// its own browser when the desktop cannot open them.
TEST_F(MainWindowTest, HelpOpensThePagesOrSaysTheyAreMissing) {
    window->setCatalogue(forms);
    window->runCommand(C::Help);
    // No help folder under the program folder yet, so one error.
    EXPECT_EQ(ui.texts("error"),
              std::vector<std::string>{
                  W("Az zeno.hlp/zeno.chm nincs telepítve !!!\rKérem töltse le az internetről !")});
    std::filesystem::create_directories(startup.programFolder / "help");
    std::ofstream(startup.programFolder / "help" / "index.html") << "<html></html>";
    window->runCommand(C::Help);
    // Once help/index.html exists, the desktop is asked to open that path and no further error is
    // added.
    EXPECT_EQ(ui.texts("shellOpen"),
              std::vector<std::string>{(startup.programFolder / "help" / "index.html").string()});
    EXPECT_EQ(ui.texts("error").size(), 1u);

    // Without a browser the pages show in the program's own window.
    ui.opens = false;
    window->runCommand(C::Help);
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    // The browser shows the same local page, and the error count stays at one.
    EXPECT_EQ(browser->source().toLocalFile().toStdString(),
              (startup.programFolder / "help" / "index.html").string());
    EXPECT_EQ(ui.texts("error").size(), 1u);
}

// "Hibabejelentés" says so when the desktop cannot open its address.
TEST_F(MainWindowTest, AnAddressThatCannotBeOpenedIsReported) {
    // With opens false the desktop fails, and the warning must name the address it was given.
    window->setCatalogue(forms);
    ui.opens = false;
    window->runCommand(C::HelpDeskButton);
    ASSERT_EQ(ui.texts("shellOpen").size(), 1u);
    ASSERT_EQ(ui.texts("warning").size(), 1u);
    // shellOpen records UTF-8, while the warning is in the codec's bytes, so the address is
    // converted before it is searched for.
    EXPECT_NE(ui.texts("warning").front().find(text::fromUtf8(ui.texts("shellOpen").front()).bytes),
              std::string::npos);
}

}  // namespace
}  // namespace zeno::shell
