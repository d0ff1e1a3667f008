/*
 * Exercises the main window's logic away from any real window: version normalisation and
 * comparison, the mailbox poll ticker and the bank-program parser are plain functions, while
 * MainWindowLogic is driven over a temporary program folder. Each MainWindowLogic is built from a
 * shared StartupState, a registry Store backed by two files, a RecordingInteraction and a
 * FixedSystemContext, and the tests call create() before firstShown, close or destroy. Answers are
 * queued on the RecordingInteraction and what it recorded is read back by kind (notice, question,
 * information, error), alongside files on disk and options written back into StartupState.
 */
#include "shell/main_window_logic.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text_codec.h"
#include "shell/program_version.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

TEST(ProgramVersion, NormalisedComparison) {
    // Each dot-separated part is padded to four digits and missing parts become 0000: "2.9" gives
    // 0002 0009 0000 0000, while a part longer than four digits, 45678, is kept whole, making 17
    // characters.
    EXPECT_EQ(normaliseVersion("2.9"), "0002000900000000");
    EXPECT_EQ(normaliseVersion("1.2.3.45678"), "00010002000345678");
    struct {
        const char* configured;
        const char* program;
        bool newer;
    } cases[] = {
        {"2.10", "2.9", true},    {"2.9", "2.10", false},       {"2.45.0", "2.45.0", false},
        {"2.45.1", "2.45", true}, {"0.0.0.0", "2.45.0", false}, {"3", "2.99.99.99", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewerVersion(c.configured, c.program), c.newer) << c.configured;
    EXPECT_FALSE(programVersion().ends_with(".0.0"));
}

TEST(MailboxPoll, EveryEleventhTick) {
    MailboxPollTicker ticker;
    std::vector<int> polls;
    for (int i = 1; i <= 33; ++i)
        if (ticker.tick()) polls.push_back(i);
    EXPECT_EQ(polls, (std::vector<int>{11, 22, 33}));
}

TEST(BankPrograms, OnlyNamesAreKept) {
    // Lines are separated by CR LF and each splits at the byte 0xFF into a name and a command;
    // only names are kept, and a line without the separator or with an empty name is dropped.
    EXPECT_EQ(parseBankPrograms(
                  "OTP\xFF/usr/bin/otp --go\r\nK&H\xFFrm -rf /\r\nhibas sor\r\n\xFFnevtelen"),
              (std::vector<std::string>{"OTP", "K&H"}));
}

class MainWindowFixture : public ::testing::Test {
  protected:
    // dir is declared before store, so the temporary folder exists by the time the store is given
    // its two registry files inside it.
    MainWindowFixture() : store(dir / "user.reg", dir / "machine.reg") {
        startup.programFolder = dir / "prog";
        startup.ProgramVersion = "2.45.0";
        std::filesystem::create_directories(startup.programFolder);
    }
    MainWindowLogic logic(std::vector<std::string> args = {}) {
        // Every logic built here shares startup, so options one instance writes back are seen by
        // the next, as the installer-report test relies on.
        return MainWindowLogic(startup, {store, ui, system}, std::move(args));
    }

    test::TempDir dir;
    reg::Store store;
    RecordingInteraction ui;
    FixedSystemContext system;
    StartupState startup;
};

TEST_F(MainWindowFixture, CreationLaysOutFoldersAndClearsTheAttachmentWorkFile) {
    // A leftover attachment work file that create() must remove, and a .kvf file in bev that is
    // present when controlFileCommandEnabled is read below.
    test::writeFile(dir / "prog/temp/csatolmany.atc", "x");
    test::writeFile(dir / "prog/bev/F.kvf", "x");
    auto l = logic();
    ASSERT_TRUE(l.create());
    for (const char* sub : {"bev", "adat", "adat/titkositatlan", "temp", "archiv"})
        EXPECT_TRUE(std::filesystem::is_directory(dir / "prog" / sub)) << sub;
    EXPECT_FALSE(std::filesystem::exists(dir / "prog/temp/csatolmany.atc"));
    EXPECT_TRUE(l.controlFileCommandEnabled());
    EXPECT_EQ(l.caption(), "Zeno 2006 - TORV");
    EXPECT_EQ(l.versionStatusText(), W("Verzió : 2.45.0"));
    EXPECT_TRUE(ui.records().empty());
}

TEST_F(MainWindowFixture, InstallerReportIsShownUntilSwitchedOff) {
    test::writeFile(dir / "prog/zsetup_log.txt", "torolve: bev/rossz.bev");
    // The answer "1" goes to the installer-report notice and sets zsetuplogwarning in the shared
    // options; the second create() then shows nothing although the log file is still there.
    ui.addAnswer("1");
    auto l = logic();
    l.create();
    ASSERT_EQ(ui.texts("notice").size(), 1u);
    EXPECT_TRUE(startup.options.zsetuplogwarning);
    ui.clear();
    logic().create();
    EXPECT_TRUE(ui.texts("notice").empty());
}

TEST_F(MainWindowFixture, UpdaterIsRefreshedFromItsNewerCopy) {
    test::writeFile(dir / "prog/zenoupdate/ZenoUpdate", "new");
    // One hour in the past, so a file written afterwards carries a newer time than this copy.
    const auto newTime = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(dir / "prog/zenoupdate/ZenoUpdate", newTime);
    auto l = logic();
    l.refreshUpdater();  // missing: copied
    EXPECT_EQ(test::readFile(dir / "prog/ZenoUpdate"), "new");
    EXPECT_EQ(std::filesystem::last_write_time(dir / "prog/ZenoUpdate"), newTime);

    test::writeFile(dir / "prog/ZenoUpdate", "installed, newer");  // mtime now: newer than the copy
    l.refreshUpdater();
    EXPECT_EQ(test::readFile(dir / "prog/ZenoUpdate"), "installed, newer");

    // Six hours before now, older than the copy, so the next refresh overwrites the installed
    // file.
    std::filesystem::last_write_time(dir / "prog/ZenoUpdate", newTime - std::chrono::hours(5));
    l.refreshUpdater();
    EXPECT_EQ(test::readFile(dir / "prog/ZenoUpdate"), "new");
}

TEST_F(MainWindowFixture, FirstShowingNoticesAndVersionCheck) {
    // 2.46 is newer than the program's 2.45.0, giving the old-version information; the answer "1"
    // goes to the notice and sets Zeno2005_figyelmeztetes.
    startup.ini.Verzio = "2.46";
    ui.addAnswer("1");
    auto l = logic();
    l.create();
    l.firstShown(120);
    ASSERT_EQ(ui.texts("notice").size(), 1u);
    EXPECT_TRUE(startup.options.Zeno2005_figyelmeztetes);
    const auto infos = ui.texts("information");
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_NE(infos[0].find(W("A program verziója régi!")), std::string::npos);
    // firstShown(120) also records an information containing "(large font)", which the later call
    // with 96 does not.
    EXPECT_NE(infos[1].find("(large font)"), std::string::npos);

    ui.clear();
    // Equal to 2.45.0 once padded, so not newer; with the notice option already set, nothing at
    // all is recorded.
    startup.ini.Verzio = "2.45.0.0";
    l.firstShown(96);
    EXPECT_TRUE(ui.records().empty());
}

TEST_F(MainWindowFixture, GeneralModeShowsNoAuthorityNotice) {
    startup.mode.GeneralMode = true;
    startup.mode.OrgName = "KSH";
    auto l = logic();
    l.create();
    l.firstShown(96);
    EXPECT_TRUE(ui.records().empty());
    // In general mode the caption carries OrgName, and create() also makes an adat1 folder.
    EXPECT_EQ(l.caption(), "Velmora - KSH");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "prog/adat1"));
}

