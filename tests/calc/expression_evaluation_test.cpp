// How compiled formulas behave over several evaluations: lazy branches, the short-circuit
// switch and its scope, depth limits, and what the tree reports about itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calc_messages.h"
#include "calc/eval_line.h"
#include "calc_test_support.h"

namespace zeno::calc::test {
namespace {

using text::W;

TEST(LazyEvaluation, OnlyTheChosenBranchRuns) {
    struct Case {
        const char* formula;
        // The number of számol calls the formula must make; fewer than the argument count shows
        // which branches were skipped.
        int calls;
        const char* value;
    };
    const std::vector<Case> cases = {
        {"ha(true, számol(1), számol(2))", 1, "1"},
        {"ha(false, számol(1), számol(2))", 1, "2"},
        {"ha(számol(true), számol(1), számol(2))", 2, "1"},
        {"ha_n(számol(false), számol(1), számol(true), számol(2), számol(3))", 3, "2"},
        {"ha_n(false, számol(1), false, számol(2))", 1, "2"},  // the last condition is not tested
        {"számol(1) + számol(2)", 2, "3"},
        {"számol(true) vagy számol(false)", 1, "true"},
        {"számol(false) és számol(true)", 1, "false"},
        {"számol(false) => számol(true)", 1, "true"},
        {"számol(false) vagy számol(true)", 2, "true"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case so that each call count starts from zero.
        CalcFixture fixture;
        const Outcome got = fixture.eval(c.formula);
        EXPECT_EQ(fixture.calls, c.calls) << c.formula;
        EXPECT_EQ(got.value, c.value) << c.formula;
    }
}

TEST(ShortCircuit, ParseErrorSwitchesItOffForTheLoadedAlgorithmOnly) {
    CalcFixture first;
    CalcFixture second;
    EXPECT_EQ(first.eval("true vagy ismeretlen").value, "true");

    // A formula whose root itself fails to compile switches short-circuit evaluation off...
    TKif broken(W("ismeretlen"), first.context);
    // Compiling a formula whose root is an unknown name has switched short-circuiting off for this
    // context.
    EXPECT_FALSE(first.context.ShortCircuitOn());
    const Outcome after = first.eval("true vagy ismeretlen");
    EXPECT_EQ(after.code, -1);
    // With short-circuiting off, the right side is evaluated too, and its unknown name now fails
    // the whole formula.
    EXPECT_EQ(after.error, "Ismeretlen típus feldolgozáskor! (ismeretlen)");
    // An unbalanced parenthesis at the root switches it off as well.
    TKif unbalanced(W("(1"), second.context);
    EXPECT_FALSE(second.context.ShortCircuitOn());

    // ...for that context only, until the next algorithm loads.
    CalcFixture other;
    // A context built afterwards still short-circuits.
    EXPECT_EQ(other.eval("true vagy ismeretlen").value, "true");
    first.context.ResetForLoad();
    // ResetForLoad turns short-circuiting back on.
    EXPECT_TRUE(first.context.ShortCircuitOn());
    EXPECT_EQ(first.eval("true vagy ismeretlen").value, "true");
    // An error below the root does not count.
    TKif belowRoot(W("1+ismeretlen"), first.context);
    EXPECT_TRUE(first.context.ShortCircuitOn());
}

TEST(CompiledFormula, EvaluatesAgainWithNewValuesAndKeepsItsSource) {
    CalcFixture fixture;
    // m1 = 10 > 5 picks 'sok', and M2 reads field 2 (3). Joining a text with a number gives the
    // mixed-type warning.
    TKif kif(W("ha(m1 > 5, 'sok', 'kevés') + ' ' + M2"), fixture.context);
    EXPECT_EQ(kif.Source(), W("ha(m1 > 5, 'sok', 'kevés') + ' ' + M2"));
    // The normalised form drops spaces outside quotes and lowers names such as M2, while quoted
    // text keeps its spelling.
    EXPECT_EQ(kif.Normalised(), W("ha(m1>5,'sok','kevés')+' '+m2"));
    kif.Evaluate(fixture.context);
    EXPECT_EQ(outcomeOf(kif).value, "§sok 3");
    EXPECT_EQ(outcomeOf(kif).warning, "Különböző paraméter típusok!");

    fixture.form.FieldById(1).value = "4";
    fixture.form.FieldById(2).value = "";
    kif.Evaluate(fixture.context);
    // m1 = 4 picks 'kevés', and the emptied m2 reads as 0.
    EXPECT_EQ(outcomeOf(kif).value, "§kevés 0");

    // A failure clears the value and leaves the result code at -1, even where the node had a
    // type from an earlier evaluation.
    fixture.form.FieldById(2).value = "x";
    kif.Evaluate(fixture.context);
    // m2 = "x" is not a number, so the join fails as a whole.
    EXPECT_EQ(kif.ResultCode(), ResultType::Error);
    EXPECT_EQ(kif.Value(), "");
    EXPECT_EQ(text::toUtf8(kif.Error()), "Nem numerikus típus!x");
    TKif comparison(W("m2 > 1"), fixture.context);
    comparison.Evaluate(fixture.context);
    // A comparison over the same non-numeric field fails the same way.
    EXPECT_EQ(comparison.ResultCode(), ResultType::Error);
}

TEST(CompiledFormula, ReportsItsVariablesAndNodes) {
    CalcFixture fixture;
    TKif kif(W("ha(m1 > áfa, m2, -m3) + számol(m1, 'm9')"), fixture.context);
    std::vector<std::string> names;
    // Names are collected in source order, repeats included. The quoted 'm9' is text, not a
    // variable.
    kif.CollectVariables(names);
    EXPECT_EQ(names, (std::vector<std::string>{"m1", W("áfa"), "m2", "m3", "m1"}));

    std::vector<std::string> sources;
    kif.Root().ForEachNode(
        [&](TKifAtom& node) { sources.emplace_back(text::toUtf8(node.source)); });
    // Nodes are visited parent first, then children from left to right, each with its normalised
    // source text.
    EXPECT_EQ(sources, (std::vector<std::string>{"ha(m1>áfa,m2,-m3)+számol(m1,'m9')",
                                                 "ha(m1>áfa,m2,-m3)", "m1>áfa", "m1", "áfa", "m2",
                                                 "-m3", "m3", "számol(m1,'m9')", "m1", "'m9'"}));
    // The root is the "+" operator node. Its right operand is the számol call, whose first
    // argument is the variable m1 with field number 1.
    const auto* variable = dynamic_cast<const TKifVariable*>(
        dynamic_cast<const TKifFunction&>(*dynamic_cast<const TKifMuvelet&>(kif.Root()).right)
            .arguments[0]
            .get());
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->fieldNumber, 1);
}

// A chain a+a+...+a (left-leaning) as deep as the number of terms.
std::string sumOf(int terms) {
    // sumOf(3) is "1+1+1"; each "+1" adds one level, since the chain leans left.
    std::string formula = "1";
    for (int i = 1; i < terms; ++i) formula += "+1";
    return formula;
}

TEST(Depth, FormulasUpToTheBoundEvaluateDeeperOnesFailCleanly) {
    CalcFixture fixture;
    // A chain of exactly kMaxFormulaDepth terms still compiles and evaluates to its term count.
    TKif deepest(sumOf(kMaxFormulaDepth), fixture.context);
    EXPECT_EQ(deepest.Depth(), kMaxFormulaDepth);
    EXPECT_EQ(deepest.Evaluate(fixture.context), std::to_string(kMaxFormulaDepth));

    const std::string tooDeepText = text::toUtf8(msg::TooDeep());
    // Four ways of going one level or more past the bound: a longer sum, 5000 unary minus signs,
    // 3000 nested calls and 3000 nested parenthesised sums. Each fails with the depth error.
    for (const std::string& formula : {sumOf(kMaxFormulaDepth + 1), std::string(5000, '-') + "1",
                                       [] {
                                           std::string nested;
                                           for (int i = 0; i < 3000; ++i) nested += "számol(";
                                           return nested + "1" + std::string(3000, ')');
                                       }(),
                                       [] {
                                           std::string nested;
                                           for (int i = 0; i < 3000; ++i) nested += "(1+";
                                           return nested + "1" + std::string(3000, ')');
                                       }()}) {
        // A fresh fixture per formula, so that one failure cannot affect the next.
        CalcFixture fresh;
        TKif kif(W(formula), fresh.context);
        kif.Evaluate(fresh.context);
        EXPECT_EQ(kif.ResultCode(), ResultType::Error) << formula.substr(0, 40);
        EXPECT_EQ(text::toUtf8(kif.Error()), tooDeepText) << formula.substr(0, 40);
    }
    // Parentheses alone add no depth.
    TKif wrapped(std::string(20000, '(') + "1" + std::string(20000, ')'), fixture.context);
    // 20000 pairs of parentheses still make a depth-1 formula.
    EXPECT_EQ(wrapped.Evaluate(fixture.context), "1");
}

TEST(EvalLine, FiveTabSeparatedFieldsOnOneLine) {
    struct Case {
        const char* formula;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"1.50+0", "2\t1.5\t0\t\t"},
        {"'ab'+5", "1\t§ab5\t0\t\tKülönböző paraméter típusok!"},
        {"('a'+1)+('b'+2)",
         "1\t§a1b2\t0\t\tKülönböző paraméter típusok!\\nKülönböző paraméter típusok!\\n"},
        {"'a\tb\\c'", "1\t§a\\tb\\\\c\t0\t\t"},
        {"5/0", "2\t0\t1\t\t"},
        {"true<false", "-1\t\t1\tNem használható típus!\t"},
    };
    for (const Case& c : cases) {
        CalcFixture fixture;
        TKif kif(W(c.formula), fixture.context);
        kif.Evaluate(fixture.context);
        EXPECT_EQ(EvalLine(kif), c.line) << c.formula;
    }
    // "\r\n", "\n\r", a lone "\n" and a lone "\r" each become one "\n"; "\n\n" becomes two.
    EXPECT_EQ(EscapedField("a\r\nb\n\rc\nd\re\n\nf"), "a\\nb\\nc\\nd\\ne\\n\\nf");
}

}  // namespace
}  // namespace zeno::calc::test
