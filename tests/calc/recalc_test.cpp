// The algorithm object over a small in-memory form: loading, the dependency map and its order,
// computing targets (conversion, zero rule, nil/zérus), recalculation after a change, the
// dynamic-page specials, page rules, cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "calc/algorithm_file.h"
#include "calc/algorithm_object.h"
#include "calc/algorithm_source.h"
#include "calc/dependency_map.h"
#include "calc/eval_context.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "calc/memory_form.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;
using Type = TDataType;

// Text of the error message the algorithm object shows when it meets a cycle or too deep a
// propagation.
const std::string kCycle = "Kör a kiértékelésben !!!";

// A form, the function library (with jel(name, x): logs name, returns x), an evaluation context
// and the algorithm object; fields are added before Load.
class Engine {
  public:
    // Page 0 is "01" and page 1 is "04", flagged true. Page 1 is the one whose fields carry
    // instances in the tests.
    Engine() {
        RegisterBuiltinFunctions(functions);
        // jel is registered after the built-ins and captures this, so its log lands in this
        // engine's member.
        functions.Register("jel", "(string1,num2)", "SN",
                           [this](EvalContext&, const FunctionCall& call, std::string& result) {
                               // The log gets argument 1 without its § prefix, and argument 2
                               // becomes the numeric result, so jel records its evaluation order
                               // while passing its value through.
                               log.emplace_back(call.Bare(1));
                               return NumberResult(call.Number(2), result);
                           });
        form.AddPage({"01", "01", false, 1, 0, -1});
        form.AddPage({"04", "04", true, 3, 0, -1});
    }

    // The vid defaults to "f<id>". Formulas still reach the field as m<id>, and the vid matters
    // only where a special variable or rule names it.
    void Add(int id, Type type, std::string value = {}, PageIndex page = 0, std::string vid = {}) {
        MemoryForm::Field field;
        field.id = id;
        field.vid = vid.empty() ? "f" + std::to_string(id) : vid;
        field.dataType = type;
        field.page = page;
        field.value = std::move(value);
        form.AddField(field);
    }
    // Loads a source (UTF-8) through the file's bytes.
    void Load(const std::string& source) {
        // The "FormId=T" header precedes every source. The parsed content is written to file bytes
        // and loaded from those bytes, so each test also exercises the file round trip. A failing
        // ASSERT returns from Load without loading anything.
        const ReadValue<AlgorithmFile> content = ReadAlgorithmSource("FormId=T\n" + source);
        ASSERT_TRUE(content.ok) << text::toUtf8(content.message);
        std::string problem, bytes;
        ASSERT_TRUE(WriteAlgorithmFile(content.value, bytes, problem));
        ASSERT_TRUE(algorithm.LoadAlgorithmBytes(bytes, "T", "t.alg"));
    }
    std::string Value(int id) { return text::toUtf8(form.FieldById(id).value); }
    std::vector<std::string> Instances(int id) { return form.FieldById(id).instances; }
    std::optional<FieldIndex> Index(int id) { return form.FindFieldById(id); }
    // Collects the shown messages of kind "error" in the order they were shown, converted to
    // UTF-8.
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const std::string& t : messages.texts("error")) out.push_back(text::toUtf8(t));
        return out;
    }
    // Shows an instance of a dynamic page the way the form does: the fields take its values.
    bool Show(PageIndex page, int instance) {
        form.PageAt(page).currentInstance = instance;
        for (FieldIndex f = 0; f < form.FieldCount(); ++f) {
            if (form.FieldPage(f) == page)
                form.FieldById(form.FieldId(f)).value = form.ReadFieldInstance(instance, f);
        }
        return true;
    }

    // Members are initialized in declaration order, and each later one is built from earlier ones:
    // the dispatcher from messages, the context from form, functions and messages, and the
    // algorithm from the context. Reordering them would pass objects not yet constructed.
    MemoryForm form;
    RecordingInteraction messages;
    FunctionDispatcher functions{&messages};
    EvalContext context{&form, functions, &messages};
    TAlgoritmus algorithm{context, &messages};
    std::vector<std::string> log;
};

