// The built-in function library, family by family, through the evaluator and the dispatcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/calendar_dates.h"
#include "calc/eu_vat_library.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "calc/special_matrix.h"
#include "calc_test_support.h"
#include "test_support.h"

namespace zeno::calc::test {
namespace {

using text::W;

// An evaluation context with every built-in function and no form.
class LibraryFixture {
  public:
    // Registration errors go to messages, which expectTable and the case-file test later require
    // to be empty.
    LibraryFixture() { RegisterBuiltinFunctions(functions); }

    // The UTF-8 formula is widened with W, parsed and evaluated against the same context, and
    // outcomeOf reduces the result to a code, a value and an error text.
    Outcome eval(std::string_view utf8Formula) {
        TKif kif(W(utf8Formula), context);
        kif.Evaluate(context);
        return outcomeOf(kif);
    }

    // Members are built in declaration order, so messages exists before the dispatcher takes its
    // address, and the dispatcher exists before the context binds it; reordering these three would
    // hand out pointers to unbuilt objects.
    RecordingInteraction messages;
    FunctionDispatcher functions{&messages};
    // A null form access: functions that read fields have no form here and must fail or fall back
    // on their own.
    EvalContext context{nullptr, functions, &messages};
};

// In these tables code 2 comes with numbers, 3 with true/false and -1 with errors.
struct Case {
    const char* formula;
    int code;
    const char* value;  // UTF-8, the "§" marker included for texts
};

// All cases share one fixture, and a failure prints the formula and the evaluator's error text
// next to the mismatch.
void expectOn(LibraryFixture& fixture, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Outcome got = fixture.eval(c.formula);
        EXPECT_EQ(got.code, c.code) << c.formula << " error: " << got.error;
        EXPECT_EQ(got.value, c.value) << c.formula;
    }
}

// Each table gets a fresh fixture, so nothing one table registers or changes leaks into the next.
void expectTable(const std::vector<Case>& cases) {
    LibraryFixture fixture;
    expectOn(fixture, cases);
    EXPECT_TRUE(fixture.messages.texts("error").empty()) << "registration reported a problem";
}

// A row of a case file of function_cases/: formula, result code and value, tab-separated, texts
// in UTF-8; "#" lines are comments. The same files run through `zenotool eval` as CTests.
struct FileRow {
    std::string file;
    // The 1-based line in the file, counting blank and comment lines too, so it matches an
    // editor's numbering; 0 marks a problem with the whole file.
    std::size_t line = 0;
    std::string formula;
    int code = 0;
    std::string value;
    std::string problem;  // a file that cannot be read or a line that is not a row
};

// Every problem becomes a row instead of being dropped, so a bad or missing file shows up as a
// failing test rather than as a suite that silently runs nothing.
std::vector<FileRow> rowsOf(const std::string& name) {
    std::ifstream in(std::string(ZENO_TEST_DATA_DIR) + "/calc/function_cases/" + name);
    if (!in) return {{name, 0, {}, 0, {}, "cannot be read"}};
    std::vector<FileRow> rows;
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Blank and "#" lines still advance number, keeping later rows' line numbers true to the
        // file.
        if (line.empty() || line.front() == '#') continue;
        const std::size_t tab1 = line.find('\t');
        // The second tab is looked for only after a first one is found; a line with no tab or just
        // one tab becomes a problem row.
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) {
            rows.push_back({name, number, line, 0, {}, "not a row: " + line});
            continue;
        }
        // Example: "abs(-2)\t2\t2" splits into formula "abs(-2)", code 2 and value "2"; the value
        // is the whole rest after the second tab, so it may hold tabs of its own.
        rows.push_back({name,
                        number,
                        line.substr(0, tab1),
                        std::stoi(line.substr(tab1 + 1, tab2 - tab1 - 1)),
                        line.substr(tab2 + 1),
                        {}});
    }
    // An empty file, or one of comments only, still yields one row, which fails with this problem.
    if (rows.empty()) rows.push_back({name, 0, {}, 0, {}, "holds no rows"});
    return rows;
}

// googletest finds this overload by argument lookup and uses it to print a parameter, so a failure
// names the file, line and formula instead of dumping raw bytes.
void PrintTo(const FileRow& row, std::ostream* out) {
    *out << row.file << ":" << row.line << " " << row.formula;
}

