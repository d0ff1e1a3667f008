// The form session over a temporary program folder holding the bundled demo return (Z0101),
// packed from its sources: a new form calculates as it is typed into, saves, closes and opens
// again with the same values; locks, the package gate and the per-form library.
#include "shell/form_session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <string>

#include "calc/algorithm_file.h"
#include "calc/algorithm_source.h"
#include "form/data_file_lock.h"
#include "form/template_source.h"
#include "form/template_writer.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/calc_cache.h"
#include "shell/demo_program.h"
#include "shell/field_definition_csv.h"
#include "shell/form_session_p.h"
#include "shell/save_guard.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using zeno::test::TempDir;
using zeno::test::writeFile;

// The per-form extension library the calculation tests build, when it was built.
fs::path testFormLibrary() {
    return fs::path(ZENO_PROG_DIR).parent_path() / "tests" / "calc" / "extensions" /
           "form_extension.so";
}

class FormSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(test::installDemoProgram(folder.path(), system), bev);
        settings = test::demoSessionSettings(folder.path());
    }

    FormSession& session() {
        if (!session_) session_ = std::make_unique<FormSession>(settings, options, ui, system);
        return *session_;
    }

    form::TDE& field(const char* vid) {
        form::TDE* found = session().viewParts().form.fieldByVid(vid);
        EXPECT_NE(found, nullptr) << vid;
        return *found;
    }
    std::string value(const char* vid) { return session().viewParts().form.fieldValue(field(vid)); }

    // Types into a field as the user does, and leaves it (the exit handler runs).
    void enter(const char* vid, const std::string& utf8) {
        form::FieldEntry& entry = session().viewParts().entry;
        ASSERT_TRUE(entry.focus(field(vid))) << vid;
        for (const char c : utf8) entry.keyPress(static_cast<unsigned char>(c));
        entry.leave();
    }

    // Every value of the form: the fixed fields, and each instance of the dynamic pages.
    std::map<std::string, std::string> allValues() {
        std::map<std::string, std::string> values;
        form::TNY& form = session().viewParts().form;
        for (const form::TDE* f : form.AllFields()) {
            const form::TPG* page = form.pageOfId(f->DID());
            if (page != nullptr && page->Dynamic()) {
                for (int i = 0; i < page->InstanceCount; ++i) {
                    values[f->VID() + "#" + std::to_string(i)] =
                        session().viewParts().pages.instanceValue(i, f->DID()).value_or("?");
                }
            } else {
                values[f->VID()] = form.fieldValue(*f);
            }
        }
        return values;
    }

    // A new demo form with the taxpayer filled in, saved; answers the data file.
    fs::path savedDemoForm() {
        EXPECT_TRUE(session().newForm(bev));
        enter("nev", "Teszt Elek");
        enter("adoszam", "12345676112");
        enter("adoazonosito", "8123456786");
        enter("bevetel", "1800000");
        EXPECT_TRUE(session().save())
            << text::toUtf8(ui.texts("warning").empty() ? "" : ui.texts("warning").back());
        return session().dataFilePath();
    }

    TempDir folder;
    fs::path bev = folder / "bev" / "Z0101.bev";
    RecordingInteraction ui;
    FixedSystemContext system;
    UserOptions options;
    FormSessionSettings settings;
    std::unique_ptr<FormSession> session_;
};

