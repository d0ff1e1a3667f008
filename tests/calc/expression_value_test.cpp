/*
 * Tests for how numbers become text and back, which value texts count as empty, which result type
 * a text has, and how formulas are normalised. Table rows pin FormatNumberText to exact texts. A
 * seeded random run then compares it with a reference built from std::to_chars in scientific
 * notation. IsNumberText and ParseNumberText get accept/reject rows and exact-value checks, and
 * the normaliser tests check operator folding and parenthesis counting. No test shares state with
 * another.
 */
#include "calc/expression_value.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/expression_normaliser.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::calc {
namespace {

using text::W;

// One table row: the value given to FormatNumberText and the exact text it must produce.
struct NumberTextCase {
    long double value;
    const char* text;
};

// Googletest finds this overload by argument-dependent lookup, so a failing row is shown by its
// expected text rather than as raw bytes.
void PrintTo(const NumberTextCase& c, std::ostream* out) {
    *out << c.text;
}

class NumberTextRows : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberTextRows, WritesTheShortestGeneralFormWithoutExponent) {
    EXPECT_EQ(FormatNumberText(GetParam().value), GetParam().text);
}

// Rounding is to 15 significant digits; for example 12345.678901234567 becomes 12345.6789012346.
// Above 10^15 at most 18 significant digits are kept and the rest are zero padding: 1e20/3 gives
// eighteen 3s and then "00". Below 10^-5, 0.0000012345678 rounds at the tenth decimal to
// 0.0000012346, and 1e-11 rounds to "0".
const NumberTextCase kNumberTexts[] = {
    {1.5L, "1.5"},
    {0.0L, "0"},
    {-0.0L, "0"},  // negative zero is written "0"
    {-12.0L, "-12"},
    {0.1L + 0.2L, "0.3"},  // 15 significant digits hide the binary noise
    {1.0L / 3.0L, "0.333333333333333"},
    {2.0L / 3.0L, "0.666666666666667"},
    {-2.0L / 3.0L, "-0.666666666666667"},
    {123456789012345.0L, "123456789012345"},
    {999999999999999.0L, "999999999999999"},
    {12345.678901234567L, "12345.6789012346"},
    {0.00001L, "0.00001"},  // the smallest magnitude written in the general form
    // From 10^15 upwards the general form would use an exponent: plain digits instead.
    {1e15L, "1000000000000000"},
    {1234567890123456789.0L, "1234567890123456790"},  // 18 significant digits
    {1e20L / 3.0L, "33333333333333333300"},
    {-1e16L, "-10000000000000000"},
    // Below 10^-5 likewise: plain digits with at most 10 decimals.
    {0.000001L, "0.000001"},
    {0.0000012345678L, "0.0000012346"},
    {-0.0000012345678L, "-0.0000012346"},
    {0.00000000001L, "0"},
    {-0.00000000001L, "0"},
};
// Names each instantiated row from its index and expected text, so the test report shows which row
// failed.
std::string numberTextName(const ::testing::TestParamInfo<NumberTextCase>& row) {
    return zeno::test::caseName(row.index, row.param.text);
}
INSTANTIATE_TEST_SUITE_P(NumberTextRule, NumberTextRows, ::testing::ValuesIn(kNumberTexts),
                         numberTextName);

// The general form through the exact conversion of the standard library: 15 significant digits,
// written in fixed notation (for magnitudes from 10^-5 up to below 10^15).
std::string exactGeneralForm(long double value) {
    // 64 bytes hold the longest scientific text with 14 fractional digits: sign-free mantissa,
    // point, 'e', exponent sign and digits.
    char buffer[64];
    // Precision 14 in scientific form gives 15 correctly rounded significant digits. The magnitude
    // is converted, and the sign is added back later.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific, 14)
                         .ptr;
    const std::string text(buffer, end);
    // Skips the decimal point: the leading digit plus the 14 after it. Trailing zeros are then
    // trimmed, but at least one digit is kept.
    std::string digits = text.substr(0, 1) + text.substr(2, 14);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // For example "1.23450000000000e-03" gives digits "12345" and exponent -3, so the negative
    // branch writes "0." + "00" + "12345" = 0.0012345.
    const int exponent = std::stoi(text.substr(text.find('e') + 1));
    std::string out = value < 0 ? "-" : "";
    if (exponent < 0)
        return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    // With "1.23456789012346e+04" this is 5, so the digits split into "12345.6789012346". When
    // there are fewer digits than that, zeros pad the integer part instead.
    const auto integerDigits = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= integerDigits)
        return out + digits + std::string(integerDigits - digits.size(), '0');
    return out + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

