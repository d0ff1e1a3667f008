/*
 * Drives Startup over a temporary program folder, with a registry store kept in two files inside
 * it, a recording interaction and a fixed system context. The tests follow a start step by step.
 * First the required-library check, which stops at the first missing file. Then the legacy
 * zeno.ini options, which are turned into registry values unless the file can't be read. Last, the
 * encryption self-test, which runs the zarvex script written here under a time-out. Every Startup
 * a test builds shares the same store and ui, so a later start sees what an earlier one wrote and
 * answered.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using namespace std::chrono_literals;
using text::W;

class StartupFixture : public ::testing::Test {
  protected:
    // Members are built in declaration order, so dir exists before store is given the two .reg
    // paths inside it; moving store above dir would hand it paths in a directory not yet made.
    StartupFixture() : store(dir / "user.reg", dir / "machine.reg") {}

    void requiredLibraries() {
        // A one-byte file per name in kRequiredLibraries is enough for the library check to pass
        // in the tests below.
        for (const char* lib : kRequiredLibraries) test::writeFile(dir / "prog" / lib, "x");
    }
    void encryptionProgram(const std::string& script) {
        const auto path = dir / "prog/zarvex/zarvex";
        test::writeFile(path, "#!/bin/sh\n" + script + "\n");
        // owner_all replaces the mode bits, so the script is readable, writable and runnable by
        // its owner; a file written without this step is not executable, which is the case tested
        // further down.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // Each call builds a new Startup over the same store, ui and system, so options written by one
    // run are what the next run reads.
    Startup startup() { return Startup(dir / "prog", {store, ui, system}); }

    test::TempDir dir;
    reg::Store store;
    RecordingInteraction ui;
    FixedSystemContext system;
};

TEST_F(StartupFixture, MissingLibraryIsReportedInOrderAndEndsTheStart) {
    std::filesystem::create_directories(dir / "prog");
    Startup s = startup();
    // With no library at all, run stops at the first entry of kRequiredLibraries and shows exactly
    // one error naming it.
    EXPECT_FALSE(s.run({}));
    EXPECT_EQ(
        ui.texts("error"),
        (std::vector<std::string>{W("A(z) libpdfenc.so futáshoz szükséges fájl hiányzik!\r A hiba "
                                    "elhárításához telepítse újra az ZENO-et!")}));

    test::writeFile(dir / "prog/libpdfenc.so", "x");
    ui.clear();
    // Once that library exists the check names the next one, libeuvat.so, again in a single error:
    // missing files are reported one per start, in list order.
    EXPECT_FALSE(startup().checkRequiredLibraries());
    ASSERT_EQ(ui.texts("error").size(), 1u);
    EXPECT_NE(ui.texts("error")[0].find("libeuvat.so"), std::string::npos);
}

TEST_F(StartupFixture, OptionsAreConvertedWrittenBackAndRead) {
    requiredLibraries();
    test::writeFile(dir / "prog/zeno.ini", "[Options]\r\nOnExit=0\r\nPublikus=1\r\n");
    // An empty file named teszt in the program folder is enough to turn TestMode on.
    test::writeFile(dir / "prog/teszt", "");
    Startup s = startup();
    ASSERT_TRUE(s.run({}));
    EXPECT_FALSE(s.state().options.OnExit);
    EXPECT_TRUE(s.state().PublicMode);
    EXPECT_TRUE(s.state().TestMode);
    EXPECT_EQ(s.state().ProgramVersion.find(".0.0"), std::string::npos);
    // Every option exists after the start, with the converted legacy value.
    EXPECT_EQ(store.readDword(reg::Root::CurrentUser, kOptionsKey, "OnExit"), 0u);
    // AlwaysQuerySave and FileMaszk are absent from the ini, so these are the defaults written
    // back: 1 and "13".
    EXPECT_EQ(store.readDword(reg::Root::CurrentUser, kOptionsKey, "AlwaysQuerySave"), 1u);
    EXPECT_EQ(store.readString(reg::Root::CurrentUser, kOptionsKey, "FileMaszk"), "13");

    // An option already in the registry wins over the legacy key of a not yet converted file.
    ASSERT_TRUE(store.write(reg::Root::CurrentUser, kOptionsKey, "PrintBW", reg::Value::dword(1)));
    test::writeFile(dir / "prog/zeno.ini", "[Options]\r\nPrintBW=0\r\n");
    Startup again = startup();
    ASSERT_TRUE(again.run({}));
    EXPECT_TRUE(again.state().options.PrintBW);
}

// A zeno.ini that exists but cannot be read is never converted over: the start goes on with the
// defaults, says why, and leaves the file as it was.
TEST_F(StartupFixture, UnreadableZenoIniIsLeftAloneAndReported) {
    requiredLibraries();
    const auto ini = dir / "prog/zeno.ini";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"over the size cap (sparse)",
         [&] {
             test::writeFile(ini, "[Options]\r\nOnExit=0\r\n");
             // resize_file grows the file to 17 MiB without writing data, so the case is over the
             // size cap but stays quick.
             std::filesystem::resize_file(ini, 17u * 1024 * 1024);
         }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file, the regular file or the FIFO, before the next one is
        // made at the same path.
        std::filesystem::remove(ini);
        c.make();
        struct stat before {};
        // lstat records inode, size, mode and modification time so the comparison after the run
        // proves the file was neither rewritten nor replaced.
        ASSERT_EQ(::lstat(ini.c_str(), &before), 0);
        ui.clear();
        Startup s = startup();
        ASSERT_TRUE(s.run({}));
        EXPECT_TRUE(s.state().options.OnExit) << "the default, not the unread legacy key";
        const std::vector<std::string> warnings = ui.texts("warning");
        ASSERT_EQ(warnings.size(), 1u);
        // rfind with position 0 is a prefix test: the single warning must begin with this text.
        EXPECT_EQ(warnings[0].rfind(W("A zeno.ini nem olvasható vagy nem írható"), 0), 0u);
        EXPECT_NE(warnings[0].find(text::W("zeno.ini")), std::string::npos);
        struct stat after {};
        ASSERT_EQ(::lstat(ini.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "user.reg")) << "the options are still saved";
}

TEST_F(StartupFixture, EncryptionSelfTest) {
    requiredLibraries();
    struct {
        const char* script;
        bool works;
    } cases[] = {
        {"[ \"$1\" = -cmd ] && [ \"$2\" = test ] && exit 0; exit 3", true},
        {"exit 1", false},
        {"sleep 30", false},  // a hang counts as a failure after the time-out
    };
    for (const auto& c : cases) {
        encryptionProgram(c.script);
        RecordingInteraction caseUi;
        Startup s(dir / "prog", {store, caseUi, system});
        // A 300 ms time-out keeps the sleeping case short; only the first script, which exits 0
        // for the arguments -cmd test and 3 for anything else, counts as working.
        EXPECT_EQ(s.runEncryptionSelfTest(300ms), c.works) << c.script;
        // A failing self-test gives a notice and never an error; caseUi is new for each case so
        // notices don't add up across cases.
        EXPECT_EQ(caseUi.texts("notice").empty(), c.works) << c.script;
        EXPECT_TRUE(caseUi.texts("error").empty());
    }
}

TEST_F(StartupFixture, EncryptionWarningCanBeSwitchedOff) {
    requiredLibraries();
    encryptionProgram("exit 1");
    // The queued answer "1" stands for the ticked box; the warning then stores
    // Zeno_jre_error_no_query=1, checked below.
    ui.addAnswer("1");  // tick "Többet ne jelenjen meg ez az üzenet"
    Startup s = startup();
    EXPECT_FALSE(s.runEncryptionSelfTest(2s));
    ASSERT_EQ(ui.records().size(), 1u);
    EXPECT_EQ(ui.records()[0].caption, W("Figyelmeztetés"));
    EXPECT_NE(ui.records()[0].text.find(W("A Java titkosító nem működőképes!")), std::string::npos);
    EXPECT_EQ(store.readDword(reg::Root::CurrentUser, kOptionsKey, "Zeno_jre_error_no_query"), 1u);

    ui.clear();
    Startup quiet = startup();
    // initOptions loads the stored flag; with it set, the same failing self-test records nothing
    // at all.
    quiet.initOptions();
    EXPECT_FALSE(quiet.runEncryptionSelfTest(2s));
    EXPECT_TRUE(ui.records().empty());
}

TEST_F(StartupFixture, EncryptionProgramThatCannotStartIsReported) {
    requiredLibraries();
    test::writeFile(dir / "prog/zarvex/zarvex", "not a program");  // not executable
    Startup s = startup();
    EXPECT_FALSE(s.runEncryptionSelfTest(2s));
    // A file that can't be started gives one error with this prefix, plus the same single notice
    // as a program that runs and fails.
    ASSERT_EQ(ui.texts("error").size(), 1u);
    EXPECT_EQ(ui.texts("error")[0].rfind(W("Hiba a kliens oldali titkosító meghívása során\r"), 0),
              0u);
    EXPECT_EQ(ui.texts("notice").size(), 1u);
}

TEST_F(StartupFixture, OversizedEncryptionProgramIsNotRun) {
    requiredLibraries();
    encryptionProgram("exit 0");
    // At 5,000,000 bytes the program is not run: the self-test fails without any message.
    std::filesystem::resize_file(dir / "prog/zarvex/zarvex", 5'000'000);
    Startup s = startup();
    EXPECT_FALSE(s.runEncryptionSelfTest(2s));
    EXPECT_TRUE(ui.records().empty());
}

}  // namespace
}  // namespace zeno::shell
