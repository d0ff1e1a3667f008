/*
 * Tests decideOperatingMode, which picks either authority mode (prefix TORV) or general mode with
 * an organisation prefix. It decides from the templates in bev and bev1, the command-line
 * arguments and the last remembered choice. Each test builds a temporary program folder through
 * the fixture, runs the decision and checks three things: the returned mode, the questions
 * recorded by the interaction, and what is written back to the registry store. organisationList is
 * checked alongside to show which entries a question would offer.
 */
#include "shell/operating_mode.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

constexpr const char* kNamespace = "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";

// A program folder with templates in bev and bev1 and their package descriptions.
class ModeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("ZENO_REGISTRY_DIR", (dir / "reg").c_str(), 1);
        store = std::make_unique<reg::Store>(reg::Store::fromEnvironment());
    }
    void authorityTemplate(const char* name) { test::writeFile(dir / "bev" / name, "x"); }
    // A bev1 template gets a description with the same stem only when a prefix is given, e.g.
    // VP01.bev gets VP01.nyk; a null prefix leaves the template without a description.
    void generalTemplate(const char* name, const char* prefix, const char* orgName) {
        test::writeFile(dir / "bev1" / name, "x");
        if (prefix) {
            std::string stem = std::filesystem::path(name).stem().string();
            test::writeFile(
                dir / "bev1" / (stem + ".nyk"),
                std::string("[Szervezet]\r\nPrefix=") + prefix + "\r\nHNev=" + W(orgName) + "\r\n");
        }
    }
    // Every call uses the fixture's options, store and interaction, so a test can queue answers in
    // ui before it calls and inspect the records afterwards.
    OperatingMode decide(const std::vector<std::string>& args) {
        return decideOperatingMode(args, dir.path(), kNamespace, options, *store, ui);
    }

    test::TempDir dir;
    std::unique_ptr<reg::Store> store;
    UserOptions options;
    RecordingInteraction ui;
};

TEST_F(ModeFixture, EmptyTemplateFoldersGiveAuthorityModeWithoutAQuestion) {
    // With no templates at all there is nothing to offer, so authority mode is taken without a
    // question.
    OperatingMode mode = decide({});
    EXPECT_FALSE(mode.GeneralMode);
    EXPECT_EQ(mode.OrgPrefix, "TORV");
    EXPECT_TRUE(ui.texts("choose").empty());
    // In authority mode the caption is just the program title and the TORV prefix.
    EXPECT_EQ(mode.caption(false), "Zeno 2006 - TORV");
}

TEST_F(ModeFixture, OneOrganisationInBev1IsChosenWithoutAQuestion) {
    generalTemplate("VP01.bev", "VPOP", "Vám- és Pénzügyőrség");
    OperatingMode mode = decide({});
    EXPECT_TRUE(mode.GeneralMode);
    EXPECT_EQ(mode.OrgPrefix, "VPOP");
    EXPECT_EQ(mode.OrgName, W("Vám- és Pénzügyőrség"));
    EXPECT_TRUE(ui.texts("choose").empty());
    // In general mode the caption carries the organisation's name and the mode words instead of
    // the prefix.
    EXPECT_EQ(mode.caption(true), W("Velmora - Vám- és Pénzügyőrség - publikus üzemmód"));
    // The choice is remembered.
    EXPECT_EQ(store->readString(reg::Root::CurrentUser, kOptionsKey, "Zeno_prefix"), "VPOP");
    // Zeno_not_torv is 1 here, while ChoosingTheFirstTorvEntryGivesAuthorityMode expects 0 after
    // TORV is chosen.
    EXPECT_EQ(store->readDword(reg::Root::CurrentUser, kOptionsKey, "Zeno_not_torv"), 1u);
}

TEST_F(ModeFixture, TorvPackageInBev1CountsAsUnknownOrganisation) {
    generalTemplate("A.bev", "TORV", "TORV");
    generalTemplate("B.bev", nullptr, nullptr);
    // The TORV description in bev1 and the template with no description both fold into the single
    // ismeretlen entry; with only that entry, it is taken without a question.
    EXPECT_EQ(organisationList(dir.path()),
              (std::vector<Organisation>{{"ismeretlen", W("Ismeretlen szervezet")}}));
    OperatingMode mode = decide({});
    EXPECT_TRUE(mode.GeneralMode);
    EXPECT_EQ(mode.OrgPrefix, "ismeretlen");
}

