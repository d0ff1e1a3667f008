// The mailbox's files: states by extension, opening by the vixa switch, the log, the duplicate
// check, the hand-over of a package, the end of a marking and the withdrawal of a mark.
#include "submission/mailbox.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "mailbox_fixture.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "submission/mailbox_files.h"
#include "submission/submission_state.h"

namespace zeno::submission {
namespace {

using test::MailboxTest;
using text::W;
using zeno::test::readFile;
using zeno::test::writeFile;

// One row: a path, the state its extension gives, and the status panel text expected for that
// state.
struct StateCase {
    const char* file;
    SubmissionState state;
    const char* panel;  // UTF-8
};

class StateByExtension : public testing::TestWithParam<StateCase> {};

// Only the Editable state leaves the form editable; every other state locks it.
TEST_P(StateByExtension, GivesTheStatusPanelAndEditable) {
    const StateCase& c = GetParam();
    EXPECT_EQ(SubmissionStateOf(c.file), c.state);
    const SubmissionStateView view = SetSubmissionState(c.state);
    EXPECT_EQ(view.statusPanel, W(c.panel));
    EXPECT_EQ(view.editable, c.state == SubmissionState::Editable);
}

// Extensions are compared without regard to case (".KAT", ".Elk"); an unknown extension or none at
// all falls back to Editable.
INSTANTIATE_TEST_SUITE_P(
    Table, StateByExtension,
    testing::Values(StateCase{"/a/x.dat", SubmissionState::Editable, "Státusz : Módosítható"},
                    StateCase{"/a/x.KAT", SubmissionState::Marked, "Státusz : Küldésre megjelölt"},
                    StateCase{"/a/x.Elk", SubmissionState::Sent, "Státusz : Elküldött"},
                    StateCase{"/a/x.fog", SubmissionState::Received, "Státusz : Fogadott"},
                    StateCase{"/a/x.hib", SubmissionState::Rejected, "Státusz : Hibás"},
                    StateCase{"/a/x.txt", SubmissionState::Editable, "Státusz : Módosítható"},
                    StateCase{"/a/x", SubmissionState::Editable, "Státusz : Módosítható"}));

// Adds a helper that lays out a package in temp as the packaging step would.
class Mailbox : public MailboxTest {
  protected:
    // A package beside its XML file in the temporary folder, as the packaging leaves it.
    std::filesystem::path package(const std::string& name) {
        // envelopeOf and encryptedOf give the companion names beside the XML; the marking test
        // finds them again as fo.mf and fo.kr.
        const auto xml = dir / "temp" / (name + ".xml");
        writeFile(xml, "<xml/>");
        writeFile(envelopeOf(xml), "mf");
        writeFile(encryptedOf(xml), "kr");
        return xml;
    }
};

// The ini's vixa entry decides the opening: at -1 nothing is read and the ini stays as it was;
// when absent, the folders are found through the registry's PostaDir value and vixa is written
// back as 1.
TEST_F(Mailbox, OpeningFollowsTheVixaSwitch) {
    const auto ini = dir / "prog" / "zeno.ini";
    reg::Store registry(dir / "user.reg", dir / "machine.reg");
    registry.write(reg::Root::LocalMachine, "SOFTWARE\\TORV\\VIXA", "PostaDir",
                   reg::Value::string(files::textFromPath(dir / "posta")));

    writeFile(ini, "[Options]\r\nvixa=-1\r\n");
    MailboxOpening opening = OpenMailbox(ini, registry, data(""), dir / "archiv", false, false, ui);
    EXPECT_FALSE(opening.read);
    EXPECT_FALSE(opening.folders.available);
    EXPECT_EQ(readFile(ini), "[Options]\r\nvixa=-1\r\n");

    writeFile(ini, "[Options]\r\n");
    opening = OpenMailbox(ini, registry, data(""), dir / "archiv", false, false, ui);
    EXPECT_TRUE(opening.read);
    EXPECT_TRUE(opening.folders.available);
    EXPECT_EQ(opening.folders.encryptedOutbox, dir / "posta" / "KR" / "Kuldendo");
    EXPECT_EQ(IniFile::load(ini).value.readInteger("Options", "vixa", 0), 1);
    EXPECT_TRUE(ui.records().empty());

    // Without kuld the folders are not available and one installation error is shown.
    std::filesystem::remove_all(dir / "posta" / "kuld");
    opening = OpenMailbox(ini, registry, data(""), dir / "archiv", false, false, ui);
    EXPECT_FALSE(opening.folders.available);
    EXPECT_EQ(ui.texts("error"), std::vector<std::string>{
                                     W("Az ZENO nem megfelelően telepített,\rkérem telepítse újra "
                                       "rendszergazdaként!")});
    // With the fifth argument true the same failure shows no error, so the count stays at one.
    OpenMailbox(ini, registry, data(""), dir / "archiv", true, false, ui);
    EXPECT_EQ(ui.texts("error").size(), 1u);
}

// Folders under the posta root are found without regard to case and returned as they are named on
// disk.
TEST_F(Mailbox, FoldersAreFoundWithoutRegardToCase) {
    std::filesystem::remove_all(dir / "posta" / "KR");
    std::filesystem::create_directories(dir / "posta" / "kr" / "kuldendo");
    EXPECT_EQ(
        mailboxFolders(files::textFromPath(dir / "posta"), data(""), dir.path()).encryptedOutbox,
        dir / "posta" / "kr" / "kuldendo");
}

// 999 old lines, a header and the new entries exceed kSubmissionLogLines, so the oldest lines are
// dropped from the front and the file begins at "old 5".
TEST_F(Mailbox, TheLogKeepsTheLastThousandLines) {
    std::string old;
    for (int i = 0; i < 999; ++i) old += "old " + std::to_string(i) + "\r\n";
    writeFile(log.file(), old);
    ASSERT_TRUE(log.AppendSubmissionLog("first"));
    ASSERT_TRUE(log.AppendSubmissionLog(W("második")));
    ASSERT_TRUE(log.AppendSubmissionLog("DAT->KAT /a/x.kat", 4));
    const std::vector<std::string> lines = splitLines(logText());
    ASSERT_EQ(lines.size(), kSubmissionLogLines);
    EXPECT_EQ(lines[0], "old 5");
    // The header comes before the first entry and holds the fixed context's user and host, the
    // fixed clock's time, and the handle and version given to SubmissionLog.
    EXPECT_EQ(lines[994], text::toUtf8(W("tesztelek@tesztgep dátum : 2026.01.15 10:30:00 Handle : "
                                         "4242 Verzio : 6.1.0")));
    // Each entry gets a trailing space, and a number given as the second argument follows it in
    // parentheses.
    EXPECT_EQ(lines[995], "first ");
    EXPECT_EQ(lines[997], text::toUtf8(W("második ")));
    EXPECT_EQ(lines.back(), "DAT->KAT /a/x.kat (4)");
    // The file still ends with a CRLF after trimming.
    EXPECT_EQ(logText().substr(logText().size() - 2), "\r\n");
}

// Parent and forked child append 40 lines each at the same time; every line must be found, so
// appends from separate processes must not overwrite each other.
TEST_F(Mailbox, TwoAppendingProcessesLoseNoEntry) {
    constexpr int kEach = 40;
    // The child appends through its fork-time copy of the fixture's log and leaves with _exit,
    // which skips the test framework's teardown and the fixture's destructors.
    const pid_t child = ::fork();
    if (child == 0) {
        for (int i = 0; i < kEach; ++i) log.AppendSubmissionLog("child");
        ::_exit(0);
    }
    for (int i = 0; i < kEach; ++i) log.AppendSubmissionLog("parent");
    ::waitpid(child, nullptr, 0);
    const std::vector<std::string> lines = splitLines(logText());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "child "), kEach);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "parent "), kEach);
}