TEST(Recalc, CalculatedFieldConversionAndZeroRule) {
    struct Case {
        std::string formula;  // Windows-1250
        Type type;
        bool isFloat;
        const char* m10;
        const char* m11;
        const char* before;  // the target's value before
        const char* expected;
    };
    // Worked examples: two empty operands give an empty result, while "+ 0" gives "0". 5-5 gives
    // "0", but the same inputs through "m10-m11-0" clear a previous 9 to "". nil clears the target
    // and zérus writes "0". 2.5 and -2.5 round to 3 and -3. 10/4 gives 3 unless the target is
    // float (2.5). A logical true writes "X", and false clears a previous "X".
    const std::vector<Case> cases = {
        {"m10+m11", Type::dtMoney, false, "", "", "", ""},
        {"m10+m11", Type::dtMoney, false, "0", "", "", "0"},
        {"m10-m11", Type::dtMoney, false, "5", "5", "", "0"},
        {"m10+m11 + 0", Type::dtMoney, false, "", "", "", "0"},
        {"m10-m11-0", Type::dtMoney, false, "5", "5", "9", ""},
        {"ha(m10>0, nil, m10)", Type::dtMoney, false, "3", "", "7", ""},
        {W("ha(m10>0, zérus, m10)"), Type::dtMoney, false, "3", "", "", "0"},
        {"2.5", Type::dtMoney, false, "", "", "", "3"},
        {"-2.5", Type::dtSMoney, false, "", "", "", "-3"},
        {"m10/4", Type::dtNums, false, "10", "", "", "3"},
        {"m10/4", Type::dtMoney, true, "10", "", "", "2.5"},
        {"m10>0", Type::dtLogical, false, "1", "", "", "X"},
        {"m10>0", Type::dtLogical, false, "", "", "X", ""},
        {"\"abc\"", Type::dtAll, false, "", "", "", "abc"},
    };
    // A new engine per case keeps fields, messages and the loaded source separate.
    for (const Case& c : cases) {
        Engine e;
        e.Add(10, Type::dtMoney, c.m10);
        e.Add(11, Type::dtMoney, c.m11);
        // The target is added by hand because Add cannot set isFloat or a prior value.
        MemoryForm::Field target;
        target.id = 20;
        target.vid = "cel";
        target.dataType = c.type;
        target.isFloat = c.isFloat;
        target.value = c.before;
        e.form.AddField(target);
        // The formula is kept in Windows-1250 and converted back to UTF-8, since Load expects
        // UTF-8 source.
        e.Load(std::string("Calc=20\n= ") + text::toUtf8(c.formula) + "\n");
        e.algorithm.ComputeTarget("m20");
        EXPECT_EQ(e.Value(20), c.expected)
            << text::toUtf8(c.formula) << " m10=" << c.m10 << " m11=" << c.m11;
        EXPECT_TRUE(e.Errors().empty()) << text::toUtf8(c.formula);
    }
}

// The sections are listed as 5, 4, 3, 6, not in dependency order, so the order must come from the
// dependency map. Changing m1 gives m3=5, m4=10, m5=15, each computed once. m6 is not touched, as
// the jel log shows.
TEST(Recalc, AfterAFieldChangeOnlyTransitiveDependantsOnceInOrder) {
    Engine e;
    for (int id = 1; id <= 6; ++id) e.Add(id, Type::dtMoney);
    // m5 depends on m3 directly and through m4; m6 does not depend on m1.
    e.Load(
        "Calc=5\n= jel(\"c\", m3 + m4)\nCalc=4\n= jel(\"b\", m3 * 2)\nCalc=3\n= jel(\"a\", m1 + "
        "1)\n"
        "Calc=6\n= jel(\"d\", m2)\n");
    e.form.FieldById(1).value = "4";
    e.algorithm.RecalcAfterFieldChange(*e.Index(1));
    EXPECT_EQ(e.log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(e.Value(3), "5");
    EXPECT_EQ(e.Value(4), "10");
    EXPECT_EQ(e.Value(5), "15");
    EXPECT_EQ(e.Value(6), "");
}

// The text scan finds no m2 after "&&". Changing m2 still recomputes m3, so dependencies for
// recalculation come from the compiled tree rather than from the text.
TEST(Recalc, ReferencesTheTextCutMissesComeFromTheTree) {
    Engine e;
    e.Add(1, Type::dtMoney, "1");
    e.Add(2, Type::dtMoney, "");
    e.Add(3, Type::dtLogical);
    e.Load("Calc=3\n= m1>0&&m2>0\n");
    const std::vector<std::string> textReferences = ExtractReferences("m1>0&&m2>0", e.functions);
    EXPECT_EQ(std::count(textReferences.begin(), textReferences.end(), "m2"), 0);
    e.form.FieldById(2).value = "5";
    e.algorithm.RecalcAfterFieldChange(*e.Index(2));
    EXPECT_EQ(e.Value(3), "X");
}

// In these cases names are lowercased (M1 gives m1), quoted text is skipped, and function names,
// keywords and numbers are left out. Plain names such as ado and self count as references.
TEST(Recalc, ExtractReferencesFromText) {
    Engine e;
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"m1+m2*(m3-4)/2.5", {"m1", "m2", "m3"}},
        {"ha(m1>=0,'m9 text',\"x\")", {"m1"}},
        {"M1 vagy ado xor true", {"m1", "ado"}},
        {"self<=>m2", {"self", "m2"}},
        {"round(m1,-1)", {"m1"}},
    };
    for (const auto& [formula, expected] : cases) {
        EXPECT_EQ(ExtractReferences(formula, e.functions), expected) << formula;
    }
}

