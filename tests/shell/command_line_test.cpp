/*
 * Checks how parseCommandLine turns the arguments into one request kind with its file and reports
 * problems as error texts through the interaction. For -s, it collects batch templates either by
 * name pattern in the template folder or from a list file. matchesPattern is the wildcard matcher
 * those names use. Each parameterized case runs in a fresh temporary folder holding the same
 * fixture files, with "$" in arguments and expectations replaced by that folder's path.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

struct Case {
    const char* name;
    std::vector<std::string> args;  // "$" stands for the temporary folder
    RequestKind kind;
    std::string file;  // expected file, "$"-relative; "" for none
    bool valid;
    std::vector<std::string> errors;  // UTF-8, "$" expanded
    // Defaults to empty, so only the import cases state it.
    std::string importArgument = {};
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

// Replaces every '$' with the folder path and copies every other character unchanged.
std::string expand(const std::string& s, const std::filesystem::path& dir) {
    std::string out;
    for (char c : s) {
        if (c == '$')
            out += dir.string();
        else
            out += c;
    }
    return out;
}

TEST_P(CommandLineTest, Interprets) {
    test::TempDir dir;
    test::writeFile(dir / "Minta.BEV", "x");
    test::writeFile(dir / "Adat.dat", "x");
    test::writeFile(dir / "list.txt", "x");
    test::writeFile(dir / "Be.xml", "<?xml?>");
    test::writeFile(dir / "bev/0608A.bev", "x");
    test::writeFile(dir / "bev/0608M.bev", "x");
    test::writeFile(dir / "bev/1053.bev", "x");
    // One existing template, a blank line, and a path that does not exist.
    test::writeFile(dir / "batch.lst",
                    (dir / "bev/1053.bev").string() + "\r\n\r\n/nincs/ilyen.bev\n");
    test::writeFile(dir / "empty.lst", "");

    const Case& c = GetParam();
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(expand(a, dir.path()));
    RecordingInteraction ui;
    // dir/bev is the template folder in which -s patterns are looked up.
    CommandLine cl = parseCommandLine(args, dir / "bev", ui);

    EXPECT_EQ(cl.kind, c.kind);
    EXPECT_EQ(cl.valid, c.valid);
    EXPECT_EQ(cl.file.string(), c.file.empty() ? "" : expand(c.file, dir.path()));
    EXPECT_EQ(cl.importArgument, expand(c.importArgument, dir.path()));
    std::vector<std::string> expectedErrors;
    // Expected errors are expanded, then converted with W to the encoding the interaction records.
    for (const auto& e : c.errors) expectedErrors.push_back(W(expand(e, dir.path())));
    EXPECT_EQ(ui.texts("error"), expectedErrors);
    if (!args.empty()) {
        // firstArgument keeps the first argument exactly as passed, after expansion.
        EXPECT_EQ(cl.firstArgument, args[0]);
    }
}

// The general invalid-start message, which every failing case ends with, after any more specific
// message.
const char* kInvalid = "Hibás a parancssori indítás!";

// A bare path must name an existing file with a .bev extension in any case. -d, -i and -x take the
// path straight after the letter, and -x also accepts a colon first. After -dorn only -x yields a
// request: -dorn alone or followed by -e is valid with no request. The -e option accepts only "",
// "1", "2" or "x", in either case. A missing data file or an empty batch adds its own message
// before the general one; missing import or XML files give only the general one.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{"none", {}, RequestKind::None, "", true, {}},
        Case{"template", {"$/Minta.BEV"}, RequestKind::Template, "$/Minta.BEV", true, {}},
        Case{"template_missing", {"$/Nincs.bev"}, RequestKind::None, "", false, {kInvalid}},
        Case{"not_a_template", {"$/Adat.dat"}, RequestKind::None, "", false, {kInvalid}},
        Case{"data_file", {"-d$/Adat.dat"}, RequestKind::OpenDataFile, "$/Adat.dat", true, {}},
        // Option letters fold, the path keeps its case.
        Case{"data_file_upper_option",
             {"-D$/Adat.dat"},
             RequestKind::OpenDataFile,
             "$/Adat.dat",
             true,
             {}},
        Case{"data_file_missing",
             {"-d$/adat.dat"},
             RequestKind::None,
             "",
             false,
             {"A(z) $/adat.dat adatállomány NEM található !!!", kInvalid}},
        Case{"import", {"-i$/list.txt"}, RequestKind::Import, "$/list.txt", true, {}, "$/list.txt"},
        // "@" marks a list: the file is found without it, the importer gets the marker.
        Case{"import_list",
             {"-i@$/list.txt"},
             RequestKind::Import,
             "$/list.txt",
             true,
             {},
             "@$/list.txt"},
        Case{"import_missing", {"-i$/nincs.txt"}, RequestKind::None, "", false, {kInvalid}},
        Case{"xml", {"-x$/Be.xml"}, RequestKind::XmlCheck, "$/Be.xml", true, {}},
        Case{"xml_with_separator", {"-x:$/Be.xml"}, RequestKind::XmlCheck, "$/Be.xml", true, {}},
        Case{"xml_missing", {"-x$/nincs.xml"}, RequestKind::None, "", false, {kInvalid}},
        Case{"dorn_then_xml", {"-DORN", "-x$/Be.xml"}, RequestKind::XmlCheck, "$/Be.xml", true, {}},
        Case{"dorn_alone", {"-dorn"}, RequestKind::None, "", true, {}},
        Case{"dorn_then_other", {"-dorn", "-e"}, RequestKind::None, "", true, {}},
        Case{"recalc_all", {"-e"}, RequestKind::RecalcAll, "", true, {}},
        Case{"load_all", {"-E1"}, RequestKind::LoadAll, "", true, {}},
        Case{"calc_list", {"-e2"}, RequestKind::CalcList, "", true, {}},
        Case{"exit", {"-Ex"}, RequestKind::Exit, "", true, {}},
        Case{"e_must_be_whole", {"-e3"}, RequestKind::None, "", false, {kInvalid}},
        Case{"unknown_option", {"-q"}, RequestKind::None, "", false, {kInvalid}},
        Case{"batch_list_empty",
             {"-s@$/empty.lst"},
             RequestKind::None,
             "",
             false,
             {"A megadott paraméterhez nem tartozik nyomtatvány állomány !", kInvalid}},
        Case{"batch_no_match",
             {"-sXYZ"},
             RequestKind::None,
             "",
             false,
             {"A megadott paraméterhez nem tartozik nyomtatvány állomány !", kInvalid}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// -s takes comma-separated names, each matched without regard to case against the template folder.
// Only .bev files are taken, so 0608A.alg is left out even though it matches 0608*. A successful
// match records nothing on the interaction.
TEST(CommandLineBatch, NamesArePatternsInTheTemplateFolder) {
    test::TempDir dir;
    for (const char* name : {"0608A.bev", "0608M.bev", "1053.bev", "0608A.alg"})
        test::writeFile(dir / "bev" / name, "x");
    RecordingInteraction ui;
    CommandLine cl = parseCommandLine({"-s0608*,1053.BEV"}, dir / "bev", ui);
    ASSERT_EQ(cl.kind, RequestKind::Batch);
    std::vector<std::string> names;
    for (const auto& p : cl.batchTemplates) names.push_back(p.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"0608A.bev", "0608M.bev", "1053.bev"}));
    EXPECT_TRUE(ui.records().empty());
}

// After "-s@" comes a list file with one template path per line. Blank or space-only lines are
// skipped, CR LF and LF both end a line, and the last line needs no ending. The listed paths need
// not exist.
TEST(CommandLineBatch, ListFileNamesOnePathPerLine) {
    test::TempDir dir;
    test::writeFile(dir / "l.lst", "/a/egy.bev\r\n  \n/b/ketto.bev");
    RecordingInteraction ui;
    CommandLine cl = parseCommandLine({"-s@" + (dir / "l.lst").string()}, dir / "bev", ui);
    ASSERT_EQ(cl.kind, RequestKind::Batch);
    EXPECT_EQ(cl.batchTemplates,
              (std::vector<std::filesystem::path>{"/a/egy.bev", "/b/ketto.bev"}));
}

// "*" matches any run of characters, including none, and "?" matches exactly one. Case is ignored,
// and the whole name must match, so "abd" fails "a*c".
TEST(PatternMatch, WildcardsAndCase) {
    struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"0608A.bev", "*.bev", true},
        {"0608A.BEV", "*.bev", true},
        {"0608A.bev", "0608?.bev", true},
        {"0608AB.bev", "0608?.bev", false},
        {"a.kvf", "*.bev", false},
        {"", "*", true},
        {"abc", "a*c*", true},
        {"abd", "a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    // Accented letters fold by the Windows-1250 table.
    EXPECT_TRUE(matchesPattern(W("ÁRVÍZ.bev"), W("árvíz.*")));
}

}  // namespace
}  // namespace zeno::shell