class FunctionCaseFile : public ::testing::TestWithParam<FileRow> {};

// Each row gets a fresh fixture; problem rows stop at the first assertion with their file and
// line.
TEST_P(FunctionCaseFile, Evaluates) {
    const FileRow& row = GetParam();
    ASSERT_EQ(row.problem, "") << row.file << ":" << row.line;
    LibraryFixture fixture;
    const Outcome got = fixture.eval(row.formula);
    EXPECT_EQ(got.code, row.code) << row.formula << " error: " << got.error;
    EXPECT_EQ(got.value, row.value) << row.formula;
    EXPECT_TRUE(fixture.messages.texts("error").empty()) << "registration reported a problem";
}

// Named by the row's line in its file and its formula.
std::string fileRowName(const ::testing::TestParamInfo<FileRow>& info) {
    return zeno::test::caseName(info.param.line, info.param.formula);
}

// Each suite reads one file of function_cases/, and every row becomes its own test case.
INSTANTIATE_TEST_SUITE_P(NumbersAndAggregates, FunctionCaseFile,
                         ::testing::ValuesIn(rowsOf("numbers.tsv")), fileRowName);
INSTANTIATE_TEST_SUITE_P(Texts, FunctionCaseFile, ::testing::ValuesIn(rowsOf("texts.tsv")),
                         fileRowName);
INSTANTIATE_TEST_SUITE_P(NumberInWords, FunctionCaseFile,
                         ::testing::ValuesIn(rowsOf("number_words.tsv")), fileRowName);
INSTANTIATE_TEST_SUITE_P(Dates, FunctionCaseFile, ::testing::ValuesIn(rowsOf("dates.tsv")),
                         fileRowName);
INSTANTIATE_TEST_SUITE_P(WorkingDayCalendar, FunctionCaseFile,
                         ::testing::ValuesIn(rowsOf("working_days.tsv")), fileRowName);
// Each identifier with a valid value and the same value one digit off.
INSTANTIATE_TEST_SUITE_P(IdentifierChecks, FunctionCaseFile,
                         ::testing::ValuesIn(rowsOf("identifiers.tsv")), fileRowName);
INSTANTIATE_TEST_SUITE_P(YearlyTaxTables, FunctionCaseFile,
                         ::testing::ValuesIn(rowsOf("tax_tables.tsv")), fileRowName);

// The cases show that filled is not plain numeric value: "0" and "0.0" count as empty while "00"
// and "0.0000000" count as filled, unmarked words such as "abc" and "false" count as empty, and a
// marked text is filled as soon as anything follows the marker, even "0".
TEST(FunctionLibrary, EmptinessTest) {
    struct Emptiness {
        const char* text;
        bool filled;
    };
    const std::vector<Emptiness> cases = {
        {"true", true},
        {"false", false},
        {"\xA7", false},
        {"\xA7x", true},
        {"\xA7"
         "0",
         true},
        {"0.0000000", true},
        {"00", true},
        {"007", true},
        {"", false},
        {"0", false},
        {"0.0", false},
        {"abc", false},
        {"-0.5", true},
        {"12", true},
    };
    for (const Emptiness& c : cases) EXPECT_EQ(IsFilledArgument(c.text), c.filled) << c.text;
}

