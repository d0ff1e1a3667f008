// Control-file export of 1,000 generated data files (2,000 values each: 1,000 fixed values and a
// page group of 50 copies of 20 values) through a 5-output description, beside its peer: reading
// the same files with the data-file reader alone (files::readFile + readDataValues). The export
// reads the files, builds every record and writes the outputs, the summary and the log.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "form/data_file.h"
#include "housekeeping/control_export.h"
#include "housekeeping/control_fixture.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace {

namespace fs = std::filesystem;
using namespace zeno::housekeeping;

constexpr int kFiles = 1000;
constexpr int kFixed = 1000;
constexpr int kCopies = 50;
constexpr int kPerCopy = 20;

struct Input {
    fs::path folder;
    std::vector<fs::path> files;
    ControlDescription description;

    Input() {
        std::string pattern = (fs::temp_directory_path() / "zeno-control-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        for (int f = 0; f < kFiles; ++f) {
            fixture::DataContent content;
            content.taxNumber = "12345678112";
            for (int id = 1; id <= kFixed; ++id)
                content.fixed.emplace_back(id, "ertek" + std::to_string(id * 7 + f));
            for (int c = 0; c < kCopies; ++c) {
                auto& copy = content.copies.emplace_back();
                for (int i = 0; i < kPerCopy; ++i)
                    copy.emplace_back(2001 + i, std::to_string((c + 1) * 1000 + i + f));
            }
            const fs::path file = folder / ("adat" + std::to_string(f) + ".dat");
            zeno::files::writeFileAtomic(file, fixture::dataImage(content));
            files.push_back(file);
        }
        description = makeDescription();
    }
    ~Input() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    static ControlField field(char letter, std::size_t length, std::vector<int> ids = {}) {
        ControlField f;
        f.name = std::string(1, letter);
        f.letter = letter;
        f.length = length;
        f.ids = std::move(ids);
        return f;
    }

    // A main record of fixed values, then four item outputs over the page group: one value per
    // copy, two rows per copy, four rows from fixed and dynamic ids, and an output of counters.
    static ControlDescription makeDescription() {
        ControlDescription d;
        d.formType = "Z0101";
        d.oneDataFile = false;
        d.outputCount = 5;
        ControlField constant = field('K', 2);
        constant.constant = "AB";
        d.outputs.push_back({"F01",
                             {constant, field('R', 6), field('S', 11, {1}), field('B', 40, {2}),
                              field('B', 10, {3}), field('S', 12, {4}), field('B', 20, {500}),
                              field('S', 15, {999})}});
        d.outputs.push_back({"T01",
                             {field('H', 6), field('T', 4), field('B', 30, {2001}),
                              field('S', 12, {2002}), field('B', 10, {2003})}});
        d.outputs.push_back({"T02",
                             {field('H', 6), field('T', 4), field('S', 12, {2004, 2005}),
                              field('B', 12, {2006, 2007})}});
        d.outputs.push_back(
            {"T03",
             {field('R', 6), field('B', 8, {10, 11, 12, 13}),
              field('S', 10, {2010, 2011, 2012, 2013}), field('B', 8, {2014, 2015})}});
        d.outputs.push_back({"T04",
                             {field('R', 8), field('H', 6), field('T', 6), field('S', 9, {2019}),
                              field('B', 5, {20})}});
        return d;
    }
};

Input& input() {
    static Input shared;
    return shared;
}

void BM_ReadOnlyPeer(benchmark::State& state) {
    Input& in = input();
    for (auto _ : state) {
        std::size_t values = 0;
        for (const fs::path& file : in.files) {
            const zeno::ReadValue<std::string> bytes =
                zeno::files::readFile(file, zeno::form::kMaxDataFileBytes);
            const zeno::form::DataValues read = zeno::form::readDataValues(bytes.value);
            values += read.statics.size() + read.pages.size();
            benchmark::DoNotOptimize(read);
        }
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_ReadOnlyPeer)->Unit(benchmark::kMillisecond);

ControlExportRequest exportRequest() {
    Input& in = input();
    ControlExportRequest request;
    request.description = in.description;
    request.taxNumber = "12345678-1-12";
    request.dataFiles = in.files;
    request.folder = in.folder / "Kontroll";
    request.clock = {{2026, 12, 14}, {9, 0, 0}};
    return request;
}

// Reading the files and building every record in memory, without writing.
void BM_BuildInMemory(benchmark::State& state) {
    const ControlExportRequest request = exportRequest();
    for (auto _ : state) {
        const ControlExport built = buildControlExport(request);
        if (!built.ok) state.SkipWithError("export failed");
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildInMemory)->Unit(benchmark::kMillisecond);

// The whole export: the build, then the outputs, the summary and the log written to disk.
void BM_Export(benchmark::State& state) {
    const ControlExportRequest request = exportRequest();
    std::size_t records = 0;
    for (auto _ : state) {
        const ControlExport built = buildControlExport(request);
        const ControlWriteResult written = writeControlExport(built);
        if (!built.ok || !written.ok) state.SkipWithError("export failed");
        records = 0;
        for (const ControlExport::File& output : built.outputs) records += output.records;
        // The log grows with every run; start each run from the same folder.
        std::error_code ec;
        fs::remove(request.folder / "logfile.txt", ec);
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
