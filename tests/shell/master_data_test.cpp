// The taxpayer, site and adviser registers: the bytes of the three files, reading them back,
// damaged and missing files, the checks of a stored record, editing with sites, and the lock.
#include "shell/master_data.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;
namespace fs = std::filesystem;

// Lines (UTF-8 in the source) as file bytes: Windows-1250, each ended by CR LF.
std::string fileText(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) out += W(line) + "\r\n";
    return out;
}

// A company has tipus 0, and its section in the taxpayer file is named by its tax number.
TTorzsAdat company(std::string name, std::string taxNumber) {
    TTorzsAdat t;
    t.tipus = 0;
    t.nev = std::move(name);
    t.adoszam = std::move(taxNumber);
    return t;
}

// A private individual has tipus 2 and is keyed by the tax identifier; nev is the last name, a
// space, then the first name.
TTorzsAdat person(std::string last, std::string first, std::string taxId) {
    TTorzsAdat t;
    t.tipus = 2;
    t.vnev = std::move(last);
    t.knev = std::move(first);
    t.nev = t.vnev + ' ' + t.knev;
    t.adoazonosito = std::move(taxId);
    return t;
}

// SiteNumber starts as "1", but writing the site file renumbers sites per owner.
TTelephelyTorzsAdat site(std::string owner, std::string id, std::string town) {
    TTelephelyTorzsAdat s;
    s.OwnerKey = std::move(owner);
    s.SiteNumber = "1";
    s.azonosito = std::move(id);
    s.cim.varos = std::move(town);
    return s;
}

// --- The files' bytes ---

TEST(MasterDataFiles, TaxpayerFileKeepsKeyOrderAndLeavesOutEmptyAndMaskValues) {
    // Mailing-address fields left empty produce no line, so utca1 and the later mailing keys are
    // absent below. The person holds only masks (spaces, or HU plus spaces) and the short record a
    // bare HU; all are written as absent, as is any empty value. A person's section has no adoszam
    // line and a company's no adoazonosito line, because those fields are empty.
    TTorzsAdat full = company(W("Kő és Fű Kft."), "12345676-1-42");
    full.atipus = 2;
    full.cim = {"1065", "Budapest", W("Nagymező"), "utca", "3", "A", "B", "2", "7"};
    full.levelezesi = {"1245", "Budapest", "", W("postafiók"), "1000", "", "", "", ""};
    full.ugyi = W("Űrös Ödön");
    full.ugyitel = "06-1-234-5678";
    full.szamlaszam = "11773054-12000014";
    full.bankneve = "Bank";
    full.homebank = "Prog1\xFFProg2\xFF";
    full.vpid = "HU0123456788";
    full.regisztraciosSzam = "1234567896";
    full.engedelyszam = "HU123456";
    full.bejelentoadoazon = "8123456786";
    TTorzsAdat masks = person(W("Kis"), W("Éva"), "8000000016");
    masks.adoszam = "";
    masks.szamlaszam = std::string(10, ' ');
    masks.vpid = "HU" + std::string(10, ' ');
    masks.regisztraciosSzam = std::string(10, ' ');
    masks.engedelyszam = "HU" + std::string(6, ' ');
    masks.bejelentoadoazon = std::string(10, ' ');
    TTorzsAdat shortMasks = company("C", "23456787-1-42");
    shortMasks.vpid = "HU";
    shortMasks.engedelyszam = "HU";

    const std::string expected = fileText({"[12345676-1-42]",
                                           "tipus=0",
                                           "atipus=2",
                                           "nev=Kő és Fű Kft.",
                                           "irszam=1065",
                                           "varos=Budapest",
                                           "utca=Nagymező",
                                           "kozt=utca",
                                           "hazszam=3",
                                           "epulet=A",
                                           "lepcsohaz=B",
                                           "emelet=2",
                                           "ajto=7",
                                           "irszam1=1245",
                                           "varos1=Budapest",
                                           "kozt1=postafiók",
                                           "hazszam1=1000",
                                           "adoszam=12345676-1-42",
                                           "ugyi=Űrös Ödön",
                                           "ugyitel=06-1-234-5678",
                                           "szamlaszam=11773054-12000014",
                                           "bankneve=Bank",
                                           "homebank=HOMEBANK",
                                           "vpid=HU0123456788",
                                           "regisztraciosSzam=1234567896",
                                           "engedelyszam=HU123456",
                                           "bejelentoadoazon=8123456786",
                                           "[8000000016]",
                                           "tipus=2",
                                           "atipus=0",
                                           "nev=Kis Éva",
                                           "vnev=Kis",
                                           "knev=Éva",
                                           "adoazonosito=8000000016",
                                           "[23456787-1-42]",
                                           "tipus=0",
                                           "atipus=0",
                                           "nev=C",
                                           "adoszam=23456787-1-42"});
    std::string withHomebank = expected;
    // The homebank value carries raw 0xFF bytes, so it is spliced into the already converted text
    // instead of going through fileText; 8 is the marker's length.
    withHomebank.replace(withHomebank.find("HOMEBANK"), 8, "Prog1\xFFProg2\xFF");
    const std::string written = taxpayerFileBytes({full, masks, shortMasks});
    EXPECT_EQ(written, withHomebank);

    // Reading back and writing again gives the same bytes (the mask values were left out).
    const std::vector<TTorzsAdat> read = taxpayersFrom(IniFile::parse(written));
    ASSERT_EQ(read.size(), 3u);
    // Besides giving the same bytes, parsing keeps the raw homebank bytes and atipus intact.
    EXPECT_EQ(read[0].homebank, "Prog1\xFFProg2\xFF");
    EXPECT_EQ(read[0].atipus, 2);
    EXPECT_EQ(taxpayerFileBytes(read), written);
}