// A form for the field functions:
//   page 0 "01" (static): column A rows 1..4 = 5, "", 7, "" (a1..a4), column B rows 1..3 = x, y, x
//   (b1..b3), column C rows 1..3 = "", 2, "" (c1..c3);
//   page 1 "02/A-1" captioned "Lap/2-B" (dynamic, 3 instances, the second shown): column A row 1
//   d20 = 1, 1, 1; row 2 d21 = 3, "", 4; column B row 1 d22 = a, b, a;
//   page 2 "03" captioned "Egy" (dynamic, 1 instance): d30 = 5.
class FieldFixture : public LibraryFixture {
  public:
    // Page 1 is made with 3 instances and index 1 shown, which is "the second shown" of the
    // description above.
    FieldFixture() {
        form.AddPage({"01", "Elso", false, 1, 0, -1});
        form.AddPage({"02/A-1", "Lap/2-B", true, 3, 1, -1});
        form.AddPage({"03", "Egy", true, 1, 0, -1});
        // Ids are handed out in the order of the add calls, so a1 is 1 and d30 is 14.
        int id = 1;
        // value is what the screen holds, and instances holds one value per instance; on page 1
        // each value repeats instances[1], the shown one, and on page 2 instances[0].
        const auto add = [&](PageIndex page, std::string vid, int column, int row,
                             std::string value, std::vector<std::string> instances = {}) {
            MemoryForm::Field field;
            field.id = id++;
            field.vid = std::move(vid);
            field.dataType = TDataType::dtAll;
            field.page = page;
            field.column = column;
            field.row = row;
            field.value = std::move(value);
            field.instances = std::move(instances);
            form.AddField(field);
        };
        add(0, "a1", 1, 1, "5");
        add(0, "a2", 1, 2, "");
        add(0, "a3", 1, 3, "7");
        add(0, "a4", 1, 4, "");
        add(0, "b1", 2, 1, "x");
        add(0, "b2", 2, 2, "y");
        add(0, "b3", 2, 3, "x");
        add(0, "c1", 3, 1, "");
        add(0, "c2", 3, 2, "2");
        add(0, "c3", 3, 3, "");
        add(1, "d20", 1, 1, "1", {"1", "1", "1"});
        add(1, "d21", 1, 2, "", {"3", "", "4"});
        add(1, "d22", 2, 1, "b", {"a", "b", "a"});
        add(2, "d30", 1, 1, "5", {"5"});
    }

    MemoryForm form;
    // Declared after form so it binds a built form; the inherited context stays formless, and eval
    // and evalOnForm differ only in the context they use.
    EvalContext formContext{&form, functions, &messages};

    Outcome evalOnForm(std::string_view utf8Formula) {
        TKif kif(W(utf8Formula), formContext);
        kif.Evaluate(formContext);
        return outcomeOf(kif);
    }
};

struct FailCase {
    const char* formula;
    int code;
    const char* value;  // the value, or the error text when the code is -1
};

// With code -1 the error text is compared, otherwise the value.
void expectOnForm(FieldFixture& fixture, const std::vector<FailCase>& cases) {
    for (const FailCase& c : cases) {
        const Outcome got = fixture.evalOnForm(c.formula);
        EXPECT_EQ(got.code, c.code) << c.formula << " error: " << got.error;
        EXPECT_EQ(c.code == -1 ? got.error : got.value, c.value) << c.formula;
    }
}

// Pages are named by pid or caption with punctuation dropped and any case, e.g. 'LAP2B' for
// caption "Lap/2-B" and '02a1' or '[02_A_1]' for pid "02/A-1"; the counts trace as '[01]_A' filled
// in a1 and a3 giving 2, while '[02_A_1]_A' adds d20's 3 filled instances to d21's 2 giving 5.
TEST(FunctionLibrary, FieldsGroupsAndDynamicPages) {
    FieldFixture fixture;
    expectOnForm(
        fixture,
        {
            {"lapokszáma('LAP2B', 'd20')", 2, "3"},
            {"lapokszáma('egy', 'd30')", 2, "1"},
            {"lapokszáma('elso', 'a1')", -1, "A(z) elso lap nem dinamikus !!!"},
            {"lapokszáma('lap2b', 'nincs')", -1, "A(z) nincs nem létezik !!!"},
            {"utolso_lap('02a1')", 3, "false"},  // the second of three shown
            {"utolso_lap('01')", -1, "A lap nem dinamikus !"},
            {"utolso_lap('99')", -1, "Nincs ilyen lap !"},
            {"első_kitöltött('[01]_A')", 2, "1"},
            {"utolsó_kitöltött('[01]_a')", 2, "3"},
            {"első_kitöltött('[01]_C')", 2, "2"},
            {"első_kitöltött('[01]_002')", 2, "2"},  // row group: the column
            {"utolsó_kitöltött('[01]_001')", 2, "2"},
            {"első_kitöltött('[01]_Z')", -1, "Nincs ilyen  sor vagy oszlop !!! [01]_Z"},
            {"sor('A3')", 2, "3"},
            {"oszlop('b2')", 2, "2"},
            {"sor('self')", 2, "1"},
            {"oszlop('nincs')", -1, "A(z) nincs mezö nem létezik !!!"},
            {"d_kitöltöttekszáma('[01]_A')", 2, "2"},
            {"d_kitöltöttekszáma('[02_A_1]_A')", 2, "5"},  // every instance
            {"oszlopunique('[01]_B')", 3, "false"},
            {"oszlopunique('[01]_B', 2)", 3, "true"},
            {"oszlopunique('[01]_A')", 3, "true"},
            {"oszlopunique('[02_A_1]_B')", 3, "false"},
            {"oszlopunique('[01]_Z')", -1, "A nincs ilyen oszlop !!!"},
            {"oszlopfolytonos('[01]_B')", 3, "true"},
            {"oszlopfolytonos('[01]_A')", 3, "false"},
            {"oszlopfolytonos('[02_A_1]_A')", 3, "false"},  // instance 2 leaves row 2 empty
            {"oszlopfolytonos('[01]_Z')", -1, "A nincs ilyen oszlop !!!"},
            {"oszlop_sziget('[01]_C')", 3, "true"},
            {"oszlop_sziget('[01]_A')", 3, "false"},
            {"d_érték_azonos('d20', false)", 3, "true"},
            {"d_érték_azonos('d22', false)", 3, "false"},
            {"d_érték_azonos('a1', false)", 3, "true"},  // not on a dynamic page
            {"d_érték_azonos('nincs', false)", 3, "true"},
            {"d_érték_azonos('d21', true)", 3, "true"},  // the value shown is empty
            {"d_érték_különböző('d22', false)", 3, "false"},
            {"d_érték_különböző('d21', false)", 3, "true"},
            {"globsum('12')", 2, "0"},
        });
}

