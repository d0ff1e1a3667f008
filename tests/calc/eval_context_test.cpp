// The evaluation context: named variables, field groups and intervals, dynamic pages and
// din_lap_kapcsol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calc_messages.h"
#include "calc/field_groups.h"
#include "calc_test_support.h"

namespace zeno::calc::test {
namespace {

using text::W;

// ---- named variables ----

TEST(NamedVariables, AreEvaluatedOnEveryReferenceAndMayReferToEachOther) {
    CalcFixture fixture;
    // brutto refers to netto and kulcs, which are only added after it; the references still
    // resolve once CompileNamedVariables has run.
    fixture.context.AddNamedVariable("brutto", "2", "netto * (1 + kulcs / 100)");
    fixture.context.AddNamedVariable("netto", "2", "m1 * 10");
    // Registered as "KULCS" but referred to as "kulcs" in brutto: variable names match regardless
    // of case, as "Brutto" below also shows.
    fixture.context.AddNamedVariable("KULCS", "2", W("áfa"));
    fixture.context.AddNamedVariable("nev", "3", "m5 + '!'");
    // Field m14 holds "12a", so this variable fails the number test and its error text reaches
    // whatever refers to it.
    fixture.context.AddNamedVariable("rossz", "2", "m14 + 1");
    fixture.context.CompileNamedVariables();

    // Traced: netto = m1 * 10 = 10 * 10 = 100, kulcs = áfa = 27, so brutto = 100 * (1 + 27 / 100)
    // = 127.
    EXPECT_EQ(fixture.eval("brutto").value, "127");
    fixture.form.FieldById(1).value = "20";  // no caching between evaluations
    // With m1 = 20: netto = 200 and brutto = 200 * 1.27 = 254. This is only right if the new field
    // value is read again.
    EXPECT_EQ(fixture.eval("Brutto").value, "254");
    EXPECT_EQ(fixture.eval("nev").value, "§abc!");
    // A failing variable passes its own error text to the referencing node.
    EXPECT_EQ(fixture.eval("rossz * 2").error, "Nem numerikus típus!12a");

    // Names starting with "m" are named variables first, field references only otherwise.
    EXPECT_EQ(fixture.eval("m2").value, "3");
    // Once a named variable "M2" exists, "m2" no longer reads field 2 (value 3) but this variable
    // (99).
    fixture.context.AddNamedVariable("M2", "2", "99");
    // Although it starts with "m", mérleg is a named variable. Its m2 now means the variable
    // above, so it gives 99 + 1 = 100.
    fixture.context.AddNamedVariable(W("mérleg"), "2", "m2 + 1");
    // Compiled again so that the two variables added after the first compile take part.
    fixture.context.CompileNamedVariables();
    EXPECT_EQ(fixture.eval("m2").value, "99");
    EXPECT_EQ(fixture.eval("mérleg").value, "100");
}

TEST(NamedVariables, SpecialVariablesGiveTheirStoredValueAsANumber) {
    CalcFixture fixture;
    // AddNamedVariable returns the stored entry, so its values can be set directly. The result 7
    // shows that the stored "6" is read, not the formula m20, which would give 2 + 1 = 3.
    TKepletAdatok& sum = fixture.context.AddNamedVariable("$sum_f20", "2", "m20");
    sum.values = {"6"};
    // The stored text "abc" sits under type code "2", so the variable node rejects it as
    // non-numeric.
    TKepletAdatok& first = fixture.context.AddNamedVariable("$first_f5", "2", "m5");
    first.values = {"abc"};
    fixture.context.CompileNamedVariables();
    EXPECT_EQ(fixture.eval("$sum_f20 + 1").value, "7");
    // Code 2 whatever the text: a text fails the number test of the variable node.
    EXPECT_EQ(fixture.eval("$first_f5").error, "Nem numerikus típus!abc");
}

TEST(NamedVariables, SelfReferenceGivesAnErrorValueNotACrash) {
    CalcFixture fixture;
    // Direct self-reference: onmaga needs onmaga.
    fixture.context.AddNamedVariable("onmaga", "2", "onmaga + 1");
    // egyik → masik → harmadik → egyik is a three-step cycle. The error names the variable that is
    // met a second time, which is the one evaluation started from: egyik for "egyik + 1", masik
    // for "masik".
    fixture.context.AddNamedVariable("egyik", "2", "masik * 2");
    fixture.context.AddNamedVariable("masik", "2", "harmadik + 1");
    fixture.context.AddNamedVariable("harmadik", "2", "egyik - 1");
    // jo itself is never re-entered, so the error names onmaga, where the cycle closes.
    fixture.context.AddNamedVariable("jo", "2", "onmaga");
    // feltetel refers to itself only while m1 > 0. The fixture starts with m1 = 10, so that branch
    // is taken.
    fixture.context.AddNamedVariable("feltetel", "2", "ha(m1 > 0, feltetel, 5)");
    fixture.context.CompileNamedVariables();

    const Outcome direct = fixture.eval("onmaga");
    EXPECT_EQ(direct.code, -1);
    EXPECT_EQ(direct.error, "A változó önmagára hivatkozik! (onmaga)");
    const Outcome cycle = fixture.eval("egyik + 1");
    EXPECT_EQ(cycle.code, -1);
    EXPECT_EQ(cycle.error, "A változó önmagára hivatkozik! (egyik)");
    EXPECT_EQ(fixture.eval("masik").error, "A változó önmagára hivatkozik! (masik)");
    EXPECT_EQ(fixture.eval("jo").error, "A változó önmagára hivatkozik! (onmaga)");

    // Through "ha" the chosen branch's failure gives no error text, but still a failure.
    EXPECT_EQ(fixture.eval("feltetel").code, -1);
    // The guards are released: once the condition breaks the cycle the variable evaluates.
    fixture.form.FieldById(1).value = "0";
    // With m1 = 0 the else branch 5 is chosen. This would still fail if the cycle guard set by the
    // earlier failing evaluation had stayed in place.
    EXPECT_EQ(fixture.eval("feltetel").value, "5");
}

TEST(NamedVariables, ALongChainEndsInAnErrorValueWithinTheStack) {
    CalcFixture fixture;
    // v_i = v_(i+1) + 1 and v4999 = 1, so v_i = 5000 - i. v0 would need a 5000-deep chain of
    // variable evaluations.
    constexpr int kChain = 5000;
    for (int i = 0; i < kChain; ++i) {
        fixture.context.AddNamedVariable("v" + std::to_string(i), "2",
                                         i + 1 < kChain ? "v" + std::to_string(i + 1) + "+1" : "1");
    }
    fixture.context.CompileNamedVariables();
    const Outcome chain = fixture.eval("v0");
    EXPECT_EQ(chain.code, -1);
    // The chain is cut at the depth limit with the same text as an over-deep formula, rather than
    // exhausting the stack.
    EXPECT_EQ(chain.error, text::toUtf8(msg::TooDeep()));
    // v4900 = 5000 - 4900 = 100, reached through a chain of 100 variables.
    EXPECT_EQ(fixture.eval("v4900").value, "100");  // a shorter chain evaluates
}

TEST(NamedVariables, VariablesDoublingEachOtherAreBoundedNotHung) {
    CalcFixture fixture;
    // v40 would take 2^40 evaluations.
    fixture.context.AddNamedVariable("v0", "2", "1");
    for (int i = 1; i <= 40; ++i) {
        const std::string previous = "v" + std::to_string(i - 1);
        // v_i = v_(i-1) + v_(i-1) = 2^i. Evaluating v_i takes 2^(i+1) - 1 variable evaluations:
        // 2047 for v10 and about 2.2 * 10^12 for v40.
        fixture.context.AddNamedVariable("v" + std::to_string(i), "2", previous + "+" + previous);
    }
    fixture.context.CompileNamedVariables();
    // 2^10 = 1024, within the per-reference evaluation count.
    EXPECT_EQ(fixture.eval("v10").value, "1024");
    // v40 runs past the count and stops with an error value instead of running for hours.
    const Outcome bounded = fixture.eval("v40 + 1");
    EXPECT_EQ(bounded.code, -1);
    EXPECT_EQ(bounded.error, "Túl sok változó kiértékelése egy hivatkozáshoz!");
    // Every reference from the formula starts its own count.
    EXPECT_EQ(fixture.eval("v10 + v10 + v10").value, "3072");
}

TEST(NamedVariables, NilAndZerusExistInEveryLoadedAlgorithm) {
    CalcFixture fixture;
    fixture.context.AddNamedVariable("sajat", "2", "1");
    fixture.context.CompileNamedVariables();
    // ResetForLoad drops the variables of the previous algorithm but keeps nil and zérus.
    fixture.context.ResetForLoad();
    EXPECT_EQ(fixture.context.FindNamedVariable("sajat"), nullptr);
    ASSERT_NE(fixture.context.FindNamedVariable("NIL"), nullptr);
    // Lookups ignore case: "NIL", "nil" and "ZÉRUS" all find the built-in entries.
    EXPECT_EQ(fixture.context.FindNamedVariable("nil")->typeCode, "2");
    EXPECT_EQ(fixture.context.FindNamedVariable(W("ZÉRUS"))->values,
              std::vector<std::string>{"0.000000000"});
    EXPECT_TRUE(fixture.context.IsVariableName("nil"));
    EXPECT_TRUE(fixture.context.IsVariableName("m"));
    // Once reset, a dropped name no longer counts as a variable name, while the built-in names and
    // "m" still do.
    EXPECT_FALSE(fixture.context.IsVariableName("sajat"));
}

TEST(FieldValues, MapByDataType) {
    CalcFixture fixture;
    auto& zeroField = fixture.form.FieldById(12);
    // Field 12 is an _NZ field that is still empty, so it reads "0".
    EXPECT_EQ(fixture.eval("m12").value, "0");
    zeroField.value = "0";  // the user typed 0 into the _NZ field
    // An entered zero in an _NZ field reads as "0.0000000", which keeps it apart from an empty
    // field.
    EXPECT_EQ(fixture.eval("m12").value, "0.0000000");
    zeroField.nz = false;
    // Without the nz flag the same entered zero reads as plain "0".
    EXPECT_EQ(fixture.eval("m12").value, "0");

    auto& checkbox = fixture.form.FieldById(6);
    for (const auto& [stored, read] : std::vector<std::pair<std::string, std::string>>{
             {"X", "true"}, {"x", "false"}, {"", "false"}, {"igen", "false"}}) {
        checkbox.value = stored;
        EXPECT_EQ(fixture.eval("m6").value, read) << stored;
    }
    // "m-" is returned while no target field has been set; once a target is set, its field
    // reference is returned.
    EXPECT_EQ(fixture.context.CurrentTarget(), "m-");
    fixture.context.SetCurrentTarget(fixture.form.FindFieldById(14));
    EXPECT_EQ(fixture.context.CurrentTarget(), "m14");
}

TEST(FieldValues, AFormlessContextKnowsNoFields) {
    FunctionDispatcher functions;
    // A context without a form: every field reference is unknown and every group resolves to no
    // members.
    EvalContext context(nullptr, functions);
    TKif kif("m12 + 1", context);
    kif.Evaluate(context);
    EXPECT_EQ(text::toUtf8(kif.Error()), "Ismeretlen változó! (m12)");
    EXPECT_TRUE(context.ResolveGroup("[01]_a", GroupKind::Column).members.empty());
}

// ---- groups and intervals ----

TEST(Intervals, ParseIntoTheirItems) {
    // One interval text, the expected items joined by commas, and the expected error text; an
    // empty items string goes with an error.
    struct Case {
        const char* text;
        const char* items;  // joined by commas
        const char* error;  // UTF-8
    };
    // Rules shown by the cases: "a..b" expands to a through b and needs a < b; ";" separates
    // items; the text must end in "]"; each item must be a number between 0 and 65535; at most
    // 65536 items in total. On any error the item list is empty.
    const std::vector<Case> cases = {
        {"1..3;5]", "1,2,3,5", ""},
        {" 1 .. 3 ; 5 ] ", "1,2,3,5", ""},
        {"7]", "7", ""},
        {"2;2;1]", "2,2,1", ""},  // order and duplicates kept
        {"3..3]", "", "A(z) 3..3 rossz az intevallum határa !"},
        {"5..3]", "", "A(z) 5..3 rossz az intevallum határa !"},
        {"1..3", "", "Az intervallum NEM ]-vel végződik !"},
        {"", "", "Az intervallum NEM ]-vel végződik !"},
        {"1..2..3]", "", "Az intervallum nem feldolgozható 1..2..3 !"},
        {"a]", "", "A(z) a nem szám az intevallumban  !"},
        {"1..x]", "", "A(z) x nem szám az intevallumban  !"},
        {"1;;2]", "", "A(z)  nem szám az intevallumban  !"},
        {"]", "", "A(z)  nem szám az intevallumban  !"},
        // Rows and columns are field identifiers: the range is capped.
        {"1..2000000000]", "",
         "A(z) 2000000000 kívül esik az intervallum megengedett tartományán (0..65535) !"},
        {"-1]", "", "A(z) -1 kívül esik az intervallum megengedett tartományán (0..65535) !"},
        {"0..65535;1]", "", "Az intervallum több mint 65536 elemet tartalmaz !"},
    };
    for (const Case& c : cases) {
        const IntervalResult result = ParseInterval(c.text);
        EXPECT_EQ(result.Joined(), c.items) << c.text;
        EXPECT_EQ(text::toUtf8(result.error), c.error) << c.text;
    }
    // The full range 0..65535 gives exactly 65536 items, the largest interval accepted.
    EXPECT_EQ(ParseInterval("0..65535]").items.size(), 65536u);
}

TEST(FieldGroups, NamesFollowPageColumnAndRow) {
    // PageGroupId replaces "-", "(", ")", "*", "+", "/", "[" and "]" each with "_".
    EXPECT_EQ(PageGroupId("01-02"), "01_02");
    EXPECT_EQ(PageGroupId("a(b)*c+d/e[f]g"), "a_b__c_d_e_f_g");
    EXPECT_EQ(ColumnLetters(1), "A");
    EXPECT_EQ(ColumnLetters(26), "Z");
    // Columns past 26 take the letter of (n - 1) % 26 and the suffix (n - 1) / 26: 27 → 26 % 26 =
    // 0, "A", and 26 / 26 = 1, so "A1". 53 → 52 % 26 = 0 and 52 / 26 = 2, giving "A2".
    EXPECT_EQ(ColumnLetters(27), "A1");
    EXPECT_EQ(ColumnLetters(28), "B1");
    EXPECT_EQ(ColumnLetters(53), "A2");
    EXPECT_EQ(GroupName("01-02", GroupKind::Column, 27), "[01_02]_A1");
    // Row numbers are padded to three digits; longer ones such as 1234 are kept whole.
    EXPECT_EQ(GroupName("01-02", GroupKind::Row, 5), "[01_02]_005");
    EXPECT_EQ(GroupName("01-02", GroupKind::Row, 1234), "[01_02]_1234");
    // Column 0 has no letters, so no group name is built.
    EXPECT_EQ(GroupName("01-02", GroupKind::Column, 0), "");
}

// Page "01-02": column 27 rows 1..18 (fields 118 down to 101, so _ID order differs from row
// order), and row 5 with columns 1..3; page "03/B": column 1 rows 1..2.
class GroupForm : public ::testing::Test {
  protected:
    // The page indexes used by add() follow the order of AddPage: 0 for "01-02" and 1 for "03/B".
    GroupForm() {
        form.AddPage({"01-02", "01-02", false, 1, 0, -1});
        form.AddPage({"03/B", "03/B", false, 1, 0, -1});
        // Row r of column 27 (group "A1") gets id 119 - r: row 1 is m118 and row 18 is m101, so
        // sorting by id would reverse the rows.
        for (int row = 1; row <= 18; ++row) add(119 - row, 0, row, 27);
        // Ids 201..203 fill row 5, columns 1..3. Field 114 (row 5, column 27) also lies in row 5,
        // so that row has four members.
        for (int column = 1; column <= 3; ++column) add(200 + column, 0, 5, column);
        add(301, 1, 1, 1);
        add(302, 1, 2, 1);
        add(303, 1, 0, 1);  // row 0: in no row group
    }