TEST_F(FormSessionTest, NewFormCalculatesSavesClosesAndOpensAgainWithTheSameValues) {
    ASSERT_TRUE(session().newForm(bev));
    EXPECT_TRUE(session().isOpen());
    EXPECT_TRUE(session().editable());
    EXPECT_FALSE(session().packageUnverified());
    EXPECT_FALSE(session().restoredFromCache());
    enter("nev", "Teszt Elek");
    enter("adoszam", "12345676112");
    enter("adoazonosito", "8123456786");
    enter("bevetel", "1800000");
    enter("korrekcio", "200000");
    EXPECT_EQ(value("egyenleg"), "441000");  // the yearly table on the sum

    // The table page opens once a count is given; its rows multiply and the total adds up.
    enter("darab", "2");
    enter("tabla_1_2", "3");
    enter("tabla_1_3", "100");
    enter("tabla_2_2", "2");
    enter("tabla_2_3", "50");
    EXPECT_EQ(value("tabla_1_4"), "300");
    EXPECT_EQ(value("tabla_osszesen"), "400");

    // The supplementary page opens with the declaration; its items on two instances reduce
    // the balance.
    enter("nyilatkozat", "X");
    form::TPG& supplement = *session().viewParts().form.pageByPid("04");
    EXPECT_FALSE(supplement.Disabled);
    session().viewParts().pages.activatePage(supplement);
    enter("tetel_osszeg", "1000");
    ASSERT_TRUE(session().viewParts().pages.createAfterCurrent());
    enter("tetel_osszeg", "500");
    EXPECT_EQ(supplement.InstanceCount, 2);
    EXPECT_EQ(value("egyenleg"), "439500");

    ASSERT_TRUE(session().save());
    const fs::path file = session().dataFilePath();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(session().internals().dataFile().holdingLock());
    const auto saved = allValues();

    ASSERT_TRUE(session().close(SaveQuestionCaller::MenuClose));
    EXPECT_FALSE(session().isOpen());
    EXPECT_EQ(form::lockHolderOf(file), std::nullopt);

    ASSERT_TRUE(session().openDataFile(file, bev, false));
    EXPECT_TRUE(session().editable());
    EXPECT_EQ(allValues(), saved);
    EXPECT_EQ(value("egyenleg"), "439500");
    EXPECT_EQ(form::lockHolderOf(file), system.user);
    EXPECT_TRUE(ui.texts("error").empty()) << text::toUtf8(ui.texts("error").front());
}

TEST_F(FormSessionTest, CloseCancelledKeepsTheDataAndTheLock) {
    const fs::path file = savedDemoForm();
    ui.addAnswer("cancel");
    EXPECT_FALSE(session().close(SaveQuestionCaller::MenuClose));
    EXPECT_TRUE(session().isOpen());
    EXPECT_EQ(value("bevetel"), "1800000");
    EXPECT_EQ(form::lockHolderOf(file), system.user);
}

TEST_F(FormSessionTest, TheSecondNewFormTakesTheCachedValuesUntilTheAlgorithmChanges) {
    ASSERT_TRUE(session().newForm(bev));
    EXPECT_FALSE(session().restoredFromCache());
    EXPECT_TRUE(fs::exists(folder / "bev" / "Z0101.chc"));
    EXPECT_EQ(ui.texts("wait").size(), 1u);

    session().closeForm();
    ASSERT_TRUE(session().newForm(bev));
    EXPECT_TRUE(session().restoredFromCache());
    enter("bevetel", "1800000");
    EXPECT_EQ(value("egyenleg"), "369000");  // the table on the income alone

    // A newer algorithm file invalidates the cache.
    const fs::path alg = folder / "bev" / "Z0101.alg";
    fs::last_write_time(alg, fs::last_write_time(alg) + std::chrono::hours(1));
    session().closeForm();
    ASSERT_TRUE(session().newForm(bev));
    EXPECT_FALSE(session().restoredFromCache());
}

TEST_F(FormSessionTest, ADataFileLockedByAnotherUserIsRefusedWithTheHoldersName) {
    const fs::path file = savedDemoForm();
    session().closeForm();
    const pid_t holder = zeno::test::holdInChild([&file] {
        RecordingInteraction childUi;
        static form::DataFileLock lock;
        return lock.lock(form::lockPathOf(file), "masik", childUi);
    });
    ASSERT_GT(holder, 0);
    EXPECT_FALSE(session().openDataFile(file, bev, false));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_FALSE(session().isOpen());
    ASSERT_FALSE(ui.texts("error").empty());
    EXPECT_EQ(ui.texts("error").back(),
              text::W("A nyomtatvány nem nyitható meg, mert masik használja !!!"));
}

TEST_F(FormSessionTest, RecalculationAndExitChecksHonourCalculationsOff) {
    ASSERT_TRUE(session().newForm(bev));
    const std::string before = value("egyenleg");
    session().setCalcOn(false);
    enter("bevetel", "1800000");
    EXPECT_EQ(value("egyenleg"), before);
    EXPECT_FALSE(session().recalculate(false));
    session().setCalcOn(true);
    EXPECT_TRUE(session().recalculate(false));
    EXPECT_EQ(value("egyenleg"), "369000");

    // A field rule fails when its field is left: "#w#" words it as a warning.
    enter("bevetel", "500");
    ASSERT_FALSE(ui.records().empty());
    EXPECT_EQ(ui.records().back().kind, "information");
    EXPECT_EQ(ui.records().back().text,
              text::W("Ezer forint alatti bevétel: kérjük, ellenőrizze!"));
}