// The flags are set in sequence on one fixture, so each block runs with every change made before
// it.
TEST(FunctionLibrary, DynamicPageStateChangesTheAnswers) {
    FieldFixture fixture;
    // The field rules of a check run keep the shortcut for an empty value shown.
    fixture.formContext.checkRunInProgress = true;
    expectOnForm(fixture, {
                              {"d_érték_azonos('d21', true)", 3, "true"},
                          });
    // The form checks compare the instances even then.
    fixture.formContext.formChecksInProgress = true;
    expectOnForm(fixture, {
                              {"d_érték_azonos('d21', true)", 3, "false"},
                          });
    // Evaluating on instance 2, the last of 3, turns utolso_lap true and makes d21's instances,
    // not its empty shown value, decide the comparisons.
    fixture.form.PageAt(1).evalInstance = 2;
    expectOnForm(fixture, {
                              {"utolso_lap('02/A-1')", 3, "true"},
                              {"d_érték_azonos('d21', true)", 3,
                               "false"},  // 3 and 4; the empty instance is left out
                              {"d_érték_különböző('d21', true)", 3, "true"},
                          });
}

// Without a form, sor and lapokszáma fail, while the count falls back to 0 and the equality check
// to true.
TEST(FunctionLibrary, FieldFunctionsWithoutAFormFail) {
    LibraryFixture fixture;
    EXPECT_EQ(fixture.eval("sor('a1')").code, -1);
    EXPECT_EQ(fixture.eval("lapokszáma('x', 'y')").code, -1);
    EXPECT_EQ(fixture.eval("d_kitöltöttekszáma('[01]_A')").value, "0");
    EXPECT_EQ(fixture.eval("d_érték_azonos('a1', true)").value, "true");
}

// The yearly tax tables' rows are in tax_tables.tsv.
TEST(FunctionLibrary, YearlyTaxTables) {
    LibraryFixture fixture;
    EXPECT_EQ(fixture.eval("évesadó1998(1)").code, -1);  // no table for 1998
}

// A form with the pages the form-specific functions read:
//   "02170": rows 1..3 with column 1 = A, B, A; column 4 = 10, 5, 7; column 5 = x, "", y;
//   column 8 = 1, 0, 2;
//   "0211-01": column 2 row 17 = 155 (the second listed code); column 5 row 2 = 50, row 17 = 60.
class SpecialFormFixture : public LibraryFixture {
  public:
    // Fields are added row by row with columns 1, 4, 5 and 8 in turn, so ids 1..12 run across page
    // 0 before the three fields of page 1.
    SpecialFormFixture() {
        form.AddPage({"02170", "a", false, 1, 0, -1});
        form.AddPage({"0211-01", "b", false, 1, 0, -1});
        const char* first[] = {"A", "B", "A"};
        const char* fourth[] = {"10", "5", "7"};
        const char* fifth[] = {"x", "", "y"};
        const char* eighth[] = {"1", "0", "2"};
        for (int row = 1; row <= 3; ++row) {
            add(0, 1, row, first[row - 1]);
            add(0, 4, row, fourth[row - 1]);
            add(0, 5, row, fifth[row - 1]);
            add(0, 8, row, eighth[row - 1]);
        }
        add(1, 2, 17, "155");
        add(1, 5, 2, "50");
        add(1, 5, 17, "60");
    }

