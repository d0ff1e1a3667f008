// The mailbox poll: marked forms become sent when their package has left the outboxes, with
// their paired sub-forms; receipts turn sent forms received or rejected; the lock, the missing
// outbox and the failing renames leave every form as it was.
#include "submission/mailbox_poll.h"

#include <gtest/gtest.h>

#include "mailbox_fixture.h"
#include "platform/lock_file.h"

namespace zeno::submission {
namespace {

using test::MailboxTest;
using text::W;
using zeno::test::writeFile;

// Poll tests share MailboxTest's folders, fixed clock, log and recording UI; each poll is handed
// the kordon path as its lock.
class MailboxPoll : public MailboxTest {};

// Package names are matched without regard to case in stem or extension: a form stays marked while
// a package of its stem waits in KR/Kuldendo or kuld, and only the form with no waiting package
// becomes sent.
TEST_F(MailboxPoll, MixedCaseNamesMatchTheirWaitingPackage) {
    writeFile(data("0608A_Anna.kat"), "x");
    writeFile(encrypted("0608a_anna.KR"), "p");
    writeFile(data("0608B_Bela.KAT"), "x");
    writeFile(outbox("0608b_bela.Xml"), "p");
    writeFile(data("0608C_Cili.Kat"), "x");

    const PollOutcome outcome = PollMailbox(mailbox, kordon());
    EXPECT_EQ(outcome.run, PollRun::Done);
    EXPECT_TRUE(exists(data("0608A_Anna.kat")));
    EXPECT_TRUE(exists(data("0608B_Bela.KAT")));
    // Only the extension is replaced, in lower case, and the stem keeps its own case; the
    // transition text names the form's old path.
    EXPECT_TRUE(exists(data("0608C_Cili.elk")));
    ASSERT_EQ(outcome.transitions.size(), 1u);
    EXPECT_EQ(outcome.transitions[0], "KAT->ELK " + files::textFromPath(data("0608C_Cili.Kat")));
    // Each transition is also appended to the submission log.
    EXPECT_NE(logText().find(outcome.transitions[0]), std::string::npos);
    // A finished poll releases the kordon and leaves no file behind.
    EXPECT_FALSE(exists(kordon()));
}

// fo.sel lists the sub-forms paired with fo, one per line; the listed names find their files
// without regard to case, so "al1.kat" finds "Al1.kat".
TEST_F(MailboxPoll, AMainFormMovesWithItsPairedSubForms) {
    writeFile(data("fo.kat"), "x");
    writeFile(data("Al1.kat"), "x");
    writeFile(data("al2.kat"), "x");
    writeFile(data("fo.sel"), "al1.kat\r\nal2.kat\r\n");

    const PollOutcome outcome = PollMailbox(mailbox, kordon());
    EXPECT_EQ(outcome.transitions.size(), 1u);
    for (const char* name : {"fo.elk", "Al1.elk", "al2.elk"})
        EXPECT_TRUE(exists(data(name))) << name;
    // The pairing file is rewritten with the new names in each file's own case and its CRLF breaks
    // kept; only the main form counts as a transition.
    EXPECT_EQ(zeno::test::readFile(data("fo.sel")), "Al1.elk\r\nal2.elk\r\n");
}

// x.elk already exists, so the rename of x.kat onto it fails and neither file is overwritten.
TEST_F(MailboxPoll, AFailingRenameLeavesTheFormMarkedAndIsLogged) {
    writeFile(data("x.kat"), "marked");
    writeFile(data("x.elk"), "older");

    const PollOutcome outcome = PollMailbox(mailbox, kordon());
    EXPECT_TRUE(outcome.transitions.empty());
    EXPECT_EQ(zeno::test::readFile(data("x.kat")), "marked");
    EXPECT_EQ(zeno::test::readFile(data("x.elk")), "older");
    // The failure goes to the log and to one error whose lines, split by "\r", end with both
    // paths.
    EXPECT_NE(logText().find(text::toUtf8(W("File átnevezési hiba : "))), std::string::npos);
    EXPECT_EQ(ui.texts("error").at(0),
              W("A bevallás törölve vagy archiválva lett!\rFile átnevezési hiba : \r") +
                  files::textFromPath(data("x.kat")) + "\r" + files::textFromPath(data("x.elk")));
}

// One listed name with a folder part ("../x.kat") refuses the whole pairing before any rename: the
// valid main and sub-form stay marked, the file outside adat is untouched and exactly one error is
// shown.
TEST_F(MailboxPoll, APairingLineThatIsNoPlainNameIsRefusedAndNothingRenamed) {
    writeFile(data("fo.kat"), "x");
    writeFile(data("al.kat"), "x");
    writeFile(dir / "x.kat", "outside");
    writeFile(data("fo.sel"), "al.kat\r\n../x.kat\r\n");

    PollMailbox(mailbox, kordon());
    EXPECT_TRUE(exists(data("fo.kat")));
    EXPECT_TRUE(exists(data("al.kat")));
    EXPECT_TRUE(exists(dir / "x.kat"));
    EXPECT_EQ(ui.texts("error").size(), 1u);
}

// Either outbox missing, KR/Kuldendo or kuld, ends the poll with MissingOutbox and the marked form
// keeps its extension.
TEST_F(MailboxPoll, AMissingOutboxMovesNothing) {
    writeFile(data("x.kat"), "x");
    std::filesystem::remove_all(dir / "posta" / "KR");
    EXPECT_EQ(PollMailbox(mailbox, kordon()).run, PollRun::MissingOutbox);
    EXPECT_TRUE(exists(data("x.kat")));
    // The encrypted outbox is made again so that the second call tests a missing kuld alone.
    std::filesystem::create_directories(dir / "posta" / "KR" / "Kuldendo");
    std::filesystem::remove_all(dir / "posta" / "kuld");
    EXPECT_EQ(PollMailbox(mailbox, kordon()).run, PollRun::MissingOutbox);
    EXPECT_TRUE(exists(data("x.kat")));
}

// A forked child takes the kordon through LockFile under another user and host; while that child
// lives the poll answers Held and moves nothing.
TEST_F(MailboxPoll, ALiveKordonSkipsThePollAStaleOneIsTakenOver) {
    writeFile(data("x.kat"), "x");
    // Static: the child keeps the lock until it is killed.
    const pid_t holder = zeno::test::holdInChild([&] {
        // The lock is taken inside the child, so it carries the child's process id, not the
        // test's.
        static std::optional<LockFile> lock;
        lock = LockFile::acquire(kordon(), {"masik", "gep", static_cast<long>(::getpid())});
        return lock.has_value();
    });
    ASSERT_GT(holder, 0);
    EXPECT_EQ(PollMailbox(mailbox, kordon()).run, PollRun::Held);
    EXPECT_TRUE(exists(data("x.kat")));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Killing the holder leaves the kordon file in place; the next poll takes it over as stale and
    // completes the move to .elk.
    ASSERT_TRUE(exists(kordon()));  // left behind by the killed holder

    EXPECT_EQ(PollMailbox(mailbox, kordon()).run, PollRun::Done);
    EXPECT_TRUE(exists(data("x.elk")));
}

// One receipt row: the raw .res text, the expected accepted and formatError flags, and the text
// expected after any format message.
struct ReceiptCase {
    const char* name;
    const char* receipt;
    bool accepted;
    bool formatError;
    const char* text;  // after the format message when formatError
};

// readReceipt works on text alone, so this table needs no mailbox fixture.
class ReceiptReading : public testing::TestWithParam<ReceiptCase> {};

TEST_P(ReceiptReading, AnswersTheOutcomeAndText) {
    const ReceiptCase& c = GetParam();
    // The path given here appears only in the format message.
    const Receipt receipt = readReceipt(c.receipt, "/p/fogad/x.res");
    EXPECT_EQ(receipt.accepted, c.accepted);
    EXPECT_EQ(receipt.formatError, c.formatError);
    const std::string format =
        W("Hibás az eredmény file formátuma !\rA file neve : /p/fogad/x.res");
    // A malformed receipt's text is the format message naming the file, followed by the row's
    // text; a well-formed one carries the row's text alone.
    EXPECT_EQ(receipt.text, (c.formatError ? format : std::string()) + c.text);
}

// Traced rows: "1" plus one more line is accepted with that line as text, CRLF or LF alike and
// with or without a final break; "0" rejects with its second line; wrong line counts give a bare
// format error; an unknown first line appends "\r\n" and the whole raw content.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiptReading,
    testing::Values(ReceiptCase{"accepted_crlf", "1\r\n1234567890\r\n", true, false, "1234567890"},
                    ReceiptCase{"accepted_lf_no_final_break", "1\n1234567890", true, false,
                                "1234567890"},
                    ReceiptCase{"rejected", "0\nHibas adoszam\n", false, false, "Hibas adoszam"},
                    ReceiptCase{"three_lines", "1\n123\nmore\n", false, true, ""},
                    ReceiptCase{"one_line", "1\n", false, true, ""},
                    ReceiptCase{"empty", "", false, true, ""},
                    ReceiptCase{"first_line_2", "2\nvalami\n", false, true, "\r\n2\nvalami\n"}),
    [](const testing::TestParamInfo<ReceiptCase>& row) { return std::string(row.param.name); });

// Receipts in fogad are matched to sent forms by stem without regard to case; an accepted one
// writes its barcode line, without a line break, into a .vko beside the renamed form.
TEST_F(MailboxPoll, AnAcceptedReceiptMakesTheFormReceivedWithItsBarcode) {
    writeFile(data("Form_1.elk"), "x");
    writeFile(inbox("form_1.res"), "1\r\n1234567890\r\n");
    writeFile(inbox("masik.res"), "1\r\n1111111111\r\n");

    const PollOutcome outcome = PollMailbox(mailbox, kordon());
    EXPECT_TRUE(exists(data("Form_1.fog")));
    EXPECT_EQ(zeno::test::readFile(data("Form_1.vko")), "1234567890");
    EXPECT_FALSE(exists(inbox("form_1.res")));
    // A receipt matching no sent form is left in the inbox.
    EXPECT_TRUE(exists(inbox("masik.res")));  // it matched no sent form
    EXPECT_EQ(outcome.transitions,
              std::vector<std::string>{"ELK->FOG " + files::textFromPath(data("Form_1.elk"))});
    // The poll raises its notification flag after a form becomes received.
    EXPECT_TRUE(outcome.notification);
}

// A "0" receipt stores its second line as the .htx and leaves an empty .hno; a malformed one
// stores the format message as the .htx and also shows it once as an error. Both receipts are
// deleted once handled.
TEST_F(MailboxPoll, ARejectedOrMalformedReceiptMakesTheFormRejected) {
    writeFile(data("a.elk"), "x");
    writeFile(inbox("a.res"), "0\nHibas adoszam\n");
    writeFile(data("b.elk"), "x");
    writeFile(inbox("b.res"), "1\n123\nmore\n");

    PollMailbox(mailbox, kordon());
    EXPECT_TRUE(exists(data("a.hib")));
    EXPECT_EQ(zeno::test::readFile(data("a.htx")), "Hibas adoszam");
    EXPECT_EQ(zeno::test::readFile(data("a.hno")), "");
    EXPECT_TRUE(exists(data("b.hib")));
    const std::string format = W("Hibás az eredmény file formátuma !\rA file neve : ") +
                               files::textFromPath(inbox("b.res"));
    EXPECT_EQ(zeno::test::readFile(data("b.htx")), format);
    EXPECT_EQ(ui.texts("error"), std::vector<std::string>{format});
    EXPECT_FALSE(exists(inbox("a.res")));
    EXPECT_FALSE(exists(inbox("b.res")));
}

// a.hib already exists, so renaming a.elk fails; the .htx is not written and the receipt is not
// deleted when that rename fails.
TEST_F(MailboxPoll, AReceiptWhoseFormCannotBeRenamedStaysInTheInbox) {
    writeFile(data("a.elk"), "x");
    writeFile(data("a.hib"), "older");
    writeFile(inbox("a.res"), "0\nHiba\n");

    PollMailbox(mailbox, kordon());
    EXPECT_TRUE(exists(data("a.elk")));
    EXPECT_TRUE(exists(inbox("a.res")));
    EXPECT_FALSE(exists(data("a.htx")));
}

}  // namespace
}  // namespace zeno::submission
