/*
 * Checks how form packages move from the previous edition's template folder into the current one.
 * It covers finding that folder through the registry, offering the listed forms that have a
 * template there, copying their files with their times, and the failure, refusal, confirmation and
 * cancel paths. Tests build packages with previousPackage and get the offer from offeredForms.
 * They pass it through request to transferForms and read the TransferResult directly or through
 * transferMessage, which gives the user's text and an error flag.
 */
#include "housekeeping/year_transfer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/demo_program.h"
#include "shell/form_session.h"
#include "shell/package_description.h"
#include "shell/package_fixture.h"
#include "shell/user_options.h"
#include "test_support.h"

namespace zeno::housekeeping {
namespace {

namespace fs = std::filesystem;
using text::W;

// A previous edition's program folder with its registry key, and the current program folder.
struct YearTransferTest : ::testing::Test {
    test::TempDir dir;
    fs::path previous = dir / "zeno2005";
    fs::path program = dir / "zeno2006";
    fs::path current = program / "bev";
    // The registry is a store built over two files inside the temporary folder.
    reg::Store registry{dir / "user.reg", dir / "machine.reg"};

    void SetUp() override {
        fs::create_directories(current);
        test::writeFile(program / "zeno.asc", shell::test::kDemoKey);
    }
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed write does not by
    // itself stop the calling test.
    void registerPrevious(const std::string& setupPath) {
        ASSERT_TRUE(registry.write(reg::Root::CurrentUser, "Software\\Zeno5", "SetupPath",
                                   reg::Value::string(setupPath)));
    }
    // An authority package of the previous edition: template, description and key file.
    void previousPackage(const std::string& formId, std::uint16_t version,
                         const std::string& nyk = "[Szervezet]\r\nPrefix=TORV\r\n") {
        // The template is a header carrying the form identifier and a 16-bit version, and the key
        // file is the same demo key SetUp gives the program.
        test::writeFile(previous / "bev" / (formId + ".bev"),
                        shell::test::templateHeaderBytes(formId, version));
        test::writeFile(previous / "bev" / (formId + ".nyk"), nyk);
        test::writeFile(previous / "bev" / (formId + ".asc"), shell::test::kDemoKey);
    }
    TransferRequest request(const std::vector<OfferedForm>& forms) {
        return {previous / "bev", current, program, forms};
    }
    std::vector<OfferedForm> offered(const PreviousEdition& edition = PreviousEdition::standard()) {
        return offeredForms(edition, previous / "bev", current);
    }
};

TEST_F(YearTransferTest, NoKeyOrAnEmptyValueKnowsNoFolder) {
    EXPECT_EQ(previousTemplateFolder(registry, PreviousEdition::standard()), std::nullopt);
    registerPrevious("");
    EXPECT_EQ(previousTemplateFolder(registry, PreviousEdition::standard()), std::nullopt);
    registerPrevious(previous.string() + "/");
    EXPECT_EQ(previousTemplateFolder(registry, PreviousEdition::standard()), previous / "bev");
}

TEST_F(YearTransferTest, OffersTheListedFormsInTheirOrderWithVersions) {
    const PreviousEdition& edition = PreviousEdition::standard();
    ASSERT_EQ(edition.formIds.size(), 45u);
    EXPECT_EQ(edition.formIds.front(), "0428");
    EXPECT_EQ(edition.formIds[15], "2004K_HP");
    EXPECT_EQ(edition.formIds.back(), "M63_2004");
    previousPackage("M63_2004", 0x0102);
    previousPackage("2004K30", 0x0203);
    previousPackage("0428", 0x0100);
    previousPackage("NINCS", 0x0100);  // not in the list
    // 0429 has only an algorithm file and no template, so it is not offered; NINCS has a full
    // package but is not on the list.
    test::writeFile(previous / "bev" / "0429.alg", "alg only");
    test::writeFile(current / "2004K30.bev", shell::test::templateHeaderBytes("2004K30", 0x0300));
    const std::vector<OfferedForm> forms = offered();
    // The offer follows the edition's list order, not the order the packages were written in. It
    // prints the header version as high byte.low byte: 0x0100 gives "1.0", 0x0203 "2.3" and 0x0102
    // "1.2".
    ASSERT_EQ(forms.size(), 3u);
    EXPECT_EQ(forms[0].formId, "0428");
    EXPECT_EQ(forms[0].version, "1.0");
    EXPECT_FALSE(forms[0].currentIsNewer());
    EXPECT_EQ(forms[1].formId, "2004K30");
    EXPECT_EQ(forms[1].version, "2.3");
    EXPECT_TRUE(forms[1].currentIsNewer());
    EXPECT_EQ(forms[2].formId, "M63_2004");
    EXPECT_EQ(forms[2].version, "1.2");
}

TEST_F(YearTransferTest, CopiesWhatThereIsKeepingTimesAndDropsTheStaleCache) {
    previousPackage("0428", 0x0100);
    test::writeFile(previous / "bev" / "0428.kvf", "kvf");
    // Four hundred days back, so a kept time cannot be mistaken for the moment of copying.
    const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const char* ext : {".bev", ".nyk", ".asc", ".kvf"})
        fs::last_write_time(previous / "bev" / ("0428" + std::string(ext)), past);
    // The current cache file for the form goes, while an algorithm file the previous package lacks
    // is left as it was.
    test::writeFile(current / "0428.chc", "stale cache");
    test::writeFile(current / "0428.alg", "the current algorithm stays");

