// The envelope: both layouts byte for byte, the escaping of every value, the transcoding to
// ISO-8859-2 and the refusals that leave no envelope.
#include "submission/envelope.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::submission {
namespace {

using text::W;

// The key is stored with LF line ends, and both layouts below show it with CRLF. The blank line
// inside it comes out as "\r\n\r\n", so every LF in the key text becomes CRLF, including
// consecutive ones.
constexpr const char* kKey =
    "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmDMEZ\n-----END PGP PUBLIC KEY BLOCK-----\n";

// Each test gets a fresh temporary folder holding two copies of the same key. Untouched, the
// settings produce the authority layout, as the first test shows. The general-mode rows switch to
// the second key file explicitly.
class Envelope : public testing::Test {
  protected:
    // Fills in a complete input that passes every check. Only the file name of packagedFile
    // reaches the envelope (FileNev shows adat_1.xml), so the "temp" folder part is dropped. An
    // empty previousReturn is still written, as an empty elozmeny parameter.
    Envelope() {
        test::writeFile(dir / "zeno.asc", kKey);
        test::writeFile(dir / "form.asc", kKey);
        settings.programVersion = "6.1.0";
        settings.authorityKeyFile = dir / "zeno.asc";
        input.packagedFile = dir / "temp" / "adat_1.xml";
        input.parameters.formId = "0608A";
        input.parameters.formVersion = "1.2";
        input.parameters.remark = W("Megjegyzés");
        input.parameters.periodFrom = "20260101";
        input.parameters.periodTo = "20261231";
        input.parameters.taxNumber = "12345678-1-42";
        input.parameters.previousReturn = "";
    }
    // Returns the written file only when WriteEnvelope reports success and an empty string
    // otherwise. That is why the refusal tests compare the result with "" and check separately
    // that no file exists.
    std::string write(std::string* error = nullptr) {
        std::string message;
        const bool ok = WriteEnvelope(settings, input, dir / "adat_1.mf", &message);
        if (error) *error = message;
        return ok ? test::readFile(dir / "adat_1.mf") : std::string();
    }
    test::TempDir dir;
    EnvelopeSettings settings;
    EnvelopeInput input;
};

// In authority mode the recipient is fixed as TORV and DokTipusLeiras repeats the form id. The
// parameters come in a fixed order, ending with zenoverzio taken from settings.programVersion. The
// é of the remark becomes the single byte \xE9. The namespace attribute uses single quotes while
// the others use double quotes.
TEST_F(Envelope, AuthorityModeIsWrittenByteForByte) {
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n"
        "<zeno:Boritek xmlns:zeno='http://www.zeno-nyomtatvany.hu/2006/01/boritek'>\r\n"
        "<zeno:Fejlec>\r\n"
        "  <zeno:Cimzett>TORV</zeno:Cimzett>\r\n"
        "  <zeno:DokTipusAzonosito>0608A</zeno:DokTipusAzonosito>\r\n"
        "  <zeno:DokTipusLeiras>0608A</zeno:DokTipusLeiras>\r\n"
        "  <zeno:DokTipusVerzio>1.2</zeno:DokTipusVerzio>\r\n"
        "  <zeno:FileNev>adat_1.xml</zeno:FileNev>\r\n"
        "  <zeno:Megjegyzes>Megjegyz\xE9s</zeno:Megjegyzes>\r\n"
        "  <zeno:ParameterLista>\r\n"
        "    <zeno:Parameter Nev=\"idoszaktol\" Ertek=\"20260101\"/>\r\n"
        "    <zeno:Parameter Nev=\"idoszakig\" Ertek=\"20261231\"/>\r\n"
        "    <zeno:Parameter Nev=\"adoszam\" Ertek=\"12345678-1-42\"/>\r\n"
        "    <zeno:Parameter Nev=\"elozmeny\" Ertek=\"\"/>\r\n"
        "    <zeno:Parameter Nev=\"zenoverzio\" Ertek=\"6.1.0\"/>\r\n"
        "  </zeno:ParameterLista>\r\n"
        "</zeno:Fejlec>\r\n"
        "<zeno:CimzettNyilvanosKulcs>\r\n"
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n\r\nmDMEZ\r\n-----END PGP PUBLIC KEY "
        "BLOCK-----\r\n"
        "</zeno:CimzettNyilvanosKulcs>\r\n"
        "</zeno:Boritek>\r\n";
    EXPECT_EQ(write(), expected);
}

TEST_F(Envelope, GeneralModeTakesTheDescriptionsRecipientParametersKeyAndAttachment) {
    settings.authorityMode = false;
    settings.namespaceUri = "http://example.org/2006/01/boritek";
    input.parameters.remark = "";
    input.general.recipient = "HIVATAL";
    input.general.parameters = {{"ugyszam", "12/2026"}, {"nincs", ""}};
    input.general.keyFile = dir / "form.asc";
    input.attachmentPackage = std::filesystem::path("/srv/adat/csatolmany/") / "adat 1.cst";
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n"
        "<zeno:Boritek xmlns:zeno='http://example.org/2006/01/boritek'>\r\n"
        "<zeno:Fejlec>\r\n"
        "  <zeno:Cimzett>HIVATAL</zeno:Cimzett>\r\n"
        "  <zeno:DokTipusAzonosito>0608A</zeno:DokTipusAzonosito>\r\n"
        "  <zeno:DokTipusLeiras>0608A</zeno:DokTipusLeiras>\r\n"
        "  <zeno:DokTipusVerzio>1.2</zeno:DokTipusVerzio>\r\n"
        "  <zeno:FileNev>adat_1.xml</zeno:FileNev>\r\n"
        "  <zeno:Megjegyzes></zeno:Megjegyzes>\r\n"
        "  <zeno:ParameterLista>\r\n"
        "    <zeno:Parameter Nev=\"ugyszam\" Ertek=\"12/2026\"/>\r\n"
        "    <zeno:Parameter Nev=\"nincs\" Ertek=\"\"/>\r\n"
        "    <zeno:Parameter Nev=\"zenoverzio\" Ertek=\"6.1.0\"/>\r\n"
        "  </zeno:ParameterLista>\r\n"
        "  <zeno:CsatolmanyInfo Azonosito=\"1\">\r\n"
        "     <zeno:FileNev>adat 1.cst</zeno:FileNev>\r\n"
        "     <zeno:URI>file:///srv/adat/csatolmany/adat%201.cst</zeno:URI>\r\n"
        "  </zeno:CsatolmanyInfo>\r\n"
        "</zeno:Fejlec>\r\n"
        "<zeno:CimzettNyilvanosKulcs>\r\n"
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n\r\nmDMEZ\r\n-----END PGP PUBLIC KEY "
        "BLOCK-----\r\n"
        "</zeno:CimzettNyilvanosKulcs>\r\n"
        "</zeno:Boritek>\r\n";
    EXPECT_EQ(write(), expected);
}

// set is a captureless lambda that stores the value into one input field. expected is one whole
// envelope line without its CRLF.
struct EscapeCase {
    const char* name;
    void (*set)(EnvelopeInput&, const std::string&);
    const char* value;     // UTF-8
    const char* expected;  // a line of the envelope, ISO-8859-2 bytes
};

// Combines the envelope fixture with the table row, so each row starts from the same valid input.
class EnvelopeEscaping : public Envelope, public testing::WithParamInterface<EscapeCase> {};

TEST_P(EnvelopeEscaping, WritesEveryValueEscapedAndTranscoded) {
    const EscapeCase& c = GetParam();
    // Rows named "general…" switch to general mode and supply the recipient and key file that mode
    // needs; without them the write is refused (see the refusal rows).
    if (std::string(c.name).starts_with("general")) {
        settings.authorityMode = false;
        input.general.recipient = "HIVATAL";
        input.general.keyFile = dir / "form.asc";
    }
    // The table holds UTF-8, and W converts it to the text form the input fields take.
    c.set(input, W(c.value));
    const std::string envelope = write();
    // Appending "\r\n" makes the expected text match only as a complete line end. On failure the
    // whole envelope is printed.
    EXPECT_NE(envelope.find(std::string(c.expected) + "\r\n"), std::string::npos) << envelope;
}

// &, <, > and " become entities both in element text and in attribute values. Letters ISO-8859-2
// has become single bytes (Š as \xA9, ő as \xF5). Characters it lacks become decimal references to
// their code points: – is U+2013 = 8211 and „ is U+201E = 8222.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvelopeEscaping,
    testing::Values(
        EscapeCase{"note", [](EnvelopeInput& i, const std::string& v) { i.parameters.remark = v; },
                   "A & B <C> \"D\"",
                   "  <zeno:Megjegyzes>A &amp; B &lt;C&gt; &quot;D&quot;</zeno:Megjegyzes>"},
        EscapeCase{"previous_barcode",
                   [](EnvelopeInput& i, const std::string& v) { i.parameters.previousReturn = v; },
                   "12\" x=\"1",
                   "    <zeno:Parameter Nev=\"elozmeny\" Ertek=\"12&quot; x=&quot;1\"/>"},
        EscapeCase{"general_parameter",
                   [](EnvelopeInput& i, const std::string& v) {
                       i.general.parameters = {{"nev", v}};
                   },
                   "<a & b>", "    <zeno:Parameter Nev=\"nev\" Ertek=\"&lt;a &amp; b&gt;\"/>"},
        EscapeCase{"letters_iso_lacks",
                   [](EnvelopeInput& i, const std::string& v) { i.parameters.remark = v; }, "Š–„ő",
                   "  <zeno:Megjegyzes>\xA9&#8211;&#8222;\xF5</zeno:Megjegyzes>"}),
    [](const testing::TestParamInfo<EscapeCase>& row) { return std::string(row.param.name); });

