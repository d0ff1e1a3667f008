/*
 * Checks the catalogue built from a template folder: which templates it lists, in what order,
 * under which organisation, and how template paths, prefixes and the open dialog's filter are
 * looked up in it. SetUp fills bev with packages and stray files. Each test then builds the
 * catalogue either in general or authority mode with a chosen organisation prefix, or from a
 * single start template that replaces the folder's contents.
 */
#include "shell/form_catalogue.h"

#include <gtest/gtest.h>

#include "package_fixture.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using Strings = std::vector<std::string>;

// A template folder with packages of three organisations, one without a description, one that
// is not a template and a file that is not a .bev.
class Catalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        // Packages b, c and d carry a description with a prefix; a has no description, and e has
        // one without a Prefix key.
        const std::string torv = test::nykWithPrefix("TORV");
        const std::string vpop = test::nykWithPrefix("VPOP");
        const std::string jove = test::nykWithPrefix("JOVE");
        const std::string noPrefix = "[Szervezet]\r\nHNev=nobody\r\n";
        test::writePackage(bev(), "a0508", "0508");
        test::writePackage(bev(), "b0601", "0601", &torv);
        test::writePackage(bev(), "c_vpop", "VPOP1", &vpop);
        test::writePackage(bev(), "d_jove", "JOV1", &jove);
        test::writePackage(bev(), "e_lower", "abc", &noPrefix);
        // A bare template with an upper-case .BEV extension is still listed; a .bev that is not a
        // template and a template named .txt are not.
        zeno::test::writeFile(bev() / "f_upper.BEV", test::templateHeaderBytes("Zed"));
        zeno::test::writeFile(bev() / "g_broken.bev", "not a template");
        zeno::test::writeFile(bev() / "h.txt", test::templateHeaderBytes("TXT"));
    }
    std::filesystem::path bev() const { return dir / "bev"; }
    std::string path(const char* name) const { return files::textFromPath(bev() / name); }
    InstalledForms build(bool general, const std::string& orgPrefix) {
        return buildCatalogue({bev(), general, orgPrefix, std::nullopt});
    }

    zeno::test::TempDir dir;
};

TEST_F(Catalogue, AuthorityModeListsEveryPackageUnderTorv) {
    InstalledForms forms = build(false, "TORV");
    // Form ids come sorted without regard to case ("abc" before "JOV1"), while organisations and
    // paths keep file order. In authority mode every entry is tied to TORV, whatever its own
    // prefix.
    EXPECT_EQ(forms.formIds, (Strings{"0508", "0601", "abc", "JOV1", "VPOP1", "Zed"}));
    EXPECT_EQ(forms.organisations, (Strings{"0508=TORV", "0601=TORV", "VPOP1=TORV", "JOV1=TORV",
                                            "abc=TORV", "Zed=TORV"}));
    // prefixed holds only packages whose description has a Prefix, sorted by id, in either mode.
    EXPECT_EQ(forms.prefixed, (Strings{"0601=TORV", "JOV1=JOVE", "VPOP1=VPOP"}));
    EXPECT_EQ(forms.paths, (Strings{"0508$" + path("a0508.bev"), "0601$" + path("b0601.bev"),
                                    "VPOP1$" + path("c_vpop.bev"), "JOV1$" + path("d_jove.bev"),
                                    "abc$" + path("e_lower.bev"), "Zed$" + path("f_upper.BEV")}));
    EXPECT_TRUE(forms.startTemplateFilter.empty());
}

TEST_F(Catalogue, GeneralModeLeavesOutOtherOrganisations) {
    InstalledForms forms = build(true, "VPOP");
    // JOV1 is left out; TORV and packages without a prefix never are.
    EXPECT_EQ(forms.formIds, (Strings{"0508", "0601", "abc", "VPOP1", "Zed"}));
    // In general mode each form keeps its own prefix or none, and prefixed still names JOV1
    // although the form itself is left out.
    EXPECT_EQ(forms.organisations, (Strings{"0508=", "0601=TORV", "VPOP1=VPOP", "abc=", "Zed="}));
    EXPECT_EQ(forms.prefixed, (Strings{"0601=TORV", "JOV1=JOVE", "VPOP1=VPOP"}));
    EXPECT_EQ(forms.paths, (Strings{"0508$" + path("a0508.bev"), "0601$" + path("b0601.bev"),
                                    "VPOP1$" + path("c_vpop.bev"), "abc$" + path("e_lower.bev"),
                                    "Zed$" + path("f_upper.BEV")}));

    // Without a chosen organisation nothing is left out.
    EXPECT_EQ(build(true, "").formIds, (Strings{"0508", "0601", "abc", "JOV1", "VPOP1", "Zed"}));
}