    // Each field gets the next id and a variable name "f" plus that id, so names stay unique
    // without the caller choosing them.
    void add(PageIndex page, int column, int row, std::string value) {
        MemoryForm::Field field;
        field.id = nextId;
        field.vid = "f" + std::to_string(nextId++);
        field.page = page;
        field.column = column;
        field.row = row;
        field.value = std::move(value);
        form.AddField(field);
    }

    // The field at a column and row of a page.
    MemoryForm::Field& at(PageIndex page, int column, int row) {
        // A linear scan over every id handed out so far; the reference it returns lets a test
        // change a value in place between calls.
        for (int id = 1; id < nextId; ++id) {
            MemoryForm::Field& field = form.FieldById(id);
            if (field.page == page && field.column == column && field.row == row) return field;
        }
        // Reached only when no field sits at that page, column and row.
        throw std::out_of_range("no such field");
    }

    Outcome evalOnForm(std::string_view utf8Formula) {
        TKif kif(W(utf8Formula), formContext);
        kif.Evaluate(formContext);
        return outcomeOf(kif);
    }

    // form is declared before formContext so the context binds an existing form; nextId starts at
    // 1 to match the ids at() scans.
    MemoryForm form;
    EvalContext formContext{&form, functions, &messages};
    int nextId = 1;
};

TEST(FunctionLibrary, FormSpecificFunctions) {
    expectTable({
        {"spec_fgv3(1, 40, 1)", 2, "1"},
        {"spec_fgv3(2, 4)", 2, "2"},
        {"spec_fgv3(3, 30)", 2, "3"},
        {"spec_fgv3(1, 2)", 2, "4"},
        {"spec_fgv4(10, 5)", 2, "20"},
        {"spec_fgv4(9, 3)", 2, "20"},
        {"spec_fgv4(7, 7)", 2, "20"},
        {"spec_fgv4(10, 3)", 2, "25"},
    });

    // SetSpecialMatrix belongs to no fixture, so the matrix outlives this table; it is emptied
    // again right after, keeping later tables and tests free of it.
    SetSpecialMatrix({"1996o,12,abc", "1997p,5,xyz"});
    expectTable({
        {"spec_fgv1(1996, 'abc', 'Ö')", 3, "true"},
        {"spec_fgv1(1996, 'abc', 'p')", 3, "false"},
        {"spec_fgv1(1996, 'ab', 'ö')", 3, "false"},
        {"spec_fgv2(1997, 'xyz', 'P', 5)", 3, "true"},
        {"spec_fgv2(1997, 'xyz', 'p', 6)", 3, "false"},
        {"spec_fgv2(1995, 'xyz', 'p', 5)", 3, "false"},
    });
    SetSpecialMatrix({});

    SpecialFormFixture fixture;
    // Only the value is compared here; the error text is printed to explain a mismatch.
    const auto check = [&](const char* formula, const char* value) {
        const Outcome got = fixture.evalOnForm(formula);
        EXPECT_EQ(got.value, value) << formula << " error: " << got.error;
    };
    check("spec_fgv5('A')", "17");
    check("spec_fgv5('C')", "0");
    check("spec_fgv6(0)", "true");
    check("spec_fgv9(0)", "false");  // rows 1 and 3 both marked, both A
    check("spec_fgv10('B')", "true");
    check("spec_fgv10('C')", "false");
    check("spec_fgv7(0)", "true");
    check("spec_fgv8(0)", "true");      // its page is missing: nothing to fail
    fixture.at(1, 5, 17).value = "50";  // equals row 2, which code 155 stands for
    check("spec_fgv7(0)", "false");
    fixture.at(1, 5, 17).value = "60";
    fixture.at(1, 2, 17).value = "999";  // not a listed code
    check("spec_fgv7(0)", "false");
    fixture.at(0, 5, 3).value = "x";  // A#x twice
    check("spec_fgv6(0)", "false");
    fixture.at(0, 8, 3).value = "0";
    check("spec_fgv9(0)", "true");

    LibraryFixture noForm;
    // A formless fixture turns the page lookup into an error instead of a value.
    EXPECT_EQ(noForm.eval("spec_fgv5('A')").error, "Nincs a nyomtatvanyon 170-es lap !!!!");
}