// Each row breaks exactly one requirement of the otherwise valid fixture input.
struct RefusalCase {
    const char* name;
    void (*set)(EnvelopeSettings&, EnvelopeInput&);
    const char* message;  // UTF-8
};

class EnvelopeRefusal : public Envelope, public testing::WithParamInterface<RefusalCase> {};

// A refusal must return the exact message and must leave no file at all, not even a partial one.
TEST_P(EnvelopeRefusal, ShowsItsMessageAndLeavesNoEnvelope) {
    GetParam().set(settings, input);
    std::string error;
    EXPECT_EQ(write(&error), "");
    EXPECT_EQ(error, W(GetParam().message));
    EXPECT_FALSE(std::filesystem::exists(dir / "adat_1.mf"));
}

// The no_recipient row also lacks a general key file, yet its message names the recipient, so the
// recipient is checked before the key. general_mode_without_key_file shows that general mode
// ignores authorityKeyFile. The refused_package message separates its lines with a bare "\r".
INSTANTIATE_TEST_SUITE_P(
    Table, EnvelopeRefusal,
    testing::Values(
        RefusalCase{"no_recipient",
                    [](EnvelopeSettings& s, EnvelopeInput&) { s.authorityMode = false; },
                    "A nyomtatványinformációk között a KRcimzett nincs megadva"},
        RefusalCase{"no_tax_ids",
                    [](EnvelopeSettings&, EnvelopeInput& i) { i.parameters.taxNumber = ""; },
                    "Sem az adószám, sem az adóazonosító jel nincs megadva!"},
        RefusalCase{"no_key_file",
                    [](EnvelopeSettings& s, EnvelopeInput&) {
                        // The path lies in the existing folder, so only the missing file itself
                        // causes the refusal.
                        s.authorityKeyFile = s.authorityKeyFile.parent_path() / "nincs.asc";
                    },
                    "A nyilvános kulcs nem található!"},
        RefusalCase{"general_mode_without_key_file",
                    [](EnvelopeSettings& s, EnvelopeInput& i) {
                        s.authorityMode = false;
                        i.general.recipient = "HIVATAL";
                    },
                    "A nyilvános kulcs nem található!"},
        RefusalCase{"refused_package",
                    [](EnvelopeSettings& s, EnvelopeInput&) { s.packageAccepted = false; },
                    "Hiba történt a KR boríték létrehozásakor.\rA nyomtatvány működéséhez "
                    "szükséges file-ok nem találhatók vagy\rnem használhatók a választott "
                    "szervezetnél!\rKérjük telepítse újra a nyomtatványt a telepítőkészlet "
                    "használatával!\r(A kitöltő program indulása után csak a választott "
                    "szervezethez tartozó nyomtatványok használhatók.)"}),
    [](const testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

// The listed ASCII characters and the Hungarian accented letters of the sample pass through
// unchanged. Space, # and % become %20, %23 and %25.
TEST(EnvelopeUri, KeepsTheListedCharactersAndEncodesTheRest) {
    EXPECT_EQ(percentEncode(W("/a-b_c.d:e@f*9/Árvíztűrő tükörfúrógép#%")),
              W("/a-b_c.d:e@f*9/Árvíztűrő") + "%20" + W("tükörfúrógép") + "%23%25");
    // ä is encoded as a single escape in lowercase hex.
    EXPECT_EQ(percentEncode(W("ä")), "%e4");
}

}  // namespace
}  // namespace zeno::submission