// m1 and m2 depend on each other, and load records them as one cycle. m4 depends only on m3, so it
// still gets 1+1=2.
TEST(Recalc, CycleIsReportedOncePerRecalculation) {
    Engine e;
    e.Add(1, Type::dtMoney);
    e.Add(2, Type::dtMoney);
    e.Add(3, Type::dtMoney);
    e.Add(4, Type::dtMoney);
    e.Load("Calc=1\n= m2+1\nCalc=2\n= m1+1\nCalc=4\n= m3+1\n");
    ASSERT_EQ(e.algorithm.CyclesAtLoad().size(), 1u);
    EXPECT_EQ(e.algorithm.CyclesAtLoad()[0], (std::vector<std::string>{"m1", "m2"}));
    e.form.FieldById(3).value = "1";
    e.algorithm.RecalcAll(true);
    EXPECT_EQ(e.Errors(), std::vector<std::string>{kCycle});
    EXPECT_EQ(e.Value(4), "2");  // outside the cycle: still computed
    e.algorithm.RecalcAll(true);
    // Each RecalcAll reports the cycle again, so two calls leave two messages.
    EXPECT_EQ(e.Errors().size(), 2u);
    // Propagation through the cycle stops at the first target met again.
    e.messages.clear();
    e.algorithm.ComputeTarget("m1", true);
    EXPECT_EQ(e.Errors(), std::vector<std::string>{kCycle});
}

// The chain is acyclic but longer than kMaxPropagationDepth. Propagating from m1 through its
// dependants hits the depth limit and shows the cycle message anyway.
TEST(Recalc, LongPropagationChainStopsWithTheCycleMessage) {
    Engine e;
    const int length = kMaxPropagationDepth + 20;
    std::string source;
    for (int id = 1; id <= length; ++id) {
        e.Add(id, Type::dtMoney);
        if (id > 1)
            source += "Calc=" + std::to_string(id) + "\n= m" + std::to_string(id - 1) + "+1\n";
    }
    e.Load(source + "Calc=1\n= 1\n");
    e.algorithm.ComputeTarget("m1", true);
    EXPECT_EQ(e.Errors(), std::vector<std::string>{kCycle});
    // Ordered recalculation needs no propagation and computes the whole chain.
    e.messages.clear();
    e.algorithm.RecalcAll(true);
    EXPECT_TRUE(e.Errors().empty());
    // With m1=1 and each target adding 1, m<n> equals n, so the last field holds the chain length.
    EXPECT_EQ(e.Value(length), std::to_string(length));
}

// The cyclic scan the ordering replaces, for comparison.
std::vector<DependencyMap::Id> scanOrder(const DependencyMap& map,
                                         std::vector<DependencyMap::Id> remaining, bool& cycle) {
    std::vector<DependencyMap::Id> out;
    const std::size_t n = remaining.size();
    std::size_t cursor = 0, steps = 0;
    cycle = false;
    while (!remaining.empty()) {
        if (++steps > n * n) {
            cycle = true;
            break;
        }
        const DependencyMap::Id name = remaining[cursor];
        const auto& deps = map.Dependants(name);
        const bool ready = std::none_of(deps.begin(), deps.end(), [&](DependencyMap::Id d) {
            return std::find(remaining.begin(), remaining.end(), d) != remaining.end();
        });
        if (ready) {
            remaining.erase(remaining.begin() + static_cast<long>(cursor));
            out.insert(out.begin(), name);
            cursor = 0;
        } else {
            // Inside the loop remaining is not empty, so the modulo is well defined.
            cursor = (cursor + 1) % remaining.size();
        }
    }
    return out;
}

