// The XML file check run through the form session over the bundled family forms: the outer
// layout line by line, the schema, the field codes, the family comparisons and their
// severities, the duplicate employees, the main form's totals against its sub-forms, the UTF-8
// files, and a file the export wrote. Each case names the report line it must produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "demo_program.h"
#include "form/data_file.h"
#include "form/data_types.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "shell/form_session.h"
#include "shell/user_options.h"
#include "shell/xml_check_command.h"
#include "submission/form_data_xml.h"
#include "submission/form_families.h"
#include "submission/pairing.h"
#include "submission/xml_check.h"
#include "submission/xml_stamp.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using text::W;

// The namespace the check is told to require; file() also writes it into the root element, so
// every built file matches unless a case edits it.
constexpr const char* kNamespace = "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";
// Main and sub-forms carry the same tax number, so the family comparisons between them agree in
// the good file.
constexpr const char* kTaxNumber = "12345676242";
// Valid employee tax identifiers.
constexpr const char* kIdA = "8400000110";
constexpr const char* kIdB = "8400000226";
constexpr const char* kIdC = "8400000331";

// One form instance of a file: its identifier and its field values by _DID (UTF-8). The
// information block is made from the same values through the family table, so it agrees with
// the fields unless a case changes it.
struct Instance {
    std::string formId;
    // Keyed by _DID; std::map keeps the keys sorted, so block() writes the <mezo> elements in
    // ascending _DID order.
    std::map<std::uint16_t, std::string> values;
};

// The totals are gross, gross/10 and gross/20; for goodFile's 123000 that gives 12300 and 6150,
// which equal the sums of the three sub-forms' 10000+2000+300 and 5000+1000+150. Gross values are
// chosen as multiples of 20 so integer division of the sum equals the sum of the divisions.
std::map<std::uint16_t, std::string> mainValues(long gross) {
    return {{7560, "Minta Kft"},
            {7559, kTaxNumber},
            {7572, "20060101"},
            {7573, "20060131"},
            {9016, std::to_string(gross)},
            {7561, std::to_string(gross / 10)},
            {9017, std::to_string(gross / 20)}};
}

// The net pay 9313 is gross less both deductions: 100000 gives 100000 - 10000 - 5000 = 85000.
std::map<std::uint16_t, std::string> subValues(const std::string& employee, const std::string& id,
                                               long gross) {
    return {{7560, "Minta Kft"},
            {7559, kTaxNumber},
            {7572, "20060101"},
            {7573, "20060131"},
            {9290, employee},
            {9296, id},
            {9310, std::to_string(gross)},
            {9311, std::to_string(gross / 10)},
            {9312, std::to_string(gross / 20)},
            {9313, std::to_string(gross - gross / 10 - gross / 20)}};
}

