// The start-up steps (options read, written back and read again, the required libraries, the
// program version, the encryption self test, the operating mode) on a user registry of 10,000
// keys, beside the same steps on an empty registry. Each iteration takes a fresh store, as a
// fresh process does, so the file is read and parsed in every start-up measured. Target: the
// 10,000-key start-up within 1.2 times the empty one.
//
//   StartupOnRegistry/0      - the peer: the user's registry holds the options alone;
//   StartupOnRegistry/10000  - the same options and 10,000 further keys, one value each.
//
//   registry_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <string>

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/startup.h"
#include "shell_bench_support.h"

namespace {

using namespace zeno;

// A program folder and a user registry of `keys` generated keys, with the options a first
// start-up wrote.
struct Installation {
    explicit Installation(int keys) : root("registry-bench-" + std::to_string(keys)) {
        bench::makeProgramFolder(programFolder);
        reg::Key hive;
        reg::Key generated{"Generalt", {}, {}};
        for (int i = 0; i < keys; ++i) {
            generated.subKeys.push_back(
                reg::Key{"Kulcs" + std::to_string(i),
                         {{"Ertek", reg::Value::string(text::W("érték ") + std::to_string(i))}},
                         {}});
        }
        if (keys > 0) hive.subKeys.push_back(std::move(generated));
        std::filesystem::create_directories(registryFolder);
        if (!files::writeFileAtomic(registryFolder / "user.reg",
                                    reg::serializeHive(hive, reg::Root::CurrentUser)))
            bench::failSetUp("writing user.reg");
        startOnce();  // the options exist from now on, as after any first start
    }

    void startOnce() {
        reg::Store store(registryFolder / "user.reg", registryFolder / "machine.reg");
        RecordingInteraction ui;
        shell::ShellServices services{store, ui, system};
        shell::Startup startup(programFolder, services);
        if (!startup.run({})) bench::failSetUp("the start-up ended the program");
    }

    bench::TempFolder root;
    std::filesystem::path programFolder = root.path() / "prog";
    std::filesystem::path registryFolder = root.path() / "registry";
    RealSystemContext system;
};

void StartupOnRegistry(benchmark::State& state) {
    Installation installation(static_cast<int>(state.range(0)));
    for (auto _ : state) installation.startOnce();
    state.counters["keys"] = static_cast<double>(state.range(0));
}
BENCHMARK(StartupOnRegistry)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv,
                                {{"start-up on an empty registry", "StartupOnRegistry/0"},
                                 {"start-up on 10,000 keys", "StartupOnRegistry/10000"},
                                 {"start-up on 10,000 keys / on an empty registry (target <= 1.2)",
                                  "StartupOnRegistry/10000", "StartupOnRegistry/0"}});
}
