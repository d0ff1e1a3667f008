// Matrix lookups (plain and fast) and the function dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_test_support.h"

namespace zeno::calc::test {
namespace {

using text::W;

// Matrix "Kodok" (comma separated) and "Tabla" (";" separated, with blanks inside values).
class MatrixFixture : public CalcFixture {
  public:
    MatrixFixture() {
        context.Matrices().Add(
            "Kodok", {"A1,Alma,12,true", W("B2,Körte,12.5,false"), "b2,Barack,7,x", "C3,Alma,3"});
        context.Matrices().Add("tabla", {W("x; első ;1"), W("y;második;2"), W("z;Első;3")});
    }
};

// Every case builds a fresh MatrixFixture, so no lookup can leave state behind for the next one.
// The Kodok rows "B2" and "b2" differ only in case, so they separate case-sensitive from
// case-insensitive matching. The row "C3,Alma,3" has only three fields, which the too-few-fields
// case relies on.
TEST(MatrixLookup, FindsTheFirstMatchingRow) {
    // In this table, code 1 goes with §-prefixed text, 2 with a number, 3 with a logical value and
    // -1 with an error text; value is empty whenever error is set.
    struct Case {
        const char* formula;
        int code;
        const char* value;
        const char* error;
    };
    // Arguments as the cases use them: matrix name (matched in any case, e.g. 'KODOK'), a flag
    // that is true for case-sensitive matching, result column, default, then (column, value)
    // pairs. The default's kind matches the result kind: '' gives code 1, 0 gives code 2, false
    // gives code 3. With true, 'b2' finds the Barack row (7). With false, 'b2' finds the earlier
    // Körte row. The mátrixban2 form adds a separator after the default, and the mátrixban3 form
    // then adds a contains-versus-starts-with flag.
    const std::vector<Case> cases = {
        {"keresés_mátrixban('kodok', true, 2, '', 1, 'A1')", 1, "§Alma", ""},
        {"keresés_mátrixban('KODOK', true, 3, 0, 2, 'Alma')", 2, "12", ""},  // first in file order
        {"keresés_mátrixban('kodok', true, 3, 0, 2, 'Alma', 1, 'C3')", 2, "3", ""},  // every pair
        {"keresés_mátrixban('kodok', true, 3, 0, 1, 'b2')", 2, "7", ""},
        {"keresés_mátrixban('kodok', false, 2, '', 1, 'b2')", 1, "§Körte",
         ""},  // result keeps its case
        {"keresés_mátrixban('kodok', false, 2, '', 2, 'KÖRTE')", 1, "§Körte", ""},
        {"keresés_mátrixban('kodok', true, 2, 'nincs', 1, 'Q')", 1, "§nincs", ""},  // the default
        {"keresés_mátrixban('kodok', true, 4, false, 1, 'A1')", 3, "true", ""},
        {"keresés_mátrixban('kodok', true, 4, 0, 1, 'C3')", 2, "0", ""},  // too few fields: default
        {"keresés_mátrixban('kodok', true, 2, '')", 1, "§", ""},          // no pairs, no match
        {"keresés_mátrixban('kodok', true, 2, '', 'x', 'Alma')", 1, "§", ""},  // column 1000
        {"keresés_mátrixban('kodok', true, 3, 0, 1, 'B2')", -1, "",
         "A kivalasztott oszlop nem numerikus !!!"},
        {"keresés_mátrixban('kodok', true, 4, true, 1, 'b2')", -1, "",
         "A kivalasztott oszlop nem logikai !!!"},
        {"keresés_mátrixban('nincs', true, 1, 0, 1, 'A')", -1, "",
         "A(z) alg file nem tartalmazz a(z) nincs mátrixadatot !"},
        {"keresés_mátrixban2('nincs', true, 1, 0, ';', 1, 'A')", -1, "",
         "A(z) alg file nem tartalmazza a(z) nincs mátrixadatot !"},
        {"keresés_mátrixban2('tabla', true, 3, 0, ';', 2, ' első ')", 2, "1", ""},  // blanks count
        {"keresés_mátrixban2('tabla', false, 1, '', ';', 2, 'első')", 1, "§z", ""},
        {"keresés_mátrixban3('tabla', true, 1, '', ';', false, 2, 'má')", 1, "§y",
         ""},  // starts with
        {"keresés_mátrixban3('tabla', true, 1, '', ';', false, 2, 'ásod')", 1, "§", ""},
        {"keresés_mátrixban3('tabla', true, 1, '', ';', true, 2, 'ásod')", 1, "§y",
         ""},  // contains
    };
    for (const Case& c : cases) {
        MatrixFixture fixture;
        // The formula is streamed after each expectation so a failing row can be identified.
        const Outcome got = fixture.eval(c.formula);
        EXPECT_EQ(got.code, c.code) << c.formula;
        EXPECT_EQ(got.value, c.value) << c.formula;
        EXPECT_EQ(got.error, c.error) << c.formula;
    }
}

// Matching is checked through the plain variant rather than hand-written values, so the fast path
// must return the same value and code for every formula, including a default and a
// case-insensitive match.
TEST(MatrixLookup, FastVariantAnswersLikeThePlainOneFromItsIndexes) {
    MatrixFixture fixture;
    const std::vector<std::string> formulas = {
        "keresés_mátrixban2_gyors('Kodok', true, 3, 0, ',', 2, 'Alma')",
        "keresés_mátrixban2_gyors('Kodok', true, 3, 0, ',', 2, 'Alma', 1, 'C3')",
        "keresés_mátrixban2_gyors('kodok', false, 2, '', ',', 1, 'B2')",
        "keresés_mátrixban2_gyors('kodok', true, 4, 0, ',', 1, 'C3')",
        "keresés_mátrixban2_gyors('kodok', true, 2, 'nincs', ',', 5, 'x')",
        "keresés_mátrixban2_gyors('tabla', false, 3, 0, ';', 2, 'ELSŐ')",
        "keresés_mátrixban2_gyors('tabla', true, 3, 0, ';', 2, 'Első')",
    };
    // The compiled trees are kept alive here because PrepareFastIndexes receives only raw pointers
    // to them, and each tree is evaluated again later in the loop.
    std::vector<std::unique_ptr<TKif>> trees;
    std::vector<TKif*> pointers;
    for (const std::string& formula : formulas) {
        trees.push_back(fixture.context.Compile(W(formula)));
        pointers.push_back(trees.back().get());
    }
    // Indexes are built once, from all prepared formulas together, before any tree is evaluated.
    fixture.context.Matrices().PrepareFastIndexes(pointers);
    ASSERT_TRUE(fixture.context.Matrices().HasFastIndexes());
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        std::string plain = formulas[i];
        // Replacing the 7-character "2_gyors" with "2" turns each formula into the same call of
        // keresés_mátrixban2 with identical arguments.
        plain.replace(plain.find("2_gyors"), 7, "2");
        trees[i]->Evaluate(fixture.context);
        EXPECT_EQ(outcomeOf(*trees[i]).value, fixture.eval(plain).value) << formulas[i];
        EXPECT_EQ(outcomeOf(*trees[i]).code, fixture.eval(plain).code) << formulas[i];
    }
    // Alma alone matches row A1 first. Adding the pair (1, 'C3') narrows the match to "C3,Alma,3",
    // so column 3 gives 3.
    EXPECT_EQ(outcomeOf(*trees[1]).value, "3");
    // Case-insensitive 'ELSŐ' skips row x, because its field is " első " with blanks, and lands on
    // row z, whose column 3 is 3.
    EXPECT_EQ(outcomeOf(*trees[5]).value, "3");  // case-insensitive: " első " has blanks
    // Case-sensitive 'Első' also reaches row z, giving the same 3.
    EXPECT_EQ(outcomeOf(*trees[6]).value, "3");
}

// prepared is whether HasFastIndexes reports true after preparing one formula. A field reference
// as the looked-up value still allows indexes. A computed name, a flag or separator taken from a
// field, an unknown matrix, or one matrix used with two separators leaves none.
TEST(MatrixLookup, FastIndexesAreNotPreparedForNonConstantArguments) {
    struct Case {
        const char* formula;
        bool prepared;
    };
    const std::vector<Case> cases = {
        {"keresés_mátrixban2_gyors('kodok', true, 3, 0, ',', 1, m5)", true},
        {"keresés_mátrixban2_gyors('kodok'+'', true, 3, 0, ',', 1, 'A1')", false},
        {"keresés_mátrixban2_gyors('kodok', m6, 3, 0, ',', 1, 'A1')", false},
        {"keresés_mátrixban2_gyors('kodok', true, 3, 0, m5, 1, 'A1')", false},
        {"keresés_mátrixban2_gyors('nincs', true, 3, 0, ',', 1, 'A1')", false},
        {"keresés_mátrixban2_gyors('kodok', true, 3, 0, ',', 1, 'A1') és "
         "keresés_mátrixban2_gyors('kodok', true, 3, 0, ';', 1, 'A1')",
         false},
    };
    for (const Case& c : cases) {
        MatrixFixture fixture;
        auto tree = fixture.context.Compile(W(c.formula));
        TKif* pointer = tree.get();
        // The single pointer is passed as a one-element range.
        fixture.context.Matrices().PrepareFastIndexes({&pointer, 1});
        EXPECT_EQ(fixture.context.Matrices().HasFastIndexes(), c.prepared) << c.formula;
    }
    // Without indexes the fast variant scans like the plain one.
    MatrixFixture fixture;
    // Nothing was prepared in this fixture, so case-sensitive 'b2' must still find the Barack row
    // and give 7.
    EXPECT_EQ(fixture.eval("keresés_mátrixban2_gyors('kodok', true, 3, 0, ',', 1, 'b2')").value,
              "7");
}

TEST(FunctionDispatcher, FirstRegistrationWinsAndProblemsAreShown) {
    RecordingInteraction messages;
    FunctionDispatcher functions(&messages);
    // Each handler writes its fixed value and returns the result code ResultCodeOfText gives for
    // it, so a call's result shows which registration answered.
    const auto returns = [](std::string value) {
        return [value](EvalContext&, const FunctionCall&, std::string& result) {
            result = value;
            return ResultCodeOfText(value);
        };
    };
    // Only the first comma-separated part becomes the function name, stored lowercased. The whole
    // specification is kept, and "first" is not a callable name.
    EXPECT_TRUE(functions.Register(W("Első,first"), "(num1,num2)", "NN", returns("1")));
    // ELSŐ clashes with első regardless of case, so the first registration stays and an error is
    // shown.
    EXPECT_FALSE(functions.Register(W("ELSŐ"), "()", "", returns("2")));
    // A specification whose first part is empty is refused with the language-setting error.
    EXPECT_FALSE(functions.Register(",x", "()", "", returns("3")));
    // The given parameter text is not kept. The description is built from the type letters, N
    // giving num and S giving string, numbered by position, as the records below show.
    EXPECT_TRUE(functions.Register("egy", "(ignored)", "N", returns("4")));
    // The trailing true marks a per-form registration that UnregisterPerForm removes further down.
    EXPECT_TRUE(functions.Register("ketto", "(ignored)", "S", returns("5"), 0, true));

    std::vector<std::string> shown;
    for (const std::string& t : messages.texts("error")) shown.push_back(text::toUtf8(t));
    EXPECT_EQ(shown, (std::vector<std::string>{"A(z) első függvény többször van van definiálva !!!",
                                               "Hibás a nyelvi beállítás !!!"}));
    // Only the three accepted registrations produce records, in registration order.
    ASSERT_EQ(functions.Records().size(), 3u);
    EXPECT_EQ(functions.Records()[0].name, W("első"));
    EXPECT_EQ(functions.Records()[0].nameSpecification, W("Első,first"));
    EXPECT_EQ(functions.Records()[1].parameterDescription, "(num1)");
    EXPECT_EQ(functions.Records()[2].parameterDescription, "(string1)");
    EXPECT_TRUE(functions.IsFunctionName(W("ELSŐ")));
    EXPECT_FALSE(functions.IsFunctionName("first"));

    EvalContext context(nullptr, functions);
    std::string result;
    // The lookup is case-insensitive, so "Első" reaches the handler registered as első.
    EXPECT_EQ(functions.Call(context, {W("Első"), {}, nullptr}, result), ResultType::Number);
    EXPECT_EQ(result, "1");
    // An unknown name is reported through the result text together with ResultType::Unknown.
    EXPECT_EQ(functions.Call(context, {"nincs", {}, nullptr}, result), ResultType::Unknown);
    EXPECT_EQ(text::toUtf8(result), "A(z) nincs nem ismert függvény!");

    // Only per-form registrations go. egy stays, and ketto's name becomes free for a new
    // registration.
    functions.UnregisterPerForm();
    EXPECT_FALSE(functions.IsFunctionName("ketto"));
    EXPECT_TRUE(functions.IsFunctionName("egy"));
    EXPECT_TRUE(functions.Register("ketto", "()", "", returns("6")));
}

// A compiled formula keeps its function bound only while the registrations stay the same: a
// per-form function that goes away is unknown at the next evaluation, and a new registration
// under the name is found.
TEST(FunctionDispatcher, CompiledFormulaFollowsRegistrationChanges) {
    FunctionDispatcher functions;
    const auto returns = [](std::string value) {
        return [value](EvalContext&, const FunctionCall&, std::string& result) {
            result = value;
            return ResultCodeOfText(value);
        };
    };
    ASSERT_TRUE(functions.Register("ketto", "()", "", returns("5"), 1, true));
    EvalContext context(nullptr, functions);
    // The tree is compiled once and reused for every evaluation below, so later results show
    // whether it picks up changed registrations.
    auto tree = context.Compile("ketto()+1");

    tree->Evaluate(context);
    EXPECT_EQ(tree->Value(), "6");
    tree->Evaluate(context);
    EXPECT_EQ(tree->Value(), "6");

    functions.UnregisterPerForm();
    tree->Evaluate(context);
    // The same tree now fails with an unknown-function error instead of keeping the removed
    // handler.
    EXPECT_EQ(tree->ResultCode(), ResultType::Error);
    EXPECT_NE(text::toUtf8(tree->Error()).find("A(z) ketto nem ismert függvény!"),
              std::string::npos);

    ASSERT_TRUE(functions.Register("ketto", "()", "", returns("41")));
    tree->Evaluate(context);
    // The new non-per-form registration is found by the old tree: 41 + 1 gives 42.
    EXPECT_EQ(tree->Value(), "42");
}

// Arguments are numbered from 1, and index 0 or one past the end gives an empty text. Text returns
// an argument as passed, while Raw turns "0.0000000" into "0" but keeps the § prefix that Bare
// strips. Number gives 0 for non-numeric "abc", Whole truncates, and only "true" reads as true.
TEST(FunctionDispatcher, ArgumentAccessAsTheBuiltInsReadIt) {
    const std::string text = W("§szöveg");
    const std::vector<std::string_view> texts = {"0.0000000", text, "12.7", "-12.7", "true", "abc"};
    const FunctionCall call{"f", texts, nullptr};
    EXPECT_EQ(call.Count(), 6u);
    EXPECT_EQ(call.Raw(1), "0");
    EXPECT_EQ(call.Text(1), "0.0000000");
    EXPECT_EQ(call.Bare(2), W("szöveg"));
    EXPECT_EQ(call.Raw(2), W("§szöveg"));
    EXPECT_EQ(call.Number(3), 12.7L);
    EXPECT_EQ(call.Whole(3), 12);
    EXPECT_EQ(call.Whole(4), -12);  // toward zero
    EXPECT_EQ(call.Number(6), 0.0L);
    EXPECT_TRUE(call.Truth(5));
    EXPECT_FALSE(call.Truth(6));
    EXPECT_EQ(call.Text(7), "");  // beyond the arguments
    EXPECT_EQ(call.Text(0), "");
}

}  // namespace
}  // namespace zeno::calc::test