// Holds a temporary program folder with four bundled forms installed; each test writes one XML
// file into adat and reads back the report the check writes beside it.
class XmlCheckSession : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two families, each a main form and its sub-form; every form gets an .nyk with a prefix
        // and a key file, and the program folder gets its own key file.
        for (const char* id : {"0608A", "0608M", "06082A", "06082M"}) {
            test::installBundledForm(folder.path(), system, id);
            zeno::test::writeFile(folder / "bev" / (std::string(id) + ".nyk"),
                                  "[Szervezet]\r\nPrefix=TORV\r\n");
            zeno::test::writeFile(folder / "bev" / (std::string(id) + ".asc"), test::kDemoKey);
        }
        zeno::test::writeFile(folder / "zeno.asc", test::kDemoKey);
        settings = test::demoSessionSettings(folder.path());
        check.formNamespace = kNamespace;
        // The schema comes from the program's source folder; tests that must not reach the schema
        // point schemaFile at a file that doesn't exist.
        check.schemaFile = fs::path(ZENO_PROG_DIR) / "nyomtatvanyok.xsd";
    }

    // The field codes of an installed form by _DID.
    const std::map<std::uint16_t, std::string>& codes(const std::string& formId) {
        // The table for a form is built once, on first request, from its .bev template; if loading
        // fails the EXPECT records it and the table stays empty, so the next call tries again.
        auto& table = codes_[formId];
        if (table.empty()) {
            form::TNY model;
            EXPECT_TRUE(
                form::loadTemplateFile(model, folder / "bev" / (formId + ".bev")).isTemplate());
            for (const form::TDE* field : model.AllFields())
                table[field->DID()] = field->props().CID;
        }
        return table;
    }

    std::string block(const Instance& instance) {
        const submission::FormFamily& family = *submission::familyOf(instance.formId);
        // A sub-form is one whose identifier equals its family's subId; that choice picks which
        // identity fields fill the information block and whether a <munkavallalo> part is written.
        const bool sub = instance.formId == family.subId;
        const submission::IdentityFields& f = sub ? family.subXml : family.mainXml;
        const auto v = [&](std::uint16_t did) {
            const auto found = instance.values.find(did);
            // A _DID the instance has no value for gives an empty element, so a missing value
            // shows in the information block as an empty element.
            return found != instance.values.end() ? found->second : std::string();
        };
        // Every line ends in CRLF because the layout check reads the file line by line and several
        // cases replace text that includes "\r\n".
        std::string text = "  <nyomtatvany>\r\n    <nyomtatvanyinformacio>\r\n";
        text += "      <nyomtatvanyazonosito>" + instance.formId + "</nyomtatvanyazonosito>\r\n";
        text += "      <nyomtatvanyverzio>1.0</nyomtatvanyverzio>\r\n      <adozo>\r\n";
        text += "        <nev>" + v(f.name) + "</nev>\r\n";
        text += "        <adoszam>" + v(f.taxNumber) + "</adoszam>\r\n";
        text += "        <adoazonosito>" + v(f.taxId) + "</adoazonosito>\r\n      </adozo>\r\n";
        if (sub) {
            text += "      <munkavallalo>\r\n        <nev>" + v(f.employeeName) + "</nev>\r\n";
            text += "        <adoazonosito>" + v(f.employeeTaxId) +
                    "</adoazonosito>\r\n      </munkavallalo>\r\n";
        }
        text += "      <idoszak>\r\n        <tol>" + v(f.periodStart) + "</tol>\r\n";
        text += "        <ig>" + v(f.periodEnd) + "</ig>\r\n      </idoszak>\r\n";
        text += "    </nyomtatvanyinformacio>\r\n    <mezok>\r\n";
        for (const auto& [did, value] : instance.values) {
            // Empty values get no <mezo> at all, while the information block still writes them
            // empty; at() throws for a _DID the form has no field for.
            if (!value.empty())
                text += "      <mezo eazon=\"" + codes(instance.formId).at(did) + "\">" + value +
                        "</mezo>\r\n";
        }
        return text + "    </mezok>\r\n  </nyomtatvany>\r\n";
    }

    // The whole file (UTF-8 text as written here; `declaration` chooses the encoding).
    std::string file(const std::vector<Instance>& instances,
                     const std::string& encoding = "windows-1250") {
        // The text stays UTF-8 here whatever the declaration says; run or runText decides whether
        // it is passed through W before writing.
        std::string text = "<?xml version=\"1.0\" encoding=\"" + encoding +
                           "\"?>\r\n<nyomtatvanyok xmlns=\"" + kNamespace + "\">\r\n";
        for (const Instance& instance : instances) text += block(instance);
        return text + "</nyomtatvanyok>\r\n";
    }

    // A main form with three sub-forms whose totals agree.
    std::string goodFile() {
        // Main gross 123000 is the sum 100000 + 20000 + 3000 of the sub-forms, and each employee
        // has a different identifier.
        return file({{"0608A", mainValues(100000 + 20000 + 3000)},
                     {"0608M", subValues("Kiss Anna", kIdA, 100000)},
                     {"0608M", subValues("Nagy Bela", kIdB, 20000)},
                     {"0608M", subValues("Kovacs Eva", kIdC, 3000)}});
    }

    submission::XmlCheckResult run(const std::string& bytes) {
        // The file and the report beside it are overwritten on every run, so reportLines always
        // reads the latest report.
        zeno::test::writeFile(xml, bytes);
        // A new session per run, closed afterwards, so no form left open by one run is seen by the
        // next.
        FormSession session(settings, options, ui, system);
        submission::XmlCheckResult result = session.checkXmlFile(xml, check);
        session.closeForm();
        return result;
    }
    // runText writes the text through W; run writes the bytes unchanged, which the UTF-8 and plain
    // ASCII cases use.
    submission::XmlCheckResult runText(const std::string& utf8) { return run(W(utf8)); }

    // The report's lines after its header, as UTF-8.
    std::vector<std::string> reportLines() {
        std::vector<std::string> lines;
        std::string all = zeno::test::readFile(submission::xmlCheckReportOf(xml));
        std::size_t at = 0;
        // The report's first eight lines are its header and are skipped.
        for (int header = 0; header < 8; ++header) at = all.find('\n', at) + 1;
        for (std::size_t end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
            if (end > at) lines.push_back(all.substr(at, end - at));
        return lines;
    }
    bool reported(const std::string& line) {
        // A line counts only if it equals the given text exactly, not as a substring.
        for (const std::string& each : reportLines())
            if (each == line) return true;
        return false;
    }

    zeno::test::TempDir folder;
    // Built from folder, so folder must stay declared above it for the path to exist when xml is
    // initialized.
    fs::path xml = folder / "adat" / "havi.xml";
    RecordingInteraction ui;
    FixedSystemContext system;
    UserOptions options;
    FormSessionSettings settings;
    submission::XmlCheckSettings check;

  private:
    // Per-form cache of _DID to field code, filled lazily by codes().
    std::map<std::string, std::map<std::uint16_t, std::string>> codes_;
};

