// Formulas that write into fields: conditional values and assignment, disable-and-clear,
// the first dynamic instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/field_writers.h"
#include "calc_test_support.h"

namespace zeno::calc::test {
namespace {

using text::W;

// Converts message texts to UTF-8 so they compare against literals.
std::vector<std::string> utf8(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& t : texts) out.push_back(text::toUtf8(t));
    return out;
}

// The call returns "true" whether or not the condition holds. A write also marks the target as the
// field to recompute. Target codes match regardless of case, as 'f3' shows.
TEST(ConditionalValue, WritesTheTargetWhenTheConditionHolds) {
    CalcFixture fixture;
    EXPECT_EQ(fixture.eval("feltételes_érték(m1 > 5, m1 * 2, 'F3')").value, "true");
    EXPECT_EQ(fixture.form.FieldById(3).value, "20");
    EXPECT_EQ(fixture.context.fieldToRecompute, fixture.form.FindFieldById(3));

    EXPECT_EQ(fixture.eval("feltételes_érték(m1 < 5, 7, 'F3')").value, "true");
    EXPECT_EQ(fixture.form.FieldById(3).value, "20");  // condition false: nothing written

    fixture.context.checkRunInProgress = true;  // a check run writes nothing
    fixture.eval("feltételes_érték(true, 7, 'F3')");
    EXPECT_EQ(fixture.form.FieldById(3).value, "20");
    fixture.context.checkRunInProgress = false;

    // The filled-zero marker reaches the field as 0.
    fixture.eval("feltételes_érték(true, m4, 'f3')");
    EXPECT_EQ(fixture.form.FieldById(3).value, "0");
}

TEST(ConditionalValue, ZeroMarkersOfNilAndZerus) {
    CalcFixture fixture;
    fixture.form.FieldById(3).value = "5";
    fixture.eval("feltételes_érték(true, nil, 'F3')");  // eight zeros: empty
    EXPECT_EQ(fixture.form.FieldById(3).value, "");
    fixture.eval("feltételes_érték(true, zérus, 'F3')");  // nine zeros: "0"
    EXPECT_EQ(fixture.form.FieldById(3).value, "0");
    fixture.eval("feltételes_érték2(true, nil, 'F3')");
    EXPECT_EQ(fixture.form.FieldById(3).value, "");
}

// The second variant strips the text marker before writing, while the first writes the raw value
// text.
TEST(ConditionalValue, TheSecondVariantWritesBareTexts) {
    CalcFixture fixture;
    fixture.eval("feltételes_érték2(true, 'szöveg', 'F5')");
    EXPECT_EQ(fixture.form.FieldById(5).value, W("szöveg"));
    fixture.eval("feltételes_érték(true, 'szöveg', 'F5')");
    EXPECT_EQ(fixture.form.FieldById(5).value, W("§szöveg"));  // the raw value text
}

// A message appears only when the written value differs from the field's, with its escapes decoded
// and a fixed caption.
TEST(ConditionalValue, ShowsItsMessageWhenTheValueChanged) {
    CalcFixture fixture;
    fixture.eval("feltételes_érték(true, 10, 'F1', 'Nem v#160ltozott')");  // m1 is 10 already
    EXPECT_TRUE(fixture.messages.records().empty());
    // "#130", "#139" and "#160" are é, ő and á in the OEM code page.
    fixture.eval("feltételes_érték(true, 11, 'F1', 'A mez#139 #130rt#130ke megv#160ltozott')");
    ASSERT_EQ(fixture.messages.records().size(), 1u);
    EXPECT_EQ(text::toUtf8(fixture.messages.records()[0].caption), "Figyelmeztetés");
    EXPECT_EQ(text::toUtf8(fixture.messages.records()[0].text), "A mező értéke megváltozott");
    EXPECT_EQ(fixture.form.FieldById(1).value, "11");
}

TEST(ConditionalValue, OemEscapes) {
    EXPECT_EQ(text::toUtf8(DecodeOemEscapes("#130#160#162#148#139#129#251")), "éáóöőüű");
    // Only "#" followed by a three-digit code in the table converts. In "##1301" the first "#"
    // stays, "#130" becomes one byte and the trailing "1" stays.
    EXPECT_EQ(DecodeOemEscapes("#999 #12 #abc ##1301"),
              "#999 #12 #abc #\xE9"
              "1");
    EXPECT_EQ(DecodeOemEscapes("#201"), "#201");  // a box-drawing character stays as written
}

TEST(ConditionalValue, MissingTargetsFail) {
    CalcFixture fixture;
    EXPECT_EQ(fixture.eval("feltételes_érték(true, 1, 'nincs')").error,
              "A(z) nincs mezö NEM létezik !!!");
    EXPECT_EQ(fixture.eval("feltételes_érték2(true, 1, 'nincs')").error,
              "A(z) nincs mező NEM létezik !!!");
    // A false condition means the target is never looked up, so there is no error.
    EXPECT_EQ(fixture.eval("feltételes_érték(false, 1, 'nincs')").value, "true");  // not looked for
}

// F20's shown instance, index 1, is written both in the instance list and as the field value.
TEST(ConditionalValue, WritesTheShownInstanceOfADynamicPageAndGroupTargets) {
    CalcFixture fixture;
    fixture.eval("feltételes_érték(true, 9, 'F20')");
    const MemoryForm::Field& dynamic = fixture.form.FieldById(20);
    EXPECT_EQ(dynamic.value, "9");
    EXPECT_EQ(dynamic.instances, (std::vector<std::string>{"1", "9", "3"}));

    MemoryForm::Field member;
    member.id = 40;
    member.row = 2;
    member.column = 1;
    fixture.form.AddField(member);
    member.id = 41;
    member.row = 1;
    fixture.form.AddField(member);
    // A group target writes only its member with the lowest row: field 41, row 1.
    fixture.eval("feltételes_érték(true, 5, '&[01]_a[1..2]')");
    EXPECT_EQ(fixture.form.FieldById(41).value, "5");  // the first member by row
    EXPECT_EQ(fixture.form.FieldById(40).value, "");
}

// This call needs a current target. Without one, the error is both returned and shown at once.
TEST(ConditionalAssignment, ActsOnTheFieldBeingComputed) {
    CalcFixture fixture;
    // No field being computed: shown at once and failed.
    EXPECT_EQ(fixture.eval("feltételes_értékadás(true, 1)").error,
              "Hiba a feltételes értékadás visszakeresésénél !!!");
    EXPECT_EQ(utf8(fixture.messages.texts("error")),
              std::vector<std::string>{"Hiba a feltételes értékadás visszakeresésénél !!!"});

    fixture.context.SetCurrentTarget(fixture.form.FindFieldById(3));
    // True condition: the value 11 is returned with code 2 and the field becomes read-only.
    const Outcome computed = fixture.eval("feltételes_értékadás(m1 > 5, m1 + 1, 99)");
    EXPECT_EQ(computed.code, 2);
    EXPECT_EQ(computed.value, "11");
    EXPECT_TRUE(fixture.form.FieldById(3).readOnly);

    // Condition false on a read-only field: the default goes in and the field is editable.
    const Outcome released = fixture.eval("feltételes_értékadás(m1 < 5, m1 + 1, 99)");
    EXPECT_EQ(released.value, "99");
    EXPECT_FALSE(fixture.form.FieldById(3).readOnly);
    fixture.form.FieldById(3).value = "42";                                     // the user types
    EXPECT_EQ(fixture.eval("feltételes_értékadás(false, 1, 99)").value, "42");  // editable: kept
    fixture.form.FieldById(3).value = "";
    // An empty field with no default yields "0.00000".
    EXPECT_EQ(fixture.eval("feltételes_értékadás(false, 1)").value, "0.00000");

    fixture.context.SetCurrentTarget(fixture.form.FindFieldById(5));
    EXPECT_EQ(fixture.eval("feltételes_értékadás(false, 1)").value, "§abc");
    // The code follows the target's type: 1 for text, 2 for a number, 3 for a logical.
    EXPECT_EQ(fixture.eval("feltételes_értékadás(true, 'x')").code, 1);
    fixture.context.SetCurrentTarget(fixture.form.FindFieldById(6));
    const Outcome logical = fixture.eval("feltételes_értékadás(false, 1)");
    EXPECT_EQ(logical.code, 3);
    EXPECT_EQ(logical.value, "true");
}

// True sets read-only and clears the field. False makes it editable and keeps its value. A missing
// field answers "false", and too few arguments fail with an error.
TEST(DisableAndClear, SetsReadOnlyAndClears) {
    CalcFixture fixture;
    EXPECT_EQ(fixture.eval("tiltéstöröl(m1 > 5, 'F2')").value, "true");
    EXPECT_TRUE(fixture.form.FieldById(2).readOnly);
    EXPECT_EQ(fixture.form.FieldById(2).value, "");
    fixture.form.FieldById(2).value = "4";
    EXPECT_EQ(fixture.eval("tiltéstöröl(false, 'F2')").value, "true");
    EXPECT_FALSE(fixture.form.FieldById(2).readOnly);
    EXPECT_EQ(fixture.form.FieldById(2).value, "4");

    EXPECT_EQ(fixture.eval("tiltéstöröl(true, 'nincs')").value, "false");
    EXPECT_EQ(fixture.eval("tiltéstöröl(true)").error, "Hibás a paraméterek száma! (tiltéstöröl)");
    EXPECT_EQ(fixture.eval("tiltéstöröl(true, 'F2', 1)").code, -1);

    // While a collection list is active the field is listed instead of cleared.
    std::vector<FieldIndex> collected;
    fixture.context.collectionList = &collected;
    // Two calls naming F2 in different case list the field only once.
    fixture.eval("tiltéstöröl(true, 'F2') és tiltéstöröl(true, 'f2')");
    EXPECT_EQ(fixture.form.FieldById(2).value, "4");
    EXPECT_EQ(collected, std::vector<FieldIndex>{*fixture.form.FindFieldById(2)});
}

// The first argument goes into instance 0 and is also returned. The field's own value keeps
// showing instance 1.
TEST(FirstDynamicInstance, WritesInstanceZero) {
    CalcFixture fixture;
    EXPECT_EQ(fixture.eval("első_dlap(7, 1, 'F20')").value, "7");
    EXPECT_EQ(fixture.form.FieldById(20).instances, (std::vector<std::string>{"7", "2", "3"}));
    EXPECT_EQ(fixture.form.FieldById(20).value, "2");  // instance 1 is shown
    EXPECT_EQ(fixture.eval("első_dlap(m4, 0, 'F20')").value, "0");
    EXPECT_EQ(fixture.form.FieldById(20).instances[0], "0");
    EXPECT_EQ(fixture.eval("első_dlap(1, 1, 'nincs')").error,
              "Nincs ilyen nincs azónosítójú mezö !!!");
}

}  // namespace
}  // namespace zeno::calc::test
