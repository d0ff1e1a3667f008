// Dynamic pages: inserting an instance into the middle of a page of 5,000 instances × 50 fields
// (target under 5 ms) and showing an instance of a 300-field page (target under 30 ms), each
// beside its floor: the bare vector work on the same store (inserting a row of 50 empty texts
// into the middle of 5,000 rows; assigning 300 texts).
//
//   dynamic_pages_bench [--benchmark_repetitions=N ...]
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "form/dynamic_pages.h"
#include "form/element_properties.h"
#include "form/form_model.h"

namespace {

using namespace zeno;

// A form with one dynamic page of `fields` fields (alternating pictures) built as a loader does.
void buildPage(form::TNY& form, int fields, int maxInstances) {
    form.Loading = true;
    form::TPG& page = form.addPage();
    form::setProperty(page, "_PID", "01");
    form::setProperty(page, "_MPC", std::to_string(maxInstances));
    for (int i = 0; i < fields; ++i) {
        form::TDE& field = form.addField(page.BaseBlock());
        form::setProperty(field, "_DID", std::to_string(i + 1));
        form::setProperty(field, "_VID", "f" + std::to_string(i + 1));
        form::setProperty(field, "_ORD", std::to_string(i + 1));
        form::setProperty(field, "_DT", i % 2 == 0 ? "dtAll" : "dtDate");
        form::setProperty(field, "_F", i % 2 == 0 ? "%" : "####.##.##");
    }
    form.indexAfterLoad();
    form.Loading = false;
}

void BM_InsertInstanceInTheMiddle(benchmark::State& state) {
    form::TNY form;
    buildPage(form, 50, 9999);
    form::DynamicPages pages(form);
    form::TPG& page = *form.pages().front();
    pages.ensureInstances(page, 5000);
    for (auto _ : state) {
        pages.createInstance(page, 2500, false);
        state.PauseTiming();
        pages.deleteInstance(page, 2500);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertInstanceInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_InsertFloor(benchmark::State& state) {
    std::vector<std::vector<std::string>> store(5000, std::vector<std::string>(50));
    for (auto _ : state) {
        store.insert(store.begin() + 2500, std::vector<std::string>(50));
        state.PauseTiming();
        store.erase(store.begin() + 2500);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertFloor)->Unit(benchmark::kMicrosecond);

void BM_ShowInstance(benchmark::State& state) {
    form::TNY form;
    buildPage(form, 300, 2);
    form::DynamicPages pages(form);
    form::TPG& page = *form.pages().front();
    pages.ensureInstances(page, 2);
    for (int i = 0; i < 2; ++i) {
        for (std::uint16_t did = 1; did <= 300; ++did) {
            pages.setInstanceValue(
                i, did,
                did % 2 == 1 ? "szöveg " + std::to_string(i) : "2024010" + std::to_string(i + 1));
        }
    }
    int next = 1;
    for (auto _ : state) {
        pages.showInstance(page, next);
        next = 1 - next;
    }
}
BENCHMARK(BM_ShowInstance)->Unit(benchmark::kMicrosecond);

void BM_ShowFloor(benchmark::State& state) {
    std::vector<std::string> shown(300, "szöveg 0");
    const std::vector<std::string> a(300, "szöveg 1"), b(300, "szöveg 0");
    int next = 1;
    for (auto _ : state) {
        const std::vector<std::string>& source = next == 1 ? a : b;
        for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = source[i];
        benchmark::DoNotOptimize(shown.data());
        next = 1 - next;
    }
}
BENCHMARK(BM_ShowFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