TEST_F(XmlCheckSession, AGoodFilePassesWithItsCounters) {
    // ok reports whether the check could run at all; passed and severe describe what it found.
    const submission::XmlCheckResult result = runText(goodFile());
    ASSERT_TRUE(result.ok) << text::toUtf8(result.message);
    EXPECT_TRUE(result.passed) << ::testing::PrintToString(reportLines());
    EXPECT_FALSE(result.severe);
    // One main form and three sub-forms make four processed instances, all good.
    EXPECT_EQ(result.processed, 4);
    EXPECT_EQ(result.good, 4);
    EXPECT_EQ(result.erroneous, 0);
    EXPECT_TRUE(reportLines().empty());
    EXPECT_EQ(result.mainFormId, "0608A");
}

// --- The outer layout: each fault its exact line, then the run stops. ---

struct LayoutCase {
    const char* name;
    const char* find;
    const char* replace;
    // The text the report's first line after the header must equal; empty means the edited file
    // still passes.
    const char* line;  // "" when the file passes
};

class XmlCheckLayout : public XmlCheckSession, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(XmlCheckLayout, ReportsTheLineAndStops) {
    const LayoutCase& c = GetParam();
    // The layout is read before the schema would see the fault.
    check.schemaFile = folder / "nincs.xsd";
    std::string text = goodFile();
    // Only the first occurrence is replaced; each find text is chosen to sit in the declaration,
    // the root or the first block.
    const std::size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(c.find).size(), c.replace);
    // The file is plain ASCII: its bytes are the same in either encoding.
    const submission::XmlCheckResult result = run(text);
    ASSERT_TRUE(result.ok);
    if (std::string_view(c.line).empty()) {
        EXPECT_TRUE(result.passed) << ::testing::PrintToString(reportLines());
        return;
    }
    EXPECT_TRUE(result.severe);
    EXPECT_FALSE(result.passed);
    ASSERT_FALSE(reportLines().empty());
    EXPECT_EQ(reportLines().front(), c.line);
    // A single report line proves the run stopped at the first layout fault.
    EXPECT_EQ(reportLines().size(), 1u);
}

// A BOM with a utf-8 declaration and an upper-case UTF-8 in single quotes both pass; each other
// edit breaks one rule and must give exactly its message.
const LayoutCase kLayoutCases[] = {
    {"BomAndUtf8", "<?xml version=\"1.0\" encoding=\"windows-1250\"",
     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"", ""},
    {"EncodingUpperCaseUtf8", "encoding=\"windows-1250\"", "encoding='UTF-8'", ""},
    {"Version11", "version=\"1.0\"", "version=\"1.1\"",
     "Súlyos hiba! Az XML file első sora formailag hibás! "},
    {"NoEncoding", " encoding=\"windows-1250\"", "",
     "Súlyos hiba! Az XML file első sora formailag hibás! Nincs megadva a kódolás!"},
    {"Iso88592", "windows-1250", "ISO-8859-2",
     "Súlyos hiba! Az XML file első sora formailag hibás! A kódolás csak \"windows-1250\" vagy "
     "\"utf-8\" lehet!"},
    {"NoDeclarationEnd", "\"?>", "\"",
     "Súlyos hiba! Az XML file első sora formailag hibás! A \"?>\" nem található!"},
    {"Doctype", "?>\r\n", "?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><?a ?>\r\n",
     "Súlyos hiba! Az XML file DOCTYPE deklarációt tartalmaz!"},
    {"WrongNamespace", "2005/01\"", "2005/02\"",
     "Súlyos hiba! Az XML file második sora formailag hibás! A "
     "\"http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01\" nem található!"},
    {"MissingInstanceStart", "  <nyomtatvany>\r\n", "  <nyomtatvanx>\r\n",
     "Súlyos hiba! Hiányzó \"<nyomtatvany>\" tag!"},
    {"NeitherInstanceNorEnd", "  </nyomtatvany>\r\n  <nyomtatvany>", "  </nyomtatvany>\r\n  <x>",
     "Súlyos hiba! Hiányzó \"<nyomtatvany>\" vagy \"</nyomtatvanyok>\" tag!"},
    {"EarlyEnd", "</nyomtatvanyok>\r\n", "", "Súlyos hiba! Túl korai a file vége!"},
    {"CommentAfterTheEnd", "</nyomtatvanyok>\r\n", "</nyomtatvanyok><!-- x -->\r\n",
     "Súlyos hiba! Felesleges karakter(ek) a \"</nyomtatvanyok>\" tag után!"},
    {"EmptyLineAfterTheEnd", "</nyomtatvanyok>\r\n", "</nyomtatvanyok>\r\n\r\n",
     "Súlyos hiba! Felesleges sor(ok) a \"</nyomtatvanyok>\" tag után!"},
};

