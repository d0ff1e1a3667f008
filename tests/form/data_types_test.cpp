// The entry rules of the data types, pictures, parse-back and rounding.
#include "form/data_types.h"

#include <string>
#include <vector>

#include "form_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

using test::FormBuilder;
using test::set;

// A field's properties with the given type, picture, _FLOAT and _ML.
struct FieldFixture {
    // The field pointer comes from the builder, so the fixture has to stay alive for as long as
    // props() is read.
    FormBuilder builder;
    TDE* field = nullptr;
    // The flag becomes "1" or "0" and the length becomes its decimal text, so the defaults store
    // _FLOAT "0" and _ML "0".
    FieldFixture(std::string_view type, std::string_view picture, bool decimals = false,
                 int maxLength = 0) {
        TPG& page = builder.page("P");
        field = &builder.field(page, 1, "f", 1);
        set(*field, "_DT", type);
        set(*field, "_F", picture);
        set(*field, "_FLOAT", decimals ? "1" : "0");
        set(*field, "_ML", std::to_string(maxLength));
        // done() runs only after all four properties are set, and the tests read props() only
        // after construction.
        builder.done();
    }
    const FieldProps& props() const { return field->props(); }
};

// Worked cases: money without decimals drops non-digits and leading zeros but keeps one zero
// ("1a2.3" gives "123", "000" gives "0"). With decimals only the first point survives ("1.2.3"
// gives "1.23"). Signed money keeps a minus only in front ("5-3" gives "53"), and "-0" shrinks to
// a bare "-". dtNums and dtSNums keep leading zeros, except that dtSNums strips them after a
// minus.
TEST(DataTypes, Normalisation) {
    struct Case {
        TDataType type;
        bool decimals;
        std::string raw;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {TDataType::dtMoney, false, "007", "7"},
        {TDataType::dtMoney, false, "0", "0"},
        {TDataType::dtMoney, false, "000", "0"},
        {TDataType::dtMoney, false, "1a2.3", "123"},
        {TDataType::dtMoney, true, "00.5", "0.5"},
        {TDataType::dtMoney, true, "1.2.3", "1.23"},
        {TDataType::dtSMoney, false, "-005", "-5"},
        {TDataType::dtSMoney, false, "-", "-"},
        {TDataType::dtSMoney, false, "-0", "-"},
        {TDataType::dtSMoney, false, "5-3", "53"},
        {TDataType::dtSMoney, true, "-0.5", "-0.5"},
        {TDataType::dtSMoney, false, "0042", "42"},
        {TDataType::dtNums, false, "0042", "0042"},
        {TDataType::dtSNums, false, "0042", "0042"},
        {TDataType::dtSNums, false, "-0042", "-42"},
        {TDataType::dtDate, false, "2006.12.31", "20061231"},
        {TDataType::dtCode, false, "A1-2", "12"},
        {TDataType::dtLogical, false, "igen", "X"},
        {TDataType::dtLogical, false, "", ""},
        {TDataType::dtAll, false, " x1 ", " x1 "},
        {TDataType::dtChNuUp, false, "ab-12", "AB12"},
        {TDataType::dtAlNu, false, "a1b2 ", "ab "},
        {TDataType::dtChUpEn, false, text::W("aé1b"), "AB"},
        {TDataType::dtChUpHu, false, text::W("aéő1xô"), text::W("AÉŐX")},
    };
    // The failure message prints the type as its integer plus the raw input, so a failing row can
    // be found in the table.
    for (const Case& c : cases) {
        EXPECT_EQ(normaliseRaw(c.type, c.decimals, c.raw), c.expected)
            << static_cast<int>(c.type) << " " << c.raw;
    }
}

// Every character of `accepted` must pass and every one of `refused` must fail; strings built with
// text::W are checked one char at a time.
TEST(DataTypes, AcceptedKeys) {
    struct Case {
        TDataType type;
        std::string accepted;
        std::string refused;
    };
    const std::vector<Case> cases = {
        {TDataType::dtMoney, "09,.", "-+a "},
        {TDataType::dtSMoney, "09,.-+", "a "},
        {TDataType::dtDate, "09", "a-"},
        {TDataType::dtChNuUp, "aZ9", "-. "},
        {TDataType::dtAlNu, "a -", "09"},
        {TDataType::dtChUpEn, "aZ", text::W("é9")},
        {TDataType::dtChUpHu, text::W("aéŐű"), text::W("9ô-")},
        {TDataType::dtAll, " ~", "\t"},
    };
    for (const Case& c : cases) {
        for (const char key : c.accepted)
            EXPECT_TRUE(acceptsKey(c.type, static_cast<unsigned char>(key))) << key;
        for (const char key : c.refused)
            EXPECT_FALSE(acceptsKey(c.type, static_cast<unsigned char>(key))) << key;
    }
}

