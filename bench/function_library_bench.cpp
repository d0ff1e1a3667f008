// The cost of function calls: sum over ten fields, and a matrix look-up on a 10,000-row matrix
// by the plain scan (keresés_mátrixban2) beside the prepared indexes (keresés_mátrixban2_gyors).
//
//   build-f7full/bench/function_library_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/eval_context.h"
#include "calc/expression_tree.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/memory_form.h"
#include "platform/text_codec.h"

namespace {

using namespace zeno::calc;

constexpr int kMatrixRows = 10000;

class Library {
  public:
    Library() {
        form_.AddPage({"01", "01", false, 1, 0, -1});
        for (int id = 1; id <= 10; ++id) {
            MemoryForm::Field field;
            field.id = id;
            field.dataType = TDataType::dtMoney;
            field.value = std::to_string(id * 100);
            form_.AddField(field);
        }
        RegisterBuiltinFunctions(functions_);
        std::vector<std::string> rows;
        for (int row = 0; row < kMatrixRows; ++row) {
            rows.push_back("K" + std::to_string(row) + ",Name " + std::to_string(row) + "," +
                           std::to_string(row * 3));
        }
        context_.Matrices().Add("tabla", std::move(rows));
    }

    // Compiles a formula (UTF-8) and prepares the fast indexes for it.
    TKif& compile(const char* formula) {
        formulas_.push_back(context_.Compile(zeno::text::W(formula)));
        std::vector<TKif*> trees = {formulas_.back().get()};
        context_.Matrices().PrepareFastIndexes(trees);
        return *formulas_.back();
    }
    EvalContext& context() { return context_; }

  private:
    MemoryForm form_;
    FunctionDispatcher functions_;
    EvalContext context_{&form_, functions_};
    std::vector<std::unique_ptr<TKif>> formulas_;
};

void run(benchmark::State& state, const char* formula, const char* expected) {
    Library library;
    TKif& kif = library.compile(formula);
    kif.Evaluate(library.context());
    if (kif.Value() != expected) {
        state.SkipWithError(("unexpected value " + kif.Value()).c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(kif.Evaluate(library.context()));
}

void BM_SumTenFields(benchmark::State& state) {
    run(state, "sum(m1,m2,m3,m4,m5,m6,m7,m8,m9,m10)", "5500");
}
BENCHMARK(BM_SumTenFields);

// The key of the last row: the plain scan reads every row.
void BM_MatrixLookupPlain(benchmark::State& state) {
    run(state, "keresés_mátrixban2('tabla', true, 3, 0, ',', 1, 'K9999')", "29997");
}
BENCHMARK(BM_MatrixLookupPlain);

void BM_MatrixLookupFast(benchmark::State& state) {
    run(state, "keresés_mátrixban2_gyors('tabla', true, 3, 0, ',', 1, 'K9999')", "29997");
}
BENCHMARK(BM_MatrixLookupFast);

}  // namespace

BENCHMARK_MAIN();