TEST(MasterDataFiles, SiteFileIsSortedAndRenumberedPerOwner) {
    // Owners keyed by a tax number (13), a tax identifier (10) and a free text (15 characters);
    // the first owner has eleven sites, so its numbers reach two digits.
    std::vector<TTelephelyTorzsAdat> sites;
    // The sites are pushed in reverse with SiteNumber 51 down to 41. The file still opens with
    // T101 as number 1 and gives T111 number 11, so written numbers replace the stored ones.
    for (int i = 11; i >= 1; --i) {
        TTelephelyTorzsAdat s = site("12345676-1-42", "T" + std::to_string(100 + i), "");
        s.SiteNumber = std::to_string(40 + i);  // renumbered on write
        s.cim.irszam = std::to_string(1000 + i);
        sites.push_back(s);
    }
    sites.push_back(site("8000000016", W("Ő1"), W("Győr")));
    sites.push_back(site("kulfoldi=1-xy-9", "A", W("Pécs")));

    // Section names are the owner, "=", then the site number. Unlike the taxpayer file, every
    // address key is written even when empty.
    const std::string bytes = siteFileBytes(sites);
    const std::string first = fileText(
        {"[12345676-1-42=1]", "telephely azonosito=T101", "irszam=1001",
         "varos=", "utca=", "kozt=", "hazszam=", "epulet=", "lepcsohaz=", "emelet=", "ajto="});
    EXPECT_TRUE(bytes.starts_with(first)) << bytes;
    EXPECT_NE(bytes.find(fileText({"[12345676-1-42=11]", "telephely azonosito=T111"})),
              std::string::npos);
    const std::string last =
        fileText({"[kulfoldi=1-xy-9=1]", "telephely azonosito=A", "irszam=", "varos=Pécs",
                  "utca=", "kozt=", "hazszam=", "epulet=", "lepcsohaz=", "emelet=", "ajto="});
    EXPECT_TRUE(bytes.ends_with(last)) << bytes;
    EXPECT_NE(bytes.find(fileText({"[8000000016=1]", "telephely azonosito=Ő1"})),
              std::string::npos);

    // Read back: two-digit numbers whole, the owner split at the last "=", the same bytes.
    const std::vector<TTelephelyTorzsAdat> read = sitesFrom(IniFile::parse(bytes));
    // Index 10 is the first owner's eleventh site, read with its number 11 whole. Index 12 is the
    // free-text owner, whose own "=" stays in OwnerKey because the split is at the last one.
    ASSERT_EQ(read.size(), 13u);
    EXPECT_EQ(read[10].OwnerKey, "12345676-1-42");
    EXPECT_EQ(read[10].SiteNumber, "11");
    EXPECT_EQ(read[10].azonosito, "T111");
    EXPECT_EQ(read[12].OwnerKey, "kulfoldi=1-xy-9");
    EXPECT_EQ(read[12].SiteNumber, "1");
    EXPECT_EQ(siteFileBytes(read), bytes);
}