// Each instance is named by its case, so a failure names the broken rule.
INSTANTIATE_TEST_SUITE_P(Cases, XmlCheckLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(XmlCheckSession, ALineOverOneMebibyteIsSevere) {
    check.schemaFile = folder / "nincs.xsd";
    std::string text = goodFile();
    const std::size_t at = text.find("</nyomtatvanyok>");
    // The line number of the inserted text is one plus the newlines before the end tag, as the
    // report counts from 1.
    const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    // 2^20 = 1,048,576 spaces plus "x" make a line one character over 1 MiB.
    text.insert(at, std::string(std::size_t{1} << 20, ' ') + "x\r\n");
    const submission::XmlCheckResult result = runText(text);
    EXPECT_TRUE(result.severe);
    EXPECT_EQ(reportLines().back(),
              "Súlyos hiba! A(z) " + std::to_string(line) + ". sor hosszabb 1 MiB-nál!");
}

TEST_F(XmlCheckSession, AWrongElementFailsTheSchemaWithItsPlace) {
    std::string text = goodFile();
    text.replace(text.find("<nyomtatvanyverzio>"), std::string_view("<nyomtatvanyverzio>").size(),
                 "<verzio>");
    text.replace(text.find("</nyomtatvanyverzio>"), std::string_view("</nyomtatvanyverzio>").size(),
                 "</verzio>");
    const submission::XmlCheckResult result = runText(text);
    EXPECT_TRUE(result.severe);
    // The schema check comes before any instance is read, so none is processed.
    EXPECT_EQ(result.processed, 0);
    const std::vector<std::string> lines = reportLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Súlyos hiba! XML formai ellenőrzése során fellépett hiba:");
    EXPECT_EQ(lines[1].rfind("Error: ($", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("at line 6, column "), std::string::npos) << lines[1];
}

TEST_F(XmlCheckSession, AMissingSchemaOnlyWarns) {
    check.schemaFile = folder / "nincs.xsd";
    const submission::XmlCheckResult result = runText(goodFile());
    EXPECT_TRUE(result.passed);
    // The missing schema gives one warning, and the file still passes on its other checks.
    ASSERT_EQ(ui.texts("warning").size(), 1u);
    EXPECT_NE(ui.texts("warning")[0].find(W("az XML séma szerinti ellenőrzés így nem biztosított")),
              std::string::npos);
}

TEST_F(XmlCheckSession, AStampedFileChecksAgainWithItsOldBlockDropped) {
    ASSERT_TRUE(runText(goodFile()).passed);
    // StampXmlFile changes the file the first run checked and passed; checking it again must still
    // pass with all four instances.
    ASSERT_TRUE(submission::StampXmlFile(xml, 0, "2.45.0").ok);
    FormSession session(settings, options, ui, system);
    const submission::XmlCheckResult again = session.checkXmlFile(xml, check);
    EXPECT_TRUE(again.passed) << ::testing::PrintToString(reportLines());
    EXPECT_EQ(again.processed, 4);
}

// --- Field codes: the message, then the run stops. ---

struct CodeCase {
    const char* name;
    const char* find;
    const char* replace;
    const char* line;
};

class XmlCheckCodes : public XmlCheckSession, public ::testing::WithParamInterface<CodeCase> {};

// Each case edits a <mezo> of the first sub-form; the report names that form first and the
// offending code last.
TEST_P(XmlCheckCodes, ReportsTheCodeAndStops) {
    const CodeCase& c = GetParam();
    std::string text = goodFile();
    // The first sub-form's gross pay.
    const std::size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(c.find).size(), c.replace);
    const submission::XmlCheckResult result = runText(text);
    EXPECT_TRUE(result.severe);
    // The main form is counted and the run stops at the first sub-form, so one instance is
    // processed.
    EXPECT_EQ(result.processed, 1) << "stopped at the first sub-form";
    ASSERT_FALSE(reportLines().empty());
    EXPECT_EQ(reportLines().front(), "Nyomtatvány : 0608M");
    EXPECT_EQ(reportLines().back(), c.line);
}

// All but Repeated and ValueRefused alter the four characters after "0A" in the code, and each
// altered code is reported as having no field; Repeated adds a second <mezo> with the same code;
// ValueRefused keeps the code and gives "12a", a value the field refuses.
const CodeCase kCodeCases[] = {
    {"Unknown", "0A0001C020A\">100000", "0A0001C099A\">100000",
     "Súlyos hiba! A kódhoz nem tartozik mező a nyomtatványban, EAZON=0A0001C099A"},
    {"Repeated", "<mezo eazon=\"0A0001C020A\">100000</mezo>",
     "<mezo eazon=\"0A0001C020A\">100000</mezo><mezo eazon=\"0A0001C020A\">1</mezo>",
     "Súlyos hiba! A mezőazonosító többször szerepel a nyomtatványon belül, EAZON=0A0001C020A"},
    {"InstanceZero", "0A0001C020A\">100000", "0A0000C020A\">100000",
     "Súlyos hiba! A kódhoz nem tartozik mező a nyomtatványban, EAZON=0A0000C020A"},
    {"InstanceNotNumeric", "0A0001C020A\">100000", "0A00X1C020A\">100000",
     "Súlyos hiba! A kódhoz nem tartozik mező a nyomtatványban, EAZON=0A00X1C020A"},
    {"FixedPageSecondInstance", "0A0001C020A\">100000", "0A0002C020A\">100000",
     "Súlyos hiba! A kódhoz nem tartozik mező a nyomtatványban, EAZON=0A0002C020A"},
    {"ValueRefused", "0A0001C020A\">100000", "0A0001C020A\">12a",
     "Súlyos hiba! A mezőbe NEM írható be a \"12a\" érték, EAZON=0A0001C020A, "
     "Adóügyi_azonosító=12a"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlCheckCodes, ::testing::ValuesIn(kCodeCases),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(XmlCheckSession, TextBesideAChildNodeIsSevereNotDropped) {
    std::string text = goodFile();
    // An empty comment inside the value gives <mezo> a child node; the check must report it as
    // severe rather than read only part of the text.
    text.replace(text.find(">Nagy Bela</mezo>"), std::string_view(">Nagy Bela</mezo>").size(),
                 ">Nagy<!----> Bela</mezo>");
    const submission::XmlCheckResult result = runText(text);
    EXPECT_TRUE(result.severe);
    EXPECT_TRUE(reported("Súlyos hiba! A <mezo> elem nem egyszerű szöveg, EAZON=0A0001C012A"))
        << ::testing::PrintToString(reportLines());
}

// --- The whole run's findings. ---

TEST_F(XmlCheckSession, DuplicateEmployeesGiveOneLineEachAndCount) {
    // kIdA appears three times and kIdB twice: two repeated identifiers give two report lines and
    // two erroneous instances, while all six are processed. The main gross 5000 is the five
    // sub-forms' sum.
    const submission::XmlCheckResult result =
        runText(file({{"0608A", mainValues(5000)},
                      {"0608M", subValues("A1", kIdA, 1000)},
                      {"0608M", subValues("A2", kIdA, 1000)},
                      {"0608M", subValues("B1", kIdB, 1000)},
                      {"0608M", subValues("A3", kIdA, 1000)},
                      {"0608M", subValues("B2", kIdB, 1000)}}));
    EXPECT_TRUE(result.severe);
    EXPECT_EQ(result.duplicates, 2);
    EXPECT_EQ(result.erroneous, 2);
    EXPECT_EQ(result.processed, 6);
    EXPECT_EQ(reportLines(),
              (std::vector<std::string>{
                  "Súlyos hiba! Ugyanaz az <adoazonosito> értéke több alnyomtatványban: 8400000110",
                  "Súlyos hiba! Ugyanaz az <adoazonosito> értéke több alnyomtatványban: "
                  "8400000226"}));
}

TEST_F(XmlCheckSession, AMainTotalOneOffTheSumIsAnOrdinaryError) {
    std::map<std::uint16_t, std::string> main = mainValues(3000);
    // One more than the sub-forms' sum of 1000 + 2000 = 3000.
    main[9016] = "3001";
    const submission::XmlCheckResult result =
        runText(file({{"0608A", main},
                      {"0608M", subValues("A", kIdA, 1000)},
                      {"0608M", subValues("B", kIdB, 2000)}}));
    // A total that disagrees with the sub-forms is an ordinary error: the file fails, but not
    // severely.
    EXPECT_FALSE(result.severe) << ::testing::PrintToString(reportLines());
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.erroneous, 1);
    const std::vector<std::string> lines = reportLines();
    // One line naming the main form, then one naming the total's code and its value.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Nyomtatvány : 0608A");
    EXPECT_NE(lines[1].find("EAZON=0A0001C040A, Adóügyi_azonosító=3001"), std::string::npos)
        << lines[1];
}

// --- Family rules and comparisons. ---

TEST_F(XmlCheckSession, APeriodInsideTheMainOnePassesFor0608MAndFailsFor06082M) {
    std::map<std::uint16_t, std::string> inside = subValues("A", kIdA, 1000);
    // A period from the 5th to the 20th, inside the main form's January.
    inside[7572] = "20060105";
    inside[7573] = "20060120";
    EXPECT_TRUE(runText(file({{"0608A", mainValues(1000)}, {"0608M", inside}})).passed)
        << ::testing::PrintToString(reportLines());

    // The 06082 forms are given no total fields here; block() looks every _DID up with at(), which
    // throws for a _DID the form has no field for.
    std::map<std::uint16_t, std::string> main = mainValues(1000);
    main.erase(9016);
    main.erase(7561);
    main.erase(9017);
    std::map<std::uint16_t, std::string> sub = inside;
    sub.erase(9311);
    sub.erase(9312);
    sub.erase(9313);
    const submission::XmlCheckResult result = runText(file({{"06082A", main}, {"06082M", sub}}));
    const std::vector<std::string> lines = reportLines();
    // For 06082 a differing period is an ordinary error, not a severe one.
    EXPECT_FALSE(result.severe) << ::testing::PrintToString(lines);
    EXPECT_TRUE(
        reported("Az alnyomtatvány bevallási időszaka a főnyomtatványéval azonos "
                 "időszak lehet."))
        << ::testing::PrintToString(lines);
}

TEST_F(XmlCheckSession, TheFlagSwitchesWhichDifferenceIsSevere) {
    // 06082: the tax number identifies the taxpayer unless the flag is "X"; then the identifier.
    std::map<std::uint16_t, std::string> main{{7560, "Minta Kft"},
                                              {7559, kTaxNumber},
                                              {8965, kIdC},
                                              {7572, "20060101"},
                                              {7573, "20060131"}};
    std::map<std::uint16_t, std::string> sub{
        {7560, "Minta Kft"}, {7559, "12345676242"}, {8965, kIdC}, {7572, "20060101"},
        {7573, "20060131"},  {9290, "A"},           {9296, kIdA}};
    // Replaces the tax number just set above, so only the sub-form's tax number differs from the
    // main form's.
    sub[7559] = "23456780242";  // another valid-looking tax number
    const std::string differs =
        "A(z) adószám mező értéke eltér a főnyomtatványon (A) szereplő "
        "értéktől, EAZON=" +
        codes("06082M").at(7559);
    // Without the flag the tax number identifies the taxpayer, so the difference is severe.
    runText(file({{"06082A", main}, {"06082M", sub}}));
    EXPECT_TRUE(reported("Súlyos hiba! " + differs)) << ::testing::PrintToString(reportLines());
    // With the flag "X" the identifier 8965 decides instead; the same tax number difference is
    // then reported without the severe prefix.
    main[12224] = "X";
    runText(file({{"06082A", main}, {"06082M", sub}}));
    EXPECT_TRUE(reported(differs)) << ::testing::PrintToString(reportLines());
}

struct FamilyCase {
    const char* name;
    // A captureless lambda converts to this function pointer, so each case builds its instances
    // only when its test runs.
    std::vector<Instance> (*instances)();
    const char* line;
};

class XmlCheckFamily : public XmlCheckSession, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(XmlCheckFamily, ReportsTheRule) {
    // Every family rule broken here is severe.
    const submission::XmlCheckResult result = runText(file(GetParam().instances()));
    EXPECT_TRUE(result.severe);
    EXPECT_TRUE(reported(GetParam().line)) << ::testing::PrintToString(reportLines());
}

// Each case breaks one rule on the order or membership of forms in the file, or leaves the
// employee name empty.
const FamilyCase kFamilyCases[] = {
    {"FirstIsNotAMainForm",
     [] {
         return std::vector<Instance>{{"0608M", subValues("A", kIdA, 1000)}};
     },
     "Súlyos hiba! Az első nyomtatvány NEM 0608A, 06081KA, 06082A, 06083A, 06084A, 0708A vagy "
     "0808A!"},
    {"SubFormOfAnotherFamily",
     [] {
         return std::vector<Instance>{{"0608A", mainValues(1000)},
                                      {"06082M", subValues("A", kIdA, 1000)}};
     },
     "Súlyos hiba! Az alnyomtatvány nem a főnyomtatványhoz tartozik!"},
    {"MainFormAfterTheFirst",
     [] {
         return std::vector<Instance>{{"0608A", mainValues(0)}, {"0608A", mainValues(0)}};
     },
     "Súlyos hiba! Az első kivételével csak alnyomtatványt tartalmazhat az XML file!"},
    {"EmployeeNameEmpty",
     [] {
         // The empty name gives an empty <nev> in the information block, and no <mezo> for it at
         // all.
         auto sub = subValues("", kIdA, 1000);
         return std::vector<Instance>{{"0608A", mainValues(1000)}, {"0608M", sub}};
     },
     "Súlyos hiba! A <munkavallalo>\\<nev> elemet ki kell tölteni!"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlCheckFamily, ::testing::ValuesIn(kFamilyCases),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(XmlCheckSession, AnInformationValueOtherThanItsFieldIsNamed) {
    std::string text = goodFile();
    // Only the information block's employee name changes; the field keeps "Nagy Bela", so the two
    // disagree.
    text.replace(text.find("<nev>Nagy Bela</nev>"), std::string_view("<nev>Nagy Bela</nev>").size(),
                 "<nev>Nagy Bella</nev>");
    const submission::XmlCheckResult result = runText(text);
    EXPECT_TRUE(result.severe);
    EXPECT_TRUE(
        reported("Súlyos hiba! A <nyomtatvanyinformacio><munkavallalo><nev> és az "
                 "EAZON=0A0001C012A <mezo> értéke eltérő"))
        << ::testing::PrintToString(reportLines());
}

// --- UTF-8 files. ---

TEST_F(XmlCheckSession, Utf8WithBomConvertsTheOldLettersAndRefusesOthers) {
    // A BOM and a UTF-8 declaration; run writes the bytes unchanged, so the file really is UTF-8.
    std::string text =
        "\xEF\xBB\xBF" +
        file({{"0608A", mainValues(1000)}, {"0608M", subValues("kõfaragó", kIdA, 1000)}}, "UTF-8");
    // The test expects "kõfaragó" to pass, so õ is converted rather than refused.
    EXPECT_TRUE(run(text).passed) << ::testing::PrintToString(reportLines());

    // The test expects ñ to be refused, as a character Windows-1250 cannot show, reported against
    // the <nev> element.
    text.replace(text.find("<nev>kõfaragó"), std::string_view("<nev>kõfaragó").size(),
                 "<nev>Muñoz");
    const submission::XmlCheckResult result = run(text);
    EXPECT_TRUE(result.severe);
    EXPECT_EQ(
        reportLines().back(),
        "Súlyos hiba! A(z) <nev> elemben Windows-1250 kódlapon nem ábrázolható karakter van!");
}

// --- A file the export wrote checks clean. ---

TEST_F(XmlCheckSession, TheExportOfAPairedMainFormChecksClean) {
    // Loads the form's template, assigns each value through W and saves a data file into adat; the
    // version and saving date are fixed so every run writes the same bytes.
    const auto writeData = [&](const std::string& name, const std::string& id,
                               const std::map<std::uint16_t, std::string>& values) {
        form::TNY model;
        ASSERT_TRUE(form::loadTemplateFile(model, folder / "bev" / (id + ".bev")).isTemplate());
        for (const auto& [did, value] : values)
            form::assignValue(model, *model.fieldById(did), W(value));
        form::DataFileWriterContext context;
        context.ProgramVersion = "2.45.0";
        context.SavingDate = {2006, 2, 1};
        zeno::test::writeFile(folder / "adat" / name,
                              form::serializeDataFile(model, {}, context).bytes);
    };
    std::map<std::uint16_t, std::string> main = mainValues(0);
    // The main form is saved without its three totals.
    for (const std::uint16_t total : {9016, 7561, 9017}) main.erase(total);
    writeData("a.dat", "0608A", main);
    const char* ids[] = {kIdA, kIdB, kIdC};
    std::vector<submission::Candidate> rows;
    for (int i = 0; i < 3; ++i) {
        auto sub = subValues("Dolgozó " + std::to_string(i), ids[i], 1000 * (i + 1));
        // Each sub-form is saved without its net pay field.
        sub.erase(9313);
        const std::string name = "m" + std::to_string(i) + ".dat";
        writeData(name, "0608M", sub);
        // The row names the data file and the employee identifier; the two remaining fields are
        // left empty.
        rows.push_back({name, ids[i], "", ""});
    }
    {
        FormSession source(settings, options, ui, system);
        ASSERT_TRUE(
            source.openDataFile(folder / "adat" / "a.dat", folder / "bev" / "0608A.bev", false));
        ASSERT_TRUE(source.confirmPairing(rows));
        const submission::GenerationResult written = source.exportFormDataXml(xml, kNamespace);
        ASSERT_TRUE(written.ok) << text::toUtf8(written.message);
        source.closeForm();
    }
    FormSession session(settings, options, ui, system);
    const submission::XmlCheckResult result = session.checkXmlFile(xml, check);
    EXPECT_TRUE(result.passed) << ::testing::PrintToString(reportLines());
    // The export wrote the main form and its three paired sub-forms, and all four check clean.
    EXPECT_EQ(result.processed, 4);
    EXPECT_EQ(result.good, 4);
    EXPECT_EQ(result.erroneous, 0);
    // The form left open is the main form of the last pass, not editable.
    EXPECT_EQ(session.formId(), "0608A");
    EXPECT_FALSE(session.editable());
}

// --- The command around the check. ---

class CancelAtOnce : public submission::XmlCheckProgress {
  public:
    void start(std::uintmax_t) override {}
    void validating(bool) override {}
    void advance(std::uintmax_t, int, int, int) override {}
    // Reports a cancel at the first query; every other callback does nothing.
    bool cancelled() override { return true; }
};

TEST_F(XmlCheckSession, TheCommandRefusesAFileOfTheWorkFolder) {
    const fs::path work = folder / "temp";
    fs::create_directories(work);
    zeno::test::writeFile(work / "a.xml", W(goodFile()));
    FormSession session(settings, options, ui, system);
    const XmlCheckCommandResult result =
        runXmlFileCheck(session, ui, folder / "temp" / ".", work / "a.xml", check, nullptr, false);
    EXPECT_FALSE(result.checked);
    ASSERT_EQ(ui.texts("warning").size(), 1u);
    // The warning quotes the work folder path exactly as it was passed, "." included.
    EXPECT_EQ(ui.texts("warning")[0], W("A(z) ") + files::textFromPath(folder / "temp" / ".") +
                                          W(" az Zeno munkakönyvtára,\rinnen nem indítható XML "
                                            "ellenőrzés!"));
}

TEST_F(XmlCheckSession, TheCommandCopiesUnderTheMendedNameAndACancelDeletesTheCopy) {
    // The copy name drops the folder, maps ő, ű, Ő and Ű to ö, ü, Ö and Ü, and lowercases the
    // extension.
    EXPECT_EQ(xmlCheckCopyName(fs::path("x") / "bőrű Ő-Ű.XML"), fs::path("börü Ö-Ü.xml"));
    const fs::path work = folder / "temp";
    fs::create_directories(work);
    zeno::test::writeFile(folder / "adat" / "havi ő.xml", W(goodFile()));
    // The single queued answer "igen" accepts the offer to view the errors found so far.
    RecordingInteraction answers({"igen"});
    FormSession session(settings, options, answers, system);
    CancelAtOnce cancel;
    const XmlCheckCommandResult result = runXmlFileCheck(
        session, answers, work, folder / "adat" / "havi ő.xml", check, &cancel, false);
    EXPECT_TRUE(result.checked);
    EXPECT_TRUE(result.check.cancelled);
    EXPECT_FALSE(result.submittable);
    EXPECT_EQ(result.copy, work / "havi ö.xml");
    // The cancelled copy is deleted, but its report is kept and opened once.
    EXPECT_FALSE(fs::exists(result.copy));
    EXPECT_TRUE(fs::exists(submission::xmlCheckReportOf(result.copy)));
    EXPECT_EQ(answers.texts("question"),
              (std::vector<std::string>{W("Megtekinti az eddigi hibákat?")}));
    EXPECT_EQ(answers.texts("shellOpen").size(), 1u);
}

TEST_F(XmlCheckSession, OrdinaryErrorsAskTwiceBeforeTheFileMayGo) {
    const fs::path work = folder / "temp";
    fs::create_directories(work);
    std::map<std::uint16_t, std::string> main = mainValues(1000);
    main[9016] = "1001";
    zeno::test::writeFile(folder / "adat" / "havi.xml",
                          W(file({{"0608A", main}, {"0608M", subValues("A", kIdA, 1000)}})));
    // The first two answers decline viewing the errors and agree to make the file submittable; the
    // third, to the confirming question, decides the outcome.
    for (const auto& [answer, submittable] : {std::pair{"igen", true}, std::pair{"nem", false}}) {
        RecordingInteraction answers({"nem", "igen", answer});
        FormSession session(settings, options, answers, system);
        const XmlCheckCommandResult result = runXmlFileCheck(
            session, answers, work, folder / "adat" / "havi.xml", check, nullptr, true);
        EXPECT_EQ(result.submittable, submittable);
        // The same three questions are asked in both runs, in this order.
        EXPECT_EQ(answers.texts("question"),
                  (std::vector<std::string>{
                      W("Az XML file-ban 1 nyomtatvány hibás volt!\rMegtekinti a hibákat ?"),
                      W("A program szerint 1 nyomtatvány hibás, ennek ellenére küldhetővé teszi?"),
                      W("Jól meggondolta ?")}));
    }
}

}  // namespace
}  // namespace zeno::shell