// eu_jóadószám through the outside library, bound to a library path of the test's choosing.
class EuVatFixture : public LibraryFixture {
  public:
    // library is built in the initializer list, before the body registers eu_teszt with two string
    // parameters bound to it, so each fixture tests its own library path.
    explicit EuVatFixture(std::filesystem::path path) : library(std::move(path)) {
        functions.Register("eu_teszt", "(string1,string2)", "SS", EuVatCheckFunction(library));
    }
    EuVatLibrary library;
};

TEST(FunctionLibrary, EuVatNumberFailsClearlyWithoutTheLibrary) {
    EuVatFixture missing("/nonexistent/libeuvat.so");
    for (int call = 0; call < 2; ++call) {  // the failed load is remembered, not retried
        const Outcome got = missing.eval("eu_teszt('hu', '12345676')");
        EXPECT_EQ(got.code, -1);
        EXPECT_NE(got.error.find("nem tölthető be"), std::string::npos) << got.error;
    }
    // A library that loads but lacks the entry point must fail differently from one that cannot
    // load at all.
    EuVatFixture withoutFunction("libm.so.6");  // loads, but has no eu_vat
    const Outcome got = withoutFunction.eval("eu_teszt('hu', '12345676')");
    EXPECT_EQ(got.code, -1);
    EXPECT_NE(got.error.find("nincs eu_vat"), std::string::npos) << got.error;
}

TEST(FunctionLibrary, EuVatNumberCallsTheProgramFolderLibrary) {
    const std::filesystem::path path = std::filesystem::path(ZENO_PROG_DIR) / "libeuvat.so";
    // The test skips when the library is absent instead of failing.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "libeuvat.so is built with the full program";
    EuVatFixture fixture(path);
    // 2000 digits, far past any real VAT number, to check that an oversized argument yields false
    // rather than reaching the library.
    const std::string tooLong(2000, '1');
    expectOn(fixture, {
                          {"eu_teszt('hu', '12345676')", 3, "true"},
                          {"eu_teszt('HU', '12345677')", 3, "false"},  // one digit off
                          {"eu_teszt('12345676', 'hu')", 3, "false"},  // country first
                          {"eu_teszt('', 'hu12345676')", 3, "true"},
                      });
    EXPECT_EQ(fixture.eval("eu_teszt('hu', '" + tooLong + "')").value,
              "false");  // refused, never copied
}

// Today's date changes from run to run, so only the number code and that the value parses as a
// compact date are checked.
TEST(FunctionLibrary, TodayIsAValidDate) {
    LibraryFixture fixture;
    const Outcome got = fixture.eval("mainap(0)");
    EXPECT_EQ(got.code, 2);
    EXPECT_TRUE(ParseCompactDate(got.value).has_value()) << got.value;
}

// "SUM" collides with the built-in "sum", so names are compared regardless of case; Register
// returns false, reports one error, and the built-in still answers 3.
TEST(FunctionLibrary, DuplicateRegistrationKeepsTheFirst) {
    LibraryFixture fixture;
    EXPECT_FALSE(fixture.functions.Register("SUM", "()", "",
                                            [](EvalContext&, const FunctionCall&, std::string& r) {
                                                r = "99";
                                                return ResultType::Number;
                                            }));
    const auto errors = fixture.messages.texts("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(text::toUtf8(errors[0]), "A(z) sum függvény többször van van definiálva !!!");
    EXPECT_EQ(fixture.eval("sum(1, 2)").value, "3");
}

// The count and the two ends pin the registration order and catch a function added, dropped or
// registered twice.
TEST(FunctionLibrary, RegistersEveryNameOnceInFamilyOrder) {
    LibraryFixture fixture;
    const auto& records = fixture.functions.Records();
    EXPECT_EQ(records.size(), 102u);  // every built-in of the library, each under its own name
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().name, "abs");
    EXPECT_EQ(records.back().name, "spec_fgv10");
    EXPECT_EQ(records.front().parameterDescription, "(num1)");
    EXPECT_TRUE(fixture.messages.texts("error").empty());
}

}  // namespace
}  // namespace zeno::calc::test