TEST_F(ModeFixture, QuestionListsTorvAndEachOrganisationOnceAndPreselectsTheLastChoice) {
    authorityTemplate("1053.bev");
    generalTemplate("VP01.bev", "VPOP", "VPOP szervezet");
    generalTemplate("VP02.bev", "VPOP", "VPOP szervezet");
    generalTemplate("KSH1.bev", "KSH", "Statisztikai Hivatal");
    generalTemplate("X.bev", nullptr, nullptr);  // unassigned, but real organisations exist
    // No answer is queued, so the returned prefix comes from the preselected entry, which is the
    // remembered VPOP.
    options.Zeno_prefix = "VPOP";

    OperatingMode mode = decide({});
    ASSERT_EQ(ui.records().size(), 1u);
    EXPECT_EQ(ui.records()[0].kind, "choose");
    EXPECT_EQ(ui.records()[0].caption, W("Választás"));
    // TORV comes first because of the authority template, then each organisation once, KSH before
    // VPOP; the unassigned X.bev adds no ismeretlen entry because real organisations exist.
    EXPECT_EQ(organisationList(dir.path()),
              (std::vector<Organisation>{
                  {"TORV", "TORV"}, {"KSH", "Statisztikai Hivatal"}, {"VPOP", "VPOP szervezet"}}));
    EXPECT_TRUE(mode.GeneralMode);
    EXPECT_EQ(mode.OrgPrefix, "VPOP");
}

TEST_F(ModeFixture, ChoosingTheFirstTorvEntryGivesAuthorityMode) {
    authorityTemplate("1053.bev");
    generalTemplate("VP01.bev", "VPOP", "VPOP szervezet");
    // Answer 0 picks the first list entry, which is TORV.
    ui.addAnswer("0");
    OperatingMode mode = decide({});
    EXPECT_FALSE(mode.GeneralMode);
    EXPECT_EQ(mode.OrgPrefix, "TORV");
    EXPECT_EQ(store->readDword(reg::Root::CurrentUser, kOptionsKey, "Zeno_not_torv"), 0u);
}

TEST_F(ModeFixture, ArgumentsDecide) {
    generalTemplate("VP01.bev", "VPOP", "VPOP szervezet");
    // This namespace differs from kNamespace only in letter case and still counts as authority
    // form data.
    test::writeFile(dir / "torv.xml",
                    std::string("<?xml version=\"1.0\"?>\r\n<nyomtatvanyok xmlns=\"") +
                        "HTTP://www.ZENO-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01\">\r\n");
    test::writeFile(dir / "mas.xml",
                    "<?xml version=\"1.0\"?>\n<adatok xmlns=\"http://mas.hu/x\">\n");
    // Content that is not XML text.
    test::writeFile(dir / "tomoritett.xml", "BZh91AY&SY");
    test::writeFile(dir / "imp.txt", "x");
    struct {
        std::vector<std::string> args;
        bool general;
        bool asked;
    } cases[] = {
        {{"-x" + (dir / "torv.xml").string()}, false, false},
        {{"-X" + (dir / "mas.xml").string()}, true, false},
        {{"-dorn", "-x" + (dir / "torv.xml").string()}, false, false},
        {{"-x" + (dir / "tomoritett.xml").string()}, false, false},
        // An -x naming no file counts as present and leaves authority mode, -dorn or not.
        {{"-dorn", "-x/nincs/ilyen.xml"}, false, false},
        {{"-dorn"}, true, false},
        {{"-e", "-DORN"}, true, false},
        {{"-e"}, false, false},
        // -i asks the organisation (one organisation: chosen without showing the list).
        {{"-i" + (dir / "imp.txt").string()}, true, false},
        // -i@ decides nothing: -dorn applies.
        {{"-i@" + (dir / "imp.txt").string(), "-dorn"}, true, false},
    };
    for (const auto& c : cases) {
        // A fresh interaction per case keeps one case's question out of the next, while the store
        // is shared across all cases.
        RecordingInteraction caseUi;
        OperatingMode mode =
            decideOperatingMode(c.args, dir.path(), kNamespace, options, *store, caseUi);
        EXPECT_EQ(mode.GeneralMode, c.general) << c.args.back();
        // Authority mode must carry exactly TORV, while general mode may have an empty prefix or
        // any other one.
        EXPECT_EQ(mode.OrgPrefix.empty() || mode.OrgPrefix != "TORV", c.general) << c.args.back();
        EXPECT_EQ(!caseUi.texts("choose").empty(), c.asked) << c.args.back();
    }
}

}  // namespace
}  // namespace zeno::shell