// The fixed seed makes every round reproducible. Rounds where round%3 is 0 allow self-edges and
// edges in both directions, so they may contain cycles. The other rounds only add edges from a
// lower to a higher index, so Order must report no cycle. The order and cycle flag must match the
// scan exactly.
TEST(DependencyOrder, SameChoiceAsTheCyclicScan) {
    std::mt19937 random(20240601);
    for (int round = 0; round < 200; ++round) {
        DependencyMap map;
        const int n = 2 + static_cast<int>(random() % 30);
        for (int i = 0; i < n; ++i) map.Intern("n" + std::to_string(i));
        const bool acyclic = round % 3 != 0;
        const int edges = static_cast<int>(random() % static_cast<unsigned>(2 * n));
        for (int k = 0; k < edges; ++k) {
            int a = static_cast<int>(random() % static_cast<unsigned>(n));
            int b = static_cast<int>(random() % static_cast<unsigned>(n));
            if (acyclic && a == b) continue;
            if (acyclic && a > b) std::swap(a, b);
            map.AddDependant("n" + std::to_string(a), "n" + std::to_string(b));
        }
        std::vector<DependencyMap::Id> names(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) names[static_cast<std::size_t>(i)] = i;
        std::shuffle(names.begin(), names.end(), random);
        bool scanCycle = false;
        const auto expected = scanOrder(map, names, scanCycle);
        const DependencyMap::Ordered ordered = map.Order(names, false);
        EXPECT_EQ(ordered.order, expected) << "round " << round;
        EXPECT_EQ(ordered.cycle, scanCycle) << "round " << round;
        if (acyclic) {
            EXPECT_FALSE(ordered.cycle);
        }
    }
}

TEST(DependencyOrder, CollectsDependantsDepthFirstEachOnce) {
    DependencyMap map;
    map.AddDependant("a", "b");
    map.AddDependant("a", "c");
    map.AddDependant("b", "d");
    map.AddDependant("c", "d");
    map.AddDependant("A", "B");  // same edge, other case
    // The "A"->"B" edge was folded into "a"->"b", so a still has exactly b and c.
    EXPECT_EQ(map.Dependants(map.Find("a")).size(), 2u);
    const std::vector<DependencyMap::Id> start{map.Find("a")};
    const DependencyMap::Ordered ordered = map.Order(start, true);
    std::vector<std::string> names;
    for (const auto id : ordered.order) names.push_back(map.Name(id));
    // Collected depth first: a, b, d, c. Ready names are taken by that position and each placed
    // in front: d, then b, then c, then a.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b", "d"}));
}

// $sum_<vid> adds the instances of the field with that vid: 10+20+"" is 30, so m213 is 70.
// $prev_<vid> carries the previous instance's m406. After the third instance becomes 5 the sum is
// 35, m213 is 65, and m406 runs 10, 10+20=30, 30+5=35.
TEST(Recalc, SumOverInstancesAndThePreviousInstanceChain) {
    Engine e;
    e.Add(213, Type::dtSMoney);
    e.Add(403, Type::dtMoney, "", 1, "tetel_osszeg");
    e.Add(406, Type::dtMoney, "", 1, "potlap_osszeg");
    e.form.FieldById(403).instances = {"10", "20", ""};
    e.Load(
        "Var=$sum_tetel_osszeg;number\n= 0\nVar=$prev_potlap_osszeg;number\n= 0\n"
        "Calc=213\n= 100 - $sum_tetel_osszeg\nCalc=406\n= m403 + $prev_potlap_osszeg\n");
    e.algorithm.RecalcSpecials();
    EXPECT_EQ(e.Value(213), "70");
    e.form.FieldById(403).instances[2] = "5";
    e.algorithm.RecalcAfterFieldChange(*e.Index(403));
    EXPECT_EQ(e.Value(213), "65");
    EXPECT_EQ(e.Instances(406), (std::vector<std::string>{"10", "30", "35"}));
    EXPECT_EQ(e.form.EvalInstance(1), -1);  // restored
    EXPECT_TRUE(e.Errors().empty());
}

