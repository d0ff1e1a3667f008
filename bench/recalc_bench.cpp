// Calculated fields on a generated large form, beside libixion on the same dependency graph.
//
// The form: a fixed page of 4,981 fields (2,980 entered, 2,001 calculated, each the sum of two
// earlier fields, the second doubled) and a dynamic page
// of 20 fields (10 entered, 10 calculated) × 500 instances; 1,000 field rules on entered fields
// and two "$sum_" totals of the dynamic page on the fixed page: 3,012 formulas and rules.
//
//   load         - reading and compiling the .alg (dependency map included);
//   change/fixed - one entered field of the fixed page changes: its dependants are recomputed
//                  (p50/p95 of single changes as counters, in milliseconds);
//   change/dyn   - one entered field of the shown dynamic instance changes;
//   full         - RecalcAll with calculated fields;
//   check        - the full check run;
// and the peer: the fixed page as spreadsheet cells (entered cells numbers, calculated cells the
// same formulas), one cell changed and the dirty cells recalculated, and every entered cell
// changed and everything recalculated.
//
//   build-alg/bench/recalc_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>
#include <ixion/address.hpp>
#include <ixion/document.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "calc/algorithm_file.h"
#include "calc/algorithm_object.h"
#include "calc/check_engine.h"
#include "calc/eval_context.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/memory_form.h"

namespace {

using namespace zeno::calc;

constexpr int kEntered = 2980;
constexpr int kCalculated = 2000;
constexpr int kFixed = kEntered + kCalculated;
constexpr int kDynamicBase = 5001;  // 5001..5010 entered, 5011..5020 calculated
constexpr int kInstances = 500;
constexpr int kRules = 1000;

// The two earlier fields a calculated field of the fixed page adds: an entered field, and any
// earlier field (entered or calculated), so that some changes reach long chains.
std::pair<int, int> operandsOf(int id) {
    const int entered = id - kCalculated;
    const int spread = 1 + (id * 7919) % (id - 1);
    return {entered, spread};
}

AlgorithmFile generatedAlgorithm() {
    AlgorithmFile content;
    content.formId = "BENCH";
    using Kind = AlgorithmRecord::Kind;
    for (int id = kEntered + 1; id <= kFixed; ++id) {
        const auto [a, b] = operandsOf(id);
        content.records.push_back(
            {Kind::Calculated,
             std::to_string(id),
             "",
             {{"m" + std::to_string(a) + "+m" + std::to_string(b) + "*2", ""}}});
    }
    for (int i = 0; i < 10; ++i) {
        const int id = kDynamicBase + 10 + i;
        const int a = kDynamicBase + i;
        const int b = kDynamicBase + (i + 1) % 10;
        content.records.push_back({Kind::Calculated,
                                   std::to_string(id),
                                   "",
                                   {{"m" + std::to_string(a) + "+m" + std::to_string(b), ""}}});
    }
    content.records.push_back({Kind::Variable, "$sum_d1", "2", {{"0", ""}}});
    content.records.push_back({Kind::Variable, "$sum_d11", "2", {{"0", ""}}});
    content.records.push_back(
        {Kind::Calculated, std::to_string(kFixed + 1), "", {{"$sum_d1 + $sum_d11", ""}}});
    for (int id = 1; id <= kRules; ++id) {
        content.records.push_back({Kind::FieldRules,
                                   std::to_string(id),
                                   "",
                                   {{"m" + std::to_string(id) + " >= 0", "negativ"}}});
    }
    return content;
}

std::string generatedBytes() {
    std::string bytes, problem;
    WriteAlgorithmFile(generatedAlgorithm(), bytes, problem);
    return bytes;
}

struct LargeForm {
    LargeForm() {
        RegisterBuiltinFunctions(functions);
        form.AddPage({"01", "01", false, 1, 0, -1});
        form.AddPage({"02", "02", true, kInstances, 0, -1});
        for (int id = 1; id <= kFixed + 1; ++id) {
            MemoryForm::Field field;
            field.id = id;
            field.vid = "f" + std::to_string(id);
            field.dataType = TDataType::dtMoney;
            field.cid = "0A0001C" + std::to_string(id) + "A";
            field.value = id <= kEntered ? std::to_string(id % 97) : std::string();
            field.readOnly = id > kEntered;
            form.AddField(field);
        }
        for (int i = 0; i < 20; ++i) {
            MemoryForm::Field field;
            field.id = kDynamicBase + i;
            field.vid = "d" + std::to_string(i + 1);
            field.dataType = TDataType::dtMoney;
            field.page = 1;
            field.readOnly = i >= 10;
            field.instances.assign(kInstances, i < 10 ? std::to_string(i + 1) : std::string());
            form.AddField(field);
        }
        algorithm.LoadAlgorithmBytes(generatedBytes(), "BENCH", "bench.alg");
        algorithm.RecalcAll(true);
        algorithm.RecalcSpecials();
    }