// Stems found under more than one state, or in both adat and archiv, are reported without regard
// to case: "a" as .dat and .kat, "b" as .elk and archived .fog; c.sel does not make "c" a
// duplicate.
TEST_F(Mailbox, DuplicateNamesAcrossStatesAndFoldersAreReported) {
    writeFile(data("a.dat"), "x");
    writeFile(data("A.kat"), "x");
    writeFile(dir / "archiv" / "b.fog", "x");
    writeFile(data("b.elk"), "x");
    writeFile(data("c.dat"), "x");
    writeFile(data("c.sel"), "x");

    EXPECT_EQ(checkDuplicateNames(mailbox), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ui.texts("warning").at(0),
              W("Figyelem!\rTöbb azonos nevü file van az adat vagy az archiv könyvtárban!\rA file "
                "neve: a\rKérem, törölje a .kat kiterjesztésű file-t!"));
    // Besides the warning, the log receives its own entry for the duplicate.
    EXPECT_NE(logText().find(text::toUtf8(W("File átnevezesi hiba "))), std::string::npos);
}

TEST_F(Mailbox, MarkingHandsThePackageOverAndMarksTheFormWithItsSubForms) {
    writeFile(data("fo.dat"), "x");
    writeFile(data("al.dat"), "x");
    writeFile(data("fo.sel"), "al.dat\r\n");
    std::filesystem::create_directories(dir / "adat" / "csatolmany");
    writeFile(dir / "adat" / "csatolmany" / "fo.cst", "cst");

    const RenameOutcome outcome = completeMarking(mailbox, data("fo.dat"), package("fo"));
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.dataFile, data("fo.kat"));
    // The pairing list holds the sub-forms' new names.
    EXPECT_EQ(outcome.pairing, std::vector<std::string>{"al.kat"});
    EXPECT_TRUE(exists(data("al.kat")));
    EXPECT_EQ(readFile(encrypted("fo.kr")), "kr");
    for (const char* name : {"fo.xml", "fo.mf", "fo.cst"})
        EXPECT_TRUE(exists(dir / "adat" / "titkositatlan" / name)) << name;
    // The package is moved out of temp, not copied.
    EXPECT_FALSE(exists(dir / "temp" / "fo.kr"));
    EXPECT_NE(logText().find("DAT->KAT " + data("fo.kat").string()), std::string::npos);
    // The confirmation names the package in the outbox and the unencrypted XML.
    EXPECT_EQ(ui.records().at(0).text,
              W("Az elküldendő adatokat tartalmazó file létrehozása megtörtént\rElérési útja: ") +
                  files::textFromPath(encrypted("fo.kr")) +
                  W("\rA titkosítatlan file elérési útja:") +
                  files::textFromPath(dir / "adat" / "titkositatlan" / "fo.xml"));
}