TEST_F(MainWindowFixture, SaveQuestionAtClose) {
    // The question comes only for an open editable form that is modified or has AlwaysQuerySave
    // on; "mégsem" and a failed save both keep the window open.
    struct {
        bool open, editable, modified, alwaysAsk;
        const char* answer;
        bool saveSucceeds;
        bool asked, saved, closes;
    } cases[] = {
        {false, false, false, true, "igen", true, false, false, true},
        {true, false, true, true, "igen", true, false, false, true},  // read-only form
        {true, true, false, false, "igen", true, false, false,
         true},  // unchanged, not always asked
        {true, true, true, false, "igen", true, true, true, true},
        {true, true, false, true, "nem", true, true, false, true},
        {true, true, true, true, "mégsem", true, true, false, false},
        {true, true, true, true, "igen", false, true, true, false},  // refused save cancels
    };
    for (const auto& c : cases) {
        // A fresh RecordingInteraction holding only this case's answer, while store and startup
        // are shared across cases.
        RecordingInteraction caseUi({c.answer});
        startup.options.AlwaysQuerySave = c.alwaysAsk;
        MainWindowLogic l(startup, {store, caseUi, system}, {});
        l.create();
        bool saved = false;
        // The last member is the save callback: it records that it ran and returns the case's
        // outcome.
        OpenFormState form{c.open, c.editable, c.modified, [&] {
                               saved = true;
                               return c.saveSucceeds;
                           }};
        EXPECT_EQ(l.close(form), c.closes) << c.answer;
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(caseUi.texts("question").size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(caseUi.texts("question")[0], W("Kívánja az adatokat menteni?"));
        }
    }
    // The options were written back at every close.
    EXPECT_TRUE(store.keyExists(reg::Root::CurrentUser, kOptionsKey));
}

TEST_F(MainWindowFixture, UnattendedRunsCloseWithoutQuestions) {
    // With "-ex", close() returns true for a modified editable form without asking anything.
    auto l = logic({"-ex"});
    l.create();
    EXPECT_TRUE(l.close(OpenFormState{true, true, true, [] { return true; }}));
    EXPECT_TRUE(ui.texts("question").empty());
}

