// Evaluations per second of compiled formulas, beside muparserx (typed number, logical and
// string values: the closest peer) on the equivalent expressions in the same run.
//
// Both sides compile each formula once and evaluate it in the loop. Our formulas read their
// variables from a form (MemoryForm through the FormAccess interface, values held as texts, as
// the form model holds them); muparserx reads variables bound to typed values.
//
//   build-f6full/bench/expression_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>
#include <muparserx/mpParser.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "calc/context_functions.h"
#include "calc/eval_context.h"
#include "calc/expression_tree.h"
#include "calc/function_dispatcher.h"
#include "calc/memory_form.h"
#include "platform/text_codec.h"

namespace {

using namespace zeno::calc;

struct Formula {
    const char* name;
    const char* zeno;  // UTF-8
    const char* muparserx;
    const char* expected;  // our value text (UTF-8)
};

// The fixed set: arithmetic, comparisons, logic, a sum of ten fields, concatenation.
constexpr std::array<Formula, 5> kFormulas = {{
    {"arithmetic", "(m1+m2)*m3-m4/m5+1.5", "(a1+a2)*a3-a4/a5+1.5", "9096.5"},
    {"comparison", "(m1<m2)=(m3>=m4)", "(a1<a2)==(a3>=a4)", "true"},
    {"logic", "(m1>0 és m2<100) vagy (m3=5 és m13)", "(a1>0 && a2<100) || (a3==5 && b13)", "false"},
    {"sum10", "m1+m2+m3+m4+m5+m6+m7+m8+m9+m10", "a1+a2+a3+a4+a5+a6+a7+a8+a9+a10", "5733"},
    {"concat", "m11+' - '+m12+'!'", "s11//\" - \"//s12//\"!\"", "§Kovács - Budapest!"},
}};

constexpr std::array<const char*, 10> kNumbers = {"1200", "135", "7",  "4000", "16",
                                                  "250",  "3",   "99", "11",   "12"};

// Our side: the form, the context and the compiled formulas.
class ZenoSide {
  public:
    ZenoSide() {
        form_.AddPage({"01", "01", false, 1, 0, -1});
        for (int i = 0; i < 10; ++i)
            add(i + 1, TDataType::dtMoney, kNumbers[static_cast<std::size_t>(i)]);
        add(11, TDataType::dtAll, zeno::text::W("Kovács"));
        add(12, TDataType::dtAll, "Budapest");
        add(13, TDataType::dtLogical, "X");
        RegisterContextFunctions(functions_);
        for (const Formula& formula : kFormulas) {
            formulas_.push_back(context_.Compile(zeno::text::W(formula.zeno)));
        }
    }

    TKif& formula(std::size_t i) { return *formulas_[i]; }
    EvalContext& context() { return context_; }

  private:
    void add(int id, TDataType type, std::string value) {
        MemoryForm::Field field;
        field.id = id;
        field.dataType = type;
        field.value = std::move(value);
        form_.AddField(field);
    }

    MemoryForm form_;
    FunctionDispatcher functions_;
    EvalContext context_{&form_, functions_};
    std::vector<std::unique_ptr<TKif>> formulas_;
};

// The peer: one parser per formula over the same values.
class MuParserXSide {
  public:
    MuParserXSide()
        : s11_(mup::string_type("Kovács")), s12_(mup::string_type("Budapest")), b13_(true) {
        for (std::size_t i = 0; i < 10; ++i) numbers_[i] = mup::Value(std::stod(kNumbers[i]));
        for (const Formula& formula : kFormulas) {
            auto parser = std::make_unique<mup::ParserX>(mup::pckALL_NON_COMPLEX);
            for (std::size_t i = 0; i < 10; ++i) {
                parser->DefineVar("a" + std::to_string(i + 1), mup::Variable(&numbers_[i]));
            }
            parser->DefineVar("s11", mup::Variable(&s11_));
            parser->DefineVar("s12", mup::Variable(&s12_));
            parser->DefineVar("b13", mup::Variable(&b13_));
            parser->SetExpr(formula.muparserx);
            parsers_.push_back(std::move(parser));
        }
    }

    mup::ParserX& parser(std::size_t i) { return *parsers_[i]; }

  private:
    std::array<mup::Value, 10> numbers_;
    mup::Value s11_;
    mup::Value s12_;
    mup::Value b13_;
    std::vector<std::unique_ptr<mup::ParserX>> parsers_;
};

void zenoFormula(benchmark::State& state, std::size_t index) {
    ZenoSide side;
    TKif& kif = side.formula(index);
    kif.Evaluate(side.context());
    if (zeno::text::toUtf8(kif.Value()) != kFormulas[index].expected) {
        state.SkipWithError("unexpected value");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(kif.Evaluate(side.context()).data());
    state.SetItemsProcessed(state.iterations());
}

void muparserxFormula(benchmark::State& state, std::size_t index) {
    MuParserXSide side;
    mup::ParserX& parser = side.parser(index);
    try {
        parser.Eval();
    } catch (const mup::ParserError&) {
        state.SkipWithError("muparserx rejects the formula");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(&parser.Eval());
    state.SetItemsProcessed(state.iterations());
}

// The whole set once per iteration: items are evaluations.
void zenoSet(benchmark::State& state) {
    ZenoSide side;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kFormulas.size(); ++i) {
            benchmark::DoNotOptimize(side.formula(i).Evaluate(side.context()).data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFormulas.size()));
}

void muparserxSet(benchmark::State& state) {
    MuParserXSide side;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kFormulas.size(); ++i)
            benchmark::DoNotOptimize(&side.parser(i).Eval());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFormulas.size()));
}

}  // namespace

BENCHMARK_CAPTURE(zenoFormula, arithmetic, 0);
BENCHMARK_CAPTURE(muparserxFormula, arithmetic, 0);
BENCHMARK_CAPTURE(zenoFormula, comparison, 1);
BENCHMARK_CAPTURE(muparserxFormula, comparison, 1);
BENCHMARK_CAPTURE(zenoFormula, logic, 2);
BENCHMARK_CAPTURE(muparserxFormula, logic, 2);
BENCHMARK_CAPTURE(zenoFormula, sum10, 3);
BENCHMARK_CAPTURE(muparserxFormula, sum10, 3);
BENCHMARK_CAPTURE(zenoFormula, concat, 4);
BENCHMARK_CAPTURE(muparserxFormula, concat, 4);
BENCHMARK(zenoSet);
BENCHMARK(muparserxSet);

BENCHMARK_MAIN();
