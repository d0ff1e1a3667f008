// The data-file housekeeping over a data folder of 20,000 saved forms, each beside its peer:
//
//   OpenDialogFirstListing  - peer: the open dialog's first listing (a fresh model, the dialog
//                             made and shown);
//   ListingWindowFirstListing - the listing window "Nyomtatványadatok listázása" made over a
//                             fresh model, filled (the default nine columns) and shown;
//   CopyOutAll              - every file copied out into an empty folder through runTransfer
//                             (each copy an atomic file keeping the time);
//   CpPreserveAndSync       - peer: `cp -p` of the same files, then `sync -f` on the target (the
//                             same durability);
//   ArchiveAll              - every file moved into the archive folder through runArchive, and
//                             MvAll - peer: `mv` of the same files (both moved back untimed).
//
//   housekeeping_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QTreeWidget>

#include <spawn.h>
#include <sys/wait.h>

#include "housekeeping/data_file_archive.h"
#include "housekeeping/data_file_transfer.h"
#include "housekeeping/ui/listing_dialog.h"
#include "platform/system_context.h"
#include "saved_forms_folder.h"

extern char** environ;

namespace {

using namespace zeno;
namespace fs = std::filesystem;
using bench::kFiles;

bench::DataFolder& dataFolder() {
    static bench::DataFolder once{"housekeeping-bench"};
    return once;
}

std::vector<fs::path> dataFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Runs a shell command line (the peers' own tools); false when it fails.
bool run(const std::string& command) {
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void emptyFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

void OpenDialogFirstListing(benchmark::State& state) {
    bench::openDialogFirstListing(state, dataFolder());
}
BENCHMARK(OpenDialogFirstListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListingWindowFirstListing(benchmark::State& state) {
    bench::DataFolder& folder = dataFolder();
    shell::UserOptions options;
    RecordingInteraction ui;
    FixedSystemContext system;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto model = std::make_unique<shell::OpenDialogModel>(folder.catalogue, false, "TORV");
        auto window = std::make_unique<housekeeping::ui::TListForm>(
            *model, folder.data, std::vector<std::string>{".dat"}, options, ui, system,
            folder.programFolder);
        if (!bench::showAndSettle(*window)) {
            state.SkipWithError("the window was never exposed");
            break;
        }
        state.PauseTiming();
        rows = static_cast<std::size_t>(window->table()->topLevelItemCount());
        window.reset();
        state.ResumeTiming();
    }
    if (rows != kFiles) state.SkipWithError("the window does not list every file");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(ListingWindowFirstListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void CopyOutAll(benchmark::State& state) {
    bench::DataFolder& folder = dataFolder();
    const fs::path target = folder.root.path() / "kint";
    housekeeping::DataFileTransferRequest request;
    request.mode = housekeeping::TransferMode::CopyOut;
    request.dataDir = folder.data;
    request.archiveDir = folder.root.path() / "archiv";
    request.otherFolder = target;
    request.files = dataFiles(folder.data);
    RecordingInteraction ui;
    for (auto _ : state) {
        state.PauseTiming();
        emptyFolder(target);
        state.ResumeTiming();
        if (housekeeping::runTransfer(request, ui).done != request.files.size()) {
            state.SkipWithError("not every file was copied");
            break;
        }
    }
}
BENCHMARK(CopyOutAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void CpPreserveAndSync(benchmark::State& state) {
    bench::DataFolder& folder = dataFolder();
    const fs::path target = folder.root.path() / "kint";
    for (auto _ : state) {
        state.PauseTiming();
        emptyFolder(target);
        state.ResumeTiming();
        if (!run("cp -p '" + folder.data.string() + "'/*.dat '" + target.string() +
                 "'/ && sync -f '" + target.string() + "'")) {
            state.SkipWithError("cp failed");
            break;
        }
    }
}
BENCHMARK(CpPreserveAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

void ArchiveAll(benchmark::State& state) {
    bench::DataFolder& folder = dataFolder();
    housekeeping::ArchiveRequest request{housekeeping::ArchiveDirection::Archive, folder.data,
                                         folder.root.path() / "archiv", dataFiles(folder.data)};
    fs::create_directories(request.archiveDir);
    RecordingInteraction ui;
    for (auto _ : state) {
        if (housekeeping::runArchive(request, ui).moved != request.files.size()) {
            state.SkipWithError("not every file was moved");
            break;
        }
        state.PauseTiming();
        run("mv '" + request.archiveDir.string() + "'/*.dat '" + folder.data.string() + "'/");
        state.ResumeTiming();
    }
}
BENCHMARK(ArchiveAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void MvAll(benchmark::State& state) {
    bench::DataFolder& folder = dataFolder();
    const fs::path archive = folder.root.path() / "archiv";
    fs::create_directories(archive);
    for (auto _ : state) {
        if (!run("mv '" + folder.data.string() + "'/*.dat '" + archive.string() + "'/")) {
            state.SkipWithError("mv failed");
            break;
        }
        state.PauseTiming();
        run("mv '" + archive.string() + "'/*.dat '" + folder.data.string() + "'/");
        state.ResumeTiming();
    }
}
BENCHMARK(MvAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(
        argc, argv,
        {{"listing window, 20,000 files (target < 2000 ms)", "ListingWindowFirstListing"},
         {"listing window / open dialog (target <= 1.3)", "ListingWindowFirstListing",
          "OpenDialogFirstListing"},
         {"copy out / cp -p + sync -f (target <= 1.5)", "CopyOutAll", "CpPreserveAndSync"},
         {"archive / mv (target <= 1.5)", "ArchiveAll", "MvAll"}});
}