// Each section is named by the adviser's identifier, and an empty bizonyitvany is still written.
// An empty line follows every section, including the last.
TEST(MasterDataFiles, AdviserFileHasAnEmptyLineAfterEachAdviser) {
    const std::vector<TAdoTanacsado> advisers = {{W("Kő Ádám"), "A-1", "B/77"},
                                                 {"Nobody", "2", ""}};
    const std::string bytes = adviserFileBytes(advisers);
    EXPECT_EQ(bytes, fileText({"[A-1]", "neve=Kő Ádám", "azonosito=A-1", "bizonyitvany=B/77", "",
                               "[2]", "neve=Nobody", "azonosito=2", "bizonyitvany=", ""}));
    EXPECT_EQ(adviserFileBytes(advisersFrom(IniFile::parse(bytes))), bytes);
}

// --- Reading ---

TEST(MasterDataReading, ValuesAreTrimmedAndAnEmptyAccountMaskIsNoAccount) {
    // Spaces around "=" and around values are trimmed, and an account holding only the
    // space-and-dash mask reads as empty. The two adjacent literals join into one line.
    const std::vector<TTorzsAdat> read = taxpayersFrom(IniFile::parse(
        fileText({"[12345676-1-42]", "tipus = 1", "nev =  Kis Pál  ",
                  "szamlaszam=        -       "
                  " -        ",
                  "[12345676-1-42]", "tipus=0", "nev=Second", "[8000000016]", "tipus=2"})));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].tipus, 1);
    EXPECT_EQ(read[0].nev, W("Kis Pál"));
    EXPECT_EQ(read[0].szamlaszam, "");
    // A repeated key keeps both records, in file order.
    EXPECT_EQ(read[1].nev, "Second");
    EXPECT_EQ(read[1].adoszam, "12345676-1-42");
    // A key field missing from its section is the section's name.
    EXPECT_EQ(read[2].adoazonosito, "8000000016");
    EXPECT_EQ(read[2].atipus, 0);
}

// Loading a folder that has none of the files succeeds with empty registers and creates nothing
// there.
TEST(MasterDataReading, MissingFilesGiveEmptyRegisters) {
    test::TempDir folder;
    MasterData data(folder.path());
    const MasterData::LoadResult loaded = data.load();
    EXPECT_TRUE(loaded.ok);
    EXPECT_TRUE(data.taxpayers().empty());
    EXPECT_TRUE(data.sites().empty());
    EXPECT_TRUE(data.advisers().empty());
    EXPECT_TRUE(folder.names().empty());
}

// An unreadable register fails the load with exactly one message naming its path. The first save
// renames it to the same name plus .hibas with its contents intact, mentions that in notice, and
// writes a regular file in its place.
TEST(MasterDataReading, AnUnreadableRegisterIsNamedAndMovedAsideBeforeTheFirstWrite) {
    for (const char* name : {kTaxpayerFile, kAdviserFile}) {
        SCOPED_TRACE(name);
        test::TempDir folder;
        // A folder in the file's place: it exists and cannot be read as a file.
        fs::create_directory(folder / name);
        test::writeFile(folder / name / "inside", "kept");
        MasterData data(folder.path());
        const MasterData::LoadResult loaded = data.load();
        EXPECT_FALSE(loaded.ok);
        ASSERT_EQ(loaded.messages.size(), 1u);
        EXPECT_EQ(loaded.messages[0],
                  W("Hibás a(z) ") + (folder / name).string() + W(" betöltése !!!"));

        data.taxpayers().push_back(company("A", "12345676-1-42"));
        data.advisers().push_back({"B", "1", ""});
        const MasterData::WriteResult written =
            name == std::string(kTaxpayerFile) ? data.saveTaxpayers() : data.saveAdvisers();
        ASSERT_TRUE(written.ok) << written.message;
        EXPECT_NE(written.notice.find(".hibas"), std::string::npos);
        EXPECT_EQ(test::readFile(folder / (std::string(name) + ".hibas") / "inside"), "kept");
        EXPECT_TRUE(fs::is_regular_file(folder / name));

        // A second damaged copy never replaces the first one moved aside.
        fs::remove(folder / name);
        fs::create_directory(folder / name);
        MasterData again(folder.path());
        EXPECT_FALSE(again.load().ok);
        // With name.hibas already present the save fails, and the damaged entry stays where it
        // was.
        const MasterData::WriteResult refused =
            name == std::string(kTaxpayerFile) ? again.saveTaxpayers() : again.saveAdvisers();
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(fs::is_directory(folder / name));
    }
}