TEST_F(FormSessionTest, ClearDataEmptiesTheFormAndKeepsTheDataFile) {
    const fs::path file = savedDemoForm();
    ui.addAnswer("yes");
    ASSERT_TRUE(session().clearData());
    // Its "Igen" destroys the data: "Nem" is the default answer.
    EXPECT_EQ(ui.questionButtons(), std::vector<Buttons>{Buttons::YesNoSafe});
    EXPECT_EQ(value("bevetel"), "");
    EXPECT_EQ(value("nev"), "");
    EXPECT_EQ(session().dataFilePath(), file);
    EXPECT_TRUE(session().internals().dataFile().holdingLock());
}

// The demo return's rules: dates that exist, the period inside one year, the check digits of
// the tax number and the tax identifier; a form that breaks none of them checks clean.
TEST_F(FormSessionTest, TheDemoReturnChecksDatesPeriodAndCheckDigits) {
    struct Case {
        const char* vid;
        const char* typed;
        const char* message;  // UTF-8
    };
    const Case cases[] = {
        {"tol", "20250230", "Az időszak kezdete nem létező dátum!"},
        {"ig", "20251345", "Az időszak vége nem létező dátum!"},
        {"ig", "20260131", "A bevallási időszak kezdete és vége ugyanarra az évre essen!"},
        {"adoszam", "12345678112", "Hibás adószám: az ellenőrző számjegy nem egyezik!"},
        {"adoazonosito", "8123456789",
         "Hibás adóazonosító jel: az ellenőrző számjegy nem egyezik!"},
    };
    const auto itemTexts = [this] {
        session().runCheck();
        std::vector<std::string> texts;
        for (const calc::CheckItem& item : session().viewParts().checks.Items())
            texts.push_back(text::toUtf8(item.text));
        return texts;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(session().newForm(bev));
        enter("nev", "Teszt Elek");
        enter("adoszam", "12345676112");
        enter("adoazonosito", "8123456786");
        enter("tol", "20250101");
        enter("ig", "20251231");
        enter("bevetel", "1800000");
        enter("kelt", "20260115");
        EXPECT_EQ(itemTexts(), std::vector<std::string>{}) << "the clean form";

        enter(c.vid, c.typed);
        const std::vector<std::string> texts = itemTexts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&c](const std::string& t) {
            return t.find(c.message) != std::string::npos;
        })) << testing::PrintToString(texts);
        session().closeForm();
    }
}

// A "vkod.txt" in the current directory hands its first line to every new form's barcode item.
TEST_F(FormSessionTest, NewFormTakesTheBarcodeFromVkodTxt) {
    struct WorkingFolder {
        fs::path before = fs::current_path();
        explicit WorkingFolder(const fs::path& folder) { fs::current_path(folder); }
        ~WorkingFolder() { fs::current_path(before); }
    } working(folder.path());
    writeFile(folder / kBarcodeFileName, "1234567890\r\nmasodik sor\r\n");
    EXPECT_TRUE(session().newForm(bev));
    EXPECT_EQ(value("vonalkod"), "1234567890");
    session().closeForm();
    writeFile(folder / kBarcodeFileName,
              "\r\n1234567890\r\n");  // an empty first line hands nothing
    EXPECT_TRUE(session().newForm(bev));
    EXPECT_EQ(value("vonalkod"), "");
}