TEST(NumberTextRule, AgreesWithTheExactConversionOnRandomResults) {
    // A fixed seed makes every run draw the same values, so a failure can be reproduced.
    std::mt19937_64 random(20240131);
    // a has up to 15 digits and is scaled down by 10^0 to 10^15. b has up to 5 digits and is
    // scaled by at most 10^5.
    std::uniform_int_distribution<int64_t> mantissa(1, 999999999999999);
    std::uniform_int_distribution<int> scale(0, 15);
    std::uniform_int_distribution<int> operation(0, 3);
    int compared = 0;
    for (int i = 0; i < 40000; ++i) {
        // Results of the operators on number texts as forms hold them.
        const long double a =
            static_cast<long double>(mantissa(random)) / std::pow(10.0L, scale(random));
        const long double b = static_cast<long double>(mantissa(random) % 100000 + 1) /
                              std::pow(10.0L, scale(random) % 6);
        long double r = 0;
        switch (operation(random)) {
            case 0:
                r = a + b;
                break;
            case 1:
                r = a - b;
                break;
            case 2:
                // The division by 1000 pulls products back toward the range that gets compared.
                r = a * b / 1000;
                break;
            default:
                r = a / b;
                break;
        }
        const long double magnitude = std::fabs(r);
        // Only non-integral results with a magnitude from 10^-5 up to below 10^15 are compared.
        // That is the span where the reference writes fixed notation.
        if (magnitude < 1e-5L || magnitude >= 1e15L || r == std::trunc(r)) continue;
        // ASSERT stops at the first mismatch and prints the value as a double.
        ASSERT_EQ(FormatNumberText(r), exactGeneralForm(r)) << static_cast<double>(r);
        ++compared;
    }
    // Guards against the filter above quietly skipping most draws: at least half of the 40000 must
    // have been compared.
    EXPECT_GT(compared, 20000);

    // Near ties: a "5" in the 16th significant digit.
    for (int i = 0; i < 2000; ++i) {
        // A 15-digit number from 10^14 to 10^15-1, followed by "5", so the 16th significant digit
        // sits exactly at the rounding boundary.
        const std::string digits =
            std::to_string(mantissa(random) % 900000000000000 + 100000000000000) + "5";
        // The point goes after 1 to 15 digits, for example "123.4567890123455", so the text always
        // has an integer part and at least the final "5" after the point.
        const std::size_t point = static_cast<std::size_t>(scale(random)) % 15 + 1;
        const long double r =
            *ParseNumberText(digits.substr(0, point) + "." + digits.substr(point));
        ASSERT_EQ(FormatNumberText(r), exactGeneralForm(r)) << digits;
    }
}

// Infinity and NaN are both written as "0".
TEST(NumberTextRule, NonFiniteValuesNeverReachTheTextAsSuch) {
    EXPECT_EQ(FormatNumberText(std::numeric_limits<long double>::infinity()), "0");
    EXPECT_EQ(FormatNumberText(std::numeric_limits<long double>::quiet_NaN()), "0");
}

struct NumberTestCase {
    const char* text;
    bool number;
};