// refresh rereads what another object saved since the load: the unsaved taxpayer held here is
// dropped, and the other object's taxpayer and adviser appear.
TEST(MasterDataReading, RefreshReadsAgainWhatChangedOnDisk) {
    test::TempDir folder;
    MasterData first(folder.path());
    ASSERT_TRUE(first.load().ok);
    first.taxpayers().push_back(company("A", "12345676-1-42"));  // not saved: discarded below

    MasterData second(folder.path());
    ASSERT_TRUE(second.load().ok);
    second.taxpayers().push_back(company("B", "23456787-1-42"));
    ASSERT_TRUE(second.saveTaxpayers().ok);
    second.advisers().push_back({"C", "1", ""});
    ASSERT_TRUE(second.saveAdvisers().ok);

    ASSERT_TRUE(first.refresh().ok);
    ASSERT_EQ(first.taxpayers().size(), 1u);
    EXPECT_EQ(first.taxpayers()[0].nev, "B");
    ASSERT_EQ(first.advisers().size(), 1u);

    // Nothing changed: what is held stays.
    first.advisers()[0].neve = "held";
    ASSERT_TRUE(first.refresh().ok);
    EXPECT_EQ(first.advisers()[0].neve, "held");
}

// --- Checks of a stored taxpayer ---

struct TaxpayerCase {
    // Label shown for the row in test names and failure output.
    std::string name;
    TTorzsAdat taxpayer;
    std::string message;  // UTF-8; empty: stored
    // The input expected to receive focus when the check fails.
    std::string field;
    // Turns on the further-data checks (vpid, registration, licence and declarant), which the rows
    // show run only in general mode.
    bool generalMode = false;
    // True when the row expects a Question, which the user may override, rather than an Error.
    bool question = false;
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const TaxpayerCase& c, std::ostream* os) {
    *os << c.name;
}

// A sole trader has tipus 1 and carries both a tax identifier and a tax number.
TTorzsAdat soleTrader() {
    TTorzsAdat t = person(W("Nagy"), W("Béla"), "8234567896");
    t.tipus = 1;
    t.adoszam = "13579131-1-42";
    return t;
}

// Takes the base record by value and returns the changed copy, so every row starts from an
// untouched base.
template <class Change>
TTorzsAdat changed(TTorzsAdat t, Change change) {
    change(t);
    return t;
}

// Stored before each case: a company, a private individual and a sole trader.
const std::vector<TTorzsAdat>& storedTaxpayers() {
    // Built once as a function-local static and shared by every case. The taken rows collide with
    // these records, for example the sole trader's 11111111-1-42 and 8123456786.
    static const std::vector<TTorzsAdat> stored = {company(W("Első Kft."), "12345676-1-42"),
                                                   person("Kis", "Anna", "8111111118"), [] {
                                                       TTorzsAdat t = soleTrader();
                                                       t.nev = "Vallalkozo";
                                                       t.adoszam = "11111111-1-42";
                                                       t.adoazonosito = "8123456786";
                                                       return t;
                                                   }()};
    return stored;
}

