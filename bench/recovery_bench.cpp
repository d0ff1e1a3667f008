// Recovery images and undo, each beside what it must keep pace with.
//
//   Save / RecoveryImageWrite - the data-file benchmark's form (5,000 instances × 50 fields):
//                  the landed save (the image serialised and written in place) beside the
//                  recovery image of the same form (the same image behind its header, written
//                  in place under its lock); target: within 1.2× of the save.
//   Typing/recovery:<r> - 2,000 keys typed into the fields of that form (a field left every
//                  eight keys), without (r = 0) and with (r = 1) the recovery image written
//                  after every 250th key, as the window's timer may fire between two keys: the
//                  worst key in milliseconds as a counter (worst_key_ms) beside one image write
//                  (image_write_ms); target: no key waits longer than one image write.
//   RecalcAfterFieldChange / UndoOfFieldChange - a form of 2,001 fields where the first feeds
//                  2,000 calculated ones: the landed recalculation after that field changes,
//                  beside the undo of that change (what the session does: the baseline brought
//                  up to date, the step's 2,001 texts put back); target: within 2×. StepCommit
//                  is what each such edit adds when it is left: the step taken from the form;
//                  StepCommitLargeForm the same on the 5,000-instance form.
//
//   recovery_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "calc/algorithm_file.h"
#include "calc/algorithm_object.h"
#include "calc/eval_context.h"
#include "calc/form_model_access.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "form/data_file.h"
#include "form/dynamic_pages.h"
#include "form/edit_history.h"
#include "form/element_properties.h"
#include "form/field_entry.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/system_context.h"
#include "shell/recovery_image.h"

