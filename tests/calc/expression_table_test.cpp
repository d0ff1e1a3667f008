// The expression language as a table: formula → result type code, value text, empty flag,
// error text, warning text (texts in UTF-8, "§" the text marker). Every row is a test of its own
// (named by its group, number and formula), evaluated in a fresh context over the small form of
// CalcFixture.
#include <gtest/gtest.h>

#include <string>

#include "calc_test_support.h"
#include "test_support.h"

namespace zeno::calc::test {
namespace {

// One table row: the formula and the expected code, value, empty flag, error and warning.
struct Row {
    const char* formula;
    int code;
    const char* value;
    bool empty;
    const char* error;
    const char* warning;
};

// kNone marks an expected empty error or warning text.
constexpr const char* kNone = "";
constexpr const char* kUnusable = "Nem használható típus!";
constexpr const char* kMixedWarning = "Különböző paraméter típusok!";
constexpr const char* kMismatchWarning = "Nem egyező típusok!";

// Lets googletest print a row by its formula instead of its raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.formula;
}

class ExpressionTable : public ::testing::TestWithParam<Row> {};

// Each row gets its own fixture, so no row sees another row's compiled variables or switch state.
TEST_P(ExpressionTable, Evaluates) {
    const Row& row = GetParam();
    CalcFixture fixture;
    const Outcome got = fixture.eval(row.formula);
    SCOPED_TRACE(row.formula);
    EXPECT_EQ(got.code, row.code);
    EXPECT_EQ(got.value, row.value);
    EXPECT_EQ(got.empty, row.empty);
    EXPECT_EQ(got.error, row.error);
    EXPECT_EQ(got.warning, row.warning);
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    // The test name is built from the row's index and its formula.
    return zeno::test::caseName(info.index, info.param.formula);
}

// Operators of equal rank group from the left; * and / bind tighter than + and -. A division by
// zero gives "0" with the empty flag, not an error.
const Row kArithmetic[] = {
    {"10-4-3", 2, "3", false, kNone, kNone},  // (10-4)-3, not 10-(4-3)
    {"12/6*2", 2, "4", false, kNone, kNone},  // (12/6)*2
    {"2+3*4", 2, "14", false, kNone, kNone},
    {"2*3+4", 2, "10", false, kNone, kNone},
    {"(2+3)*4", 2, "20", false, kNone, kNone},
    {"((7))", 2, "7", false, kNone, kNone},
    {"m1-m2-1", 2, "6", false, kNone, kNone},
    {"1.50", 2, "1.50", false, kNone, kNone},   // a constant keeps its text
    {"1.50+0", 2, "1.5", false, kNone, kNone},  // an operator writes by the number-text rule
    {"0.1+0.2", 2, "0.3", false, kNone, kNone},
    {"1/3", 2, "0.333333333333333", false, kNone, kNone},
    {"1e15+1", 2, "1000000000000001", false, kNone, kNone},
    {"0.000001*1", 2, "0.000001", false, kNone, kNone},
    {"5/0", 2, "0", true, kNone, kNone},
    {"0/5", 2, "0", false, kNone, kNone},
    {"m3+m12", 2, "0", false, kNone, kNone},  // empty money fields read as "0"
    {"1e300*1e300*1e300*1e300*1e300*1e300*1e300*1e300*1e300*1e300*1e300*1e300*1e300*1e300*"
     "1e300*1e300*1e300",
     -1, "", true, "Túl nagy szám a számításban!", kNone},
    {"'a'-1", -1, "", true, kUnusable, kNone},
    {"true*2", -1, "", true, kUnusable, kNone},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, ExpressionTable, ::testing::ValuesIn(kArithmetic), rowName);

// A minus at the start or right after an operator is a sign. A leading "+" is not a sign, and a
// trailing operator leaves an empty operand, hence the empty name in "()".
const Row kSignOfAnOperand[] = {
    {"-5", 2, "-5", false, kNone, kNone},
    {"-1.50", 2, "-1.5", false, kNone, kNone},
    {"-0", 2, "0", false, kNone, kNone},
    {"m1*-m2", 2, "-30", false, kNone, kNone},  // the minus after "*" is a sign
    {"5--3", 2, "8", false, kNone, kNone},
    {"-(2+3)", 2, "-5", false, kNone, kNone},
    {"-2+3", 2, "1", false, kNone, kNone},
    {"m1=-10", 3, "false", false, kNone, kNone},
    {"-'a'", -1, "", true, kUnusable, kNone},
    {"5-", -1, "", true, "Ismeretlen típus feldolgozáskor! ()", kNone},
    {"+5", -1, "", true, "Ismeretlen típus feldolgozáskor! ()", kNone},
};
INSTANTIATE_TEST_SUITE_P(SignOfAnOperand, ExpressionTable, ::testing::ValuesIn(kSignOfAnOperand),
                         rowName);

// "vagy" binds looser than "és", and "=>" groups to the right. The English forms and, or and ||
// are accepted too. Where the left side decides, the result takes that side's empty flag.
const Row kLogic[] = {
    {"true vagy false és false", 3, "true", false, kNone, kNone},  // x || (y && z)
    {"false és true vagy true", 3, "true", false, kNone, kNone},   // (x && y) || z
    {"false => true <=> false", 3, "true", true, kNone, kNone},    // p => (q <=> r)
    {"true => false", 3, "false", false, kNone, kNone},
    {"false => false", 3, "true", true, kNone, kNone},  // short-circuit: empty as the left
    {"true <=> true", 3, "true", false, kNone, kNone},
    {"true <=> false", 3, "false", false, kNone, kNone},
    {"true xor true", 3, "false", false, kNone, kNone},
    {"true xor false", 3, "true", false, kNone, kNone},
    {"true and false", 3, "false", false, kNone, kNone},
    {"false or true", 3, "true", false, kNone, kNone},
    {"true||false", 3, "true", false, kNone, kNone},
    {"false", 3, "false", true, kNone, kNone},
    {"false vagy false", 3, "false", true, kNone, kNone},
    {"1 vagy true", -1, "", true, kUnusable, kNone},
    // Short-circuit: the right side is not evaluated, so its error does not count.
    {"true vagy ismeretlen", 3, "true", false, kNone, kNone},
    {"false és ismeretlen", 3, "false", true, kNone, kNone},
    {"false => ismeretlen", 3, "true", true, kNone, kNone},
    {"true és ismeretlen", -1, "", true, "Ismeretlen típus feldolgozáskor! (ismeretlen)", kNone},
    {"m6 és m7", 3, "false", false, kNone, kNone},
};
INSTANTIATE_TEST_SUITE_P(Logic, ExpressionTable, ::testing::ValuesIn(kLogic), rowName);

// A text against a number compares as text with a warning, and texts compare by bytes, so '2' is
// not less than '10'. Booleans allow only = and <>.
const Row kComparisons[] = {
    {"'10'<9", 3, "false", false, kNone, kMismatchWarning},  // "§10" sorts after "9"
    {"2<10", 3, "true", false, kNone, kNone},
    {"'2'<'10'", 3, "false", false, kNone, kNone},  // byte order of the texts
    {"'abc'<'abd'", 3, "true", false, kNone, kNone},
    {"'b'>='a'", 3, "true", false, kNone, kNone},
    {"1.50=1.5", 3, "true", false, kNone, kNone},
    {"m1>m2", 3, "true", false, kNone, kNone},
    {"m1<=10", 3, "true", false, kNone, kNone},
    {"m1<>10", 3, "false", false, kNone, kNone},
    {"true<false", -1, "", true, kUnusable, kNone},
    {"true<>false", 3, "true", false, kNone, kNone},
    {"false=false", 3, "true", true, kNone, kNone},
    {"'x'=true", -1, "", true, kUnusable, kNone},
    {"m5='abc'", 3, "true", false, kNone, kNone},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, ExpressionTable, ::testing::ValuesIn(kComparisons), rowName);

// "§" marks a text result, and + joins its operands as they are written. Each mixed join adds a
// warning followed by "\n\r". Parentheses inside quotes still count towards the balance, so
// "'('+m1" fails.
const Row kTexts[] = {
    {"'ab'+'cd'", 1, "§abcd", false, kNone, kNone},
    {"'ab'+5", 1, "§ab5", false, kNone, kMixedWarning},
    {"5+'ab'", 1, "5§ab", false, kNone, kMixedWarning},  // joined as they are
    {"\"Kis Nagy\"", 1, "§Kis Nagy", false, kNone, kNone},
    {"''", 1, "§", true, kNone, kNone},
    {"''+''", 1, "§", true, kNone, kNone},
    {"'('+m1", -1, "", true, "Rossz a kifejezés zárójelezése!", kNone},  // quotes count too
    {"'('+m5+')'", 1, "§(abc)", false, kNone, kNone},
    {"'a vagy b'+'-'", 1, "§a vagy b-", false, kNone, kNone},
    {"('a'+1)+('b'+2)", 1, "§a1b2", false, kNone,
     "Különböző paraméter típusok!\n\rKülönböző paraméter típusok!\n\r"},
    {"'ab", -1, "", true, "Ismeretlen típus feldolgozáskor! ('ab)", kNone},
    {"ÁFA+1", 2, "28", false, kNone, kNone},    // names fold to lower case
    {"'ÁFA'", 1, "§ÁFA", false, kNone, kNone},  // quoted texts keep theirs
    {"'ÁFA'='áfa'", 3, "false", false, kNone, kNone},
};
INSTANTIATE_TEST_SUITE_P(Texts, ExpressionTable, ::testing::ValuesIn(kTexts), rowName);

// A condition that fails counts as false. The chosen branch's failure yields code -1 without its
// error text, and its warnings are dropped too. ha_n takes condition/value pairs, with an odd last
// argument as the default.
const Row kConditionalsEvaluateTheChosenBranchOnly[] = {
    {"ha(m1>0,'igen',1/0)", 1, "§igen", false, kNone, kNone},
    {"ha(m1<0,'igen',1/0)", 2, "0", true, kNone, kNone},
    {"ha(true,('a'),'b')", 1, "§a", false, kNone, kNone},
    {"ha(x,('a'),'b')", 1, "§b", false, kNone, kNone},      // a failed condition picks the else
    {"ha(true,ismeretlen,1)", -1, "", true, kNone, kNone},  // a failed branch: no error text
    {"ha(true,'a'+1,1)", 1, "§a1", false, kNone, kNone},    // nor its warning
    {"ha(1)", -1, "", true, "Hibás a paraméterek száma! (ha)", kNone},
    {"ha_n(false,1,true,2,3)", 2, "2", false, kNone, kNone},
    {"ha_n(false,1,false,2,3)", 2, "3", false, kNone, kNone},
    {"ha_n(true,1,2,3)", 2, "1", false, kNone, kNone},
    {"ha_n(false,1,false,2)", 2, "2", false, kNone, kNone},  // even count: last pair's value
    {"ha_n(7)", 2, "7", false, kNone, kNone},
    {"HA( M1 > 0 , 1 , 2 )", 2, "1", false, kNone, kNone},
};
INSTANTIATE_TEST_SUITE_P(ConditionalsEvaluateTheChosenBranchOnly, ExpressionTable,
                         ::testing::ValuesIn(kConditionalsEvaluateTheChosenBranchOnly), rowName);

// The fixture form supplies these field values: m1 = 10, m5 = "abc", m6 a ticked checkbox, m14 =
// "12a". "mabc" and an overlong number cannot form a field reference, while m99 is a well-formed
// reference to a field that does not exist.
const Row kVariables[] = {
    {"m1", 2, "10", false, kNone, kNone},
    {"m3", 2, "0", false, kNone, kNone},
    {"m4", 2, "0.0000000", false, kNone, kNone},  // an entered zero with _NZ
    {"m12", 2, "0", false, kNone, kNone},
    {"m5", 1, "§abc", false, kNone, kNone},
    {"m6", 3, "true", false, kNone, kNone},
    {"m7", 3, "false", true, kNone, kNone},
    {"m8", 2, "20240131", false, kNone, kNone},
    {"m9", 2, "0", false, kNone, kNone},
    {"m10", 2, "0", false, kNone, kNone},  // no longer than the picture's literal "20"
    {"m14", -1, "", true, "Nem numerikus típus!12a", kNone},
    {"m99", -1, "", true, "Ismeretlen változó! (m99)", kNone},
    {"mabc", -1, "", true, "Hibás változó!", kNone},
    {"m99999999999", -1, "", true, "Hibás változó!", kNone},
    {"m20", 2, "2", false, kNone, kNone},  // a dynamic page's field reads the value shown
    {"nil", 2, "0.00000000", false, kNone, kNone},
    {"zérus", 2, "0.000000000", false, kNone, kNone},
    {"m1+nil", 2, "10", false, kNone, kNone},
    {"ismeretlen", -1, "", true, "Ismeretlen típus feldolgozáskor! (ismeretlen)", kNone},
};
INSTANTIATE_TEST_SUITE_P(Variables, ExpressionTable, ::testing::ValuesIn(kVariables), rowName);

// számol returns its argument unchanged, warnings included. An empty argument list counts as one
// empty argument. An unknown function or a call followed by another argument list fails with the
// whole source text in the error.
const Row kFunctionCalls[] = {
    {"számol(5)", 2, "5", false, kNone, kNone},
    {"SZÁMOL('a,b')", 1, "§a,b", false, kNone, kNone},
    {"számol('a'+1)", 1, "§a1", false, kNone, kMixedWarning},  // an argument's warning
    {"számol(számol(true))", 3, "true", false, kNone, kNone},
    {"számol()", 2, "", true, kNone, kNone},  // no arguments: one empty argument
    {"számol(m99)", -1, "", true, "Ismeretlen változó! (m99)", kNone},
    {"rossz_szám()", -1, "", true, "Nem szám típusú a fgv visszatérési értéke! (rossz_szám)",
     kNone},
    {"hibás_fv()", -1, "", true, "baj", kNone},
    {"nincsilyen(1)", -1, "", true, "Ismeretlen típus feldolgozáskor! (nincsilyen(1))", kNone},
    {"számol(1)(2)", -1, "", true, "Ismeretlen típus feldolgozáskor! (számol(1)(2))", kNone},
};
INSTANTIATE_TEST_SUITE_P(FunctionCalls, ExpressionTable, ::testing::ValuesIn(kFunctionCalls),
                         rowName);

}  // namespace
}  // namespace zeno::calc::test