    const TransferResult result = transferForms(request(offered()), nullptr);
    EXPECT_EQ(result.transferred, std::vector<std::string>{"0428"});
    EXPECT_TRUE(result.failures.empty());
    for (const char* ext : {".bev", ".nyk", ".asc", ".kvf"}) {
        const std::string name = "0428" + std::string(ext);
        EXPECT_EQ(test::readFile(current / name), test::readFile(previous / "bev" / name));
        EXPECT_EQ(fs::last_write_time(current / name), past) << name;
    }
    EXPECT_EQ(test::readFile(current / "0428.alg"), "the current algorithm stays");
    EXPECT_FALSE(fs::exists(current / "0428.chc"));
    EXPECT_EQ(transferMessage(result).text,
              W("A bevallások áttöltése megtörtént.\rA frissítéshez indítsa újra az Zeno-et!"));
    EXPECT_FALSE(transferMessage(result).error);
}

TEST_F(YearTransferTest, AFailedFormIsReportedAndLeftUntouched) {
    previousPackage("0428", 0x0100);
    previousPackage("0429", 0x0100);
    test::writeFile(previous / "bev" / "0429.alg", "alg");
    test::writeFile(current / "0429.bev", "old template");
    // A folder where 0429.alg must go makes that copy fail. 0428 still goes across, and 0429 keeps
    // its old template and gains no description, so a failing form is not half replaced and no
    // "."-named file is left behind.
    fs::create_directories(current / "0429.alg");  // a folder stands at a target
    const TransferResult result = transferForms(request(offered()), nullptr);
    EXPECT_EQ(result.transferred, std::vector<std::string>{"0428"});
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_NE(result.failures[0].find("0429.alg"), std::string::npos);
    EXPECT_EQ(test::readFile(current / "0429.bev"), "old template");
    EXPECT_FALSE(fs::exists(current / "0429.nyk"));
    for (const auto& entry : fs::directory_iterator(current))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    const TransferMessage message = transferMessage(result);
    EXPECT_TRUE(message.error);
    EXPECT_EQ(message.text.find(W("megtörtént")), std::string::npos);
    EXPECT_NE(message.text.find("0429.alg"), std::string::npos);
}

TEST_F(YearTransferTest, APackageTheGateRefusesIsNamed) {
    // A description carrying a [HASH] section the package check refuses: nothing goes across and
    // the failure names the template.
    previousPackage("0428", 0x0100, "[Szervezet]\r\nPrefix=TORV\r\n[HASH]\r\nBEV=00\r\n");
    const TransferResult result = transferForms(request(offered()), nullptr);
    EXPECT_TRUE(result.transferred.empty());
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_NE(result.failures[0].find("0428.bev"), std::string::npos);
}

TEST_F(YearTransferTest, ANewerCurrentVersionIsReplacedOnlyWhenConfirmed) {
    previousPackage("0428", 0x0100);
    test::writeFile(current / "0428.bev", shell::test::templateHeaderBytes("0428", 0x0205));
    // Answered "nem", the newer 2.5 stays and the form is listed as skipped; a second run answered
    // "igen" replaces it with the previous template.
    RecordingInteraction no({"nem"});
    TransferResult kept = transferForms(request(offered()), &no);
    EXPECT_EQ(kept.skipped, std::vector<std::string>{"0428"});
    ASSERT_EQ(no.texts("question").size(), 1u);
    EXPECT_EQ(no.texts("question")[0],
              W("A(z) 0428 nyomtatvány jelenlegi változata (2.5) újabb az áttöltendőnél (1.0).\r"
                "Lecseréli a régebbire?"));
    RecordingInteraction yes({"igen"});
    EXPECT_EQ(transferForms(request(offered()), &yes).transferred,
              std::vector<std::string>{"0428"});
    EXPECT_EQ(test::readFile(current / "0428.bev"), test::readFile(previous / "bev" / "0428.bev"));
}

struct CancelAfterFirst : RecordingInteraction {
    // Returns false once one form is done, so the run stops before the second form starts.
    bool stepProgress(std::size_t done) override { return done < 1; }
};

TEST_F(YearTransferTest, CancelStopsBetweenForms) {
    previousPackage("0428", 0x0100);
    previousPackage("0429", 0x0100);
    CancelAfterFirst ui;
    const TransferResult result = transferForms(request(offered()), &ui);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.transferred, std::vector<std::string>{"0428"});
    EXPECT_FALSE(fs::exists(current / "0429.bev"));
    // A cancelled run is reported as an error even though one form went across.
    EXPECT_TRUE(transferMessage(result).error);
}

// The demo program, installed as the previous edition and limited to Z0101, is transferred and
// then opened for filling in. The session must neither refuse the package nor leave it unverified,
// so the copied files still pass the package check in their new folder.
TEST_F(YearTransferTest, TheTransferredDemoPackageOpensForFillingIn) {
    FixedSystemContext system;
    shell::test::installDemoProgram(previous, system);
    PreviousEdition edition = PreviousEdition::standard();
    edition.formIds = {"Z0101"};
    const TransferResult result = transferForms(request(offered(edition)), nullptr);
    ASSERT_EQ(result.transferred, std::vector<std::string>{"Z0101"})
        << text::toUtf8(result.failures.empty() ? std::string() : result.failures[0]);
    fs::create_directories(program / "adat");
    shell::UserOptions options;
    RecordingInteraction ui;
    shell::FormSession session(shell::test::demoSessionSettings(program), options, ui, system);
    ASSERT_TRUE(session.newForm(current / "Z0101.bev"));
    EXPECT_FALSE(session.packageRefused());
    EXPECT_FALSE(session.packageUnverified());
}

}  // namespace
}  // namespace zeno::housekeeping