// The package gate: a package without its description is refused for filling in; opened for
// viewing it is let through, but its per-form library stays unloaded.
TEST_F(FormSessionTest, APackageThatFailsItsGateOpensOnlyForViewingAndWithoutItsLibrary) {
    const fs::path library = testFormLibrary();
    if (!fs::exists(library)) GTEST_SKIP() << "build calc_test_form_extension for " << library;
    fs::copy_file(library, folder / "bev" / "Z0101.so");

    const fs::path file = savedDemoForm();
    EXPECT_TRUE(session().internals().libraries().EvaluationContext() != nullptr);
    const auto perFormFunction = [this] {
        return session().internals().algorithm().Context().Functions().IsFunctionName("urlap_fv");
    };
    EXPECT_TRUE(perFormFunction());  // the package passed on its own
    session().closeForm();
    EXPECT_FALSE(perFormFunction());

    fs::remove(folder / "bev" / "Z0101.nyk");
    ui.clear();
    EXPECT_FALSE(session().newForm(bev));
    EXPECT_TRUE(session().packageRefused());
    EXPECT_FALSE(session().isOpen());
    EXPECT_EQ(ui.texts("error").size(), 1u);

    ASSERT_TRUE(session().openDataFile(file, bev, true));
    EXPECT_TRUE(session().viewMode());
    EXPECT_TRUE(session().packageUnverified());
    EXPECT_FALSE(session().editable());
    EXPECT_FALSE(perFormFunction());
    EXPECT_EQ(value("bevetel"), "1800000");
}

// ---- the intent methods the window and the runs call ----

// A check item's "go to": the field being edited is left first, then the item's page and its
// instance are shown and the field focused.
TEST_F(FormSessionTest, GoToFieldShowsTheItemsPageAndInstanceAndFocusesTheField) {
    ASSERT_TRUE(session().newForm(bev));
    const FormSession::ViewParts view = session().viewParts();
    enter("nyilatkozat", "X");
    form::TPG& supplement = *view.form.pageByPid("04");
    view.pages.activatePage(supplement);
    enter("tetel_osszeg", "1000");
    ASSERT_TRUE(view.pages.createAfterCurrent());
    // The second instance's item typed into, not yet left.
    ASSERT_TRUE(view.entry.focus(field("tetel_osszeg")));
    for (const char c : std::string("500")) view.entry.keyPress(static_cast<unsigned char>(c));
    form::TPG& first = *view.form.pages().front();

    const calc::FormModelAccess& access = session().internals().access();
    const auto item = access.FindFieldByVid("tetel_osszeg");
    ASSERT_TRUE(item);
    ASSERT_TRUE(session().goToField(*item, 0));
    EXPECT_EQ(view.form.activePage(), &supplement);
    EXPECT_EQ(supplement.CurrentInstance, 0);
    EXPECT_EQ(view.entry.focused(), &field("tetel_osszeg"));
    EXPECT_EQ(value("tetel_osszeg"), "1000");
    EXPECT_EQ(view.pages.instanceValue(1, field("tetel_osszeg").DID()), "500");
    EXPECT_EQ(value("egyenleg"), "-1500");

    // From another page: the item's page comes back with the asked instance.
    view.pages.activatePage(first);
    ASSERT_TRUE(session().goToField(*item, 1));
    EXPECT_EQ(view.form.activePage(), &supplement);
    EXPECT_EQ(supplement.CurrentInstance, 1);
    EXPECT_EQ(value("tetel_osszeg"), "500");
    // A negative instance keeps the shown one.
    ASSERT_TRUE(session().goToField(*access.FindFieldByVid("tetel_osszeg"), -1));
    EXPECT_EQ(supplement.CurrentInstance, 1);

    // A field index outside the form moves nothing.
    ASSERT_TRUE(view.entry.focus(field("tetel_osszeg")));
    for (const calc::FieldIndex outside : {-1, access.FieldCount()}) {
        EXPECT_FALSE(session().goToField(outside, 0)) << outside;
        EXPECT_EQ(view.form.activePage(), &supplement);
        EXPECT_EQ(view.entry.focused(), &field("tetel_osszeg"));
    }
}

TEST_F(FormSessionTest, LeaveFieldRunsTheExitHandlerAndFocusFieldByIdFindsTheField) {
    ASSERT_TRUE(session().newForm(bev));
    form::FieldEntry& entry = session().viewParts().entry;
    const std::uint16_t did = field("bevetel").DID();
    ASSERT_TRUE(session().focusFieldById(did));
    EXPECT_EQ(entry.focused(), &field("bevetel"));
    for (const char c : std::string("1800000")) entry.keyPress(static_cast<unsigned char>(c));
    EXPECT_TRUE(session().leaveField());
    EXPECT_EQ(entry.focused(), nullptr);
    EXPECT_EQ(value("egyenleg"), "369000");
    EXPECT_FALSE(session().leaveField());

    EXPECT_FALSE(session().focusFieldById(0xFFFF));
    session().closeForm();
    EXPECT_FALSE(session().focusFieldById(did));
}

