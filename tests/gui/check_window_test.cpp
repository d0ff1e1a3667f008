// The check window and the field-exit error dialog offscreen, over a check engine of a small
// in-memory form.
#include "shell/ui/check_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../test_support.h"
#include "calc/algorithm_file.h"
#include "calc/algorithm_object.h"
#include "calc/algorithm_source.h"
#include "calc/eval_context.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/memory_form.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "shell/ui/error_message_window.h"
#include "shell_gui_support.h"

namespace zeno::shell {
namespace {

using calc::MemoryForm;
using calc::TDataType;
using text::W;

// Page "01" (fixed): m1 = 50 must stay below 10 (serious), m2 = 1 should be above 5 (warning);
// page "04" (dynamic, 3 instances): m401 with 1, 9, 2 must stay below 5; and a form check that
// always fails.
class CheckedForm {
  public:
    // The rule source is parsed, written out to bytes and loaded back through LoadAlgorithmBytes,
    // so the engine reads its rules the same way it would from a file. Field 401 starts empty in
    // Add, and its three instances are set afterwards.
    CheckedForm() {
        calc::RegisterBuiltinFunctions(functions);
        form.AddPage({"01", "01", false, 1, 0, -1});
        form.AddPage({"04", "04", true, 3, 0, -1});
        Add(1, "50", 0);
        Add(2, "1", 0);
        Add(401, "", 1);
        form.FieldById(401).instances = {"1", "9", "2"};
        const ReadValue<calc::AlgorithmFile> content = calc::ReadAlgorithmSource(
            "FormId=T\n"
            "FieldRules=1\n= m1 < 10\n> #x#nagy#13érték\n"
            "FieldRules=2\n= m2 > 5\n> #w#kicsi\n"
            "FieldRules=401\n= m401 < 5\n> sok\n"
            "FormChecks\n= false\n> hiányzik\n");
        EXPECT_TRUE(content.ok);
        std::string problem, bytes;
        EXPECT_TRUE(calc::WriteAlgorithmFile(content.value, bytes, problem));
        EXPECT_TRUE(algorithm.LoadAlgorithmBytes(bytes, "T", "t.alg"));
    }
    // Adds a money field on the given page. Its vid and cid are built from the id, so each field
    // in the form gets distinct ones.
    void Add(int id, std::string value, calc::PageIndex page) {
        MemoryForm::Field field;
        field.id = id;
        field.vid = "f" + std::to_string(id);
        field.dataType = TDataType::dtMoney;
        field.page = page;
        field.value = std::move(value);
        field.cid = "0A0001C" + std::to_string(id) + "A";
        form.AddField(field);
    }

