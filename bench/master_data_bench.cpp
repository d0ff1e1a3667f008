// The taxpayer registers at scale: 5,000 generated taxpayers and 10,000 sites, beside
// IniFile::load of the same two files in the same run.
//
//   RegistersLoadAndRows - MasterData::load (torzs.dtt, thely.dtt, atan.dtt missing) and the
//                          sorted taxpayer rows of the new-form dialog: what the main window
//                          waits for when it is made and the dialog first opens;
//   IniLoadOfBothFiles   - peer: IniFile::load of torzs.dtt and thely.dtt, nothing more;
//   RegistersWrite       - both files written whole (sites sorted and renumbered);
//   ListPageResort       - the list page's model of "Törzsadatok kezelése" re-sorted by a
//                          header click (the rows' texts built once before).
//
//   master_data_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ini_file.h"
#include "shell/master_data.h"
#include "shell/master_data_fill.h"
#include "shell/taxpayer_list.h"

namespace {

using namespace zeno;
namespace fs = std::filesystem;

constexpr int kTaxpayers = 5000;
constexpr int kSitesEach = 2;

class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zeno-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        shell::MasterData data(path_);
        for (int i = 0; i < kTaxpayers; ++i) {
            shell::TTorzsAdat t;
            t.tipus = i % 3;
            t.nev = "Adozo " + std::to_string((i * 7919) % kTaxpayers);
            const std::string n = std::to_string(10000000 + i);
            if (t.tipus == 2)
                t.adoazonosito = "8" + n.substr(0, 8) + "0";
            else
                t.adoszam = n + "-1-42";
            t.cim = {"1065", "Budapest", "Nagymezo", "utca", std::to_string(i), "", "", "", ""};
            t.ugyi = "Ugyintezo";
            t.szamlaszam = "11773054-12000014";
            for (int s = 0; s < kSitesEach; ++s) {
                shell::TTelephelyTorzsAdat site;
                site.OwnerKey = t.key();
                site.azonosito = "T" + std::to_string(s);
                site.cim.varos = "Eger";
                data.sites().push_back(site);
            }
            data.taxpayers().push_back(t);
        }
        if (!data.saveTaxpayers().ok || !data.saveSites().ok) std::abort();
    }
    ~Folder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

const Folder& folder() {
    static const Folder generated;
    return generated;
}

void RegistersLoadAndRows(benchmark::State& state) {
    for (auto _ : state) {
        shell::MasterData data(folder().path());
        if (!data.load().ok) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(shell::taxpayerRows(data));
    }
}
BENCHMARK(RegistersLoadAndRows)->Unit(benchmark::kMillisecond);

void IniLoadOfBothFiles(benchmark::State& state) {
    for (auto _ : state) {
        auto taxpayers = IniFile::load(folder().path() / shell::kTaxpayerFile);
        auto sites = IniFile::load(folder().path() / shell::kSiteFile);
        benchmark::DoNotOptimize(taxpayers);
        benchmark::DoNotOptimize(sites);
    }
}
BENCHMARK(IniLoadOfBothFiles)->Unit(benchmark::kMillisecond);

void RegistersWrite(benchmark::State& state) {
    shell::MasterData data(folder().path());
    if (!data.load().ok) state.SkipWithError("load failed");
    for (auto _ : state) {
        if (!data.saveTaxpayers().ok || !data.saveSites().ok) state.SkipWithError("write failed");
    }
}
BENCHMARK(RegistersWrite)->Unit(benchmark::kMillisecond);

void ListPageResort(benchmark::State& state) {
    shell::MasterData data(folder().path());
    if (!data.load().ok) state.SkipWithError("load failed");
    shell::TaxpayerListModel model;
    model.reset(data.taxpayers());
    for (auto _ : state) {
        model.clickHeader(shell::TaxpayerListModel::KeyColumn);
        benchmark::DoNotOptimize(model.record(0));
    }
}
BENCHMARK(ListPageResort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