namespace {

using namespace zeno;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kInstances = 5000;
constexpr int kFields = 50;
constexpr int kCalculated = 2000;

const form::DataFileWriterContext kContext{"2.45.0", {2026, 1, 15}, nullptr};

// The data-file benchmark's form: one dynamic page of 50 free-text fields, 5,000 instances.
void buildLargeForm(form::TNY& form) {
    form.Loading = true;
    form.FormId = "BENCH";
    form::TPG& page = form.addPage();
    form::setProperty(page, "_PID", "01");
    form::setProperty(page, "_MPC", "9999");
    for (int i = 0; i < kFields; ++i) {
        form::TDE& field = form.addField(page.BaseBlock());
        form::setProperty(field, "_DID", std::to_string(i + 1));
        form::setProperty(field, "_VID", "f" + std::to_string(i + 1));
        form::setProperty(field, "_ORD", std::to_string(i + 1));
    }
    form.indexAfterLoad();
    form.Loading = false;
    form.FillMode = true;
    form.Editable = true;
    form::DynamicPages pages(form);
    pages.ensureInstances(page, kInstances);
    for (int i = 0; i < kInstances; ++i) {
        for (int f = 1; f <= kFields; ++f)
            pages.setInstanceValue(i, static_cast<std::uint16_t>(f), std::to_string(i * 100 + f));
    }
}

fs::path benchFolder() {
    return fs::temp_directory_path() / ("zeno_recovery_bench_" + std::to_string(::getpid()));
}

shell::RecoveryImage recoveryImageOf(const form::TNY& form) {
    shell::RecoveryImage image;
    image.formId = form.FormId;
    image.templateFile = "/bev/BENCH.bev";
    image.time = "2026.01.15 10:30:00";
    image.programVersion = "2.45.0";
    image.image = form::serializeDataFile(form, {}, kContext).bytes;
    return image;
}

void BM_Save(benchmark::State& state) {
    form::TNY form;
    buildLargeForm(form);
    fs::create_directories(benchFolder());
    const fs::path file = benchFolder() / "adat.dat";
    for (auto _ : state) {
        const form::DataImage image = form::serializeDataFile(form, {}, kContext);
        if (!files::writeFileAtomic(file, image.bytes)) state.SkipWithError("write failed");
    }
    fs::remove_all(benchFolder());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_RecoveryImageWrite(benchmark::State& state) {
    form::TNY form;
    buildLargeForm(form);
    RealSystemContext system;
    shell::RecoveryWriter writer(benchFolder() / "recovery", system);
    for (auto _ : state) {
        if (!writer.write(recoveryImageOf(form))) state.SkipWithError("write failed");
    }
    writer.remove();
    fs::remove_all(benchFolder());
}
BENCHMARK(BM_RecoveryImageWrite)->Unit(benchmark::kMillisecond);

void BM_Typing(benchmark::State& state) {
    const bool withRecovery = state.range(0) != 0;
    form::TNY form;
    buildLargeForm(form);
    form::DynamicPages pages(form);
    form::TPG& page = *form.pages().front();
    pages.activatePage(page);
    form::FieldEntry entry(form, pages);
    RealSystemContext system;
    shell::RecoveryWriter writer(benchFolder() / "recovery", system);
    double worstKey = 0;
    double worstWrite = 0;
    for (auto _ : state) {
        for (int key = 0; key < 2000; ++key) {
            const auto start = Clock::now();
            if (key % 8 == 0) entry.focus(*page.TabFields[static_cast<std::size_t>(key / 8) % 50]);
            entry.keyPress(static_cast<char32_t>('0' + key % 10));
            if (key % 8 == 7) entry.leave();
            if (withRecovery && key % 250 == 249) {
                const auto writeStart = Clock::now();
                writer.write(recoveryImageOf(form));
                worstWrite = std::max(
                    worstWrite,
                    std::chrono::duration<double, std::milli>(Clock::now() - writeStart).count());
            }
            worstKey = std::max(
                worstKey, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    state.counters["worst_key_ms"] = worstKey;
    if (withRecovery) state.counters["image_write_ms"] = worstWrite;
    writer.remove();
    fs::remove_all(benchFolder());
}
BENCHMARK(BM_Typing)->ArgName("recovery")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 2,001 money fields on one page; fields 2..2,001 are each field 1 times two plus their number.
struct FeedingForm {
    FeedingForm() {
        form.Loading = true;
        form.FormId = "UNDO";
        form::TPG& page = form.addPage();
        form::setProperty(page, "_PID", "01");
        for (int id = 1; id <= kCalculated + 1; ++id) {
            form::TDE& field = form.addField(page.BaseBlock());
            form::setProperty(field, "_DID", std::to_string(id));
            form::setProperty(field, "_VID", "f" + std::to_string(id));
            form::setProperty(field, "_ORD", std::to_string(id));
            form::setProperty(field, "_DT", "DTMONEY");
        }
        form.indexAfterLoad();
        form.Loading = false;
        access.Reindex();
        calc::RegisterBuiltinFunctions(functions);
        calc::AlgorithmFile content;
        content.formId = "UNDO";
        for (int id = 2; id <= kCalculated + 1; ++id) {
            content.records.push_back({calc::AlgorithmRecord::Kind::Calculated,
                                       std::to_string(id),
                                       "",
                                       {{"m1*2+" + std::to_string(id), ""}}});
        }
        std::string bytes, problem;
        calc::WriteAlgorithmFile(content, bytes, problem);
        algorithm.LoadAlgorithmBytes(bytes, "UNDO", "undo.alg");
        first = *access.FindFieldById(1);
        change(0);
        history.reset();
    }
    void change(long step) {
        access.WriteFieldValue(first, std::to_string(1000 + step));
        algorithm.RecalcAfterFieldChange(first);
    }

    form::TNY form;
    calc::FormModelAccess access{form};
    calc::FunctionDispatcher functions;
    calc::EvalContext context{&access, functions};
    calc::TAlgoritmus algorithm{context, nullptr};
    form::EditHistory history{form};
    calc::FieldIndex first = 0;
};

void BM_RecalcAfterFieldChange(benchmark::State& state) {
    FeedingForm f;
    long step = 1;
    for (auto _ : state) f.change(step++);
    if (f.access.ReadFieldValue(*f.access.FindFieldById(kCalculated + 1)).empty())
        state.SkipWithError("nothing was calculated");
}
BENCHMARK(BM_RecalcAfterFieldChange)->Unit(benchmark::kMillisecond);

void BM_UndoOfFieldChange(benchmark::State& state) {
    FeedingForm f;
    const form::EditPlace place{1, 0, 0};
    long step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        f.change(step++);
        if (!f.history.commit(place)) state.SkipWithError("no step");
        state.ResumeTiming();
        f.history.absorb();
        if (!f.history.undo()) state.SkipWithError("no undo");
    }
}
BENCHMARK(BM_UndoOfFieldChange)->Unit(benchmark::kMillisecond);

void BM_StepCommit(benchmark::State& state) {
    FeedingForm f;
    const form::EditPlace place{1, 0, 0};
    long step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        f.change(step++);
        state.ResumeTiming();
        if (!f.history.commit(place)) state.SkipWithError("no step");
    }
}
BENCHMARK(BM_StepCommit)->Unit(benchmark::kMillisecond);

// The same on the data-file benchmark's form: one text of one instance changed, then the step
// taken (every one of the 250,000 texts compared with the baseline).
void BM_StepCommitLargeForm(benchmark::State& state) {
    form::TNY form;
    buildLargeForm(form);
    form::DynamicPages pages(form);
    form::EditHistory history(form);
    history.reset();
    const form::EditPlace place{1, 0, 2500};
    long step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        pages.setInstanceValue(2500, 1, std::to_string(step++));
        state.ResumeTiming();
        if (!history.commit(place)) state.SkipWithError("no step");
    }
}
BENCHMARK(BM_StepCommitLargeForm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
