/*
 * Table-driven tests of num's text conversions: formatNumber, formatFixed and formatInt, the
 * matching parseNumber and parseInt, and date checking, formatting and parsing. Each table sits in
 * a plain check function so that two callers can run it. A simple TEST runs it under the process
 * locale, and the HungarianLocale fixture runs it under a locale with a decimal comma. The
 * expected strings are the same in both runs, so any dependence on the global C or C++ locale
 * shows up as a failure.
 */
#include "platform/num_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeno::num {
namespace {

// Non-finite inputs; the tables expect every formatting function to write them as zero.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The tables are checked once under the process locale and once more under the Hungarian one.

void checkFormatNumber() {
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {12.5, "12.5"},
        {-0.001, "-0.001"},
        {1e11, "100000000000"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e-7, "0.0000001"},  // never an exponent
        {1e21, "1000000000000000000000"},
        {123456789.125, "123456789.125"},
        {-1234567.5, "-1234567.5"},
        {kNaN, "0"},
        {kInf, "0"},
        {-kInf, "0"},
    };
    // The expected text is streamed as the failure message, so a failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.text;

    // The text reads back as the same double, also at the ends of the range.
    for (const double v : {0.1 + 0.2, 5e-324, std::numeric_limits<double>::max(),
                           -2.2250738585072014e-308, 987654.321}) {
        // 0.1 + 0.2 needs 17 significant digits, 5e-324 is the smallest subnormal, max is the
        // largest finite double, and the negative value is the smallest normal magnitude; each
        // must read back exactly.
        const std::string text = formatNumber(v);
        // An exponent or a locale comma would also make parseNumber refuse the text.
        EXPECT_EQ(text.find_first_of("eE,"), std::string::npos) << text;
        EXPECT_EQ(parseNumber(text), v) << text;
    }
}