// A missing .kr stops the marking before any rename, with a single error.
TEST_F(Mailbox, AMissingEncryptedFileStopsTheMarking) {
    writeFile(data("fo.dat"), "x");
    const auto xml = package("fo");
    std::filesystem::remove(encryptedOf(xml));
    EXPECT_FALSE(completeMarking(mailbox, data("fo.dat"), xml).ok);
    EXPECT_EQ(ui.texts("error"), std::vector<std::string>{W("A titkosított file nem jött létre!")});
    EXPECT_TRUE(exists(data("fo.dat")));
}

// A plain file named KR stands where the outbox folder belongs, so the package cannot be placed:
// the form stays .dat and the .kr stays in temp.
TEST_F(Mailbox, AnOutboxThatCannotTakeThePackageStopsTheMarking) {
    writeFile(data("fo.dat"), "x");
    std::filesystem::remove_all(dir / "posta" / "KR");
    writeFile(dir / "posta" / "KR", "a file where the folder should be");
    EXPECT_FALSE(completeMarking(mailbox, data("fo.dat"), package("fo")).ok);
    EXPECT_TRUE(exists(data("fo.dat")));
    EXPECT_TRUE(exists(dir / "temp" / "fo.kr"));
}

// An existing fo.kat blocks the rename; the package already moved is taken back out, so no .kr is
// left in the outbox.
TEST_F(Mailbox, AFailedRenameToMarkedTakesThePackageBack) {
    writeFile(data("fo.dat"), "x");
    writeFile(data("fo.kat"), "an older marked form");
    EXPECT_FALSE(completeMarking(mailbox, data("fo.dat"), package("fo")).ok);
    EXPECT_TRUE(exists(data("fo.dat")));
    EXPECT_EQ(readFile(data("fo.kat")), "an older marked form");
    EXPECT_FALSE(exists(encrypted("fo.kr")));
}

