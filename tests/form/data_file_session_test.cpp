/*
 * Exercises the session that binds a form to its data file. The first save picks a new name in
 * DataDir, writes the image and takes a lock beside it, and later saves overwrite the same file.
 * modified() compares the form's current image with the snapshot left by the last save or load.
 * close() releases the lock and forgets both file and snapshot. The tests cover save refusals,
 * failed writes, the save question, locks held by other processes and packages that carry data
 * plus template. Each test drives a Fixture whose clock, user and messages are fixed or recorded.
 */
#include "form/data_file_session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fixtures/data_file/demo_form.h"
#include "form/data_file_lock.h"
#include "form/data_package.h"
#include "form/template_writer.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

namespace fs = std::filesystem;
using test::allValues;
using test::demoForm;
using test::fillDemo;
using text::W;

// A demo form with its session over a temporary data folder, a fixed clock and recorded messages.
struct Fixture {
    // Settings are filled in after all members exist. AlwaysQuerySave is false, so modified()
    // reflects only changed data; the first test shows that setting it true makes modified()
    // always true.
    Fixture() {
        session.settings.DataDir = dir.path();
        session.settings.AlwaysQuerySave = false;
        session.settings.ProgramVersion = "2.45.0";
        session.settings.Caption = "Zeno";
    }
    TNY& form() { return b->form; }
    // Lists what the data folder holds, so a test can check that a save leaves only the data file
    // and its lock.
    std::set<std::string> folderNames() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::unique_ptr<test::FormBuilder> b = demoForm();
    RecordingInteraction ui;
    FixedSystemContext system;
    test::TempDir dir;
    // Declared last because members are built in declaration order, and the session takes the
    // form, ui and system that must already exist.
    DataFileSession session{b->form, ui, system};
};

// Expected lock file bytes: one byte holding the user name's length plus one, a zero byte, the
// name, and a closing zero. For example, "bea" gives 04 00 'b' 'e' 'a' 00.
std::string lockContent(const std::string& user) {
    const std::size_t length = user.size() + 1;
    return std::string{static_cast<char>(length), '\0'} + user + std::string(1, '\0');
}

// Runs `body` in a child process and answers its exit code (-1 when it did not exit).
int inChild(const std::function<int()>& body) {
    // The child leaves through _exit with body's result, so no test teardown or static destructors
    // run twice. The parent answers -1 if fork failed or the child ended by a signal.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(DataFileSession, FirstSaveNamesAndLocksLaterSavesOverwrite) {
    Fixture f;
    fillDemo(f.form());
    // Nothing has been saved or loaded yet, so there is no snapshot and the form counts as
    // modified.
    EXPECT_TRUE(f.session.modified());  // nothing saved yet
    ASSERT_TRUE(f.session.save());
    EXPECT_TRUE(f.ui.records().empty());

    const fs::path file = f.session.CurrentDataFile;
    EXPECT_EQ(file.parent_path(), f.dir.path());
    EXPECT_EQ(file.extension(), ".dat");
    // The stem starts with the form identifier and the filtered taxpayer name, in which the '&'
    // and '.' are dropped and the spaces kept.
    EXPECT_EQ(file.stem().string().rfind("T1_Kiss  Társa Kft_", 0), 0u) << file;
    EXPECT_EQ(test::readFile(file), f.session.snapshot());
    EXPECT_EQ(f.session.snapshot(), f.session.serialize().bytes);
    // The lock sits next to the data file and names the user given by the fixed system context.
    EXPECT_EQ(test::readFile(lockPathOf(file)), lockContent("tesztelek"));
    EXPECT_EQ(lockHolderOf(file), "tesztelek");
    EXPECT_FALSE(f.session.modified());

    // Another day, the same values: not modified. One value changed: modified.
    f.system.local.date = {2026, 3, 1};
    // Only the saving date in the image would differ, and that alone does not count as a change.
    EXPECT_FALSE(f.session.modified());
    f.form().setFieldValue(*f.form().fieldById(test::kNote), "uj");
    EXPECT_TRUE(f.session.modified());

    ASSERT_TRUE(f.session.save());
    EXPECT_EQ(f.session.CurrentDataFile, file);
    EXPECT_EQ(test::readFile(file), f.session.snapshot());
    // The second save overwrites the first file and creates no new one.
    EXPECT_EQ(f.folderNames().size(), 2u);  // the data file and its lock
    EXPECT_FALSE(f.session.modified());

    f.session.settings.AlwaysQuerySave = true;
    EXPECT_TRUE(f.session.modified());

    // close() removes the lock file and clears the current file and snapshot, so the next save
    // would pick a new name.
    f.session.close();
    EXPECT_FALSE(fs::exists(lockPathOf(file)));
    EXPECT_TRUE(f.session.CurrentDataFile.empty());
    EXPECT_TRUE(f.session.snapshot().empty());
}

