// The family table: translation between main forms and sub-forms, the period test and the
// box-marked test.
#include "submission/form_families.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zeno::submission {
namespace {

// Every family translates both ways, and a sub-form has no sub-form of its own. Seven families
// exist. Ids must match exactly: a lower-case letter, a prefix ("0608") or an extension ("0608AM")
// matches none.
TEST(FormFamilies, TranslatesBetweenMainAndSubForms) {
    for (const FormFamily& family : formFamilies()) {
        SCOPED_TRACE(family.mainId);
        EXPECT_TRUE(IsPairingMainForm(family.mainId));
        EXPECT_FALSE(IsPairingSubForm(family.mainId));
        EXPECT_TRUE(IsPairingSubForm(family.subId));
        EXPECT_EQ(SubFormIdOf(family.mainId), family.subId);
        EXPECT_EQ(MainFormIdOf(family.subId), family.mainId);
        EXPECT_EQ(SubFormIdOf(family.subId), "");
    }
    EXPECT_EQ(formFamilies().size(), 7u);
    for (const char* other : {"Z0101", "0608a", "0608", "", "0608AM"}) {
        EXPECT_FALSE(IsPairingMainForm(other)) << other;
        EXPECT_FALSE(IsPairingSubForm(other)) << other;
        EXPECT_EQ(SubFormIdOf(other), "") << other;
        EXPECT_EQ(MainFormIdOf(other), "") << other;
    }
}

// Key field ids differ between families, and familyOf finds a family from a main id as well as
// from a sub id (0708M, 06081KM).
TEST(FormFamilies, KeyFieldsOfTheFamiliesDiffer) {
    EXPECT_EQ(familyOf("0708A")->mainKeys.correction, 13098);
    EXPECT_EQ(familyOf("0708M")->subKeys.taxNumber, 13841);
    EXPECT_EQ(familyOf("06081KA")->mainKeys.taxId, 0);
    EXPECT_EQ(familyOf("06084A")->mainKeys.name, 12880);
    EXPECT_EQ(familyOf("06082A")->periodRule, PeriodRule::Equal);
    EXPECT_EQ(familyOf("06081KA")->taxNumberRule, TaxNumberRule::TaxNumber);
    EXPECT_FALSE(familyOf("06081KM")->taxIdInXml);
    EXPECT_EQ(familyOf("0808A")->privateEmployerFlag, 13099);
}

// A sub-form period checked against its main form's period, all as yyyymmdd text.
struct PeriodCase {
    const char* mainStart;
    const char* mainEnd;
    const char* subStart;
    const char* subEnd;
    bool within;
};

class PeriodWithinTable : public testing::TestWithParam<PeriodCase> {};

// Answers whether the sub-form's period lies within the main form's period.
TEST_P(PeriodWithinTable, Answers) {
    const PeriodCase& c = GetParam();
    EXPECT_EQ(PeriodWithin(c.mainStart, c.mainEnd, c.subStart, c.subEnd), c.within);
}

// Every date must be eight digits forming a real calendar date. 29 February is valid in 2008 but
// not in 2007 or 1900, so the century rule applies. Month 13, day 00, year 0000, an empty string,
// dots or a letter all give false. When the sub-form's start lies after its end, both ends are
// still tested on their own against the main period.
INSTANTIATE_TEST_SUITE_P(
    Dates, PeriodWithinTable,
    testing::Values(PeriodCase{"20060101", "20060131", "20060101", "20060131", true},
                    PeriodCase{"20060101", "20060131", "20060110", "20060120", true},
                    PeriodCase{"20060101", "20060131", "20051231", "20060120", false},
                    PeriodCase{"20060101", "20060131", "20060110", "20060201", false},
                    // 29 February only in a leap year
                    PeriodCase{"20080201", "20080229", "20080229", "20080229", true},
                    PeriodCase{"20070201", "20070228", "20070201", "20070229", false},
                    PeriodCase{"19000201", "19000301", "19000229", "19000229", false},
                    // invalid dates anywhere
                    PeriodCase{"20061301", "20061231", "20060101", "20060131", false},
                    PeriodCase{"20060100", "20060131", "20060101", "20060131", false},
                    PeriodCase{"", "20060131", "20060101", "20060131", false},
                    PeriodCase{"2006.01.01", "20060131", "20060101", "20060131", false},
                    PeriodCase{"2006010a", "20060131", "20060101", "20060131", false},
                    PeriodCase{"20060101", "20060131", "00000101", "20060131", false},
                    // a sub-form whose start lies after its end still lies within
                    PeriodCase{"20060101", "20060131", "20060120", "20060110", true},
                    // a main form whose start lies after its end holds nothing
                    PeriodCase{"20060131", "20060101", "20060110", "20060120", false}),
    [](const testing::TestParamInfo<PeriodCase>& row) {
        // The index plus three of the dates keeps each generated name unique.
        return test::caseName(row.index, std::string(row.param.mainStart) + "_" +
                                             row.param.subStart + "_" + row.param.subEnd);
    });

// Only a single X or x counts as marked, with surrounding spaces ignored. Empty text, other
// letters, "XX" and "igen" are not marked.
TEST(FormFamilies, BoxMarked) {
    for (const char* marked : {"X", "x", " X ", "x "}) EXPECT_TRUE(isBoxMarked(marked)) << marked;
    for (const char* clear : {"", " ", "1", "XX", "I", "igen"})
        EXPECT_FALSE(isBoxMarked(clear)) << clear;
}

}  // namespace
}  // namespace zeno::submission
