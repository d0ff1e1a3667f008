// The random fill: every value it makes is one the field accepts, and a seed gives its values
// again.
#include "shell/random_fill.h"

#include <gtest/gtest.h>

#include <set>

#include "form/data_types.h"
#include "form/field_entry.h"

namespace zeno::shell {
namespace {

using form::TDataType;

// One row of the table. maxLength 0 puts no length limit on the check, and an empty valueList
// means the field has no list.
struct FillCase {
    const char* name;
    TDataType type;
    const char* picture;
    int maxLength;
    const char* valueList;
};

// Whether `value` is one the field could hold after typing: accepted characters, the length
// limits, a real day for dates, a code of the value list.
::testing::AssertionResult accepted(const FillCase& c, const std::string& value) {
    // VL is left unset: a value-list case is settled by the list check below before these
    // properties are used.
    form::FieldProps props;
    props.DT = c.type;
    props.F = c.picture;
    props.ML = static_cast<std::uint16_t>(c.maxLength);
    // For a list field only membership counts: the value must equal a parsed code, so type, length
    // and picture are not checked for it.
    if (*c.valueList != '\0') {
        for (const form::ValueListEntry& entry : form::parseValueList(c.valueList)) {
            if (entry.code == value) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "not a code of the list: " << value;
    }
    // A checkbox passes only empty or "X"; it is the one type here for which an empty value
    // passes.
    if (c.type == TDataType::dtLogical) {
        return value.empty() || value == "X" ? ::testing::AssertionSuccess()
                                             : ::testing::AssertionFailure() << value;
    }
    if (value.empty()) return ::testing::AssertionFailure() << "empty";
    // Counts only characters that count toward the length: a '.' in a decimal picture and a '-' in
    // a signed type are skipped, so "-12" for a signed number counts 2 against its limit of 4.
    std::size_t letters = 0;
    for (const char ch : value) {
        if (ch == '.' && form::isDecimalPicture(props)) continue;
        if (ch == '-' && form::isSignedType(c.type)) continue;
        // A ',' or '.' that reaches this point fails even if acceptsKey allows it, so a point can
        // appear only through the decimal-picture skip.
        if (!form::acceptsKey(c.type, static_cast<unsigned char>(ch)) || ch == ',' || ch == '.')
            return ::testing::AssertionFailure() << "character '" << ch << "' in " << value;
        ++letters;
    }
    // The limit is checked only when ML is above 0 and the picture is not decimal; the
    // fixed-picture number with ML 0 is bounded only by its picture.
    if (c.maxLength > 0 && !form::isDecimalPicture(props) &&
        letters > static_cast<std::size_t>(c.maxLength))
        return ::testing::AssertionFailure() << "longer than _ML: " << value;
    // The stored date is eight digits, year then month then day: "20260115" gives month 01 and day
    // 15. Days stop at 28 so that every month holds the value.
    if (c.type == TDataType::dtDate) {
        const int month = std::stoi(value.substr(4, 2));
        const int day = std::stoi(value.substr(6, 2));
        if (value.size() != 8 || month < 1 || month > 12 || day < 1 || day > 28)
            return ::testing::AssertionFailure() << "not a day: " << value;
    }
    // The picture makes the value a stored value again without losing characters.
    if (form::formattedValue(props, value).empty())
        return ::testing::AssertionFailure() << "picture drops " << value;
    return ::testing::AssertionSuccess();
}

const FillCase kCases[] = {
    {"money", TDataType::dtMoney, "%", 6, ""},
    {"signed money", TDataType::dtSMoney, "%", 9, ""},
    {"number in a fixed picture", TDataType::dtNums, "####", 0, ""},
    {"signed number", TDataType::dtSNums, "%", 4, ""},
    {"date", TDataType::dtDate, "####.##.##", 10, ""},
    {"checkbox", TDataType::dtLogical, "%", 1, ""},
    {"free text", TDataType::dtAll, "%", 20, ""},
    {"digits and capitals", TDataType::dtChNuUp, "%", 3, ""},
    {"letters only", TDataType::dtAlNu, "%", 5, ""},
    {"English capitals", TDataType::dtChUpEn, "%", 2, ""},
    {"Hungarian capitals", TDataType::dtChUpHu, "%", 7, ""},
    {"code", TDataType::dtCode, "%", 4, ""},
    {"tax number picture", TDataType::dtCode, "########-#-##", 11, ""},
    {"value list", TDataType::dtAll, "%", 2, "A=első;BB=második;C=harmadik"},
};

// Seed 7 makes a failure repeatable. Each case draws 200 values, and the set of values seen must
// hold at least two, so a generator that always returns one accepted value still fails.
TEST(RandomFill, EveryValueIsOneTheFieldAccepts) {
    RandomSource random(7);
    for (const FillCase& c : kCases) {
        form::FieldProps props;
        props.DT = c.type;
        props.F = c.picture;
        props.ML = static_cast<std::uint16_t>(c.maxLength);
        props.VL = c.valueList;
        std::set<std::string> seen;
        for (int round = 0; round < 200; ++round) {
            const std::string value = randomValue(props, random);
            EXPECT_TRUE(accepted(c, value)) << c.name;
            seen.insert(value);
        }
        EXPECT_GT(seen.size(), 1u) << c.name << ": always the same value";
    }
}

// Two sources seeded from the same form id must give the same 20 values, and another id different
// ones; the ";" joins keep value boundaries part of the comparison.
TEST(RandomFill, TheSameSeedGivesTheSameValues) {
    form::FieldProps props;
    props.DT = TDataType::dtMoney;
    props.ML = 9;
    RandomSource a(seedOf("Z0101")), b(seedOf("Z0101")), c(seedOf("Z0102"));
    std::string fromA, fromB, fromC;
    for (int i = 0; i < 20; ++i) {
        fromA += randomValue(props, a) + ";";
        fromB += randomValue(props, b) + ";";
        fromC += randomValue(props, c) + ";";
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // The sequence is fixed across platforms and library versions.
    EXPECT_EQ(seedOf(""), 2166136261u);
    // Pins the first draw of seed 1 to a fixed number, so any change to the generator shows here
    // instead of silently changing the filled values.
    EXPECT_EQ(RandomSource(1).below(1000), static_cast<int>(1791095845u % 1000));
}

}  // namespace
}  // namespace zeno::shell