TEST(DataFileSession, LoadingTakesTheSnapshot) {
    Fixture saved;
    fillDemo(saved.form());
    ASSERT_TRUE(saved.session.save());

    Fixture f;
    int refreshed = 0;
    // Refresh runs once per successful load and never on a failed one.
    f.session.hooks.Refresh = [&refreshed] { ++refreshed; };
    f.session.CurrentDataFile = saved.session.CurrentDataFile;
    const DataLoadResult result = f.session.loadCurrentDataFile();
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(allValues(f.form()), allValues(saved.form()));
    EXPECT_FALSE(f.session.modified());

    // A failed load empties the snapshot and changes nothing else.
    const std::vector<std::string> before = allValues(f.form());
    // A "D2" image is refused as an old format. The refusal still empties the snapshot, so the
    // form would now read as modified.
    EXPECT_FALSE(f.session.load("D2 no longer loadable").ok);
    EXPECT_TRUE(f.session.snapshot().empty());
    EXPECT_EQ(allValues(f.form()), before);
    EXPECT_EQ(refreshed, 1);
}

TEST(DataFileSession, SaveRefusals) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> prepare;
        bool skipAttachmentCheck;
        bool saved;
        std::vector<std::string> messages;  // "kind|text"
    };
    // Points the session at adat.dat and creates a sibling state file with the given extension,
    // which save inspects before writing.
    const auto sibling = [](Fixture& f, const char* extension) {
        f.session.CurrentDataFile = f.dir / "adat.dat";
        test::writeFile(f.dir / (std::string("adat") + extension), "x");
    };
    const std::vector<Case> cases = {
        {"no form identifier",
         [](Fixture& f) { f.form().FormId.clear(); },
         false,
         false,
         {"error|" + W("Nincs megadva a nyomtvány file IDje!\rA mentés NEM lehetséges !!!")}},
        {"already sent",
         [&](Fixture& f) { sibling(f, ".elk"); },
         false,
         false,
         {"information|<elk>"}},
        {"attachments and the encryptor that cannot carry them",
         [&](Fixture& f) {
             // An ".atc" sibling marks the data as having attachments. The hook then says the
             // encryptor cannot carry them, so save refuses with two information messages.
             sibling(f, ".atc");
             f.session.hooks.EncryptorWithoutAttachments = [] { return true; };
         },
         false,
         false,
         {"information|" + W("A csatolmányok kezelése a Java titkosító használatával telepített "
                             "nyomtatványkitöltő program esetén lehetséges!"),
          "information|" +
              W("A művelet nem hajtható végre! A nyomtatvány csatolmányokat tartalmaz.\rKérjük "
                "telepítse újra a Nyomtatványkitöltő programot a JAVA titkosító használatával.")}},
        {"attachment check skipped",
         [&](Fixture& f) {
             // The same setup as before, but save(true) skips the attachment check and the save
             // goes through.
             sibling(f, ".atc");
             f.session.hooks.EncryptorWithoutAttachments = [] { return true; };
         },
         true,
         true,
         {}},
        {"attachments with an encryptor that carries them",
         [&](Fixture& f) {
             sibling(f, ".atc");
             // With an encryptor that carries attachments, the ".atc" sibling does not stop the
             // save.
             f.session.hooks.EncryptorWithoutAttachments = [] { return false; };
         },
         false,
         true,
         {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::vector<std::string> leaves;
        // PageLeave must run exactly once, with the current page "01", whether or not the save is
        // refused. This shows the page is left before any check.
        f.session.hooks.PageLeave = [&leaves](const std::string& pid) { leaves.push_back(pid); };
        c.prepare(f);
        EXPECT_EQ(f.session.save(c.skipAttachmentCheck), c.saved) << c.name;
        EXPECT_EQ(leaves, std::vector<std::string>{"01"}) << c.name;
        std::vector<std::string> messages;
        for (const auto& r : f.ui.records()) {
            // Every message except an error must carry the Caption from the fixture's settings.
            EXPECT_TRUE(r.kind == "error" || r.caption == "Zeno") << c.name;
            messages.push_back(r.kind + "|" + r.text);
        }
        std::vector<std::string> expected = c.messages;
        for (std::string& m : expected) {
            // The expected text names the fixture's own folder, so this placeholder can only be
            // filled once the fixture exists.
            if (m == "information|<elk>") {
                m = "information|" + W("A(z) ") + files::textFromPath(f.dir / "adat.elk") +
                    W(" nyomtatvány már létezik, a mentés nem lehetséges!");
            }
        }
        EXPECT_EQ(messages, expected) << c.name;
        // adat.dat exists only when the case saved and the session was pointed at that name.
        EXPECT_EQ(fs::exists(f.dir / "adat.dat"),
                  c.saved && f.session.CurrentDataFile == f.dir / "adat.dat")
            << c.name;
    }
}

// A write that fails part-way (the file-size limit stands in for a full disk) is reported and
// leaves the saved file as it was.
TEST(DataFileSession, FailedWriteKeepsTheOldFile) {
    Fixture f;
    fillDemo(f.form());
    ASSERT_TRUE(f.session.save());
    const fs::path file = f.session.CurrentDataFile;
    const std::string old = test::readFile(file);
    f.form().setFieldValue(*f.form().fieldById(test::kNote), std::string(5000, 'n'));

    // Runs in a child so the file-size limit stays out of the test process. SIGXFSZ is ignored so
    // that writing past the limit returns an error instead of killing the child.
    const int result = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit is the old image's size plus 100 bytes, and the 5000-byte note pushes the new
        // image well past it.
        const rlimit limit{static_cast<rlim_t>(old.size() + 100),
                           static_cast<rlim_t>(old.size() + 100)};
        // Each non-zero return names the check that failed, and 10 means the limit could not be
        // set.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        if (f.session.save()) return 1;
        const std::vector<std::string> errors = f.ui.texts("error");
        if (errors.size() != 1 || errors[0].find(W(" mentésekor !")) == std::string::npos) return 2;
        if (errors[0].find(W("A korábbi állomány változatlan maradt.")) == std::string::npos)
            return 3;
        // The snapshot still holds the old bytes, so the unsaved edit keeps counting as modified.
        return f.session.snapshot() == old ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
    // The parent checks the disk after the child ended: the old file is byte-for-byte intact.
    EXPECT_EQ(test::readFile(file), old);
    EXPECT_EQ(f.folderNames().size(), 2u);  // no temporary file is left behind
}

TEST(DataFileSession, AskToSave) {
    struct Case {
        const char* name;
        bool editable;
        bool xmlCheck;
        const char* answer;  // nullptr: no question expected
        bool proceed;
        bool saved;
        bool editableAfter;
    };
    const Case cases[] = {
        {"yes saves", true, false, "igen", true, true, true},
        {"no goes on", true, false, "nem", true, false, true},
        {"cancel stops", true, false, "megsem", false, false, true},
        {"read-only form", false, false, nullptr, true, false, false},
        {"held by the XML check, cancelled", false, true, "megsem", false, false, true},
        {"held by the XML check, saved", false, true, "igen", true, true, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        fillDemo(f.form());
        f.form().Editable = c.editable;
        int ended = 0;
        // XmlCheckHolds reports that an XML check has made the form read-only. The table shows
        // that answering yes saves and leaves the form read-only, while cancelling makes it
        // editable again.
        f.session.hooks.XmlCheckHolds = [&c] { return c.xmlCheck; };
        f.session.hooks.EndXmlCheck = [&ended] { ++ended; };
        // Queues the answer the recorded question will get. A null answer means the session must
        // not ask.
        if (c.answer != nullptr) f.ui.addAnswer(c.answer);
        EXPECT_EQ(f.session.askToSave(), c.proceed) << c.name;
        const std::vector<std::string> questions = f.ui.texts("question");
        EXPECT_EQ(questions.size(), c.answer != nullptr ? 1u : 0u) << c.name;
        if (!questions.empty()) {
            EXPECT_EQ(questions[0], W("Kívánja az adatokat menteni?")) << c.name;
        }
        EXPECT_EQ(!f.session.CurrentDataFile.empty(), c.saved) << c.name;
        EXPECT_EQ(f.form().Editable, c.editableAfter) << c.name;
        // EndXmlCheck runs once, only when the XML check held the form and the question was
        // cancelled.
        EXPECT_EQ(ended, c.xmlCheck && !c.proceed ? 1 : 0) << c.name;
    }

    // Nothing modified since the save: no question.
    Fixture f;
    fillDemo(f.form());
    ASSERT_TRUE(f.session.save());
    // Right after a save nothing is modified, so askToSave proceeds without asking.
    EXPECT_TRUE(f.session.askToSave());
    EXPECT_TRUE(f.ui.texts("question").empty());
}

TEST(DataFileSession, LockIsSeenByOthersAndTakenOverWhenItsHolderDies) {
    Fixture f;
    const fs::path file = f.dir / "adat.dat";
    // Static: the child keeps the lock until it is killed.
    const pid_t child = zeno::test::holdInChild([&] {
        // These are static so the lock survives the lambda's return; the child holds it until it
        // is killed.
        static RecordingInteraction ui;
        static DataFileLock lock;
        return lock.lock(lockPathOf(file), W("Másik Máté"), ui);
    });
    ASSERT_GT(child, 0);

    EXPECT_EQ(lockHolderOf(file), W("Másik Máté"));
    // A lock held by another living process refuses the session's lock. The error names the lock
    // file and shows the holder on its own line.
    EXPECT_FALSE(f.session.lockDataFile(file));
    // The message names the reason on a line of its own.
    EXPECT_EQ(f.ui.texts("error"),
              std::vector<std::string>{W("Hiba a(z) ") + files::textFromPath(lockPathOf(file)) +
                                       W(" létrehozásakor !\rA zárolást más tartja: ") +
                                       files::textFromPath(lockPathOf(file))});

    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // A killed holder leaves its lock file behind.
    ASSERT_TRUE(fs::exists(lockPathOf(file)));
    // lockHolderOf finds no living holder and answers nullopt, and that call itself deletes the
    // stale file.
    EXPECT_EQ(lockHolderOf(file), std::nullopt);
    EXPECT_FALSE(fs::exists(lockPathOf(file)));  // the stale file is removed by the look
    // With the stale file gone, the session takes the lock under its own user.
    EXPECT_TRUE(f.session.lockDataFile(file));
    EXPECT_EQ(lockHolderOf(file), "tesztelek");
}

TEST(DataFileSession, LockFileOfFilesElsewhereLiesInTempDir) {
    test::TempDir temp;
    RecordingInteraction ui;
    // A lock for a file outside the data folder is placed in the given folder instead, named after
    // the file's stem with ".lck".
    TLockFile lock(temp.path());
    ASSERT_TRUE(lock.lock("/somewhere/else/kivonat.xml", "bea", ui));
    EXPECT_TRUE(lock.holding());
    EXPECT_EQ(lock.LockPath(), temp / "kivonat.lck");
    EXPECT_EQ(lock.LockedFile(), fs::path("/somewhere/else/kivonat.xml"));
    EXPECT_EQ(test::readFile(temp / "kivonat.lck"), lockContent("bea"));
    lock.release();
    EXPECT_FALSE(lock.holding());
    EXPECT_FALSE(fs::exists(temp / "kivonat.lck"));
}

TEST(DataFileSession, PackagesWriteAndReadBack) {
    Fixture f;
    fillDemo(f.form());
    const fs::path templateFile = f.dir / "T1.bev";
    test::writeFile(templateFile, writeTemplate(f.form(), f.system.localNow(), true));
    const std::string templateBytes = test::readFile(templateFile);
    // writePackage bundles the current data image with the template bytes into a ".zdp" file. That
    // file becomes the current data file, is locked, and leaves the form unmodified.
    ASSERT_TRUE(f.session.writePackage(templateFile));
    const fs::path package = f.session.CurrentDataFile;
    EXPECT_EQ(package.extension(), ".zdp");
    EXPECT_TRUE(fs::exists(lockPathOf(package)));
    EXPECT_FALSE(f.session.modified());

    const std::string bytes = test::readFile(package);
    EXPECT_EQ(bytes, buildPackage(f.session.snapshot(), templateBytes));
    EXPECT_TRUE(checkPackage(package).ok);

    TNY viewed;
    DataFileExtras extras;
    const PackageResult read = readPackage(viewed, package, &extras);
    ASSERT_TRUE(read.ok) << text::toUtf8(read.message);
    // A form read from a package comes back read-only.
    EXPECT_FALSE(viewed.Editable);
    EXPECT_EQ(viewed.FormId, "T1");
    EXPECT_EQ(nyParams(viewed, extras), nyParams(f.form(), f.session.extras));
    EXPECT_EQ(DynamicPages(viewed).instanceValue(2, test::kValue), "300");

    // The refusals, with the form left empty when a part does not load.
    const auto withTrailer = [&bytes](std::uint64_t dataSize, std::uint64_t templateSize) {
        std::string changed = bytes.substr(0, bytes.size() - kPackageTrailer);
        for (const std::uint64_t size : {dataSize, templateSize}) {
            for (int i = 0; i < 8; ++i) changed += static_cast<char>((size >> (8 * i)) & 0xFF);
        }
        return changed;
    };
    // For example, "one byte short" declares a template one byte shorter than the bytes present.
    // "high half set" adds 2^32 to the data size, so the sizes no longer match the file.
    const std::uint64_t dataSize = f.session.snapshot().size();
    const std::uint64_t templateSize = templateBytes.size();
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    std::string damaged = bytes;
    // Changing the data part's marker to "D2" keeps the framing valid, but the data part is
    // refused.
    damaged[1] = '2';  // a data part that does not load
    const std::vector<Case> cases = {
        {"one byte short", withTrailer(dataSize, templateSize - 1), W("Helytelen file formátum!")},
        {"high half set", withTrailer(dataSize + (1ull << 32), templateSize),
         W("Helytelen file formátum!")},
        {"shorter than a trailer", "D4", W("Helytelen file formátum!")},
        {"damaged data", damaged, W("A file-on belül az adatok megsérültek!")},
        {"damaged template", withTrailer(dataSize + templateSize, 0),
         W("A file-on belül az adatok megsérültek!")},
    };
    for (const Case& c : cases) {
        const fs::path file = f.dir / "rossz.zdp";
        test::writeFile(file, c.bytes);
        TNY form;
        const PackageResult result = readPackage(form, file);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        // Every refusal leaves the target form with no pages at all.
        EXPECT_TRUE(form.pages().empty()) << c.name;
        if (c.message == W("Helytelen file formátum!")) {
            // Framing errors are caught by checkPackage as well, with the same message.
            EXPECT_EQ(checkPackage(file).message, c.message) << c.name;
        }
    }
    TNY form;
    EXPECT_EQ(readPackage(form, f.dir / "nincs.zdp").message, W("A file nem található!"));
    EXPECT_EQ(checkPackage(f.dir / "nincs.zdp").message, W("A file nem található!"));
}

}  // namespace
}  // namespace zeno::form
