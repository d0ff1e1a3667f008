// Data files of a form with 5,000 instances × 50 fields (250,000 values): saving (the image
// written and put in place on disk; target under 0.5 s), loading an image into a freshly opened
// form (target under 1 s) and the "modified" check (a fresh image compared with the snapshot;
// target under 0.3 s), beside the floor of saving: the same bytes written in place alone.
// LoadRefusedInstanceFlood: a 100 MB data file claiming 65,535 instances of a page whose _MPC is
// 10, loaded from disk: refused, with the peak memory of the load (VmHWM reset before it, less
// the resident size then) as a multiple of the file's size (target under 3).
//
//   data_file_bench [--benchmark_repetitions=N ...]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "form/data_file.h"
#include "form/dynamic_pages.h"
#include "form/element_properties.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace {

using namespace zeno;

constexpr int kInstances = 5000;
constexpr int kFields = 50;

// A form with one dynamic page of 50 free-text fields, built as a loader does.
void buildForm(form::TNY& form, const char* maxInstances = "9999", int fields = kFields) {
    form.Loading = true;
    form.FormId = "BENCH";
    form::TPG& page = form.addPage();
    form::setProperty(page, "_PID", "01");
    form::setProperty(page, "_MPC", maxInstances);
    for (int i = 0; i < fields; ++i) {
        form::TDE& field = form.addField(page.BaseBlock());
        form::setProperty(field, "_DID", std::to_string(i + 1));
        form::setProperty(field, "_VID", "f" + std::to_string(i + 1));
        form::setProperty(field, "_ORD", std::to_string(i + 1));
    }
    form.indexAfterLoad();
    form.Loading = false;
}

void fill(form::TNY& form) {
    form::DynamicPages pages(form);
    form::TPG& page = *form.pages().front();
    pages.ensureInstances(page, kInstances);
    for (int i = 0; i < kInstances; ++i) {
        for (int f = 1; f <= kFields; ++f)
            pages.setInstanceValue(i, static_cast<std::uint16_t>(f), std::to_string(i * 100 + f));
    }
}

const form::DataFileWriterContext kContext{"2.45.0", {2026, 1, 15}, nullptr};

std::filesystem::path benchFile() {
    return std::filesystem::temp_directory_path() /
           ("zeno_data_file_bench_" + std::to_string(::getpid()) + ".dat");
}

void BM_Save(benchmark::State& state) {
    form::TNY form;
    buildForm(form);
    fill(form);
    const std::filesystem::path file = benchFile();
    for (auto _ : state) {
        const form::DataImage image = form::serializeDataFile(form, {}, kContext);
        if (!files::writeFileAtomic(file, image.bytes)) state.SkipWithError("write failed");
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_SaveFloorWriteOnly(benchmark::State& state) {
    form::TNY form;
    buildForm(form);
    fill(form);
    const std::string bytes = form::serializeDataFile(form, {}, kContext).bytes;
    const std::filesystem::path file = benchFile();
    for (auto _ : state) {
        if (!files::writeFileAtomic(file, bytes)) state.SkipWithError("write failed");
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_SaveFloorWriteOnly)->Unit(benchmark::kMillisecond);

void BM_LoadIntoAFreshForm(benchmark::State& state) {
    std::string image;
    {
        form::TNY form;
        buildForm(form);
        fill(form);
        image = form::serializeDataFile(form, {}, kContext).bytes;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<form::TNY>();
        buildForm(*form);
        state.ResumeTiming();
        if (!form::loadDataImage(*form, image).ok) state.SkipWithError("load failed");
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadIntoAFreshForm)->Unit(benchmark::kMillisecond);

void BM_Modified(benchmark::State& state) {
    form::TNY form;
    buildForm(form);
    fill(form);
    const std::string snapshot = form::serializeDataFile(form, {}, kContext).bytes;
    for (auto _ : state) {
        const bool same =
            form::sameData(form::serializeDataFile(form, {}, kContext).bytes, snapshot);
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_Modified)->Unit(benchmark::kMillisecond);

// Kilobytes of a line of /proc/self/status ("VmHWM:", "VmRSS:").
long statusKb(const char* name) {
    const ReadValue<std::string> status = files::readFile("/proc/self/status", 1 << 20);
    const std::size_t at = status.value.find(name);
    return at == std::string::npos ? -1 : std::atol(status.value.c_str() + at + std::strlen(name));
}

void BM_LoadRefusedInstanceFlood(benchmark::State& state) {
    constexpr int kFlood = 65535;
    const std::filesystem::path file = benchFile();
    {
        // A data file of one instance, its page block then claiming 65,535 instances, each
        // written out (a value of 1,580 bytes): about 100 MB.
        form::TNY one;
        buildForm(one, "9999", 1);
        form::DynamicPages pages(one);
        pages.ensureInstances(*one.pages().front(), 1);
        pages.setInstanceValue(0, 1, "x");
        std::string image = form::serializeDataFile(one, {}, kContext).bytes;
        const std::string block(
            "\x02\x00"
            "01\x01\x00",
            6);
        image.resize(image.rfind(block) + 4);
        const auto u16 = [&image](unsigned value) {
            image += static_cast<char>(value & 0xFF);
            image += static_cast<char>(value >> 8);
        };
        u16(kFlood);
        const std::string value(1580, 'v');
        for (int i = 0; i < kFlood; ++i) {
            u16(1);  // one value: _DID 1
            u16(1);
            u16(static_cast<unsigned>(value.size()));
            image += value;
        }
        if (!files::writeFileAtomic(file, image)) state.SkipWithError("write failed");
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    double worst = 0;
    std::string refusal;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<form::TNY>();
        buildForm(*form, "10", 1);
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";  // VmHWM back to VmRSS
        }
        const long before = statusKb("VmRSS:");
        state.ResumeTiming();
        const form::DataLoadResult loaded = form::loadDataFile(*form, file);
        state.PauseTiming();
        const double peak = static_cast<double>(statusKb("VmHWM:") - before) * 1024.0;
        worst = std::max(worst, peak / fileBytes);
        refusal = loaded.message;
        form.reset();
        state.ResumeTiming();
        if (loaded.ok) {
            state.SkipWithError("the flood was loaded");
            break;
        }
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_over_file"] = worst;
    state.SetLabel(text::toUtf8(refusal));
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadRefusedInstanceFlood)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