// The showInstance hook is called for each instance. The page is left on the last one (index 2),
// and each m406 instance is twice m403's.
TEST(Recalc, AllDynamicPagesEndOnTheLastInstance) {
    Engine e;
    e.Add(403, Type::dtMoney, "", 1, "tetel_osszeg");
    e.Add(406, Type::dtMoney, "", 1, "ketszeres");
    e.form.FieldById(403).instances = {"1", "2", "3"};
    e.Load("Calc=406\n= m403 * 2\n");
    e.algorithm.hooks.showInstance = [&e](PageIndex page, int instance) {
        return e.Show(page, instance);
    };
    e.algorithm.RecalcAllDynamicPages();
    EXPECT_EQ(e.form.CurrentInstance(1), 2);
    EXPECT_EQ(e.Instances(406), (std::vector<std::string>{"2", "4", "6"}));
}

// Only targets calling utolso_lap belong to the group. It gives 1 on the last instance only, so
// m406 becomes 0, 0, 1.
TEST(Recalc, LastPageGroupOncePerInstance) {
    Engine e;
    e.Add(403, Type::dtMoney, "", 1, "tetel");
    e.Add(406, Type::dtMoney, "", 1, "utolso");
    e.Add(5, Type::dtMoney, "");
    e.Load("Calc=406\n= ha(utolso_lap(\"04\"), 1, 0) + 0\nCalc=5\n= jel(\"osszeg\", m406 * 7)\n");
    ASSERT_EQ(e.algorithm.LastPageGroup(1), std::vector<std::string>{"m406"});
    e.algorithm.RecalcLastPageGroup(1);
    EXPECT_EQ(e.Instances(406), (std::vector<std::string>{"0", "0", "1"}));
    // With propagation: the dependant follows each instance that changed.
    EXPECT_EQ(e.log, (std::vector<std::string>{"osszeg", "osszeg", "osszeg"}));
    EXPECT_EQ(e.form.EvalInstance(1), -1);
}

