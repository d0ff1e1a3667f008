// The built-in function library, family by family, through the evaluator and the dispatcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/calendar_dates.h"
#include "calc/function_library.h"
#include "calc/eu_vat_library.h"
#include "calc/function_results.h"
#include "calc/special_matrix.h"
#include "calc_test_support.h"

namespace zeno::calc::test {
namespace {

using text::W;

// An evaluation context with every built-in function and no form.
class LibraryFixture {
public:
    LibraryFixture() { RegisterBuiltinFunctions(functions); }

    Outcome eval(std::string_view utf8Formula) {
        TKif kif(W(utf8Formula), context);
        kif.Evaluate(context);
        return outcomeOf(kif);
    }

    RecordingInteraction messages;
    FunctionDispatcher functions{&messages};
    EvalContext context{nullptr, functions, &messages};
};

struct Case {
    const char* formula;
    int code;
    const char* value;  // UTF-8, the "§" marker included for texts
};

void expectOn(LibraryFixture& fixture, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Outcome got = fixture.eval(c.formula);
        EXPECT_EQ(got.code, c.code) << c.formula << " error: " << got.error;
        EXPECT_EQ(got.value, c.value) << c.formula;
    }
}

void expectTable(const std::vector<Case>& cases) {
    LibraryFixture fixture;
    expectOn(fixture, cases);
    EXPECT_TRUE(fixture.messages.texts("error").empty()) << "registration reported a problem";
}

TEST(FunctionLibrary, EmptinessTest) {
    struct Emptiness {
        const char* text;
        bool filled;
    };
    const std::vector<Emptiness> cases = {
        {"true", true},    {"false", false},  {"\xA7", false},     {"\xA7x", true},  {"\xA7" "0", true},
        {"0.0000000", true}, {"00", true},    {"007", true},       {"", false},      {"0", false},
        {"0.0", false},    {"abc", false},    {"-0.5", true},      {"12", true},
    };
    for (const Emptiness& c : cases) EXPECT_EQ(IsFilledArgument(c.text), c.filled) << c.text;
}

TEST(FunctionLibrary, NumbersAndAggregates) {
    expectTable({
        {"abs(-2.5)", 2, "2.5"},
        {"sum('a', 5)", 2, "5"},
        {"sum(1, 2.5, -4)", 2, "-0.5"},
        {"avrg(2, '')", 2, "1"},
        {"avrg(1, 2, 3, 4)", 2, "2.5"},
        {"max(-3, -1, -2)", 2, "-1"},
        {"min(4, 2, 9)", 2, "2"},
        {"sumneg(-1, 2, -3)", 2, "-4"},
        {"sumpos(-1, 2, 3)", 2, "5"},
        {"round(2.5)", 2, "3"},
        {"round(-2.5)", 2, "-3"},
        {"round(2.49)", 2, "2"},
        {"modulo(-7, 3)", 2, "-1"},
        {"modulo(7, -3)", 2, "1"},
        {"modulo(7, 0.4)", 2, "0"},
        {"modulo(7.5, 3)", 2, "2"},
        {"környezet(-3, 3)", 3, "true"},
        {"környezet(3.1, 3)", 3, "false"},
        {"szám('12.5', 7)", 2, "12.5"},
        {"szám('1a', 7.9)", 2, "7"},
        {"szám(512, 0)", 2, "12"},
        {"számjegy(123456, 2, 3)", 2, "234"},
        {"számjegy(123, 5, 1)", 2, "0"},
        {"flag(true, false, true)", 2, "101"},
        {"flag(false, true)", 2, "01"},
        {"filln(2, 0, 'x', 5)", 3, "true"},
        {"filln(3, 0, 'x', 5)", 3, "false"},
        {"kitöltöttdarab(0, '', 'x', 0.0000000)", 2, "2"},
        {"kitöltött(1, 'x', true)", 3, "true"},
        {"kitöltött(1, 'x', false)", 3, "false"},
        {"együttesenkitöltendő(0, '', false)", 3, "true"},
        {"együttesenkitöltendő(1, '')", 3, "false"},
        {"folytonos(1, 'x', 0, '')", 3, "true"},
        {"folytonos(1, 0, 2)", 3, "false"},
        {"unique(1, 2, 0, 0)", 3, "true"},
        {"unique('a', 'b', 'a')", 3, "false"},
        {"in(2, 1, 2, 3)", 3, "true"},
        {"in('a', 'b', 'A')", 3, "false"},
        {"not(false)", 3, "true"},
        {"not(true)", 3, "false"},
        {"ha(true, 1, 2)", 2, "1"},
    });
}

TEST(FunctionLibrary, Texts) {
    expectTable({
        {"csakszámjegy('a1-2 b3')", 1, "§123"},
        {"kisbetüs('ÁRVÍZ Tűrő')", 1, "§árvíz tűrő"},
        {"nagybetüs('árvíz tűrő')", 1, "§ÁRVÍZ TŰRŐ"},
        {"len('abc')", 2, "3"},
        {"len('')", 2, "0"},
        {"len(12.5)", 2, "4"},
        {"pos('cd', 'abcdef')", 2, "3"},
        {"pos('x', 'abcdef')", 2, "0"},
        {"substr('abcdef', 2, 3)", 1, "§bcd"},
        {"substr('abcdef', 1, 2)", 1, "§ab"},
        {"substr('abcdef', 0, 2)", 1, "§§a"},   // position 0 reaches the marker
        {"substr('abc', 5, 2)", 1, "§"},
        {"rightstr('abc', 2)", 1, "§bc"},
        {"rightstr('abc', 5)", 1, "§§abc"},   // more than there is: the marker comes along
        {"rightstr('abc', -1)", 1, "§"},
        {"string(12.5)", 1, "§12.5"},
        {"szám_string(12)", 3, "true"},
        {"szám_string(12.5)", 3, "false"},
        {"szám_string('12')", 3, "false"},
    });
}

TEST(FunctionLibrary, NumberInWords) {
    expectTable({
        {"num2str(0)", 1, "§nulla"},
        {"num2str(15)", 1, "§tizenöt"},
        {"num2str(10)", 1, "§tíz"},
        {"num2str(20)", 1, "§húsz"},
        {"num2str(22)", 1, "§huszonkettő"},
        {"num2str(100)", 1, "§egyszáz"},
        {"num2str(1234)", 1, "§egyezerkétszázharmincnégy"},
        {"num2str(2000)", 1, "§kettőezer"},
        {"num2str(2001)", 1, "§kettőezer-egy"},
        {"num2str(3000)", 1, "§háromezer-"},
        {"num2str(1000000)", 1, "§egymillió-"},
        {"num2str(2000001)", 1, "§kettőmillió-egy"},
        {"num2str(1002003)", 1, "§egymillió-kettőezer-három"},
        {"num2str(-15)", 1, "§mínusz tizenöt"},
        {"num2str(-2001)", 1, "§mínusz kettőezer-egy"},
        {"num2str(12.7)", 1, "§tizenkettő"},    // the fraction is dropped, not read as digits
        {"num2str(999999999999)", 1,
         "§kilencszázkilencvenkilencmilliárd-kilencszázkilencvenkilencmillió-kilencszázkilencvenkilencezer-"
         "kilencszázkilencvenkilenc"},
        {"num2str(1000000000001)", 1, "§egy"},  // past the twelve-digit cap the top digits fall away
    });
}

TEST(FunctionLibrary, Dates) {
    expectTable({
        {"dátumév(20240131)", 2, "2024"},
        {"dátumhó(20240131)", 2, "01"},
        {"dátumnap(20240131)", 2, "31"},
        {"dátumhó(2024)", 2, "0"},
        {"dátumnév(20240131)", 2, "1"},
        {"dátumnév(20240515)", 2, "2"},
        {"dátumnév(20240930)", 2, "3"},
        {"dátumnév(20241001)", 2, "4"},
        {"dátumnév(2024)", 2, "0"},
        {"dátumok_különbsége(20240228, 20240301)", 2, "2"},  // leap year
        {"dátumok_különbsége(20230228, 20230301)", 2, "1"},
        {"dátumok_különbsége(19000228, 19000301)", 2, "1"},  // 1900 is not a leap year
        {"dátumok_különbsége(20000228, 20000301)", 2, "2"},  // 2000 is
        {"dátumok_különbsége(20241231, 20240101)", 2, "-365"},
        {"dátumok_különbsége(20230229, 20230301)", 2, "0"},  // invalid date
        {"dátumok_különbsége(2024011, 20240301)", 2, "0"},
        {"dátumplusznap(20240228, 1)", 2, "20240229"},
        {"dátumplusznap(20240301, -1)", 2, "20240229"},
        {"dátumplusznap(20231231, 1)", 2, "20240101"},
        {"dátumplusznap(20231301, 1)", 2, "0"},
        {"dátumplusznap(99991231, 1)", 2, "0"},
        {"hónaputolsónapja(2024, 2)", 2, "20240229"},
        {"hónaputolsónapja(2023, 2)", 2, "20230228"},
        {"hónaputolsónapja(2023, 4)", 2, "20230430"},
        {"hónaputolsónapja(2023, 13)", 2, "0"},
        {"hónaputolsónapja(2023, 2.5)", 2, "0"},
        {"negyedévutolsónapja(2023, 2)", 2, "20230630"},
        {"negyedévutolsónapja(2023, 4)", 2, "20231231"},
        {"negyedévutolsónapja(2023, 5)", 2, "0"},
        {"jódátum('')", 3, "true"},
        {"jódátum('20240229')", 3, "true"},
        {"jódátum(20230229)", 3, "false"},
        {"jódátum(2024013)", 3, "false"},
    });
}

TEST(FunctionLibrary, WorkingDayCalendar) {
    expectTable({
        {"munkanap(20080502)", 3, "false"},  // a listed day off (Friday)
        {"munkanap(20080426)", 3, "true"},   // a listed working Saturday
        {"munkanap(20090101)", 3, "true"},   // no entries for 2009: a Thursday
        {"munkanap(20080503)", 3, "false"},  // an ordinary Saturday
        {"munkanap(20080505)", 3, "true"},   // an ordinary Monday
        {"munkanap(20040110)", 3, "true"},   // first row of the table
        {"munkanap(20041224)", 3, "false"},
        {"munkanap(20081220)", 3, "true"},   // last row of the table
        {"munkanap(20031225)", 3, "true"},   // before the table: weekdays only
        {"munkanap(20080230)", 3, "false"},  // invalid date
    });
}

// Each identifier with a valid value and the same value one digit off.
TEST(FunctionLibrary, IdentifierChecks) {
    expectTable({
        {"jóadóazonosító('')", 3, "true"},
        {"jóadóazonosító(0)", 3, "true"},
        {"jóadóazonosító('8123456786')", 3, "true"},
        {"jóadóazonosító(8123456786)", 3, "true"},
        {"jóadóazonosító('8123456787')", 3, "false"},
        {"jóadóazonosító('7123456786')", 3, "false"},  // ten digits, not starting with 8
        {"jóadóazonosító('812345678')", 3, "false"},
        {"jóadószám('')", 3, "true"},
        {"jóadószám('12345676213')", 3, "true"},
        {"jóadószám('12345677213')", 3, "false"},
        {"jóadószám('12345676513')", 3, "false"},  // ninth digit 5 is a group identifier
        {"jóadószám('12345676221')", 3, "false"},  // county 21 does not exist
        {"jóadószám('02345676213')", 3, "false"},
        {"jócsoportazonosító('12345676542')", 3, "true"},
        {"jócsoportazonosító('12345676213')", 3, "false"},
        {"jószámlaszám('11700003')", 3, "true"},
        {"jószámlaszám('11700004')", 3, "false"},
        {"jószámlaszám('00000000')", 3, "false"},
        {"jószámlaszám('1170000')", 3, "false"},
        {"jószámlaszám('')", 3, "true"},
        {"jóalszámlaszám('1170001612345670')", 3, "true"},
        {"jóalszámlaszám('1170001612345671')", 3, "false"},
        {"jóalszámlaszám('11700003')", 3, "true"},
        {"jóhatározatszám('x')", 3, "true"},
        {"jóvpopszám('1234567890128')", 3, "true"},
        {"jóvpopszám('1234567890129')", 3, "false"},
        {"jóvpopszám('12345A78901237')", 3, "true"},
        {"jóvpopszám('12345A78901238')", 3, "false"},
        {"jóvpopszám('00000F00000005')", 3, "true"},  // negative sum: the remainder is taken in 0..9
        {"jóvpopszám('0000000000000')", 3, "false"},
        {"jóvpopszám('')", 3, "true"},
        {"új_vpopszám('12345b7t123455')", 3, "true"},
        {"új_vpopszám('12345B7T123456')", 3, "false"},
        {"új_vpopszám('1234567A123457')", 3, "true"},
        {"új_vpopszám('1234567B123457')", 3, "false"},  // B is not an allowed kind letter
        {"jóbárkód('1234567897')", 3, "true"},
        {"jóbárkód('1234567898')", 3, "false"},
        {"jótajszám('123456788')", 3, "true"},
        {"jótajszám('123456789')", 3, "false"},
        {"jótajszám('000000000')", 3, "false"},
        {"jóőstermelő('1234567896')", 3, "true"},
        {"jóőstermelő('1234567895')", 3, "false"},
        {"jóvpid('hu0123456788')", 3, "true"},
        {"jóvpid('HU0123456789')", 3, "false"},
        {"jóvpid('HU1123456788')", 3, "false"},
        {"jóregszám(9876543212)", 3, "true"},
        {"jóregszám(9876543213)", 3, "false"},
        {"jóregszám(987654321)", 3, "false"},
        {"jógln(5901234123457)", 3, "true"},
        {"jógln(5901234123458)", 3, "false"},
    });
}

// A form for the field functions:
//   page 0 "01" (static): column A rows 1..4 = 5, "", 7, "" (a1..a4), column B rows 1..3 = x, y, x
//   (b1..b3), column C rows 1..3 = "", 2, "" (c1..c3);
//   page 1 "02/A-1" captioned "Lap/2-B" (dynamic, 3 instances, the second shown): column A row 1
//   d20 = 1, 1, 1; row 2 d21 = 3, "", 4; column B row 1 d22 = a, b, a;
//   page 2 "03" captioned "Egy" (dynamic, 1 instance): d30 = 5.
class FieldFixture : public LibraryFixture {
public:
    FieldFixture() {
        form.AddPage({"01", "Elso", false, 1, 0, -1});
        form.AddPage({"02/A-1", "Lap/2-B", true, 3, 1, -1});
        form.AddPage({"03", "Egy", true, 1, 0, -1});
        int id = 1;
        const auto add = [&](PageIndex page, std::string vid, int column, int row, std::string value,
                             std::vector<std::string> instances = {}) {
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

void expectOnForm(FieldFixture& fixture, const std::vector<FailCase>& cases) {
    for (const FailCase& c : cases) {
        const Outcome got = fixture.evalOnForm(c.formula);
        EXPECT_EQ(got.code, c.code) << c.formula << " error: " << got.error;
        EXPECT_EQ(c.code == -1 ? got.error : got.value, c.value) << c.formula;
    }
}

TEST(FunctionLibrary, FieldsGroupsAndDynamicPages) {
    FieldFixture fixture;
    expectOnForm(fixture, {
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
        {"első_kitöltött('[01]_002')", 2, "2"},   // row group: the column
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
        {"d_érték_azonos('a1', false)", 3, "true"},    // not on a dynamic page
        {"d_érték_azonos('nincs', false)", 3, "true"},
        {"d_érték_azonos('d21', true)", 3, "true"},    // the value shown is empty
        {"d_érték_különböző('d22', false)", 3, "false"},
        {"d_érték_különböző('d21', false)", 3, "true"},
        {"globsum('12')", 2, "0"},
    });
}

TEST(FunctionLibrary, DynamicPageStateChangesTheAnswers) {
    FieldFixture fixture;
    fixture.form.PageAt(1).evalInstance = 2;
    fixture.formContext.checkRunInProgress = true;
    expectOnForm(fixture, {
        {"utolso_lap('02/A-1')", 3, "true"},
        {"d_érték_azonos('d21', true)", 3, "false"},      // 3 and 4; the empty instance is left out
        {"d_érték_különböző('d21', true)", 3, "true"},
    });
}

TEST(FunctionLibrary, FieldFunctionsWithoutAFormFail) {
    LibraryFixture fixture;
    EXPECT_EQ(fixture.eval("sor('a1')").code, -1);
    EXPECT_EQ(fixture.eval("lapokszáma('x', 'y')").code, -1);
    EXPECT_EQ(fixture.eval("d_kitöltöttekszáma('[01]_A')").value, "0");
    EXPECT_EQ(fixture.eval("d_érték_azonos('a1', true)").value, "true");
}

TEST(FunctionLibrary, YearlyTaxTables) {
    expectTable({
        {"évesadó1996(150000)", 2, "30000"},   // the limit belongs to its bracket
        {"évesadó1996(150001)", 2, "30000"},   // round(0.25)
        {"évesadó1996(150002)", 2, "30001"},   // 0.5 rounds away from zero
        {"évesadó1996(150000.9)", 2, "30000"}, // the income is truncated first
        {"évesadó1996(1000000)", 2, "373000"},
        {"évesadó1996(0)", 2, "0"},
        {"évesadó1996(-5000)", 2, "0"},         // a loss owes no tax
        {"évesadó1996('x')", 2, "0"},
        {"évesadó1997(300000)", 2, "61000"},
        {"évesadó1999(400002)", 2, "80001"},
        {"évesadó2001(1050000)", 2, "267000"},
        {"évesadó2002(1200001)", 2, "300000"},
        {"évesadó2003(1350000)", 2, "340000"},
        {"évesadó2004(1500000)", 2, "326000"},
        {"évesadó2005(1500001)", 2, "270000"},
        {"évesadó2006(1550000)", 2, "279000"},
        {"évesadó2007(2000000)", 2, "414000"},
    });
    LibraryFixture fixture;
    EXPECT_EQ(fixture.eval("évesadó1998(1)").code, -1);  // no table for 1998
}

// A form with the pages the form-specific functions read:
//   "02170": rows 1..3 with column 1 = A, B, A; column 4 = 10, 5, 7; column 5 = x, "", y;
//   column 8 = 1, 0, 2;
//   "0211-01": column 2 row 17 = 155 (the second listed code); column 5 row 2 = 50, row 17 = 60.
class SpecialFormFixture : public LibraryFixture {
public:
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
        for (int id = 1; id < nextId; ++id) {
            MemoryForm::Field& field = form.FieldById(id);
            if (field.page == page && field.column == column && field.row == row) return field;
        }
        throw std::out_of_range("no such field");
    }

    Outcome evalOnForm(std::string_view utf8Formula) {
        TKif kif(W(utf8Formula), formContext);
        kif.Evaluate(formContext);
        return outcomeOf(kif);
    }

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
    check("spec_fgv8(0)", "true");  // its page is missing: nothing to fail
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
    EXPECT_EQ(noForm.eval("spec_fgv5('A')").error, "Nincs a nyomtatvanyon 170-es lap !!!!");
}

// eu_jóadószám through the outside library, bound to a library path of the test's choosing.
class EuVatFixture : public LibraryFixture {
public:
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
    EuVatFixture withoutFunction("libm.so.6");  // loads, but has no eu_vat
    const Outcome got = withoutFunction.eval("eu_teszt('hu', '12345676')");
    EXPECT_EQ(got.code, -1);
    EXPECT_NE(got.error.find("nincs eu_vat"), std::string::npos) << got.error;
}

TEST(FunctionLibrary, EuVatNumberCallsTheProgramFolderLibrary) {
    const std::filesystem::path path = std::filesystem::path(ZENO_PROG_DIR) / "libeuvat.so";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "libeuvat.so is built with the full program";
    EuVatFixture fixture(path);
    const std::string tooLong(2000, '1');
    expectOn(fixture, {
        {"eu_teszt('hu', '12345676')", 3, "true"},
        {"eu_teszt('HU', '12345677')", 3, "false"},   // one digit off
        {"eu_teszt('12345676', 'hu')", 3, "false"},   // country first
        {"eu_teszt('', 'hu12345676')", 3, "true"},
    });
    EXPECT_EQ(fixture.eval("eu_teszt('hu', '" + tooLong + "')").value, "false");  // refused, never copied
}

TEST(FunctionLibrary, TodayIsAValidDate) {
    LibraryFixture fixture;
    const Outcome got = fixture.eval("mainap(0)");
    EXPECT_EQ(got.code, 2);
    EXPECT_TRUE(ParseCompactDate(got.value).has_value()) << got.value;
}

TEST(FunctionLibrary, DuplicateRegistrationKeepsTheFirst) {
    LibraryFixture fixture;
    EXPECT_FALSE(fixture.functions.Register("SUM", "()", "", [](EvalContext&, const FunctionCall&, std::string& r) {
        r = "99";
        return 2;
    }));
    const auto errors = fixture.messages.texts("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(text::toUtf8(errors[0]), "A(z) sum függvény többször van van definiálva !!!");
    EXPECT_EQ(fixture.eval("sum(1, 2)").value, "3");
}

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