    // Declaration order matters: each member below is constructed from the ones above it.
    // Reordering them would hand a member references to objects not yet built.
    MemoryForm form;
    RecordingInteraction messages;
    calc::FunctionDispatcher functions{&messages};
    calc::EvalContext context{&form, functions, &messages};
    calc::TAlgoritmus algorithm{context, &messages};
    calc::CheckEngine engine{algorithm, &messages};
};

// A check window over the form that records what it asks of the main window.
struct Harness {
    // The remembered placement is static and outlives each window, so it is reset first. Otherwise
    // a placement left by another test would change this window's geometry. The hooks only record
    // their calls.
    Harness() {
        TfrmEllenorzes::rememberedPlacement().reset();
        TfrmEllenorzes::Hooks hooks;
        hooks.navigate = [this](calc::FieldIndex field, int instance) {
            navigated.emplace_back(field, instance);
        };
        hooks.setCheckCommandEnabled = [this](bool enabled) { commandEnabled.push_back(enabled); };
        hooks.pairingLock = [this](bool locked) { pairingLocks.push_back(locked); };
        window = std::make_unique<TfrmEllenorzes>(checked.engine, ui, std::move(hooks));
        list = window->findChild<QListWidget*>(QStringLiteral("items"));
        pane = window->findChild<QPlainTextEdit*>(QStringLiteral("pane"));
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    // Declared before window, so the window is destroyed first and never outlives the engine it
    // holds.
    CheckedForm checked;
    RecordingInteraction ui;
    std::vector<std::pair<calc::FieldIndex, int>> navigated;
    std::vector<bool> commandEnabled;
    std::vector<bool> pairingLocks;
    std::unique_ptr<TfrmEllenorzes> window;
    QListWidget* list = nullptr;
    QPlainTextEdit* pane = nullptr;
};

TEST(CheckWindow, ShowingRunsTheCheckAndListsTheItemsWithTheirKinds) {
    Harness h;
    ASSERT_NE(h.list, nullptr);
    ASSERT_NE(h.pane, nullptr);
    EXPECT_EQ(h.window->windowTitle(), QString::fromUtf8("A nyomtatvány ellenőrzése"));
    EXPECT_TRUE(h.window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(h.window->windowModality(), Qt::NonModal);
    EXPECT_EQ(h.window->minimumSize(), QSize(300, 150));
    EXPECT_EQ(
        h.window->findChild<QLabel*>(QStringLiteral("hint"))->text(),
        QString::fromUtf8(
            "A hibasorra (kivéve [Nyomtatvány]) duplán rákattintva a hibás  mezőre ugrik !!!"));
    // Nothing is listed before show; the check runs only when the window is shown.
    EXPECT_EQ(h.list->count(), 0);

    h.window->show();
    EXPECT_EQ(h.commandEnabled, std::vector<bool>{false});
    // Showing releases the pairing lock and then takes it again around the check run.
    EXPECT_EQ(h.pairingLocks, (std::vector<bool>{false, true}));
    EXPECT_TRUE(h.checked.engine.checkWindowVisible);
    // The list drops the "#x#" and "#w#" markers and shows "#13" as a space. Only the instance
    // holding 9 breaks its rule, and its zero-based instance 1 is shown as "2.oldal". The form
    // check gets the "[Nyomtatvány]" prefix.
    EXPECT_EQ(h.rows(), (QStringList{QString::fromUtf8("nagy érték"), QStringLiteral("kicsi"),
                                     QStringLiteral("sok 2.oldal"),
                                     QString::fromUtf8("[Nyomtatvány] hiányzik")}));
    const std::vector<CheckItemKind> kinds = {CheckItemKind::Serious, CheckItemKind::Warning,
                                              CheckItemKind::Error, CheckItemKind::Error};
    for (int i = 0; i < h.list->count(); ++i) {
        // Each row keeps its kind under Qt::UserRole + 1. The unmarked field rule and the form
        // check are both Error.
        EXPECT_EQ(h.list->item(i)->data(Qt::UserRole + 1).toInt(),
                  static_cast<int>(kinds[static_cast<std::size_t>(i)]));
    }
    // Icons are compared as 16×16 images: the three kinds differ from one another, while the two
    // Error rows share one.
    const auto image = [&h](int row) { return h.list->item(row)->icon().pixmap(16, 16).toImage(); };
    EXPECT_NE(image(0), image(1));
    EXPECT_NE(image(0), image(2));
    EXPECT_NE(image(1), image(2));
    EXPECT_EQ(image(2), image(3));

    // The pane shows the first item until one is selected, "#13" as a new line.
    EXPECT_EQ(h.pane->toPlainText(), QString::fromUtf8("nagy\nérték"));
    // The pane's font must be more than 1.5 points larger than the list's.
    EXPECT_GT(h.pane->font().pointSizeF(), h.list->font().pointSizeF() + 1.5);
    h.list->setCurrentRow(2);
    EXPECT_EQ(h.pane->toPlainText(), QStringLiteral("sok 2.oldal"));

    // "&Ellenőrzés" runs the check again, released and locked again around it.
    gui_test::clickNamed(h.window.get(), "check");
    // Running the check again appends one more release-and-lock pair, and the same four items come
    // back.
    EXPECT_EQ(h.pairingLocks, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(h.list->count(), 4);

    // "&Vége" hides the window and gives the command back.
    gui_test::clickNamed(h.window.get(), "close");
    EXPECT_FALSE(h.window->isVisible());
    // Closing gives the command back; the earlier false is followed by true.
    EXPECT_EQ(h.commandEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(h.checked.engine.checkWindowVisible);
}

TEST(CheckWindow, WarningsBoxRunsTheCheckAgainWithoutWarnings) {
    Harness h;
    h.window->show();
    auto* warnings = h.window->findChild<QCheckBox*>(QStringLiteral("warnings"));
    ASSERT_NE(warnings, nullptr);
    EXPECT_TRUE(warnings->isChecked());
    EXPECT_EQ(warnings->text(), QString::fromUtf8("Figyelmeztetések megjelenítése"));
    // Unticking turns the engine's warnings off and reruns the check. That rerun adds the third
    // and fourth lock records, and the warning row disappears.
    warnings->click();
    EXPECT_FALSE(h.checked.engine.showWarnings);
    EXPECT_EQ(h.pairingLocks.size(), 4u);
    EXPECT_EQ(h.rows(), (QStringList{QString::fromUtf8("nagy érték"), QStringLiteral("sok 2.oldal"),
                                     QString::fromUtf8("[Nyomtatvány] hiányzik")}));
    warnings->click();
    EXPECT_EQ(h.list->count(), 4);
}

// A run that finds nothing says so in the pane.
TEST(CheckWindow, ACleanFormIsReportedClean) {
    Harness h;
    // Each value now keeps its rule: 5 < 10, 9 > 5, and all instances stay below 5. Form checks
    // are cleared so that nothing fails.
    h.checked.form.FieldById(1).value = "5";
    h.checked.form.FieldById(2).value = "9";
    h.checked.form.FieldById(401).instances = {"1", "2", "3"};
    h.checked.algorithm.FormChecks().clear();
    h.window->show();
    EXPECT_EQ(h.list->count(), 0);
    EXPECT_EQ(h.pane->toPlainText(), QString::fromUtf8("A nyomtatvány hibátlan!"));
}

TEST(CheckWindow, DoubleClickGoesToTheFieldOnItsInstance) {
    Harness h;
    h.window->show();
    ASSERT_EQ(h.list->count(), 4);
    // Row 2 goes to m401 on instance 1. Row 0 goes to field index 0, which is m1 as the first
    // field added, with -1 for its fixed page. The form-check row 3 records nothing.
    for (const int row : {2, 0, 3}) emit h.list->itemDoubleClicked(h.list->item(row));
    const calc::FieldIndex m401 = *h.checked.form.FindFieldById(401);
    EXPECT_EQ(h.navigated, (std::vector<std::pair<calc::FieldIndex, int>>{{m401, 1}, {0, -1}}));
}

TEST(CheckWindow, SavesTheListedItemsWithTheirMarkers) {
    Harness h;
    QAction* save = h.window->findChild<QAction*>(QStringLiteral("saveList"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QString::fromUtf8("A hibalista elmentése"));
    EXPECT_FALSE(save->isEnabled());
    h.window->show();
    EXPECT_TRUE(save->isEnabled());

    test::TempDir dir;
    // The queued answer has no extension, and the file is read back as "lista.txt". The chooser
    // records its caption and the default name.
    h.ui.addAnswer((dir.path() / "lista").string());
    save->trigger();
    ASSERT_EQ(h.ui.records().size(), 1u);
    EXPECT_EQ(h.ui.records()[0].kind, "chooser");
    EXPECT_EQ(text::toUtf8(h.ui.records()[0].caption), "A hibák elmentése");
    EXPECT_EQ(h.ui.records()[0].text, "hibak.txt");
    // Saved in UTF-8, as every list only people read.
    EXPECT_EQ(files::readFile(dir.path() / "lista.txt").value,
              "#x#nagy#13érték\r\n#w#kicsi\r\nsok 2.oldal\r\n[Nyomtatvány] hiányzik\r\n");

    // Cancelled: nothing written, nothing said.
    h.ui.clear();
    // No answer is queued, which counts as cancelling: no file is written and no error is shown.
    save->trigger();
    EXPECT_EQ(h.ui.texts("error").size(), 0u);

    // A folder that is not there: the error box.
    h.ui.addAnswer((dir.path() / "nincs" / "lista.txt").string());
    // A path inside a missing folder cannot be written, and exactly one error box reports it.
    save->trigger();
    ASSERT_EQ(h.ui.texts("error").size(), 1u);
    EXPECT_TRUE(h.ui.texts("error")[0].starts_with(W("A hibalista nem írható: ")));

    // Hide and clear: the list is empty and cannot be saved.
    h.window->hideAndClear();
    EXPECT_FALSE(h.window->isVisible());
    EXPECT_EQ(h.list->count(), 0);
    EXPECT_TRUE(h.checked.engine.Items().empty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(h.pane->toPlainText(), QString());
}

TEST(CheckWindow, RemembersItsPlacementUntilTheProgramEnds) {
    Harness h;
    // With no remembered placement, the window starts at 10,10 with a size of 300×200.
    EXPECT_EQ(h.window->geometry(), QRect(10, 10, 300, 200));
    h.window->show();
    h.window->setGeometry(60, 40, 420, 330);
    h.window->close();
    ASSERT_TRUE(TfrmEllenorzes::rememberedPlacement().has_value());
    const CheckWindowPlacement remembered = *TfrmEllenorzes::rememberedPlacement();
    EXPECT_EQ(QRect(remembered.left, remembered.top, remembered.width, remembered.height),
              QRect(60, 40, 420, 330));

    CheckedForm other;
    RecordingInteraction ui;
    // Empty hooks: the window must run without any main-window callbacks.
    TfrmEllenorzes again(other.engine, ui, {});
    EXPECT_EQ(again.geometry(), QRect(60, 40, 420, 330));
    again.show();  // without hooks the window still runs and lists
    EXPECT_EQ(again.findChild<QListWidget*>(QStringLiteral("items"))->count(), 4);
    // Cleared so the static placement does not leak into later tests.
    TfrmEllenorzes::rememberedPlacement().reset();
}

TEST(ErrorMessageWindow, ShowsTheFailureAndAnswersTheChosenButton) {
    struct Case {
        const char* caption;
        QColor title;
    };
    // The caption decides the title colour: red for the first case, and RGB 0,0,128 for the other
    // two.
    for (const Case& c :
         {Case{"Hibaüzenet !", QColor(Qt::red)}, Case{"Súlyos hiba !", QColor(0, 0, 128)},
          Case{"Figyelmeztetés !", QColor(0, 0, 128)}}) {
        TfrmHibauzenet dialog({W(c.caption), W("Első sor\rmásodik sor")});
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(dialog.isModal());
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Figyelem !"));
        EXPECT_EQ(title->palette().color(QPalette::WindowText), c.title) << c.caption;
        auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("message"));
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->isReadOnly());
        // A "\r" in the message is shown as a line break.
        EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Első sor\nmásodik sor"));
        auto* fix = dialog.findChild<QPushButton*>(QStringLiteral("fix"));
        ASSERT_NE(fix, nullptr);
        EXPECT_EQ(fix->text(), QString::fromUtf8("&Javít"));
        EXPECT_TRUE(fix->isDefault());
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("next"))->text(),
                  QString::fromUtf8("&Tovább"));
    }
    const calc::CheckEngine::ExitFailure failure{W("Hibaüzenet !"), "baj"};
    gui_test::onModal([](QWidget* box) { gui_test::clickNamed(box, "fix"); });
    // "&Javít" answers true. "&Tovább" and closing the box both answer false.
    EXPECT_TRUE(showErrorMessage(failure));
    gui_test::onModal([](QWidget* box) { gui_test::clickNamed(box, "next"); });
    EXPECT_FALSE(showErrorMessage(failure));
    gui_test::onModal([](QWidget* box) { box->close(); });
    EXPECT_FALSE(showErrorMessage(failure));
}

}  // namespace
}  // namespace zeno::shell