// The visible hook reports only field 407, so the hidden m2 (2*5=10) and m406 (per instance) are
// computed, while the visible m407 is left empty.
TEST(Recalc, HiddenFieldsOnEveryInstance) {
    Engine e;
    e.Add(1, Type::dtMoney, "2");
    e.Add(2, Type::dtMoney, "");
    e.Add(403, Type::dtMoney, "", 1, "tetel");
    e.Add(406, Type::dtMoney, "", 1, "rejtett");
    e.Add(407, Type::dtMoney, "", 1, "latszo");
    e.form.FieldById(403).instances = {"1", "2", "3"};
    e.algorithm.hooks.visible = [&e](FieldIndex f) { return e.form.FieldId(f) == 407; };
    e.Load("Calc=2\n= m1 * 5\nCalc=406\n= m403 * 10\nCalc=407\n= m403 * 100\n");
    e.algorithm.RecalcHiddenFields();
    EXPECT_EQ(e.Value(2), "10");
    EXPECT_EQ(e.Instances(406), (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(e.Instances(407), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(e.form.EvalInstance(1), -1);
}

// $first_<vid> takes the first instance, typed by the variable's declaration: text "abc" becomes
// "§abc", logical "X" becomes "true", and an empty number becomes "0".
TEST(Recalc, FirstInstanceValueIsTypedLikeAReference) {
    Engine e;
    e.Add(401, Type::dtAll, "", 1, "nev");
    e.Add(402, Type::dtLogical, "", 1, "jel");
    e.Add(403, Type::dtMoney, "", 1, "osszeg");
    e.form.FieldById(401).instances = {"abc", "", ""};
    e.form.FieldById(402).instances = {"X", "", ""};
    e.Load(
        "Var=$first_nev;text\n= 0\nVar=$first_jel;logical\n= 0\nVar=$first_osszeg;number\n= 0\n");
    e.algorithm.RecalcSpecials();
    EXPECT_EQ(text::toUtf8(e.algorithm.VariableValue("$first_nev")), "§abc");
    EXPECT_EQ(e.algorithm.VariableValue("$first_jel"), "true");
    EXPECT_EQ(e.algorithm.VariableValue("$first_osszeg"), "0");
}

// ApplyDisableRules acts on the tiltéstöröl rule: m1 is 5, so the field with vid masik is cleared
// and made read-only. RecalcConditionalAssignments then computes only m3, so m3 is 9 while jel in
// m4 and in the rule on field 3 never runs.
TEST(Recalc, DisableRulesAndConditionalAssignments) {
    Engine e;
    e.Add(1, Type::dtMoney, "5");
    e.Add(2, Type::dtMoney, "7", 0, "masik");
    e.Add(3, Type::dtMoney, "");
    e.Add(4, Type::dtMoney, "");
    e.Load(
        "FieldRules=1\n= tiltéstöröl(m1 > 0, \"masik\")\n> -\nFieldRules=3\n= jel(\"nem\", 1) > "
        "0\n> -\n"
        "Calc=3\n= feltételes_értékadás(m1 > 0, 9)\nCalc=4\n= jel(\"negy\", 4)\n");
    e.algorithm.ApplyDisableRules();
    EXPECT_EQ(e.Value(2), "");  // cleared and locked by the rule, the other rule not evaluated
    EXPECT_TRUE(e.form.FieldById(2).readOnly);
    EXPECT_TRUE(e.log.empty());
    e.algorithm.RecalcConditionalAssignments();
    EXPECT_EQ(e.Value(3), "9");
    EXPECT_TRUE(e.log.empty());  // only the conditional assignments
}

// With three instances on page 04, $lap_04@tetel_osszeg gives 3. With current instance 1,
// $osz_04@sorszam gives 2, and the sorszam instances are numbered 1 to 3. Page 09 has no dynamic
// page, so computing $lap_09@x shows an error.
TEST(Recalc, PageCountVariables) {
    Engine e;
    e.Add(403, Type::dtMoney, "", 1, "tetel_osszeg");
    e.Add(407, Type::dtNums, "", 1, "sorszam");
    e.form.PageAt(1).currentInstance = 1;
    e.Load(
        "Var=$lap_04@tetel_osszeg;number\n= 0\nVar=$osz_04@sorszam;number\n= "
        "0\nVar=$lap_09@x;number\n= 0\n");
    e.algorithm.RecalcSpecials();
    EXPECT_EQ(e.algorithm.VariableValue("$lap_04@tetel_osszeg"), "3");
    EXPECT_EQ(e.algorithm.VariableValue("$osz_04@sorszam"), "2");
    EXPECT_EQ(e.Instances(407), (std::vector<std::string>{"1", "2", "3"}));
    // An unknown page is reported each time the variable is computed.
    EXPECT_FALSE(e.Errors().empty());
    EXPECT_EQ(e.Errors().front(), "A(z) 09 lap nem dinamikus !!!");
}

// Each condition line is paired with the reason line after it, and #13 in a reason becomes a
// carriage return. RecalcAll disables page 1 because m206 is empty. The change to "X" then enables
// it with an empty reason, one call from each step.
TEST(Recalc, PageRulesEnableAndDisableWithTheReason) {
    Engine e;
    e.Add(206, Type::dtLogical);
    e.Add(203, Type::dtMoney, "5");
    e.Load("PageRules=04_eng\n= m203 > 0\n> darab\n= m206\n> nincs#13nyilatkozat\n");
    std::vector<std::tuple<PageIndex, bool, std::string>> calls;
    e.algorithm.hooks.setPageEnabled = [&calls](PageIndex page, bool enabled,
                                                const std::string& reason) {
        calls.emplace_back(page, enabled, reason);
    };
    e.algorithm.RecalcAll(false);
    e.form.FieldById(206).value = "X";
    e.algorithm.RecalcAfterFieldChange(*e.Index(206));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_tuple(1, false, std::string("nincs\rnyilatkozat")));
    EXPECT_EQ(calls[1], std::make_tuple(1, true, std::string()));
}

// With calculation handling off, the field the overwritable hook accepts keeps its typed value,
// while m3 is still computed as 4*3=12.
TEST(Recalc, WithCalculationOffAnOverwritableFieldKeepsItsValue) {
    Engine e;
    e.Add(1, Type::dtMoney, "4");
    e.Add(2, Type::dtMoney, "typed");
    e.Add(3, Type::dtMoney, "");
    e.Load("Calc=2\n= m1*2\nCalc=3\n= m1*3\n");
    e.algorithm.calcHandlingOn = false;
    e.algorithm.hooks.overwritable = [&e](FieldIndex field) { return e.form.FieldId(field) == 2; };
    e.algorithm.RecalcAll(true);
    EXPECT_EQ(e.Value(2), "typed");
    EXPECT_EQ(e.Value(3), "12");
}

// Initial values follow the declared kind: logical "false", number "0", text "§". A variable whose
// formula uses compare_am is not created, and a Calc for unknown field 999 shows an error. A Calc
// using unique_m is left out, and a rule pair using compare_am is dropped with its companion. The
// nil variable exists after load, and page rules are found regardless of case.
TEST(AlgorithmLoad, RecordsInitialValuesAndSkippedLines) {
    Engine e;
    e.Add(1, Type::dtMoney);
    e.Add(2, Type::dtMoney);
    e.Load(
        "Var=l;logical\n= m1>0\nVar=n;number\n= m1\nVar=t;text\n= \"a\"\nVar=x;number\n= "
        "compare_am(1)\n"
        "Calc=999\n= 1\nCalc=2\n= unique_m(1)\nFieldRules=1\n= compare_am(2)\n> skipped\n= m1 > "
        "0\n> kept\n"
        "PageRules=01_eng\n= true\n> -\n");
    EXPECT_EQ(e.Errors(), std::vector<std::string>{"Hiba a(z) mc$999 feltöltésénél !"});
    EXPECT_EQ(e.context.FindNamedVariable("l")->values, std::vector<std::string>{"false"});
    EXPECT_EQ(e.context.FindNamedVariable("n")->values, std::vector<std::string>{"0"});
    EXPECT_EQ(text::toUtf8(e.context.FindNamedVariable("t")->values.front()), "§");
    EXPECT_EQ(e.context.FindNamedVariable("x"), nullptr);
    EXPECT_NE(e.context.FindNamedVariable("nil"), nullptr);
    EXPECT_EQ(e.algorithm.FindCalculatedField(2), nullptr);
    ASSERT_NE(e.algorithm.FindFieldRules(1), nullptr);
    EXPECT_EQ(e.algorithm.FindFieldRules(1)->companions, std::vector<std::string>{"kept"});
    EXPECT_EQ(e.algorithm.FindPageRules("01_ENG")->values, std::vector<std::string>{"true"});
    EXPECT_TRUE(e.algorithm.HasRules());
}

// With collectDiagnostics on, the broken formula yields three lines: its text, an empty warning
// and the parenthesis error. The valid FormChecks formula adds nothing.
TEST(AlgorithmLoad, CompilationDiagnostics) {
    Engine e;
    e.Add(1, Type::dtMoney);
    e.algorithm.collectDiagnostics = true;
    e.Load("Calc=1\n= m2 + (\nFormChecks\n= m1 > 0\n");
    const auto& lines = e.algorithm.Diagnostics();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "m2 + (");
    EXPECT_EQ(lines[1], "Warning: ");
    EXPECT_EQ(text::toUtf8(lines[2]), "Error: Rossz a kifejezés zárójelezése!");
}

// Bytes that cannot be loaded make LoadAlgorithmBytes fail, remove the rules loaded before and
// show the damaged-file message. A path to a missing file still returns true from LoadAlgorithm,
// yet leaves no rules and Loaded() false.
TEST(AlgorithmLoad, RefusedOrMissingFileLeavesNoRules) {
    Engine e;
    e.Add(1, Type::dtMoney);
    e.Load("Calc=1\n= 2\n");
    ASSERT_TRUE(e.algorithm.HasRules());
    EXPECT_FALSE(e.algorithm.LoadAlgorithmBytes("M9", "T", "t.alg"));
    EXPECT_FALSE(e.algorithm.HasRules());
    EXPECT_EQ(
        e.Errors(),
        std::vector<std::string>{
            "A(z) t.alg file valószínűleg sérült !!!\rAz algoritmusokat nem lehet használni !!!"});
    e.Load("Calc=1\n= 2\n");
    EXPECT_TRUE(e.algorithm.LoadAlgorithm(
        std::filesystem::path(ZENO_SOURCE_DIR) / "nincs_ilyen" / "X.bev", "T"));
    EXPECT_FALSE(e.algorithm.HasRules());
    EXPECT_FALSE(e.algorithm.Loaded());
}

}  // namespace
}  // namespace zeno::calc