    MemoryForm form;
    FunctionDispatcher functions;
    EvalContext context{&form, functions};
    TAlgoritmus algorithm{context, nullptr};
};

// Times each single change and reports the 50th and 95th percentiles in milliseconds.
template <typename Change>
void timeChanges(benchmark::State& state, Change change) {
    std::vector<double> times;
    long step = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        change(step++);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

void BM_Load(benchmark::State& state) {
    LargeForm large;
    const std::string bytes = generatedBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(large.algorithm.LoadAlgorithmBytes(bytes, "BENCH", "bench.alg"));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_ChangeFixed(benchmark::State& state) {
    LargeForm large;
    timeChanges(state, [&large](long step) {
        const int id = 1 + static_cast<int>((step * 613) % kEntered);
        const FieldIndex field = *large.form.FindFieldById(id);
        large.form.WriteFieldValue(field, std::to_string(step % 1000));
        large.algorithm.RecalcAfterFieldChange(field);
    });
}
BENCHMARK(BM_ChangeFixed)->Unit(benchmark::kMillisecond);

void BM_ChangeDynamic(benchmark::State& state) {
    LargeForm large;
    timeChanges(state, [&large](long step) {
        const int instance = static_cast<int>((step * 37) % kInstances);
        large.form.PageAt(1).currentInstance = instance;
        const FieldIndex field =
            *large.form.FindFieldById(kDynamicBase + static_cast<int>(step % 10));
        large.form.WriteFieldInstance(instance, field, std::to_string(step % 1000));
        large.algorithm.RecalcAfterFieldChange(field);
    });
}
BENCHMARK(BM_ChangeDynamic)->Unit(benchmark::kMillisecond);

void BM_FullRecalc(benchmark::State& state) {
    LargeForm large;
    for (auto _ : state) large.algorithm.RecalcAll(true);
}
BENCHMARK(BM_FullRecalc)->Unit(benchmark::kMillisecond);

void BM_FullCheck(benchmark::State& state) {
    LargeForm large;
    CheckEngine check(large.algorithm, nullptr);
    check.compareCalculated = true;
    for (auto _ : state) {
        check.RunFormCheck();
        benchmark::DoNotOptimize(check.Items().size());
    }
}
BENCHMARK(BM_FullCheck)->Unit(benchmark::kMillisecond);

// ---- the peer: the fixed page as cells of one column ----

std::string cell(int id) {
    return "A" + std::to_string(id);
}

struct Sheet {
    Sheet() {
        document.append_sheet("lap");
        for (int id = 1; id <= kEntered; ++id) document.set_numeric_cell(cell(id), id % 97);
        for (int id = kEntered + 1; id <= kFixed; ++id) {
            const auto [a, b] = operandsOf(id);
            document.set_formula_cell(cell(id), cell(a) + "+" + cell(b) + "*2");
        }
        document.calculate(0);
    }
    ixion::document document;
};

void BM_IxionChangeFixed(benchmark::State& state) {
    Sheet sheet;
    timeChanges(state, [&sheet](long step) {
        const int id = 1 + static_cast<int>((step * 613) % kEntered);
        sheet.document.set_numeric_cell(cell(id), static_cast<double>(step % 1000));
        sheet.document.calculate(0);
    });
}
BENCHMARK(BM_IxionChangeFixed)->Unit(benchmark::kMillisecond);

void BM_IxionFullRecalc(benchmark::State& state) {
    Sheet sheet;
    long step = 0;
    for (auto _ : state) {
        ++step;
        for (int id = 1; id <= kEntered; ++id)
            sheet.document.set_numeric_cell(cell(id), static_cast<double>((id + step) % 97));
        sheet.document.calculate(0);
    }
}
BENCHMARK(BM_IxionFullRecalc)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