// The pairing file takes the sub-form back to .dat with the main form; once the question is
// answered "igen", the .kr and the unencrypted XML are deleted.
TEST_F(Mailbox, WithdrawalBeforeTheClientTookThePackage) {
    writeFile(data("fo.kat"), "x");
    writeFile(data("al.kat"), "x");
    writeFile(data("fo.sel"), "al.kat\r\n");
    writeFile(encrypted("fo.kr"), "kr");
    writeFile(dir / "adat" / "titkositatlan" / "fo.xml", "xml");
    // Queued answers are given to the questions in the order they are asked.
    ui.addAnswer("igen");

    // With the third argument false the withdrawal goes on to its question; with true, as in the
    // sub-form test, it is refused before asking.
    const RenameOutcome outcome = WithdrawMark(mailbox, data("fo.kat"), false);
    ASSERT_TRUE(outcome.ok);
    EXPECT_TRUE(exists(data("fo.dat")));
    EXPECT_TRUE(exists(data("al.dat")));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "posta" / "KR" / "Kuldendo"));
    EXPECT_FALSE(exists(dir / "adat" / "titkositatlan" / "fo.xml"));
    EXPECT_EQ(ui.texts("question"),
              std::vector<std::string>{W("Visszavonja a nyomtatvány megjelölését?")});
    EXPECT_NE(logText().find("KAT->DAT "), std::string::npos);
}

// With no .kr in the outbox the form counts as already taken, so it stays marked and an error is
// shown.
TEST_F(Mailbox, WithdrawalAfterTheClientTookThePackageIsRefused) {
    writeFile(data("fo.kat"), "x");
    ui.addAnswer("igen");
    EXPECT_FALSE(WithdrawMark(mailbox, data("fo.kat"), false).ok);
    EXPECT_TRUE(exists(data("fo.kat")));
    EXPECT_EQ(ui.texts("error"),
              std::vector<std::string>{
                  W("A visszavonás NEM lehetséges, mert a nyomtatványt időközben elküldték!")});
}

TEST_F(Mailbox, WithdrawalOfASubFormIsRefused) {
    writeFile(data("al.kat"), "x");
    writeFile(encrypted("al.kr"), "kr");
    EXPECT_FALSE(WithdrawMark(mailbox, data("al.kat"), true).ok);
    // The refused withdrawal leaves the .kr in place and asks no question.
    EXPECT_TRUE(exists(encrypted("al.kr")));
    EXPECT_EQ(ui.texts("error"),
              std::vector<std::string>{
                  W("A visszavonás csak a főnyomtatvány (A) betöltése után lehetséges!")});
    EXPECT_TRUE(ui.texts("question").empty());
}

// An existing fo.dat blocks the rename back; the .kr is again in the outbox and neither form file
// changes.
TEST_F(Mailbox, AFailedWithdrawalRenamePutsThePackageBack) {
    writeFile(data("fo.kat"), "x");
    writeFile(data("fo.dat"), "a newer form of the same name");
    writeFile(encrypted("fo.kr"), "kr");
    ui.addAnswer("igen");
    EXPECT_FALSE(WithdrawMark(mailbox, data("fo.kat"), false).ok);
    EXPECT_TRUE(exists(data("fo.kat")));
    EXPECT_EQ(readFile(encrypted("fo.kr")), "kr");
    EXPECT_EQ(readFile(data("fo.dat")), "a newer form of the same name");
}

}  // namespace
}  // namespace zeno::submission