// The text is quoted so that empty and blank-padded rows are visible in failures.
void PrintTo(const NumberTestCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class NumberTestRows : public ::testing::TestWithParam<NumberTestCase> {};

TEST_P(NumberTestRows, AcceptsDecimalNumbersWithDotOnly) {
    EXPECT_EQ(IsNumberText(GetParam().text), GetParam().number);
}

// A leading sign and an exponent are accepted, but a comma, surrounding blanks and hexadecimal are
// rejected. An exponent too large for the value is rejected, while a 29-digit integer that fits is
// accepted.
const NumberTestCase kNumberTests[] = {
    {"0", true},
    {"12", true},
    {"-12", true},
    {"+12", true},
    {"1.50", true},
    {".5", true},
    {"5.", true},
    {"1e5", true},
    {"1E-3", true},
    {"0.0000000", true},
    {"", false},
    {"-", false},
    {".", false},
    {"1,5", false},
    {" 1", false},
    {"1 ", false},
    {"1e", false},
    {"e5", false},
    {"1.2.3", false},
    {"abc", false},
    {"inf", false},
    {"nan", false},
    {"0x10", false},
    {"1e99999", false},
    {"12345678901234567890123456789", true},
};
std::string numberTestName(const ::testing::TestParamInfo<NumberTestCase>& row) {
    return zeno::test::caseName(row.index, row.param.text);
}
INSTANTIATE_TEST_SUITE_P(NumberTest, NumberTestRows, ::testing::ValuesIn(kNumberTests),
                         numberTestName);

// Each parse must equal the compiler's own rounding of the same literal, including the 29-digit
// integer and 10^-30.
TEST(NumberTest, ReadsTheValueExactly) {
    EXPECT_EQ(*ParseNumberText("1.50"), 1.5L);
    EXPECT_EQ(*ParseNumberText("-0.1"), -0.1L);  // correctly rounded, as the compiler reads it
    EXPECT_EQ(*ParseNumberText("123456789.123456789"), 123456789.123456789L);
    EXPECT_EQ(*ParseNumberText("2.5e3"), 2500.0L);
    EXPECT_EQ(*ParseNumberText("12345678901234567890123456789"), 12345678901234567890123456789.0L);
    EXPECT_EQ(*ParseNumberText("0.000000000000000000000000000001"), 1e-30L);
    // The empty text of an empty number counts as zero in arithmetic.
    EXPECT_EQ(NumberOperand(""), 0.0L);
    EXPECT_EQ(NumberOperand("7"), 7.0L);
}

// Emptiness depends on the type. A text is empty when it holds only the marker, a number when its
// text is empty ("0" is not empty), and a logical when it is "false". A not-evaluated value is
// empty whatever its text.
TEST(ValueTexts, EmptyFlagsAndTypesTold) {
    const std::string marker(1, kTextMarker);
    EXPECT_TRUE(IsEmptyValue(ValueType::Text, marker));
    EXPECT_FALSE(IsEmptyValue(ValueType::Text, marker + "a"));
    EXPECT_TRUE(IsEmptyValue(ValueType::Number, ""));
    EXPECT_FALSE(IsEmptyValue(ValueType::Number, "0"));
    EXPECT_TRUE(IsEmptyValue(ValueType::Logical, "false"));
    EXPECT_FALSE(IsEmptyValue(ValueType::Logical, "true"));
    EXPECT_TRUE(IsEmptyValue(ValueType::NotEvaluated, "x"));

    // The type comes from the content alone: "true" is logical, a marker prefix means text, and
    // digits mean a number.
    EXPECT_EQ(ResultCodeOfText("true"), ResultType::Logical);
    EXPECT_EQ(ResultCodeOfText(marker + "x"), ResultType::Text);
    EXPECT_EQ(ResultCodeOfText("12"), ResultType::Number);
}

// Outside quotes, names are lowercased, blanks, tabs and line breaks are dropped, and word
// operators become symbols. Quoted text keeps its case, its blanks and doubled quotes.
TEST(Normaliser, FoldsOperatorsBlanksAndCaseOutsideQuotes) {
    struct Case {
        const char* formula;  // UTF-8
        const char* normalised;
    };
    const std::vector<Case> cases = {
        {"M1 + M2", "m1+m2"},
        {"a VAGY b", "a||b"},
        {"a or b", "a||b"},
        {"a És b", "a&&b"},
        {"a AND b", "a&&b"},
        {"(a)vagy(b)", "(a)||(b)"},  // the blanks around parentheses make the words operators
        {"avagyb", "avagyb"},        // without blanks it is a name
        {"p => q <=> r", "p»q×r"},
        {"x\tés\ny\r", "x&&y"},
        {"ÁFA + 'ÁFA' + \"Kis Nagy\"", "áfa+'ÁFA'+\"Kis Nagy\""},
        {"'a vagy b' vagy c", "'a vagy b'||c"},
        {"'it''s'", "'it''s'"},
        {"'nincs vége VAGY", "'nincs vége VAGY"},  // an unterminated quote runs to the end
        {"sum( M1 , M2 )", "sum(m1,m2)"},
    };
    for (const Case& c : cases) {
        // The UTF-8 formula is widened with W, normalised, and converted back for comparison.
        EXPECT_EQ(text::toUtf8(NormaliseFormula(W(c.formula))), c.normalised) << c.formula;
    }
}

// Order matters as well as counts: ")(" has one of each but fails. A parenthesis inside quotes
// still counts, so "'('+m1" is unbalanced.
TEST(Normaliser, ParenthesisCheckCountsInsideQuotesToo) {
    EXPECT_TRUE(ParenthesesBalanced("(a)+(b)"));
    EXPECT_TRUE(ParenthesesBalanced(""));
    EXPECT_FALSE(ParenthesesBalanced(")("));
    EXPECT_FALSE(ParenthesesBalanced("(a"));
    EXPECT_FALSE(ParenthesesBalanced("'('+m1"));
    EXPECT_TRUE(ParenthesesBalanced("'('+m1+')'"));
}

}  // namespace
}  // namespace zeno::calc
