// The form-data XML writer: the exact bytes of a main form with its sub-forms and of the general
// mode, the field codes of dynamic pages, the escaping, the required values, and the runs that
// must write nothing (a missing or damaged sub-form, a failing block, a cancel).
#include "submission/form_data_xml.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/files.h"
#include "platform/interaction.h"
#include "submission_fixture.h"

namespace zeno::submission {
namespace {

using test::bundledForm;
using text::W;

// Passed as formNamespace in every run's settings except the general-mode test, which sets its
// own.
constexpr const char* kNamespace = "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";

// The open form of a session, played by form objects: the main form, and the sub-form loaded
// from its data file as the session does.
class TestDriver : public FormDataDriver {
  public:
    // Holds the main form and the note reported while no sub-form is loaded.
    explicit TestDriver(std::unique_ptr<form::TNY> main, std::string note = {})
        : main_(std::move(main)), mainNote_(std::move(note)) {}
    // While a sub-form is loaded, form() and note() answer for it, so the generator always reads
    // whichever form is current.
    const form::TNY& form() const override { return sub_ ? *sub_ : *main_; }
    std::string note() const override { return sub_ ? subNote_ : mainNote_; }
    // Records every opened id and starts an empty form. loadSubForm relies on the subId_ stored
    // here to pick the template, so it must be called first.
    ReadResult openSubForm(const std::string& formId) override {
        opened.push_back(formId);
        subId_ = formId;
        sub_ = std::make_unique<form::TNY>();
        return ReadResult::success();
    }
    // Each data file is loaded into a fresh form built from the opened template. The note comes
    // from the file's DataRemark. The load result is passed on, so a damaged file fails the run.
    ReadResult loadSubForm(const std::filesystem::path& dataFile) override {
        sub_ = std::make_unique<form::TNY>();
        form::loadTemplateFile(*sub_, test::bundledTemplate(subId_));
        form::DataFileExtras extras;
        const ReadResult loaded = form::loadDataFile(*sub_, dataFile, &extras);
        subNote_ = extras.DataRemark;
        return loaded;
    }
    // Counts restores; the runs below expect exactly one per run, whether it succeeds, fails or is
    // cancelled.
    void restoreMainForm() override {
        sub_.reset();
        ++restored;
    }
    std::vector<std::string> opened;
    int restored = 0;

  private:
    std::unique_ptr<form::TNY> main_, sub_;
    std::string mainNote_, subNote_, subId_;
};

// Reports cancellation once the latest advance count reaches block_. For example, CancelAt(2)
// answers true after the second block has been reported.
class CancelAt : public GenerationProgress {
  public:
    explicit CancelAt(int block) : block_(block) {}
    void start(int total) override { maximum = total; }
    void advance(int written) override { current_ = written; }
    bool cancelled() override { return current_ >= block_; }
    int maximum = 0;