TEST_F(FormSessionTest, CommentIsSavedWithTheDataAndReadBack) {
    options.AlwaysQuerySave = false;  // "modified" tells real changes only
    const fs::path file = savedDemoForm();
    EXPECT_EQ(session().comment(), "");
    EXPECT_FALSE(session().modified());
    session().setComment(text::W("Első változat"));
    EXPECT_EQ(session().comment(), text::W("Első változat"));
    EXPECT_TRUE(session().modified());
    ASSERT_TRUE(session().save());
    EXPECT_FALSE(session().modified());

    session().closeForm();
    ASSERT_TRUE(session().newForm(bev));
    EXPECT_EQ(session().comment(), "");
    session().closeForm();
    ASSERT_TRUE(session().openDataFile(file, bev, false));
    EXPECT_EQ(session().comment(), text::W("Első változat"));
}

TEST_F(FormSessionTest, DisplayedStateFollowsOpeningSavingAndAChangedValue) {
    options.AlwaysQuerySave = false;  // "modified" tells real changes only
    FormDisplayState shown = session().displayedState();
    EXPECT_FALSE(shown.open);
    EXPECT_TRUE(shown.editable);  // no form: nothing is read-only
    EXPECT_FALSE(shown.viewMode);
    EXPECT_FALSE(shown.modified);
    EXPECT_FALSE(shown.hasChecks);
    EXPECT_FALSE(shown.guideExists);

    writeFile(folder / "bev" / "Z0101.pdf", "%PDF-1.4\n");
    const fs::path file = savedDemoForm();
    shown = session().displayedState();
    EXPECT_TRUE(shown.open);
    EXPECT_TRUE(shown.editable);
    EXPECT_FALSE(shown.viewMode);
    EXPECT_FALSE(shown.modified);
    EXPECT_TRUE(shown.calcOn);
    EXPECT_TRUE(shown.hasChecks);
    EXPECT_TRUE(shown.guideExists);

    // A value changed from outside the field entry, as a poll of the data brings it.
    ASSERT_TRUE(session().setFieldValue("korrekcio", "5"));
    EXPECT_TRUE(session().displayedState().modified);
    ASSERT_TRUE(session().save());
    EXPECT_FALSE(session().displayedState().modified);
    session().setCalcOn(false);
    EXPECT_FALSE(session().displayedState().calcOn);
    session().setCalcOn(true);

    session().closeForm();
    ASSERT_TRUE(session().openDataFile(file, bev, true));
    shown = session().displayedState();
    EXPECT_TRUE(shown.open);
    EXPECT_TRUE(shown.viewMode);
    EXPECT_FALSE(shown.editable);
    EXPECT_FALSE(shown.modified);
}

// The screenshot tool's values and the test mode's random fill: values put in, nothing
// calculated until asked.
TEST_F(FormSessionTest, SetFieldValueAndFillRandomlyPutValuesWithoutCalculating) {
    ASSERT_TRUE(session().newForm(bev));
    EXPECT_FALSE(session().setFieldValue("nincs_ilyen", "1"));
    const std::string before = value("egyenleg");
    ASSERT_TRUE(session().setFieldValue("bevetel", "1800000"));
    EXPECT_EQ(value("bevetel"), "1800000");
    EXPECT_EQ(value("egyenleg"), before);

    session().fillRandomly(7);
    EXPECT_NE(value("nev"), "");
    const auto filled = allValues();
    session().closeForm();
    ASSERT_TRUE(session().newForm(bev));
    session().fillRandomly(7);
    EXPECT_EQ(allValues(), filled);
}

TEST_F(FormSessionTest, SaveFieldDefinitionsWritesTheOpenFormsFields) {
    ASSERT_TRUE(session().newForm(bev));
    ui.addAnswer("");  // the file dialog cancelled
    EXPECT_FALSE(session().saveFieldDefinitions(folder.path()));
    ui.addAnswer((folder / "mezok").string());
    ASSERT_TRUE(session().saveFieldDefinitions(folder.path()));
    const auto written = files::readFile(folder / "mezok.CSV");
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(written.value, fieldDefinitionCsv(session().viewParts().form));
}

}  // namespace
}  // namespace zeno::shell