    // Every other member of the field keeps its default value.
    void add(int id, PageIndex page, int row, int column) {
        MemoryForm::Field field;
        field.id = id;
        field.page = page;
        field.row = row;
        field.column = column;
        form.AddField(field);
    }

    // Returns the members' references in the order the group gives them, so order is checked
    // together with content.
    std::vector<std::string> references(const GroupResult& result) const {
        std::vector<std::string> out;
        for (const GroupMember& member : result.members) out.push_back(member.reference);
        return out;
    }

    MemoryForm form;
};

TEST_F(GroupForm, ColumnGroupsSortMembersByRow) {
    // The key of each member is its row: the first member, m118, has key 1.
    const GroupResult all = ResolveGroup(form, "[01_02]_A1", GroupKind::Column);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.members.size(), 18u);
    EXPECT_EQ(all.members.front().reference, "m118");
    EXPECT_EQ(all.members.front().key, 1);
    EXPECT_EQ(all.members.back().reference, "m101");

    // The leading "$" is dropped and "a1" matches "A1" regardless of case. Items 1..3 and 5 pick
    // m118, m117, m116 and m114.
    const GroupResult some = ResolveGroup(form, "$[01_02]_a1[1..3;5]", GroupKind::Column);
    EXPECT_EQ(references(some), (std::vector<std::string>{"m118", "m117", "m116", "m114"}));
    EXPECT_EQ(references(ResolveGroup(form, "[03_b]_a", GroupKind::Column)),
              (std::vector<std::string>{"m303", "m301", "m302"}));  // row 0 sorts first
}

TEST_F(GroupForm, RowGroupsSortMembersByColumn) {
    // Columns 1, 2, 3 and 27 give m201, m202, m203 and then m114.
    EXPECT_EQ(references(ResolveGroup(form, "[01_02]_005", GroupKind::Row)),
              (std::vector<std::string>{"m201", "m202", "m203", "m114"}));
    EXPECT_EQ(references(ResolveGroup(form, "[01_02]_005[2;3]", GroupKind::Row)),
              (std::vector<std::string>{"m202", "m203"}));
    // "$" is only dropped from column groups.
    EXPECT_TRUE(ResolveGroup(form, "$[01_02]_005", GroupKind::Row).members.empty());
    // The row part must be padded to "005"; "5" names no group.
    EXPECT_TRUE(ResolveGroup(form, "[01_02]_5", GroupKind::Row).members.empty());
}

TEST_F(GroupForm, AnIntervalMustMatchTheMembers) {
    // The page has 18 rows, so an interval up to 20 does not fit. The whole group is refused with
    // empty members and the full group text in the error.
    const GroupResult tooLong = ResolveGroup(form, "[01_02]_A1[1..20]", GroupKind::Column);
    EXPECT_TRUE(tooLong.members.empty());
    EXPECT_EQ(
        text::toUtf8(tooLong.error),
        "Intervallum megadási hiba : Ellenőrizze az intervallum határait ! [01_02]_A1[1..20]");
    EXPECT_EQ(text::toUtf8(ResolveGroup(form, "[01_02]_a1[1..3", GroupKind::Column).error),
              "Az intervallum NEM ]-vel végződik !");
    // The interval must give exactly one item per member it selects; a repeated 1 gives two items
    // for one member and fails.
    EXPECT_FALSE(
        ResolveGroup(form, "[01_02]_a1[1;1]", GroupKind::Column).ok());  // one member, two items
    // Item 18 is the last row, so this fits.
    EXPECT_TRUE(ResolveGroup(form, "[01_02]_a1[18]", GroupKind::Column).ok());
}

TEST_F(GroupForm, SeparatorsCanBeIgnoredInColumnGroups) {
    // Without the separator flag, "03/b" does not match the page written as "03_b" in group names.
    EXPECT_TRUE(ResolveGroup(form, "[03/b]_a", GroupKind::Column).members.empty());
    EXPECT_EQ(ResolveGroup(form, "[03_b]_a", GroupKind::Column, true).members.size(), 3u);
    // With the flag set, "[03_b]-_a" also finds the page's three column fields.
    EXPECT_EQ(ResolveGroup(form, "[03_b]-_a", GroupKind::Column, true).members.size(), 3u);
}

// ---- dynamic pages ----

TEST(DynamicPages, EvalInstanceSelectsTheInstanceRead) {
    CalcFixture fixture;
    // evalInstance -1 reads the instance on show, whose m20 is 2.
    EXPECT_EQ(fixture.eval("m20").value, "2");  // the instance shown
    fixture.form.PageAt(1).evalInstance = 2;
    // Instances are counted from 0: instance 2 is the third, whose m20 is 3 (instance 0 holds 1,
    // as the later tests show).
    EXPECT_EQ(fixture.eval("m20").value, "3");
    fixture.form.PageAt(1).evalInstance = 7;  // beyond the instances: empty
    // An index past the last instance reads as an empty field, i.e. "0".
    EXPECT_EQ(fixture.eval("m20").value, "0");
}

TEST(DynamicPages, DinLapKapcsolWalksEveryInstanceCombination) {
    CalcFixture fixture;
    fixture.form.PageAt(2).evalInstance = 2;  // restored afterwards, as -1 is
    // m20 in 1, 2, 3 and m30 in 10, 20, 30, 40: pairs with m20 * 10 < m30.
    const Outcome count = fixture.eval("din_lap_kapcsol(számol(m20 * 10 < m30))");
    EXPECT_EQ(fixture.calls, 12);
    // The result is a number (code 2): the count of combinations whose condition was true.
    EXPECT_EQ(count.code, 2);
    EXPECT_EQ(count.value, "6");  // 1: 20, 30, 40; 2: 30, 40; 3: 40
    // Both pages get back the evalInstance they had before the call: -1 for page 1 and 2 for page
    // 2.
    EXPECT_EQ(fixture.form.EvalInstance(1), -1);
    EXPECT_EQ(fixture.form.EvalInstance(2), 2);
}

TEST(DynamicPages, DinLapKapcsolLeavesOutThePageOfTheFieldBeingComputed) {
    CalcFixture fixture;
    // The target field m20 lies on page 1, so that page stays at the instance being computed and
    // only page 2 is walked.
    fixture.context.SetCurrentTarget(fixture.form.FindFieldById(20));
    fixture.form.PageAt(1).evalInstance = 0;  // the instance being computed: m20 = 1
    // With m20 = 1, only m30 = 20, 30 and 40 satisfy 10 < m30, giving 3 of the 4 combinations.
    EXPECT_EQ(fixture.eval("din_lap_kapcsol(számol(m20 * 10 < m30))").value, "3");
    EXPECT_EQ(fixture.calls, 4);
    EXPECT_EQ(fixture.form.EvalInstance(1), 0);
    EXPECT_EQ(fixture.form.EvalInstance(2), -1);
}

TEST(DynamicPages, DinLapKapcsolRestoresEvalInstanceOnEveryExit) {
    CalcFixture fixture;
    fixture.form.PageAt(1).evalInstance = 1;
    // A failing condition, a nested call, a call with a wrong argument count, a static field.
    for (const char* formula :
         {"din_lap_kapcsol(m20 + m30 + hibás_fv() > 0)",
          "din_lap_kapcsol(din_lap_kapcsol(m20 < m30) > 1)", "din_lap_kapcsol(m20, m30)",
          "din_lap_kapcsol()", "din_lap_kapcsol(m1 > 0)"}) {
        fixture.eval(formula);
        EXPECT_EQ(fixture.form.EvalInstance(1), 1) << formula;
        EXPECT_EQ(fixture.form.EvalInstance(2), -1) << formula;
    }
    // The condition fails in every combination because hibás_fv fails, so no combination counts:
    // 0.
    EXPECT_EQ(fixture.eval("din_lap_kapcsol(m20 + m30 + hibás_fv() > 0)").value, "0");
    // The outer call walks the pages of the inner call's fields too: 12 combinations, each
    // with 12 true inner combinations.
    EXPECT_EQ(fixture.eval("din_lap_kapcsol(din_lap_kapcsol(m20 < m30) > 1)").value, "12");
    // m1 lies on no dynamic page, so there is one combination; 10 > 0 makes the count 1.
    EXPECT_EQ(fixture.eval("din_lap_kapcsol(m1 > 0)").value, "1");
    EXPECT_EQ(fixture.eval("din_lap_kapcsol(m20, m30)").error,
              "Hibás a paraméterek száma! (din_lap_kapcsol)");
}

TEST(DynamicPages, DinLapKapcsolRefusesTooManyCombinations) {
    CalcFixture fixture;
    // Two such pages with 1001 instances each give 1001 * 1001 = 1002001 combinations, more than
    // the limit allows.
    MemoryForm::Page big{"99", "99", true, 1001, 0, -1};
    const PageIndex first = fixture.form.AddPage(big);
    const PageIndex second = fixture.form.AddPage(big);
    MemoryForm::Field field;
    field.id = 900;
    field.page = first;
    fixture.form.AddField(field);
    field.id = 901;
    field.page = second;
    fixture.form.AddField(field);
    const Outcome refused = fixture.eval("din_lap_kapcsol(számol(m900 = m901))");
    EXPECT_EQ(refused.error, "Túl sok lap-példány kombináció (din_lap_kapcsol) !");
    // The call is refused before any condition runs: számol is never called.
    EXPECT_EQ(fixture.calls, 0);

    // Nested calls multiply their combinations: 12^4 walks of the innermost condition.
    CalcFixture nested;
    // Four nested calls, each over the same 12 combinations, need 12^4 = 20736 walks of the
    // innermost condition. A limit of 20000 refuses the innermost call in every outer combination.
    nested.context.limits.instanceCombinations = 20000;
    const char* formula =
        "din_lap_kapcsol(din_lap_kapcsol(din_lap_kapcsol(din_lap_kapcsol(számol(m20<m30))>0)>0)>0)";
    EXPECT_EQ(nested.eval(formula).value,
              "0");  // the innermost call is refused: every condition fails
    EXPECT_EQ(nested.calls, 0);
    // At exactly 20736 the nesting fits. Every pair has m20 < m30 (1..3 against 10..40), so each
    // level counts all 12 combinations and each "> 0" holds.
    nested.context.limits.instanceCombinations = 20736;
    EXPECT_EQ(nested.eval(formula).value, "12");
    EXPECT_EQ(nested.calls, 20736);
    // After all the nested walks both pages are back at -1.
    EXPECT_EQ(nested.form.EvalInstance(1), -1);
    EXPECT_EQ(nested.form.EvalInstance(2), -1);
}

}  // namespace
}  // namespace zeno::calc::test