// Worked carries: for "1.2345" to 2 places the dropped 5 lifts the 4 to 5, which lifts the 3,
// giving "1.24". For "9.999" the carry passes the point, giving "10." with the point kept. After a
// carry, trailing zeros go ("1.2951" gives "1.3"). With integerLimit 2, "99.99" rounds to 100 and
// keeps only its last two integer digits, "00.".
TEST(DataTypes, RoundingByTheCarryRule) {
    struct Case {
        std::string number;
        int decimals;
        int integerLimit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"1.2345", 2, -1, "1.24"},  // the dropped 45 carries into the 3
        {"1.2344", 2, -1, "1.23"}, {"1.2951", 2, -1, "1.3"},
        {"9.999", 2, -1, "10."},   {"-9.999", 2, -1, "-10."},
        {"1.25", 0, -1, "1."},     {"1.45", 0, -1, "2."},     // the carry of 5 lifts the 4
        {"1.5", 2, -1, "1.5"},                                // short enough: unchanged, zeros too
        {"1.50", 2, -1, "1.50"},   {"1.5001", 2, -1, "1.5"},  // no carry: trailing zeros go
        {"99.99", 1, 2, "00."},  // the integer part keeps its last positions
        {"12", 2, -1, "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundDecimals(c.number, c.decimals, c.integerLimit), c.expected) << c.number;
    }
}

// Each case checks both directions: valueFromRaw shapes the raw text by the picture, and
// rawFromValue has to return the same raw text. Letter literals such as "HU" or "Ft" end up in the
// value, while the "-" and "." of the tax-number and date pictures do not. Unfilled "#" places are
// dropped, so "1" in "A##B" gives "A1B".
TEST(DataTypes, PicturesMakeValuesAndTakeThemApartAgain) {
    struct Case {
        const char* what;
        std::string type;
        std::string picture;
        bool decimals;
        int maxLength;
        std::string raw;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"tax number", "dtCode", "########-#-##", false, 0, "12345678912", "12345678912"},
        {"date", "dtDate", "####.##.##", false, 0, "20061231", "20061231"},
        {"short date", "dtDate", "####.##.##", false, 0, "2006", "2006"},
        {"free with prefix", "dtAll", "%Ft", false, 0, "12", "Ft12"},
        {"free with remark", "dtMoney", "%!ezer", false, 0, "1000", "1000"},
        {"literals are stored", "dtChNuUp", "HU##", false, 0, "12", "HU12"},
        {"lower-case literal and space", "dtAll", "a# #b", false, 0, "xy", "ax yb"},
        {"literal after a short text", "dtAll", "A##B", false, 0, "1", "A1B"},
        {"decimal picture", "dtMoney", "####,##", true, 0, "12.5", "12.5"},
        {"decimal picture without point", "dtMoney", "####,##", true, 0, "12", "12"},
        {"signed decimal", "dtSMoney", "####,##", true, 0, "-3.25", "-3.25"},
        {"free decimal cut to length", "dtMoney", "%", true, 5, "12.34", "12.34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case means no property carries over from an earlier row.
        FieldFixture f(c.type, c.picture, c.decimals, c.maxLength);
        EXPECT_EQ(valueFromRaw(f.props(), c.raw), c.value);
        EXPECT_EQ(rawFromValue(f.props(), c.value), c.raw);
    }
}

// Only the direction into raw is tested here, for typed or pasted texts. The "####,##" picture
// rounds "1.2345" to two places. A free picture with length 5 gives "12.35" from "12.345". With no
// length the free picture keeps nine decimals. The "Ft" prefix is stripped when present, and a
// bare "12" is kept as is.
TEST(DataTypes, GivenTextsAreNormalisedAndRounded) {
    struct Case {
        std::string type;
        std::string picture;
        bool decimals;
        int maxLength;
        std::string given;
        std::string raw;
    };
    const std::vector<Case> cases = {
        {"dtMoney", "%", false, 0, "007", "7"},
        {"dtMoney", "####,##", true, 0, "1.2345", "1.24"},
        {"dtMoney", "%", true, 5, "12.345", "12.35"},
        {"dtMoney", "%", true, 0, "1.123456789012", "1.123456789"},
        {"dtAll", "%Ft", false, 0, "Ft12", "12"},
        {"dtAll", "%Ft", false, 0, "12", "12"},
    };
    for (const Case& c : cases) {
        FieldFixture f(c.type, c.picture, c.decimals, c.maxLength);
        EXPECT_EQ(rawFromValue(f.props(), c.given), c.raw) << c.given;
    }
}

// The remark after "!" matches without regard to case or surrounding spaces, after either "%" or
// "###". Without the "!", or with more text after the remark, the result is false.
TEST(DataTypes, ThousandsRemark) {
    EXPECT_TRUE(isThousandsPicture("%! Ezer "));
    EXPECT_TRUE(isThousandsPicture("###!ezer"));
    EXPECT_FALSE(isThousandsPicture("%ezer"));
    EXPECT_FALSE(isThousandsPicture("%!ezer Ft"));
}

}  // namespace
}  // namespace zeno::form