// A wrong tax identifier asks a question for a person and a sole trader, but a company's
// identifier is not checked. Duplicates are found across types, so a sole trader's identifier can
// clash with a private person's and the reverse. A bracket is refused in the key field but
// accepted in ugyi, and a line break is refused in a plain value. Accounts of 16 or 24 digits pass
// and 20 fail. In general mode a lower-case hu prefix passes and bare masks count as empty.
std::vector<TaxpayerCase> taxpayerCases() {
    const TTorzsAdat firm = company("Uj Kft.", "23456787-1-42");
    const TTorzsAdat me = person("Kis", W("Éva"), "8000000016");
    using T = TTorzsAdat;
    return {
        {"company stored", firm, "", ""},
        {"person stored", me, "", ""},
        {"sole trader stored", soleTrader(), "", ""},
        {"company name blank", changed(firm, [](T& t) { t.nev = " - "; }),
         "A cég nevét ki kell töltenie !", "nev"},
        {"last name blank", changed(me, [](T& t) { t.vnev = ""; }),
         "A kereszt és a vezetéknevet ki kell töltenie !", "vnev"},
        {"first name blank", changed(me, [](T& t) { t.knev = " "; }),
         "A kereszt és a vezetéknevet ki kell töltenie !", "knev"},
        {"tax number blank", changed(firm, [](T& t) { t.adoszam = "        -  -  "; }),
         "Az adószámot ki kell töltenie !", "adoszam"},
        {"tax number wrong", changed(firm, [](T& t) { t.adoszam = "23456788-1-42"; }),
         "Nem jó az adószám !", "adoszam"},
        {"tax identifier blank", changed(me, [](T& t) { t.adoazonosito = ""; }),
         "Az adóazonosító jelet ki kell töltenie !", "adoazonosito"},
        {"tax identifier wrong asks", changed(me, [](T& t) { t.adoazonosito = "8000000017"; }),
         "Figyelem !\rA beírt érték nem adóazonosító jel !\rKi kivánja javítani ?", "adoazonosito",
         false, true},
        {"sole trader tax identifier wrong asks",
         changed(soleTrader(), [](T& t) { t.adoazonosito = "123"; }),
         "Figyelem !\rA beírt érték nem adóazonosító jel !\rKi kivánja javítani ?", "adoazonosito",
         false, true},
        {"company hidden identifier not checked",
         changed(firm, [](T& t) { t.adoazonosito = "123"; }), "", ""},
        {"tax number taken", changed(firm, [](T& t) { t.adoszam = "12345676-1-42"; }),
         "A(z) Első Kft.-nél is ez az adószám szerepel, kérem írja be a jó adószámot !", "adoszam"},
        {"sole trader tax number taken",
         changed(soleTrader(), [](T& t) { t.adoszam = "11111111-1-42"; }),
         "A(z) Vallalkozo-nél is ez az adószám szerepel, kérem írja be a jó adószámot !",
         "adoszam"},
        {"sole trader tax identifier taken",
         changed(soleTrader(), [](T& t) { t.adoazonosito = "8111111118"; }),
         "A(z) Kis Anna-nél is ez adóazonosító szerepel, kérem írja be a jó adóazonosítót !",
         "adoazonosito"},
        {"person tax identifier taken by a sole trader",
         changed(me, [](T& t) { t.adoazonosito = "8123456786"; }),
         "A(z) Vallalkozo-nél is ez adóazonosító szerepel, kérem írja be a jó adóazonosítót !",
         "adoazonosito"},
        {"bracket in a key", changed(me, [](T& t) { t.adoazonosito = "8000000016]"; }),
         "A mező nem tartalmazhat szögletes zárójelet, sortörést vagy vezérlőkaraktert !",
         "adoazonosito"},
        {"line break in a value", changed(firm, [](T& t) { t.cim.varos = "Buda\r\npest"; }),
         "A mező nem tartalmazhat szögletes zárójelet, sortörést vagy vezérlőkaraktert !", "varos"},
        {"bracket in a plain value", changed(firm, [](T& t) { t.ugyi = "[x]"; }), "", ""},
        {"account of 16 digits", changed(firm, [](T& t) { t.szamlaszam = "11773054-12000014-"; }),
         "", ""},
        {"account of 24 digits",
         changed(firm, [](T& t) { t.szamlaszam = "11773054-12345678-90123452"; }), "", ""},
        {"account of 20 digits",
         changed(firm, [](T& t) { t.szamlaszam = "11773054-120000141234"; }),
         "Nem jó a számlaszám !", "szamlaszam"},
        {"account second group wrong",
         changed(firm, [](T& t) { t.szamlaszam = "11773054-12000015-"; }), "Nem jó a számlaszám !",
         "szamlaszam"},
        {"account empty mask", changed(firm, [](T& t) { t.szamlaszam = "        -        -  "; }),
         "", ""},
        {"authority mode skips the further data", changed(firm, [](T& t) { t.vpid = "HU1"; }), "",
         ""},
        {"vpid wrong", changed(firm, [](T& t) { t.vpid = "HU0123456789"; }), "A VPID hibás!",
         "vpid", true},
        {"vpid right and empty masks",
         changed(firm,
                 [](T& t) {
                     t.vpid = "hu0123456788";
                     t.engedelyszam = "HU      ";
                     t.regisztraciosSzam = "          ";
                 }),
         "", "", true},
        {"registration number wrong",
         changed(firm, [](T& t) { t.regisztraciosSzam = "1234567890"; }),
         "A Regisztrációs szám hibás!", "regisztraciosSzam", true},
        {"licence number wrong", changed(firm, [](T& t) { t.engedelyszam = "HU12345"; }),
         "Az Engedélyszám hibás!", "engedelyszam", true},
        {"declarant wrong", changed(firm, [](T& t) { t.bejelentoadoazon = "8000000017"; }),
         "Hibás a Bejelentő adóazonosító jele!", "bejelentoadoazon", true},
        {"further data right",
         changed(firm,
                 [](T& t) {
                     t.regisztraciosSzam = "1234567896";
                     t.engedelyszam = "HU123456";
                     t.bejelentoadoazon = "8123456786";
                 }),
         "", "", true},
    };
}

