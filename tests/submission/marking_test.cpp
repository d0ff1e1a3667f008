// Marking for submission: the decisions before the XML (every refusal and question, in both the
// marking and the signature wording) and the sealing of a stamped XML into a marked form.
#include "submission/marking.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mailbox_fixture.h"

namespace zeno::submission {
namespace {

using text::W;
using zeno::test::writeFile;

// Facts that pass every check: class "1", both tax items present with a tax number filled, and a
// saved form, so each row changes only what it tests.
MarkingFacts markable() {
    MarkingFacts f;
    f.formId = "DEMO";
    f.submissionClass = "1";
    f.hasTaxNumberItem = true;
    f.hasTaxIdItem = true;
    f.taxNumber = "12345678-1-42";
    f.saved = true;
    return f;
}

// One decision row: an optional change to the markable facts, the signature wording switch, the
// queued answers, whether marking goes on, and every message shown.
struct DecisionCase {
    const char* name;
    void (*change)(MarkingFacts&);
    bool signature;
    const char* answers;  // ";"-separated answers to the questions
    bool goesOn;
    const char* shown;  // UTF-8: the records "kind: text" joined by "|"
};

class MarkingDecision : public testing::TestWithParam<DecisionCase> {};

TEST_P(MarkingDecision, ShowsItsMessagesAndAnswers) {
    const DecisionCase& c = GetParam();
    MarkingFacts facts = markable();
    if (c.change) c.change(facts);
    RecordingInteraction ui;
    // Splits the answers at ";" and queues them in order; an empty string queues none.
    for (std::string rest = c.answers; !rest.empty();) {
        const auto end = rest.find(';');
        ui.addAnswer(rest.substr(0, end));
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
    }
    // The second argument is true in every row of this table.
    EXPECT_EQ(confirmMarking(facts, true, c.signature, ui), c.goesOn);
    std::string shown;
    // Records are flattened into "kind: text" joined by "|", so one string compares the whole
    // order of messages.
    for (const auto& record : ui.records())
        shown += (shown.empty() ? "" : "|") + record.kind + ": " + text::toUtf8(record.text);
    EXPECT_EQ(shown, c.shown);
}

// The plain confirmation question, expected in most rows.
constexpr const char* kConfirm = "question: Küldhetővé teszi a nyomtatványt ?";

// Refusals for class, missing tax items, empty tax values and severe errors come before any
// question; a faulty form is asked twice in place of the confirmation; the sub-form, unsaved and
// unpaired checks follow it.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkingDecision,
    testing::Values(
        DecisionCase{"markable", nullptr, false, "igen", true, kConfirm},
        DecisionCase{"declined", nullptr, false, "nem", false, kConfirm},
        DecisionCase{"signature", nullptr, true, "igen", true,
                     "question: Előkészíti digitális aláírásra a nyomtatványt ?"},
        DecisionCase{"class_0", [](MarkingFacts& f) { f.submissionClass = "0"; }, false, "", false,
                     "error: Ezt a nyomtatványt nem lehet megjelölni elektronikus beküldésre, "
                     "mert az TORV nem fogadja el az elektronikus beküldését!"},
        DecisionCase{"class_2_signature", [](MarkingFacts& f) { f.submissionClass = "2"; }, true,
                     "", false,
                     "error: Ilyen típusú nyomtatvány közvetlenül nem készíthető elő digitális "
                     "aláírásra.\rAz eZeno rendszeren keresztül elektronikusan küldhető "
                     "formátumú adatállományok\ra nyomtatvány bezárását követően az \"Adatok -> "
                     "Kontroll állomány létrehozása\"\r menüpontban készíthetők el."},
        DecisionCase{"no_tax_items",
                     [](MarkingFacts& f) { f.hasTaxNumberItem = f.hasTaxIdItem = false; }, false,
                     "", false,
                     "error: Ezt a nyomtatványt nem lehet megjelölni, mert sem adószámot sem "
                     "adóügyi azonosítót nem tartalmaz !"},
        DecisionCase{"no_tax_items_general_mode",
                     [](MarkingFacts& f) {
                         // In general mode the lack of both tax items is no refusal, and the usual
                         // confirmation is asked.
                         f.hasTaxNumberItem = f.hasTaxIdItem = false;
                         f.generalMode = true;
                     },
                     false, "igen", true, kConfirm},
        DecisionCase{"both_empty", [](MarkingFacts& f) { f.taxNumber.clear(); }, false, "", false,
                     "error: Meg kell adnia az adószámot vagy az adóazonosító jelet !\rA "
                     "megjelölés NEM lehetséges !!!"},
        DecisionCase{"only_tax_number_item_empty",
                     [](MarkingFacts& f) {
                         // Only the tax-number item is left, and it is empty; this row passes
                         // true, so the message ends in the signature wording.
                         f.taxNumber.clear();
                         f.hasTaxIdItem = false;
                     },
                     true, "", false,
                     "error: Meg kell adnia az adószámot !\rAz előkészítés NEM lehetséges !!!"},
        DecisionCase{"only_tax_id_item_empty", [](MarkingFacts& f) { f.hasTaxNumberItem = false; },
                     false, "", false,
                     "error: Meg kell adnia az adóazonosító jelet/számot !\rA megjelölés NEM "
                     "lehetséges !!!"},
        DecisionCase{"faulty_twice_yes", [](MarkingFacts& f) { f.checkedFaulty = true; }, false,
                     "igen;igen", true,
                     "question: A nyomtatvány a program szerint hibás !!!, ennek ellenére "
                     "küldhetővé teszi?|question: Jól meggondolta ?"},
        DecisionCase{"faulty_second_no", [](MarkingFacts& f) { f.checkedFaulty = true; }, false,
                     "igen;nem", false,
                     "question: A nyomtatvány a program szerint hibás !!!, ennek ellenére "
                     "küldhetővé teszi?|question: Jól meggondolta ?"},
        DecisionCase{"severe", [](MarkingFacts& f) { f.checkedFaulty = f.severeError = true; },
                     false, "", false,
                     "error: A művelet nem hajtható végre, mert a nyomtatvány Súlyos hibát "
                     "tartalmaz.\rA hiba azonosításához végezze el a nyomtatvány ellenőrzését!"},
        DecisionCase{"calculation_off", [](MarkingFacts& f) { f.calculationOff = true; }, false,
                     "igen;nem", false,
                     "question: Küldhetővé teszi a nyomtatványt ?|question: Figyelem \rÖn a "
                     "mezőszámítást kikapcsolta !!!\rÍgy a nyomtatvány hibákat tartalmazhat, "
                     "ennek ellenére megjelöli ?"},
        DecisionCase{"family_sub_form", [](MarkingFacts& f) { f.formId = "0608M"; }, false, "igen",
                     false,
                     "question: Küldhetővé teszi a nyomtatványt ?|error: Ez a nyomtatvány nem "
                     "adható fel közvetlenül\rTöltsön be egy főnyomtaványt (A),\rés ehhez "
                     "rendelje hozzá az alnyomtatványokat (M)."},
        DecisionCase{"not_saved", [](MarkingFacts& f) { f.saved = false; }, false, "igen", false,
                     "question: Küldhetővé teszi a nyomtatványt ?|error: A nyomtatványt még nem "
                     "mentette el !"},
        DecisionCase{"unpaired_main_form", [](MarkingFacts& f) { f.formId = "06083A"; }, false,
                     "igen;nem", false,
                     "question: Küldhetővé teszi a nyomtatványt ?|question: A nyomtatványt még "
                     "nem rendelte össze egyetlen 06083M-es nyomtatvánnyal sem!\rÖnállóan "
                     "szeretné beadni a 06083A-t?"},
        DecisionCase{"paired_main_form",
                     [](MarkingFacts& f) {
                         // 0608A with two paired sub-forms passes on one answer; the "06083A" row
                         // with none asks whether to submit it alone.
                         f.formId = "0608A";
                         f.pairedSubForms = 2;
                     },
                     false, "igen", true, kConfirm}),
    [](const testing::TestParamInfo<DecisionCase>& row) { return std::string(row.param.name); });

// Fixture for sealAndMark: an authority key file, the XML to seal, and an encryptor path under
// prog that each test fills with a shell script.
class Sealing : public test::MailboxTest {
  protected:
    Sealing() {
        writeFile(dir / "prog" / "zeno.asc", "KEY\n");
        envelope.authorityKeyFile = dir / "prog" / "zeno.asc";
        input.packagedFile = xml;
        input.parameters.formId = "DEMO";
        input.parameters.taxNumber = "12345678-1-42";
        // encryptorProgram only gives the path; no file exists there until install writes one.
        encryptor.program = encryptorProgram(dir / "prog");
        writeFile(data("demo.dat"), "x");
        writeFile(xml, "<xml/>");
    }
    // Writes the script as the encryptor and sets mode 0755 so that it can be run.
    void install(const std::string& script) {
        writeFile(encryptor.program, "#!/bin/sh\n" + script);
        ::chmod(encryptor.program.c_str(), 0755);
    }
    std::filesystem::path xml = dir / "temp" / "demo.xml";
    EnvelopeSettings envelope;
    EnvelopeInput input;
    EncryptorSettings encryptor;
};

// The script writes its second and third arguments into its fourth; with that output sealAndMark
// marks the form, files the .mf and leaves no .bzip2 in temp.
TEST_F(Sealing, ASealedPackageMarksTheForm) {
    install("cat \"$2\" \"$3\" > \"$4\"\n");
    const RenameOutcome outcome =
        sealAndMark(mailbox, envelope, input, encryptor, data("demo.dat"), xml);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.dataFile, data("demo.kat"));
    EXPECT_TRUE(exists(encrypted("demo.kr")));
    EXPECT_TRUE(exists(dir / "adat" / "titkositatlan" / "demo.mf"));
    EXPECT_FALSE(exists(dir / "temp" / "demo.bzip2"));
}

// With no program a single error is shown; a script that writes to stderr and exits 3 gives two
// errors, the first carrying the stderr text after "\r".
TEST_F(Sealing, AMissingOrFailingProgramLeavesTheFormEditable) {
    RenameOutcome outcome = sealAndMark(mailbox, envelope, input, encryptor, data("demo.dat"), xml);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(ui.texts("error"), std::vector<std::string>{
                                     W("A titkosító program nem található!\rTelepítse újra az Zeno "
                                       "megfelelő változatát!")});
    install("echo hiba >&2\nexit 3\n");
    ui.clear();
    outcome = sealAndMark(mailbox, envelope, input, encryptor, data("demo.dat"), xml);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(ui.texts("error"),
              (std::vector<std::string>{W("A titkosító program hibát jelzett\rhiba"),
                                        W("A file titkosítása során hiba történt!")}));
    // In both failures the form stays .dat and the outbox stays empty.
    EXPECT_TRUE(exists(data("demo.dat")));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "posta" / "KR" / "Kuldendo"));
}

}  // namespace
}  // namespace zeno::submission
