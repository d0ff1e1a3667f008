// The open dialog's first listing over a data folder of 20,000 saved forms, beside reading the
// same folder's entries and each file's first bytes with plain std::filesystem and std::ifstream.
//
//   OpenDialogFirstListing - a fresh OpenDialogModel (no header read yet) refreshed over the
//                            folder, then the dialog made from it (filter lists, 20,000 rows)
//                            and shown, its first events processed: what the user waits for at
//                            the first "Nyomtatvány megnyitása" of a run;
//   ModelFirstRefresh      - the model's part alone: every header read, the rows and their
//                            column texts built;
//   ModelRefreshUnchanged  - a second refresh of the same model (no file changed: the entries
//                            listed with their time stamps, no header read again, the rows and
//                            their column texts built again);
//   PlainEntriesAndHeaders - peer: the directory entries, each ".dat" opened and its first 512
//                            bytes read (more than a header of these files), kept and sorted by
//                            file name;
//   PlainEntriesAndStamps  - peer of the refresh with no file changed: the directory entries, the
//                            time stamp of each ".dat", kept and sorted by file name;
//   HeaderReads            - the header reads alone (readSummaryFile on every file, listed
//                            beforehand), beside PlainFirstBytes: the first 512 bytes of every
//                            file read with std::ifstream.
//
// The folder is generated once per run in a temporary folder: the demo return (Z0101) with
// varying names, tax numbers, tax identifiers, periods and remarks, written by the data-file
// writer. The files are in the page cache when timed (they were just written).
//
//   open_dialog_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QDialog>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "form/data_file.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "saved_forms_folder.h"
#include "shell/form_catalogue.h"
#include "shell/open_dialog_model.h"
#include "shell/ui/open_dialog.h"
#include "shell/user_options.h"
#include "shell_bench_support.h"

namespace {

using namespace zeno;
namespace fs = std::filesystem;

using bench::DataFolder;
using bench::kFiles;

DataFolder& dataFolder() {
    static DataFolder once{"open-dialog-bench"};
    return once;
}

std::unique_ptr<shell::OpenDialogModel> freshModel() {
    return std::make_unique<shell::OpenDialogModel>(dataFolder().catalogue, false, "TORV");
}

void OpenDialogFirstListing(benchmark::State& state) {
    bench::openDialogFirstListing(state, dataFolder());
}
BENCHMARK(OpenDialogFirstListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void ModelFirstRefresh(benchmark::State& state) {
    DataFolder& folder = dataFolder();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto model = freshModel();
        model->refresh(folder.data);
        rows = model->rows().size();
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    if (rows != kFiles) state.SkipWithError("the model does not list every file");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(ModelFirstRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void ModelRefreshUnchanged(benchmark::State& state) {
    DataFolder& folder = dataFolder();
    auto model = freshModel();
    model->refresh(folder.data);
    for (auto _ : state) {
        model->refresh(folder.data);
        benchmark::DoNotOptimize(model->rows().data());
    }
    if (model->rows().size() != kFiles) state.SkipWithError("the model does not list every file");
}
BENCHMARK(ModelRefreshUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// The header reads alone, over the folder's files listed beforehand: the data-file reader's
// readSummaryFile, beside reading the first 512 bytes of each file.
std::vector<fs::path> listedFiles() {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dataFolder().data)) out.push_back(entry.path());
    return out;
}

void HeaderReads(benchmark::State& state) {
    const std::vector<fs::path> files = listedFiles();
    std::size_t headers = 0;
    for (auto _ : state) {
        headers = 0;
        for (const fs::path& file : files)
            headers += form::readSummaryFile(file).has_value() ? 1 : 0;
    }
    if (headers != kFiles) state.SkipWithError("a header did not read");
}
BENCHMARK(HeaderReads)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainFirstBytes(benchmark::State& state) {
    const std::vector<fs::path> files = listedFiles();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::array<char, 512> head;
            in.read(head.data(), head.size());
            bytes += static_cast<std::size_t>(in.gcount());
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(PlainFirstBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainEntriesAndHeaders(benchmark::State& state) {
    DataFolder& folder = dataFolder();
    std::size_t files = 0;
    for (auto _ : state) {
        std::vector<std::pair<fs::path, std::string>> heads;
        for (const auto& entry : fs::directory_iterator(folder.data)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".dat") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string head(512, '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            head.resize(static_cast<std::size_t>(in.gcount()));
            heads.emplace_back(entry.path(), std::move(head));
        }
        std::sort(heads.begin(), heads.end(), [](const auto& a, const auto& b) {
            return a.first.filename() < b.first.filename();
        });
        files = heads.size();
        benchmark::DoNotOptimize(heads.data());
    }
    if (files != kFiles) state.SkipWithError("the folder does not hold every file");
}
BENCHMARK(PlainEntriesAndHeaders)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainEntriesAndStamps(benchmark::State& state) {
    DataFolder& folder = dataFolder();
    std::size_t files = 0;
    for (auto _ : state) {
        std::vector<std::pair<std::string, fs::file_time_type>> stamps;
        for (const auto& entry : fs::directory_iterator(folder.data)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".dat") continue;
            stamps.emplace_back(entry.path().filename().native(), entry.last_write_time());
        }
        std::sort(stamps.begin(), stamps.end());
        files = stamps.size();
        benchmark::DoNotOptimize(stamps.data());
    }
    if (files != kFiles) state.SkipWithError("the folder does not hold every file");
}
BENCHMARK(PlainEntriesAndStamps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(
        argc, argv,
        {{"first listing of 20,000 files (target < 2000 ms)", "OpenDialogFirstListing"},
         {"first listing / plain entries and first bytes", "OpenDialogFirstListing",
          "PlainEntriesAndHeaders"},
         {"model's first refresh / plain entries and first bytes", "ModelFirstRefresh",
          "PlainEntriesAndHeaders"},
         {"refresh of unchanged files / plain entries and first bytes", "ModelRefreshUnchanged",
          "PlainEntriesAndHeaders"},
         {"refresh of unchanged files / plain entries and stamps", "ModelRefreshUnchanged",
          "PlainEntriesAndStamps"},
         {"header reads / plain reads of the first 512 bytes", "HeaderReads", "PlainFirstBytes"}});
}