class TaxpayerChecks : public ::testing::TestWithParam<TaxpayerCase> {};

// An empty expected message means no issue may be returned. The streamed message is evaluated only
// when that expectation fails, and then found holds a value.
TEST_P(TaxpayerChecks, MessageAndFocus) {
    const TaxpayerCase& c = GetParam();
    TaxpayerCheck check;
    check.generalMode = c.generalMode;
    check.others = &storedTaxpayers();
    const auto found = validateTaxpayer(c.taxpayer, check);
    if (c.message.empty()) {
        EXPECT_FALSE(found) << found->message;
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->message, W(c.message));
    EXPECT_EQ(found->field, c.field);
    EXPECT_EQ(found->kind, c.question ? ValidationIssue::Question : ValidationIssue::Error);
}

// Each instance is named by caseName from its index and the row's label.
INSTANTIATE_TEST_SUITE_P(Table, TaxpayerChecks, ::testing::ValuesIn(taxpayerCases()),
                         [](const auto& row) { return test::caseName(row.index, row.param.name); });

// The person's identifier equals the stored company's tax number. The first call stops at the
// identifier question; with taxIdentifierAccepted set, checking goes on and reports the identifier
// as taken.
TEST(TaxpayerCheckOrder, AQuestionAnsweredNemLetsTheLaterChecksRun) {
    TTorzsAdat t = person("Kis", W("Éva"), "12345676-1-42");
    TaxpayerCheck check;
    check.others = &storedTaxpayers();
    ASSERT_EQ(validateTaxpayer(t, check)->kind, ValidationIssue::Question);
    check.taxIdentifierAccepted = true;  // "Nem": the value stands
    const auto duplicate = validateTaxpayer(t, check);
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(duplicate->field, "adoazonosito");

    // Keys differing in case only would share one section.
    std::vector<TTorzsAdat> others = {person("A", "B", "abc-1")};
    check.others = &others;
    t.adoazonosito = "ABC-1";
    EXPECT_TRUE(validateTaxpayer(t, check));
    // The edited taxpayer itself is no other one.
    check.editedIndex = 0;
    EXPECT_FALSE(validateTaxpayer(t, check));
}

// The reported index is the faulty panel. Identifiers are trimmed before comparison, so "T1 "
// repeats panel 0 and panel 2 is reported. A panel whose address fields are all blank is refused,
// with its identifier named in the message.
TEST(SiteChecks, PanelsInOrder) {
    const TTelephelyTorzsAdat good = site("", "T1", "Eger");
    const struct {
        const char* name;
        std::vector<TTelephelyTorzsAdat> panels;
        std::string message;
        int panel;
    } cases[] = {
        {"fine", {good, site("", "T2", "Eger")}, "", -1},
        {"identifier empty",
         {good, site("", " ", "Eger")},
         "Kérjük, töltse ki a telephely azonosítót!",
         1},
        {"identifier twice",
         {good, site("", "T2", "Eger"), site("", "T1 ", "Eger")},
         "A telephely már szerepel a listában! (T1)",
         2},
        {"address empty",
         {site("", "T9", " ")},
         "Kérjük, töltsön ki legalább egy mezőt a T9 telephelynél!",
         0},
        {"line break",
         {site("", "T9\n", "Eger")},
         "A mező nem tartalmazhat szögletes zárójelet, sortörést vagy vezérlőkaraktert !",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = validateSites(c.panels);
        if (c.message.empty()) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->message, W(c.message));
        EXPECT_EQ(found->site, c.panel);
    }
}