void checkFormatFixed() {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Rounding is half away from zero on the decimal value as written. So 0.125 rounds up, and so
    // do 1.005 and 2.675, whose doubles lie just below the halfway point. A carry can add a digit:
    // 9.995 becomes 10.00 and 999.5 becomes 1000.
    const std::vector<Case> cases = {
        {2.5, 2, "2.50"},
        {2.5, 0, "3"},
        {3.5, 0, "4"},
        {-2.5, 0, "-3"},     // half away from zero, not to even
        {0.125, 2, "0.13"},  // exactly half in binary as well
        {2.675, 2, "2.68"},  // as written, although the double is a hair below
        {1.005, 2, "1.01"},
        {9.995, 2, "10.00"},
        {999.5, 0, "1000"},
        {-0.001, 2, "0.00"},  // no "-0.00"
        {1234567.891, 1, "1234567.9"},
        {12.0, 3, "12.000"},
        {0.0, 0, "0"},
        {7.25, -1, "7"},  // a negative count means none
        {kNaN, 2, "0.00"},
        {kInf, 1, "0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.text;
    }
}

void checkFormatInt() {
    EXPECT_EQ(formatInt(0), "0");
    EXPECT_EQ(formatInt(-5), "-5");
    EXPECT_EQ(formatInt(1234567), "1234567");  // no grouping
    // Both int64 extremes; the magnitude of min is one more than max.
    EXPECT_EQ(formatInt(std::numeric_limits<int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(formatInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

void checkParseNumber() {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Only an optional sign, digits and an optional point followed by at least one digit are
    // accepted. Surrounding spaces, a bare sign, a leading or trailing point, exponents, hex,
    // words, grouping and a comma are all refused.
    const std::vector<Case> cases = {
        {"12.5", 12.5},
        {"-0.001", -0.001},
        {"+3", 3.0},
        {"007", 7.0},
        {"100000000000", 1e11},
        {"0.5", 0.5},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,5", std::nullopt},  // "," is not a decimal separator
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {"1e5", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"0x10", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
    // A 1 followed by 400 zeros is 1e400, above the largest double near 1.8e308, so it is refused
    // rather than read as infinity.
    EXPECT_EQ(parseNumber("1" + std::string(400, '0')), std::nullopt);  // beyond double
}

void checkParseInt() {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // One more than the int64 maximum is refused as overflow, and a sign is allowed only once and
    // only before the digits.
    const std::vector<Case> cases = {
        {"0", 0},
        {"-0", 0},
        {"+42", 42},
        {"-17", -17},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"-+1", std::nullopt},
        {"1.0", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInt(c.text), c.value) << c.text;
}

void checkDates() {
    struct Validity {
        Date date;
        bool valid;
    };
    // Leap years follow the Gregorian rule, so 1900 has no 29 February while 2000 and 2024 do.
    // Years run from 1 to 9999, and months and days start at 1.
    const std::vector<Validity> validity = {
        {{2024, 2, 29}, true},  {{2023, 2, 29}, false}, {{1900, 2, 29}, false},
        {{2000, 2, 29}, true},  {{2025, 4, 31}, false}, {{2025, 12, 31}, true},
        {{2025, 13, 1}, false}, {{2025, 0, 1}, false},  {{2025, 1, 0}, false},
        {{0, 1, 1}, false},     {{1, 1, 1}, true},      {{9999, 12, 31}, true},
        {{10000, 1, 1}, false},
    };
    for (const Validity& v : validity) {
        EXPECT_EQ(isValidDate(v.date), v.valid) << formatDate(v.date);
    }

    // The year is padded to four digits and the month, day and time parts to two, joined by dots
    // and colons.
    EXPECT_EQ(formatDate({2026, 1, 5}), "2026.01.05");
    EXPECT_EQ(formatDate({1, 2, 3}), "0001.02.03");
    EXPECT_EQ(formatTime({9, 5, 7}), "09:05:07");
    EXPECT_EQ(formatTime({23, 59, 0}), "23:59:00");

    struct Parse {
        const char* text;
        std::optional<Date> date;
    };
    // parseDate needs exactly that padded layout, refuses any sign or space, and also checks
    // validity, so 2023.02.29 fails.
    const std::vector<Parse> parses = {
        {"2026.01.15", Date{2026, 1, 15}}, {"2024.02.29", Date{2024, 2, 29}},
        {"0001.01.01", Date{1, 1, 1}},     {"2023.02.29", std::nullopt},
        {"0000.01.01", std::nullopt},      {"2026.1.15", std::nullopt},
        {"2026-01-15", std::nullopt},      {"2026.01.15 ", std::nullopt},
        {" 2026.01.15", std::nullopt},     {"20a6.01.15", std::nullopt},
        {"2026.+1.15", std::nullopt},      {"", std::nullopt},
    };
    for (const Parse& p : parses) EXPECT_EQ(parseDate(p.text), p.date) << p.text;
}

TEST(NumText, FormatNumber) {
    checkFormatNumber();
}
TEST(NumText, FormatFixed) {
    checkFormatFixed();
}
TEST(NumText, FormatInt) {
    checkFormatInt();
}
TEST(NumText, ParseNumber) {
    checkParseNumber();
}
TEST(NumText, ParseInt) {
    checkParseInt();
}
TEST(NumText, Dates) {
    checkDates();
}

// Switches the C and C++ locales to Hungarian (decimal comma, grouping) for one test. The
// suite also runs as a whole under LC_ALL=hu_HU.UTF-8; this test catches a locale leak in the
// ordinary run as well.
class HungarianLocale : public testing::Test {
  protected:
    // Both locales are saved before anything changes so TearDown can restore them. The C one is
    // copied into a string because the pointer setlocale returns can be overwritten by later
    // calls.
    void SetUp() override {
        savedC_ = std::setlocale(LC_ALL, nullptr);
        savedCpp_ = std::locale();
        try {
            // Building a named std::locale throws runtime_error when it is not installed.
            // locale::global with a named locale also sets the C locale, which snprintf and
            // std::to_string use.
            std::locale::global(std::locale("hu_HU.UTF-8"));
        } catch (const std::runtime_error&) {
            GTEST_SKIP() << "the hu_HU.UTF-8 locale is not installed";
        }
        // Prove that the locale really changes what locale-dependent formatting writes.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", 12.5);
        ASSERT_STREQ(buffer, "12,5");
        // std::to_string formats like %f with six decimals, so the comma shows that the C locale
        // changed as well.
        ASSERT_EQ(std::to_string(0.5), "0,500000");
    }
    // The C++ global locale goes back first, since locale::global can also reset the C locale;
    // setlocale then restores the exact saved C setting.
    void TearDown() override {
        std::locale::global(savedCpp_);
        std::setlocale(LC_ALL, savedC_.c_str());
    }

  private:
    std::string savedC_;
    std::locale savedCpp_;
};

// The same tables and expected texts, now under the changed locale.
TEST_F(HungarianLocale, EveryTableGivesTheSameTexts) {
    checkFormatNumber();
    checkFormatFixed();
    checkFormatInt();
    checkParseNumber();
    checkParseInt();
    checkDates();
}

}  // namespace
}  // namespace zeno::num