TEST_F(Catalogue, LookupOfTemplatePaths) {
    InstalledForms forms = build(true, "VPOP");
    // Lookup ignores case and matches whole identifiers only.
    EXPECT_EQ(forms.templatePath("vpop1"), bev() / "c_vpop.bev");
    EXPECT_EQ(forms.templatePath("ABC"), bev() / "e_lower.bev");
    EXPECT_EQ(forms.templatePath("VPOP"), std::nullopt);  // a prefix of an identifier
    EXPECT_EQ(forms.templatePath("JOV1"), std::nullopt);  // left out
    // prefixOf still answers for a form that is left out of the list.
    EXPECT_EQ(forms.prefixOf("jov1"), "JOVE");
    EXPECT_EQ(forms.prefixOf("0508"), std::nullopt);

    // Two templates of one form: the first in file order is found.
    test::writePackage(bev(), "a0000", "VPOP1");
    // The new package a0000 comes before c_vpop in the folder, so its path is returned for VPOP1.
    EXPECT_EQ(build(true, "VPOP").templatePath("VPOP1"), bev() / "a0000.bev");
}

TEST_F(Catalogue, OpenDialogHidesDataOfOtherOrganisations) {
    InstalledForms general = build(true, "VPOP");
    struct Case {
        const char* formId;
        bool shown;
    };
    for (const Case& c : {Case{"VPOP1", true}, Case{"0601", true}, Case{"0508", true},
                          Case{"JOV1", false}, Case{"unknown", true}}) {
        EXPECT_EQ(general.shownInOpenDialog(c.formId, true, "VPOP"), c.shown) << c.formId;
    }
    InstalledForms authority = build(false, "TORV");
    // Authority mode hides nothing.
    EXPECT_TRUE(authority.shownInOpenDialog("JOV1", false, "TORV"));
}

TEST_F(Catalogue, StartTemplateIsTheOnlyEntry) {
    const std::filesystem::path start = dir / "elsewhere" / "My.bev";
    zeno::test::writeFile(start, test::templateHeaderBytes("MyForm"));
    InstalledForms forms = buildCatalogue({bev(), false, "TORV", start});
    EXPECT_EQ(forms.formIds, Strings{"MyForm"});
    EXPECT_EQ(forms.organisations, Strings{"MyForm="});
    EXPECT_TRUE(forms.prefixed.empty());
    EXPECT_EQ(forms.paths, Strings{"MyForm$" + files::textFromPath(start)});
    // The filter is the start template's id in lower case, and the dialog compares without case,
    // so "MYFORM" passes and every other form is hidden.
    EXPECT_EQ(forms.startTemplateFilter, "myform");
    EXPECT_TRUE(forms.shownInOpenDialog("MYFORM", false, "TORV"));
    EXPECT_FALSE(forms.shownInOpenDialog("0601", false, "TORV"));
}

TEST_F(Catalogue, EmptyOrMissingFolder) {
    zeno::test::TempDir empty;
    InstalledForms none = buildCatalogue({empty.path(), false, "TORV", std::nullopt});
    EXPECT_TRUE(none.empty());
    RecordingInteraction ui;
    // warnWhenEmpty answers whether it warned.
    EXPECT_TRUE(warnWhenEmpty(none, ui));
    EXPECT_EQ(ui.texts("warning"),
              Strings{text::W("Figyelem!\rA BEV könyvtárban nincs nyomtatvány file!\r"
                              "A program jelenleg használhatatatlan!\r"
                              "Kérem telepítse fel az internetről letöltött nyomtatványokat!")});
    ui.clear();
    EXPECT_FALSE(warnWhenEmpty(build(false, "TORV"), ui));
    EXPECT_TRUE(ui.records().empty());
    // A folder that does not exist gives an empty catalogue, the same as an empty folder.
    InstalledForms missing = buildCatalogue({empty / "none", true, "VPOP", std::nullopt});
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(missing.paths.empty());
    EXPECT_FALSE(build(false, "TORV").empty());
}

}  // namespace
}  // namespace zeno::shell