// Identifiers are compared ignoring case, so id-1 counts as taken by ID-1. edited is the index of
// the adviser being modified: it may keep its own identifier but not take another's. A name or
// identifier of only spaces counts as empty.
TEST(AdviserChecks, EmptyFieldsAndTakenIdentifiers) {
    const std::vector<TAdoTanacsado> advisers = {{"A", "ID-1", ""}, {"B", "ID-2", ""}};
    const struct {
        const char* name;
        TAdoTanacsado adviser;
        std::optional<std::size_t> edited;
        std::string message;
    } cases[] = {
        {"new", {"C", "ID-3", ""}, std::nullopt, ""},
        {"name empty", {"  ", "ID-3", ""}, std::nullopt, "A név NEM lehet üres !"},
        {"identifier empty", {"C", " ", ""}, std::nullopt, "Az azonosító NEM lehet üres !"},
        {"new identifier taken", {"C", "id-1", ""}, std::nullopt, "Ilyen azonosítószám már van !"},
        {"modified keeps its own", {"A2", "ID-1", ""}, 0, ""},
        {"modified onto another's", {"A", "ID-2", ""}, 0, "Ilyen azonosítószám már van !"},
        {"bracket in the identifier",
         {"C", "[x", ""},
         std::nullopt,
         "A mező nem tartalmazhat szögletes zárójelet, sortörést vagy vezérlőkaraktert !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = validateAdviser(c.adviser, advisers, c.edited);
        EXPECT_EQ(found ? found->message : std::string(), W(c.message));
    }
}

// Every text is trimmed, and a person's nev is rebuilt from the last and first names. The tax
// number of this private individual (tipus 2) is emptied, as are the account, vpid and licence
// number that hold only their masks. A company's nev is kept as given.
TEST(TaxpayerNormalised, TrimsBuildsTheNameAndEmptiesHiddenNumbersAndMasks) {
    TTorzsAdat t = person(" Kis ", W("Éva "), "8000000016 ");
    t.adoszam = "12345676-1-42";
    t.szamlaszam = "        -        -        ";
    t.vpid = "HU          ";
    t.engedelyszam = "HU      ";
    const TTorzsAdat stored = normalised(t);
    EXPECT_EQ(stored.nev, W("Kis Éva"));
    EXPECT_EQ(stored.adoazonosito, "8000000016");
    EXPECT_EQ(stored.adoszam, "");
    EXPECT_EQ(stored.szamlaszam, "");
    EXPECT_EQ(stored.vpid, "");
    EXPECT_EQ(stored.engedelyszam, "");
    EXPECT_EQ(normalised(company("X", "1")).nev, "X");
}

// --- Editing with sites ---

class MasterDataEditing : public ::testing::Test {
  protected:
    // Two taxpayers and three sites are saved through a separate object, so each test loads its
    // own MasterData from files on disk.
    void SetUp() override {
        MasterData data(folder.path());
        ASSERT_TRUE(data.load().ok);
        data.taxpayers() = {company("Ceg", "12345676-1-42"), person("Kis", "Anna", "8111111118")};
        data.sites() = {site("12345676-1-42", "C1", "Eger"), site("8111111118", "P1", W("Pápa")),
                        site("8111111118", "P2", W("Pápa"))};
        ASSERT_TRUE(data.saveTaxpayers().ok);
        ASSERT_TRUE(data.saveSites().ok);
    }
    std::string sitesOnDisk() const { return test::readFile(folder / kSiteFile); }

    test::TempDir folder;
};

// Changing a private person's identifier re-keys that person's sites. The site file is rewritten
// at once with both sites under the new key, numbered 1 and 2, and the old key disappears from it.
TEST_F(MasterDataEditing, AChangedPrivateKeyTakesItsSitesAlong) {
    MasterData data(folder.path());
    ASSERT_TRUE(data.load().ok);
    TTorzsAdat edited = data.taxpayers()[1];
    edited.adoazonosito = "8000000016";
    auto panels = data.sitesOf(data.taxpayers()[1]);
    ASSERT_EQ(panels.size(), 2u);
    ASSERT_TRUE(data.storeTaxpayer(edited, 1, panels).ok);

    MasterData reread(folder.path());
    ASSERT_TRUE(reread.load().ok);
    EXPECT_EQ(reread.sitesOf(edited).size(), 2u);
    EXPECT_NE(sitesOnDisk().find("[8000000016=2]"), std::string::npos);
    EXPECT_EQ(sitesOnDisk().find("8111111118"), std::string::npos);
    // torzs.dtt is written when the dialog closes, not by the store.
    EXPECT_EQ(reread.taxpayers()[1].adoazonosito, "8111111118");
}

TEST_F(MasterDataEditing, NewSitesOfACancelledEditNeverReachTheFile) {
    const std::string before = sitesOnDisk();
    MasterData data(folder.path());
    ASSERT_TRUE(data.load().ok);
    // The panels are the edit's own copy: "Új telephely", then "&Mégsem", drops the copy.
    auto panels = data.sitesOf(data.taxpayers()[0]);
    panels.push_back(site("", "NEW", "Eger"));
    // Another taxpayer stored afterwards, keyed "UJ", gets no site of the cancelled edit.
    TTorzsAdat uj = person("U", "J", "UJ");
    // Storing with an empty panel list gives the new taxpayer no sites; the panels copied above
    // are never passed to any store.
    ASSERT_TRUE(data.storeTaxpayer(uj, std::nullopt, {}).ok);
    EXPECT_TRUE(data.sitesOf(uj).empty());
    // Index 1 is still the stored private person, so deleting it rewrites the site file without
    // that person's two sites.
    ASSERT_TRUE(data.deleteTaxpayer(1).ok);
    const std::string after = sitesOnDisk();
    EXPECT_EQ(after.find("NEW"), std::string::npos);
    EXPECT_EQ(after.find("UJ"), std::string::npos);
    EXPECT_NE(before, after);  // the delete removed Anna's sites at once
    EXPECT_NE(after.find("C1"), std::string::npos);
}

// deleteTaxpayer rewrites the site file immediately, while the taxpayer file changes only when
// saveTaxpayers is called.
TEST_F(MasterDataEditing, ADeleteWritesTheSitesAtOnceAndTheTaxpayersOnlyWhenSaved) {
    MasterData data(folder.path());
    ASSERT_TRUE(data.load().ok);
    const std::string taxpayersBefore = test::readFile(folder / kTaxpayerFile);
    ASSERT_TRUE(data.deleteTaxpayer(0).ok);
    EXPECT_EQ(sitesOnDisk().find("C1"), std::string::npos);
    EXPECT_EQ(test::readFile(folder / kTaxpayerFile), taxpayersBefore);
    ASSERT_TRUE(data.saveTaxpayers().ok);
    EXPECT_EQ(test::readFile(folder / kTaxpayerFile).find("Ceg"), std::string::npos);
}

// This works on the in-memory list without a load, and only atipus 2 counts. The key may match a
// tax number or, as for the sole trader, a tax identifier; an empty key matches nothing.
TEST(MasterDataElectronic, OnlyAtipusTwoByTaxNumberOrIdentifier) {
    test::TempDir folder;
    MasterData data(folder.path());
    TTorzsAdat firm = company("A", "12345676-1-42");
    firm.atipus = 2;
    TTorzsAdat trader = soleTrader();
    trader.atipus = 2;
    TTorzsAdat paper = person("B", "C", "8111111118");
    paper.atipus = 1;
    data.taxpayers() = {firm, trader, paper};
    EXPECT_TRUE(data.electronicTaxpayer("12345676-1-42"));
    EXPECT_TRUE(data.electronicTaxpayer("8234567896"));
    EXPECT_FALSE(data.electronicTaxpayer("8111111118"));
    EXPECT_FALSE(data.electronicTaxpayer(""));
}

TEST(RegisterLockTest, ASecondHolderIsRefusedWithTheHoldersName) {
    test::TempDir folder;
    // holdInChild runs the lambda in a child process that goes on holding the lock. The static
    // keeps the lock object alive after the lambda returns.
    const pid_t child = test::holdInChild([&] {
        static RegisterLock held;
        held = lockRegisters(folder.path(), LockHolder{W("Kovács"), "gep", ::getpid()});
        return held.ok;
    });
    ASSERT_GT(child, 0);
    // A second holder in this process is refused, and the message carries the name the child
    // registered.
    const RegisterLock second = lockRegisters(folder.path(), LockHolder{"me", "here", ::getpid()});
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.message, W("A törzsadatok nem módosíthatók, mert Kovács használja !!!"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The holder died: its lock is stale and taken over.
    EXPECT_TRUE(lockRegisters(folder.path(), LockHolder{"me", "here", ::getpid()}).ok);
}

}  // namespace
}  // namespace zeno::shell
