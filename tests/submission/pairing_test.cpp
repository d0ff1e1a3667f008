// The pairing engine: the scan of a folder of data files, the pairing file, the totals, the
// duplicate check, LoadPairing and the lock of the key fields.
#include "submission/pairing.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/interaction.h"
#include "submission_fixture.h"

namespace zeno::submission {
namespace {

using test::bundledForm;
using text::W;

std::vector<std::string> namesOf(const std::vector<Candidate>& rows) {
    std::vector<std::string> names;
    for (const Candidate& row : rows) names.push_back(row.fileName);
    return names;
}

class PairingScan : public testing::Test {
  protected:
    void write(const std::string& name, const std::string& formId,
               std::vector<std::pair<std::uint16_t, std::string>> values,
               const std::string& remark = {}) {
        zeno::test::writeFile(dir / name, test::dataImage(*bundledForm(formId, values), remark));
    }
    zeno::test::TempDir dir;
};

// Ten files are written, and only inside.dat and whole.dat may come back. Each other file differs
// from whole.dat in one respect: its correction value, its second byte, its length, the case of
// its extension, or its form.
TEST_F(PairingScan, FindsExactlyTheAgreeingSubFormFiles) {
    // Inside the main form's period: a candidate of 0608A.
    auto inside = test::subValues0608("Kiss Anna", "8123456789", "100");
    // Indices 2 and 3 of subValues0608 are _DIDs 7572 and 7573, the period bounds; 10 to 20
    // January lies inside the main form's 1 to 31 January.
    inside[2].second = "20060110";
    inside[3].second = "20060120";
    write("inside.dat", "0608M", inside, "első");
    write("whole.dat", "0608M", test::subValues0608("Nagy Béla", "8123456790", "5"));
    // Another correction value.
    auto corrected = test::subValues0608("Kovács Éva", "8123456791", "5");
    // The main form's values set no 9307, so this extra value alone is what keeps corrected.dat
    // from pairing.
    corrected.push_back({9307, "H"});
    write("corrected.dat", "0608M", corrected);
    // An older format, a cut file, another extension case, another form.
    std::string d3 = zeno::test::readFile(dir / "whole.dat");
    // Apart from this one byte the file equals whole.dat, so the changed byte alone must exclude
    // it.
    d3[1] = '3';
    zeno::test::writeFile(dir / "old.dat", d3);
    const std::string whole = zeno::test::readFile(dir / "whole.dat");
    // Cutting four bytes off the end must make the scan skip the file, not fail the whole scan.
    zeno::test::writeFile(dir / "cut.dat", whole.substr(0, whole.size() - 4));
    // These are the same bytes as whole.dat, so leaving it out of the result shows that ".dat" is
    // not matched against ".DAT".
    zeno::test::writeFile(dir / "upper.DAT", whole);
    write("main.dat", "0608A", test::mainValues0608());
    write("other.dat", "Z0101", {});
    // Two bytes are too short to be a data file; the scan must pass over it.
    zeno::test::writeFile(dir / "junk.dat", "D4");

    const FormFamily& family = *familyOf("0608A");
    auto main = bundledForm("0608A", test::mainValues0608());
    // The keys are read once from the main form through the family table, and every candidate file
    // is compared with them.
    const MainKeys keys = readMainKeys(*main, family);
    std::vector<Candidate> rows = scanCandidates(dir.path(), ".dat", family, keys);
    ASSERT_EQ(namesOf(rows), (std::vector<std::string>{"inside.dat", "whole.dat"}));
    // Rows carry the employee's tax id and name from the sub-form's fields 9296 and 9290, and the
    // remark stored in the data file; whole.dat was written without one.
    EXPECT_EQ(rows[0].employeeTaxId, "8123456789");
    EXPECT_EQ(rows[0].employeeName, "Kiss Anna");
    EXPECT_EQ(rows[0].remark, W("első"));
    EXPECT_EQ(rows[1].remark, "");
}

// The 0608 family accepts a sub-form period inside the main form's period, but the 06082 family
// requires an equal period. So only whole.dat, with the same 1 to 31 January, is kept.
TEST_F(PairingScan, EqualRuleRefusesAPeriodWithinIt) {
    auto values = test::subValues0608("Kiss Anna", "8123456789", "100");
    values[2].second = "20060110";
    values[3].second = "20060120";
    write("inside.dat", "06082M", values);
    write("whole.dat", "06082M", test::subValues0608("Nagy Béla", "8123456790", "5"));
    const FormFamily& family = *familyOf("06082A");
    auto main = bundledForm("06082A", test::mainValues0608());
    EXPECT_EQ(namesOf(scanCandidates(dir.path(), ".dat", family, readMainKeys(*main, family))),
              std::vector<std::string>{"whole.dat"});
}

// Both tax identifiers start empty. 0608A asks for one of them until taxId is set, while 06081KA
// still requires the tax number.
TEST(PairingWindowRules, ErrorTextsOfTheMainFormsKeys) {
    MainKeys keys{"Minta", "", "", "20060101", "20060131", ""};
    EXPECT_EQ(pairingErrorText(*familyOf("0608A"), keys),
              W("Az adószámot vagy az adóazonosítót meg kell adnia!\r"));
    keys.taxId = "8123456789";
    EXPECT_EQ(pairingErrorText(*familyOf("0608A"), keys), "");
    EXPECT_EQ(pairingErrorText(*familyOf("06081KA"), keys), W("Az adószámot meg kell adnia!\r"));
    EXPECT_EQ(pairingErrorText(*familyOf("06082A"), keys), "");
    // Seven characters are no full date, so the 06082 family now asks for the reference date,
    // which it accepted before.
    keys.periodEnd = "2006013";
    EXPECT_EQ(pairingErrorText(*familyOf("06082A"), keys),
              W("\rA vonatkozási dátumot meg kell adnia!"));
}

// Rows a and b have names whose case differs from c's. This makes the two sort modes give
// different orders for the same three rows.
TEST(PairingWindowRules, SortingAndTheDuplicateCheck) {
    std::vector<Candidate> rows{{"a.dat", "8000000002", "bela", ""},
                                {"b.dat", "8000000001", "Zoltan", ""},
                                {"c.dat", "8000000001", "Anna", ""}};
    // With false the expected order c, b, a agrees with tax id order, ties broken by name.
    sortCandidates(rows, false);
    EXPECT_EQ(namesOf(rows), (std::vector<std::string>{"c.dat", "b.dat", "a.dat"}));
    // With true the order is c, a, b, that is Anna, bela, Zoltan: names compared without regard to
    // case.
    sortCandidates(rows, true);
    EXPECT_EQ(namesOf(rows), (std::vector<std::string>{"c.dat", "a.dat", "b.dat"}));
    // firstDuplicate returns the later spelling of the first value met twice, compared without
    // case ("A1" repeats "a1"). It returns nullopt when nothing repeats, and two empty strings
    // also count as a duplicate.
    EXPECT_EQ(firstDuplicate({"8000000001", "8000000002"}), std::nullopt);
    EXPECT_EQ(firstDuplicate({"a1", "b", "A1"}), "A1");
    EXPECT_EQ(firstDuplicate({"", "x", ""}), "");
}

// The pairing file sits beside the data file with the extension replaced by .sel. It holds one
// name per line, each ended by CRLF and stored as single Windows-1250 bytes; reading it gives
// UTF-8 names back.
TEST(PairingFile, WritesWindows1250LinesWithCrLfAndRemovesAnEmptyPairing) {
    zeno::test::TempDir dir;
    const std::filesystem::path sel = pairingFileOf(dir / "fő.dat");
    EXPECT_EQ(sel.filename(), "fő.sel");
    ASSERT_TRUE(writePairingFile(sel, {W("b.dat"), W("árvíz.dat")}));
    EXPECT_EQ(zeno::test::readFile(sel), "b.dat\r\n\xE1rv\xEDz.dat\r\n");
    EXPECT_EQ(readPairingFile(sel).value, (std::vector<std::string>{"b.dat", W("árvíz.dat")}));
    // Writing an empty list deletes the file, and a missing pairing file reads as ok with no
    // names.
    ASSERT_TRUE(writePairingFile(sel, {}));
    EXPECT_FALSE(std::filesystem::exists(sel));
    EXPECT_TRUE(readPairingFile(sel).ok);
    EXPECT_TRUE(readPairingFile(sel).value.empty());
}

// The first value added for a field is kept as written ("007") until a second one arrives; from
// then on the total is numeric, so 7 + 0.5 gives "7.5". Field 9311 gets "0" and then "abc": it
// reads "0" and keys() leaves it out.
TEST(SubFormTotalsTest, KeepsTheFirstTextUntilASecondValue) {
    SubFormTotals totals;
    totals.AddToTotal(9310, "007");
    totals.AddToTotal(9311, "0");
    totals.AddToTotal(9311, "abc");
    EXPECT_EQ(totals.SubFormTotal("9310"), "007");
    EXPECT_EQ(totals.SubFormTotal("9311"), "0");
    EXPECT_EQ(totals.keys(), std::vector<std::string>{"9310"});
    totals.AddToTotal(9310, "0.5");
    EXPECT_EQ(totals.SubFormTotal("9310"), "7.5");
    // SaveTotals takes a snapshot at 7.5. Adding -7.5 brings the total to "0", RestoreTotals
    // returns to the snapshot, and after ClearTotals any field reads "0".
    totals.SaveTotals();
    totals.AddToTotal(9310, "-7.5");
    EXPECT_EQ(totals.SubFormTotal("9310"), "0");
    totals.RestoreTotals();
    EXPECT_EQ(totals.SubFormTotal("9310"), "7.5");
    totals.ClearTotals();
    EXPECT_EQ(totals.SubFormTotal("9310"), "0");
}

TEST(SubFormTotalsTest, AFormAddedAndDeducted) {
    auto form = bundledForm("0608M", test::subValues0608("Kiss Anna", "8123456789", "1200"));
    SubFormTotals totals;
    // Adding the same form twice doubles gross field 9310 from 1200 to 2400. Passing true deducts
    // one copy, leaving 1200.
    totals.AddFormToTotals(*form, false);
    totals.AddFormToTotals(*form, false);
    EXPECT_EQ(totals.SubFormTotal("9310"), "2400");
    totals.AddFormToTotals(*form, true);
    EXPECT_EQ(totals.SubFormTotal("9310"), "1200");
    // A date field is no number of the totals.
    EXPECT_EQ(totals.SubFormTotal("7572"), "0");
}

// Three usable files sum to 1350 = 100 + 250 + 1000, and this total counts "M2.dat" although the
// file was written as m2.dat.
TEST_F(PairingScan, SumsTheListedFilesAndReportsTheUnusableOnes) {
    write("m1.dat", "0608M", test::subValues0608("Kiss Anna", "8123456789", "100"));
    write("m2.dat", "0608M", test::subValues0608("Nagy Béla", "8123456790", "250"));
    write("m3.dat", "0608M", test::subValues0608("Kovács Éva", "8123456791", "1000"));
    const std::string m3 = zeno::test::readFile(dir / "m3.dat");
    zeno::test::writeFile(dir / "cut.dat", m3.substr(0, m3.size() - 2));
    write("other.dat", "Z0101", {});
    SubFormTotals totals;
    EXPECT_TRUE(SumPairedSubForms(totals, dir.path(), {"m1.dat", "M2.dat", "m3.dat"}, "0608M").ok);
    EXPECT_EQ(totals.SubFormTotal("9310"), "1350");
    // The second call leaves the total at 100, only m1.dat's gross, so the earlier 1350 does not
    // carry over. The call reports not ok, and its message names each rejected entry: a cut file,
    // another family's form, a path leading out of the folder, and a missing file.
    const ReadResult bad = SumPairedSubForms(
        totals, dir.path(), {"m1.dat", "cut.dat", "other.dat", "../m1.dat", "nincs.dat"}, "0608M");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(totals.SubFormTotal("9310"), "100");
    for (const char* name : {"cut.dat", "other.dat", "../m1.dat", "nincs.dat"})
        EXPECT_NE(bad.message.find(std::string("/") + name + W(" file nem létezik !!!")),
                  std::string::npos)
            << name;
}

// LoadPairing reads a.sel beside a.dat into names, replacing the stale contents. It keeps every
// listed name, even a missing one, and returns false when any name fails.
TEST_F(PairingScan, LoadPairingShowsABoxPerMissingFileAndTouchesNothing) {
    write("m1.dat", "0608M", test::subValues0608("Kiss Anna", "8123456789", "100"));
    zeno::test::writeFile(dir / "a.sel", "m1.dat\r\nnincs.dat\r\n../x.dat\r\n");
    const std::set<std::string> before = dir.names();
    RecordingInteraction ui;
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(LoadPairing(dir / "a.dat", names, ui));
    EXPECT_EQ(names, (std::vector<std::string>{"m1.dat", "nincs.dat", "../x.dat"}));
    const std::string folder = files::textFromPath(dir.path());
    // Each missing or out-of-folder name gives its own error box with the folder's path in front,
    // and the folder's file list stays exactly as before.
    EXPECT_EQ(ui.texts("error"), (std::vector<std::string>{
                                     W("A(z) ") + folder + W("/nincs.dat file nem létezik !!!"),
                                     W("A(z) ") + folder + W("/../x.dat file nem létezik !!!")}));
    EXPECT_EQ(dir.names(), before);
    // Without a pairing file: true and empty.
    EXPECT_TRUE(LoadPairing(dir / "b.dat", names, ui));
    EXPECT_TRUE(names.empty());
}

// Without a.sel the main form is not paired, so a lock call with both flags true leaves RO unset
// and shows nothing.
TEST_F(PairingScan, LockWarnsOnlyWhenPairedAndUnlocksFirst) {
    write("m1.dat", "0608M", test::subValues0608("Kiss Anna", "8123456789", "100"));
    auto main = bundledForm("0608A", test::mainValues0608());
    auto sub = bundledForm("0608M", {});
    RecordingInteraction ui;
    ApplyPairingLock(*main, dir / "a.dat", true, true, ui);
    EXPECT_FALSE(main->fieldById(7559)->props().RO);
    EXPECT_TRUE(ui.records().empty());

    // The pairing file lists "M1.DAT" in upper case, yet the main form counts as paired and m1.dat
    // as its paired sub-form.
    zeno::test::writeFile(dir / "a.sel", "M1.DAT\r\n");
    EXPECT_TRUE(IsPairedMainForm(*main, dir / "a.dat"));
    EXPECT_TRUE(IsPairedSubForm(*sub, dir / "m1.dat"));
    // The paired lock sets RO on the key fields 7559, 8965, 7572, 7573 and 7575 but not on name
    // field 7560. It shows exactly one box, captioned "Figyelem !".
    ApplyPairingLock(*main, dir / "a.dat", true, true, ui);
    for (std::uint16_t did : {7559, 8965, 7572, 7573, 7575})
        EXPECT_TRUE(main->fieldById(did)->props().RO) << did;
    EXPECT_FALSE(main->fieldById(7560)->props().RO);
    ASSERT_EQ(ui.records().size(), 1u);
    EXPECT_EQ(ui.records()[0].caption, W("Figyelem !"));
    // With both flags false RO is cleared again and no box is added.
    ApplyPairingLock(*main, dir / "a.dat", false, false, ui);
    EXPECT_FALSE(main->fieldById(7559)->props().RO);
    EXPECT_EQ(ui.records().size(), 1u);

    // A paired sub-form gets RO on its correction field 9307 and a second box. m2.dat is not in
    // a.sel, so it does not count as paired.
    ApplyPairingLock(*sub, dir / "m1.dat", true, true, ui);
    EXPECT_TRUE(sub->fieldById(9307)->props().RO);
    EXPECT_EQ(ui.records().size(), 2u);
    EXPECT_FALSE(IsPairedSubForm(*sub, dir / "m2.dat"));
}

// The families the program does not bundle, on their test-packed forms: the period rule of the
// scan, the key fields locked and the warning each main form gives.
TEST_F(PairingScan, TestPackedFamiliesFollowTheirRules) {
    const std::string within =
        W("A nyomtatvány már össze van rendelve egy vagy több alnyomtatvánnyal.\rHa módosítani "
          "szeretné a cég adószám, adóazonosító, időszak, helyesbítés mezőit,\rakkor a "
          "\"Nyomtatványok összerendelése\" menüponttal meg kell szüntetni az összerendelést!");
    // The second warning differs from the first only by also naming the Tbj. 56/A code box among
    // the locked fields.
    const std::string withFlag =
        W("A nyomtatvány már össze van rendelve egy vagy több alnyomtatvánnyal.\rHa módosítani "
          "szeretné a cég adószám, adóazonosító, időszak, helyesbítés és Tbj. 56/A kódkocka "
          "mezőit,\rakkor a \"Nyomtatványok összerendelése\" menüponttal meg kell szüntetni az "
          "összerendelést!");
    struct Case {
        const char* mainId;
        std::vector<std::string> candidates;
        std::string warning;
    };
    // The 06083 family pairs a period inside the main form's period, as 0608 does. The 06084 and
    // 0808 families pair only an equal period and give the longer warning.
    const Case cases[] = {
        {"06083A", {"inside.dat", "whole.dat"}, within},
        {"06084A", {"whole.dat"}, withFlag},
        {"0808A", {"whole.dat"}, withFlag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainId);
        zeno::test::TempDir folder;
        const FormFamily& family = *familyOf(c.mainId);
        // identityValues lists name, tax number, period start and period end first, so indices 2
        // and 3 are the period bounds in each family's own field numbers.
        auto inside = test::identityValues(family.subId);
        inside[2].second = "20060110";
        inside[3].second = "20060120";
        zeno::test::writeFile(folder / "inside.dat",
                              test::dataImage(*bundledForm(family.subId, inside)));
        zeno::test::writeFile(
            folder / "whole.dat",
            test::dataImage(*bundledForm(family.subId, test::identityValues(family.subId))));
        auto main = bundledForm(c.mainId, test::identityValues(c.mainId));
        EXPECT_EQ(
            namesOf(scanCandidates(folder.path(), ".dat", family, readMainKeys(*main, family))),
            c.candidates);

        // Pairing whole.dat makes the main form paired. The lock must then show the case's warning
        // as an information box and set RO on every field of family.mainLocks.
        zeno::test::writeFile(folder / "a.sel", "whole.dat\r\n");
        RecordingInteraction ui;
        ApplyPairingLock(*main, folder / "a.dat", true, true, ui);
        EXPECT_EQ(ui.texts("information"), std::vector<std::string>{c.warning});
        for (std::uint16_t did : family.mainLocks)
            EXPECT_TRUE(main->fieldById(did)->props().RO) << did;
    }
}

}  // namespace
}  // namespace zeno::submission