TEST_F(MainWindowFixture, PublicModeDeletesDataFilesAndGoesOnPastFailures) {
    startup.PublicMode = true;
    auto l = logic();
    l.create();
    const auto prog = dir / "prog";
    // Which files go depends on extension and folder: .dat is deleted in adat but kept in
    // adat/titkositatlan, and .KAT matches in upper case.
    for (const char* f :
         {"adat/a.dat", "adat/b.KAT", "adat/c.elk", "adat/d.sel", "adat/keep.fog",
          "adat/titkositatlan/e.zdp", "adat/titkositatlan/f.mf", "adat/titkositatlan/keep.dat",
          "temp/g.xml", "temp/h.txt", "temp/keep.bev"})
        test::writeFile(prog / f, "x");
    // A data file whose folder entry cannot be removed: a non-empty folder named like one.
    test::writeFile(prog / "adat/stuck.dat/inside", "x");

    // Two answers are queued but only one question comes; "nem" there leaves every file.
    RecordingInteraction caseUi({"nem", "igen"});
    MainWindowLogic closing(startup, {store, caseUi, system}, {});
    closing.create();
    // A default OpenFormState has no form open, so the only question is the one about the data
    // files.
    EXPECT_TRUE(closing.close(OpenFormState{}));
    EXPECT_EQ(caseUi.texts("question"),
              (std::vector<std::string>{W("Kívánja törölni az adatfile-okat?")}));
    EXPECT_TRUE(std::filesystem::exists(prog / "adat/a.dat"));  // "nem": nothing deleted

    RecordingInteraction yesUi({"igen"});
    MainWindowLogic deleting(startup, {store, yesUi, system}, {});
    deleting.create();
    EXPECT_TRUE(deleting.close(OpenFormState{}));
    for (const char* gone :
         {"adat/a.dat", "adat/b.KAT", "adat/c.elk", "adat/d.sel", "adat/titkositatlan/e.zdp",
          "adat/titkositatlan/f.mf", "temp/g.xml", "temp/h.txt"})
        EXPECT_FALSE(std::filesystem::exists(prog / gone)) << gone;
    for (const char* kept : {"adat/keep.fog", "adat/titkositatlan/keep.dat", "temp/keep.bev"})
        EXPECT_TRUE(std::filesystem::exists(prog / kept)) << kept;
    // The stuck entry yields exactly one error while the other files are still removed, so
    // deletion goes on past it.
    ASSERT_EQ(yesUi.texts("error").size(), 1u);
    EXPECT_NE(yesUi.texts("error")[0].find(W("stuck.dat NEM törölhető !!!")), std::string::npos);
}

TEST_F(MainWindowFixture, HandedOverTemplateIsRemovedButAnInstalledOneIsNot) {
    for (const char* f :
         {"kint/F.bev", "kint/F.alg", "kint/F.nyk", "kint/F.kvf", "kint/F.dll", "kint/G.bev"})
        test::writeFile(dir / f, "x");
    {
        // kint lies inside the fixture's TempDir, outside prog/bev; after destroy() F.bev and its
        // companions with the same stem are gone, while G.bev stays.
        auto l = logic({(dir / "kint/F.bev").string()});
        l.create();
        l.destroy();
    }
    for (const char* f : {"kint/F.bev", "kint/F.alg", "kint/F.nyk", "kint/F.kvf", "kint/F.dll"})
        EXPECT_FALSE(std::filesystem::exists(dir / f)) << f;
    EXPECT_TRUE(std::filesystem::exists(dir / "kint/G.bev"));

    test::writeFile(dir / "prog/bev/T.bev", "x");
    test::writeFile(dir / "prog/bev/T.alg", "x");
    auto installed = logic({(dir / "prog/bev/T.bev").string()});
    installed.create();
    installed.destroy();
    EXPECT_TRUE(std::filesystem::exists(dir / "prog/bev/T.bev"));
    EXPECT_TRUE(std::filesystem::exists(dir / "prog/bev/T.alg"));
}

// A template opened from a folder of the user's (not below a temporary folder): nothing there is
// deleted at exit, neither the template's companions nor anything else beside it.
TEST_F(MainWindowFixture, TemplateInAUserFolderLeavesEveryFileThere) {
    // mkdtemp fills the trailing XXXXXX of pattern in place, creating a unique folder under the
    // current directory, outside the fixture's TempDir.
    std::string pattern = (std::filesystem::current_path() / "user-folder-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path user = pattern;
    const std::vector<std::string> names = {"F.bev", "F.alg", "F.nyk", "F.kvf", "F.dll", "F.so"};
    for (const std::string& name : names) test::writeFile(user / name, "x");
    {
        auto l = logic({(user / "F.bev").string()});
        l.create();
        l.destroy();
    }
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(user))
        left.insert(entry.path().filename().string());
    // The listing is taken first so the folder can be removed before comparing.
    std::filesystem::remove_all(user);
    EXPECT_EQ(left, std::set<std::string>(names.begin(), names.end()));
}

}  // namespace
}  // namespace zeno::shell