  private:
    int block_;
    int current_ = 0;
};

// Reads an expected output from the folder named by the SUBMISSION_FIXTURES macro.
std::string golden(const std::string& name) {
    return zeno::test::readFile(std::filesystem::path(SUBMISSION_FIXTURES) / name);
}

class FormDataXmlRun : public testing::Test {
  protected:
    // Two valid 0608M data files. The second employee's name carries &, < and >, so its escaping
    // shows in the golden output.
    void SetUp() override {
        writeSub("m1.dat", "Kiss Anna", "8123456789", "100000");
        writeSub("m2.dat", "Nagy A&B<C>", "8123456790", "2500");
    }
    // Builds a 0608M form from the given employee values and writes its data image, with an
    // optional remark.
    void writeSub(const std::string& name, const std::string& employee, const std::string& id,
                  const std::string& gross, const std::string& remark = {}) {
        auto form = bundledForm("0608M", test::subValues0608(employee, id, gross));
        zeno::test::writeFile(dir / name, test::dataImage(*form, remark));
    }
    // pairing lists the sub-form data file names, which the run looks up in folder.
    GenerationSettings settings(std::vector<std::string> pairing) const {
        GenerationSettings s;
        s.formNamespace = kNamespace;
        s.pairing = std::move(pairing);
        s.folder = dir.path();
        return s;
    }
    zeno::test::TempDir dir;
};

TEST_F(FormDataXmlRun, MainFormWithTwoSubFormsMatchesTheGolden) {
    // The second employee has three employment relations; the middle one is empty.
    auto nagy = bundledForm("0608M", test::subValues0608("Nagy A&B<C>", "8123456790", "2500"));
    // Three instances of page 02. Instance 1 stays empty to show that an empty instance writes
    // nothing.
    form::DynamicPages pages(*nagy);
    ASSERT_TRUE(pages.ensureInstances(*nagy->pageByPid("02"), 3));
    for (const auto& [instance, start, gross] :
         {std::tuple{0, "20060101", "1500"}, std::tuple{2, "20060115", "1000"}}) {
        ASSERT_TRUE(pages.setInstanceValue(instance, 9314, start));
        ASSERT_TRUE(pages.setInstanceValue(instance, 9319, gross));
    }
    zeno::test::writeFile(dir / "m2.dat", test::dataImage(*nagy));
    auto main = bundledForm("0608A", test::mainValues0608());
    // The note: 300 characters, of which the first 200 are written.
    std::string note;
    // 30 repeats of a 10-character piece make 300 characters, each piece with an & to escape.
    for (int i = 0; i < 30; ++i) note += "megjegyz&s";
    TestDriver driver(std::move(main), note);
    // With only three blocks, a limit of 1000 is never reached.
    CancelAt never(1000);
    const GenerationResult result =
        GenerateFormDataXml(driver, settings({"m1.dat", "M2.DAT"}), dir / "out.xml", &never);
    // Three blocks: the main form plus one per sub-form file. start was told the same total. The
    // 0608M sub-form is opened only once for both files, and the upper-case name M2.DAT still
    // finds the file written as m2.dat.
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.blocks, 3);
    EXPECT_EQ(never.maximum, 3);
    EXPECT_EQ(driver.opened, std::vector<std::string>{"0608M"});
    EXPECT_EQ(driver.restored, 1);
    EXPECT_EQ(zeno::test::readFile(dir / "out.xml"), golden("export_0608.xml"));
}

TEST_F(FormDataXmlRun, GeneralModeWritesIdentifierVersionAndNoteOnly) {
    TestDriver driver(bundledForm("0608A", {{7560, "Minta Kft"}}), W("rövid"));
    GenerationSettings s = settings({"m1.dat"});
    s.generalMode = true;
    s.formNamespace = "http://www.zeno-nyomtatvany.hu/2007/01/nyk/altalanosnyomtatvany";
    ASSERT_TRUE(GenerateFormDataXml(driver, s, dir / "general.xml").ok);
    EXPECT_EQ(zeno::test::readFile(dir / "general.xml"), golden("export_general.xml"));
}

// The field code is "0A", a four-digit instance number starting at 0001, then the field's own
// code. Output is grouped by field, then by instance. Field 401, set only on instance 0, is
// repeated for all three instances, while empty values (402 and 403 on some instances) are
// skipped.
TEST(FormDataXmlBlock, DynamicPageInstancesCarryTheirNumberFieldByField) {
    auto form = bundledForm("Z0101", {});
    form::TPG* page = form->pageByPid("04");
    ASSERT_NE(page, nullptr);
    form::DynamicPages pages(*form);
    ASSERT_TRUE(pages.ensureInstances(*page, 3));
    pages.setInstanceValue(0, 402, "elso");
    pages.setInstanceValue(2, 402, "harmadik");
    pages.setInstanceValue(2, 403, "33");
    // A field shown on the first instance only stands for every instance.
    pages.setInstanceValue(0, 401, W("közös"));
    // BlockState carries across blocks of a run, and "" is the note.
    BlockState state;
    std::string out, summary;
    ASSERT_TRUE(WriteFormDataXml(*form, "", state, out, summary));
    const std::string expected =
        W("      <mezo eazon=\"0A0001F001A\">közös</mezo>\r\n"
          "      <mezo eazon=\"0A0002F001A\">közös</mezo>\r\n"
          "      <mezo eazon=\"0A0003F001A\">közös</mezo>\r\n"
          "      <mezo eazon=\"0A0001F002A\">elso</mezo>\r\n"
          "      <mezo eazon=\"0A0003F002A\">harmadik</mezo>\r\n"
          "      <mezo eazon=\"0A0003F003A\">33</mezo>\r\n");
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

// Only & and < are always escaped. > is escaped only as the end of "]]>", so "]>" and a lone ">"
// stay. Quotes, apostrophes, tab, CR and LF are kept. A control byte or the bytes \x81 and \x98
// are dropped and make the call return false, while the rest of the value is still written.
TEST(FormDataXmlBlock, EscapesAsTheCheckReadsIt) {
    struct Case {
        std::string value;
        std::string written;
        bool ok;
    };
    const Case cases[] = {
        {"A&B<C>", "A&amp;B&lt;C>", true},
        {"\"idéző'\"", "\"idéző'\"", true},
        {"x]]>y]>z>", "x]]&gt;y]>z>", true},
        {"tab\tsor\r\n", "tab\tsor\r\n", true},
        {std::string("a\x01"
                     "b"),
         "ab", false},
        {std::string("a\x81"
                     "b"),
         "ab", false},
        {std::string("\x98"), "", false},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(escapeXmlValue(c.value, out), c.ok) << c.value;
        EXPECT_EQ(out, c.written) << c.value;
    }
}

// The failure summary names the field by its code, so the offending value can be found.
TEST(FormDataXmlBlock, AByteXmlCannotCarryFailsTheBlockNamingTheField) {
    auto form = bundledForm("0608A", test::mainValues0608());
    // A value can hold such a byte only from outside (an imported file): set it directly.
    form->fieldById(7575)->Value = std::string("H\x02");
    BlockState state;
    std::string out, summary;
    EXPECT_FALSE(WriteFormDataXml(*form, "", state, out, summary));
    EXPECT_NE(summary.find("0A0001C030A"), std::string::npos) << text::toUtf8(summary);
}

// Each change assigns a value to a field id on top of identity values that pass on their own.
struct RequiredCase {
    const char* formId;
    std::vector<std::pair<std::uint16_t, std::string>> changes;  // "" empties the field
    const char* message;                                         // UTF-8, "" when accepted
};

class RequiredValues : public testing::TestWithParam<RequiredCase> {};

// On failure the message is the last part of the summary, after a blank line. Either way the block
// is closed, so the output is complete XML.
TEST_P(RequiredValues, FailTheBlockWithTheirMessage) {
    const RequiredCase& c = GetParam();
    auto form = bundledForm(c.formId, test::identityValues(c.formId));
    for (const auto& [did, value] : c.changes)
        form::assignValue(*form, *form->fieldById(did), text::W(value));
    BlockState state;
    std::string out, summary;
    const bool ok = WriteFormDataXml(*form, "", state, out, summary);
    EXPECT_EQ(ok, std::string(c.message).empty()) << text::toUtf8(summary);
    if (!ok) {
        EXPECT_TRUE(summary.ends_with("\r\n\r\n" + W(c.message))) << text::toUtf8(summary);
    }
    // The block is written to its end all the same.
    EXPECT_TRUE(out.ends_with("  </nyomtatvany>\r\n"));
}

// A name of two spaces counts as missing. A date in the wrong format ("2006.01.01" or "200601")
// fails as unfilled. A filled tax identifier can replace an empty tax number, unless a family's
// private-employer box demands the other one.
INSTANTIATE_TEST_SUITE_P(
    Table, RequiredValues,
    testing::Values(
        RequiredCase{"0608A", {}, ""},
        RequiredCase{"0608A", {{7560, "  "}}, "Az adózó nevét meg kell adni!"},
        RequiredCase{"0608A", {{7559, ""}}, "Az adózó adószámát ki kell töltenie!"},
        RequiredCase{"0608A", {{7559, ""}, {8965, "8123456789"}}, ""},
        RequiredCase{"0608A", {{7572, "2006.01.01"}}, "A dátum tól-t ki kell töltenie!"},
        RequiredCase{"0608A", {{7573, ""}}, "A dátum ig-et ki kell töltenie!"},
        RequiredCase{"0608M", {{9290, ""}}, "A munkavállaló nevét ki kell töltenie!"},
        RequiredCase{"0608M", {{9296, ""}}, "A munkavállaló adóazonosító jelét ki kell töltenie!"},
        RequiredCase{"0608M", {{7559, ""}, {8965, "8123456789"}}, ""},
        RequiredCase{"0708M", {{13844, ""}}, "A munkavállaló adóazonosító jelét ki kell töltenie!"},
        RequiredCase{"06082M", {{7572, "200601"}}, "A dátum tól-t ki kell töltenie!"},
        // A private employer has only the tax identifier; its box decides which one is needed.
        RequiredCase{"06082A", {{7559, ""}, {8965, "8123456789"}, {12224, "x"}}, ""},
        RequiredCase{
            "06082A", {{7559, ""}, {8965, "8123456789"}}, "Az adózó adószámát ki kell töltenie!"},
        RequiredCase{"06082A", {{12224, "X"}}, "Az adózó adóazonosító jelét ki kell töltenie!"},
        RequiredCase{"06082A", {}, ""},
        RequiredCase{"0708A", {{7559, ""}, {8965, "8123456789"}, {13099, "X"}}, ""},
        RequiredCase{"06081KA", {{5, ""}}, "Az adózó adószámát ki kell töltenie!"},
        // The test-packed families: 06083 as 0608, 06084 and 0808 with their own boxes.
        RequiredCase{"06083A", {{10602, ""}, {10623, "8123456789"}}, ""},
        RequiredCase{"06083A", {{10603, ""}}, "Az adózó nevét meg kell adni!"},
        RequiredCase{"06083M", {{7559, ""}, {8965, "8123456789"}}, ""},
        RequiredCase{"06084A", {{10602, ""}, {10623, "8123456789"}, {12629, "x"}}, ""},
        RequiredCase{
            "06084A", {{10602, ""}, {10623, "8123456789"}}, "Az adózó adószámát ki kell töltenie!"},
        RequiredCase{"06084M", {}, ""},
        RequiredCase{"0808A", {{13099, "X"}}, "Az adózó adóazonosító jelét ki kell töltenie!"},
        RequiredCase{"0808M", {{13851, ""}}, "A munkavállaló nevét ki kell töltenie!"}),
    [](const testing::TestParamInfo<RequiredCase>& row) {
        // Combining the index with the form id and message keeps every generated test name unique.
        return zeno::test::caseName(row.index, std::string(row.param.formId) + row.param.message);
    });

// The block still succeeds; the warning flag in BlockState only arms the question the run asks
// later.
TEST(FormDataXmlBlock, TaxIdentifierAloneArmsTheQuestionOnTheMainForm) {
    auto form = bundledForm("0608A", test::mainValues0608());
    form::assignValue(*form, *form->fieldById(7559), "");
    form::assignValue(*form, *form->fieldById(8965), "8123456789");
    BlockState state;
    std::string out, summary;
    EXPECT_TRUE(WriteFormDataXml(*form, "", state, out, summary));
    EXPECT_TRUE(state.taxNumberWarning);
}

// The scripted "nem" answer declines the tax-number question. The run is then cancelled with no
// output file, and exactly one question was shown.
TEST_F(FormDataXmlRun, TheTaxNumberQuestionAnsweredNoWritesNothing) {
    auto main = bundledForm("0608A", test::mainValues0608());
    form::assignValue(*main, *main->fieldById(7559), "");
    form::assignValue(*main, *main->fieldById(8965), "8123456789");
    TestDriver driver(std::move(main));
    RecordingInteraction ui({"nem"});
    const GenerationResult result =
        GenerateFormDataXml(driver, settings({}), dir / "out.xml", nullptr, &ui);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(ui.texts("question"), std::vector<std::string>{taxNumberQuestion()});
    EXPECT_FALSE(std::filesystem::exists(dir / "out.xml"));
}

// All names are checked before any sub-form is opened. Each failing name gets its own line,
// prefixed with the folder. The existing "old" output stays untouched, and "../m1.dat" gets the
// same message as a missing file.
TEST_F(FormDataXmlRun, MissingAndForeignNamesAreListedAndNothingIsWritten) {
    TestDriver driver(bundledForm("0608A", test::mainValues0608()));
    zeno::test::writeFile(dir / "out.xml", "old");
    const GenerationResult result = GenerateFormDataXml(
        driver, settings({"m1.dat", "nincs.dat", "../m1.dat"}), dir / "out.xml");
    EXPECT_FALSE(result.ok);
    const std::string folder = files::textFromPath(dir.path());
    EXPECT_EQ(result.message, W("A(z) ") + folder + W("/nincs.dat file nem létezik!!!\r\n") +
                                  W("A(z) ") + folder + W("/../m1.dat file nem létezik!!!\r\n"));
    EXPECT_TRUE(driver.opened.empty());
    EXPECT_EQ(zeno::test::readFile(dir / "out.xml"), "old");
}

// cut.dat is the m2 image with its last 3 bytes removed, so it fails to load. noname.dat loads,
// but its empty employee name fails the required-value check. Each fails between two good files:
// the run stops there, restores the main form once and writes no output.
TEST_F(FormDataXmlRun, ADamagedOrFailingSubFormStopsTheRunAndRestoresTheMainForm) {
    const std::string image = zeno::test::readFile(dir / "m2.dat");
    zeno::test::writeFile(dir / "cut.dat", image.substr(0, image.size() - 3));
    writeSub("noname.dat", "", "8123456791", "1");
    for (const char* bad : {"cut.dat", "noname.dat"}) {
        SCOPED_TRACE(bad);
        TestDriver driver(bundledForm("0608A", test::mainValues0608()));
        const GenerationResult result =
            GenerateFormDataXml(driver, settings({"m1.dat", bad, "m2.dat"}), dir / "out.xml");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(driver.restored, 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.xml"));
        EXPECT_EQ(dir.names().count("out.xml"), 0u);
    }
}

// The cancel is seen after the second block, so two blocks are counted. Only the two data files
// remain in the folder, so no temporary output is left behind either.
TEST_F(FormDataXmlRun, ACancelEndsTheRunAtTheNextBlockWritingNothing) {
    TestDriver driver(bundledForm("0608A", test::mainValues0608()));
    CancelAt second(2);
    const GenerationResult result =
        GenerateFormDataXml(driver, settings({"m1.dat", "m2.dat"}), dir / "out.xml", &second);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.blocks, 2);
    EXPECT_EQ(driver.restored, 1);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"m1.dat", "m2.dat"}));
}

}  // namespace
}  // namespace zeno::submission
