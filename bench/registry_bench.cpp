// The registry store on a user file of 10,000 generated keys (one value each) beside the same
// work on the options alone, in one process: the file's text parsed, and a fresh store's first
// reads of the options as the start-up makes them (the key looked for, its values read, an
// unchanged write). The whole `zeno -ex` process on the same file is in startup_bench.
//
//   registry_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text_codec.h"

namespace {

using namespace zeno;
namespace fs = std::filesystem;

constexpr std::string_view kOptions = "Software\\Zeno6\\Opciok";

// Options as a first start writes them, and `extra` generated keys beside them.
reg::Key hiveWith(int extra) {
    reg::Key options{"Opciok", {}, {}};
    for (int i = 0; i < 20; ++i)
        options.values.emplace_back("Option" + std::to_string(i), reg::Value::dword(i));
    reg::Key hive{"", {}, {reg::Key{"Software", {}, {reg::Key{"Zeno6", {}, {options}}}}}};
    if (extra > 0) {
        reg::Key generated{"Generalt", {}, {}};
        for (int i = 0; i < extra; ++i) {
            generated.subKeys.push_back(
                reg::Key{"Kulcs" + std::to_string(i),
                         {{"Ertek", reg::Value::string(text::W("érték ") + std::to_string(i))}},
                         {}});
        }
        hive.subKeys.push_back(std::move(generated));
    }
    return hive;
}

std::string fileText(int extra) {
    return reg::serializeHive(hiveWith(extra), reg::Root::CurrentUser);
}

// The registry folder of one key count, removed at the end.
long minorFaults() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

class RegistryFolder {
  public:
    explicit RegistryFolder(int extra)
        : path_(fs::temp_directory_path() / ("zeno-registry-bench-" + std::to_string(::getpid()) +
                                             "-" + std::to_string(extra))) {
        fs::create_directories(path_);
        if (!files::writeFileAtomic(path_ / "user.reg", fileText(extra))) std::abort();
    }
    ~RegistryFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

void ParseHive(benchmark::State& state) {
    const std::string text = fileText(static_cast<int>(state.range(0)));
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        std::optional<reg::Key> hive = reg::parseHive(text, reg::Root::CurrentUser);
        if (!hive) {
            state.SkipWithError("the generated file does not parse");
            break;
        }
        benchmark::DoNotOptimize(hive);
    }
    state.counters["file_kb"] = static_cast<double>(text.size()) / 1024;
    // Fresh pages touched: a cold start pays for each; a warm loop reuses freed memory.
    state.counters["page_faults"] = benchmark::Counter(
        static_cast<double>(minorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ParseHive)->ArgName("keys")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the start-up asks of a fresh store: the options key, each option read, the options
// written back unchanged.
void StoreStartupReads(benchmark::State& state) {
    const RegistryFolder folder(static_cast<int>(state.range(0)));
    const reg::Key options = hiveWith(0).subKeys[0].subKeys[0].subKeys[0];
    for (auto _ : state) {
        reg::Store store(folder.path() / "user.reg", folder.path() / "machine.reg");
        bool ok = store.keyExists(reg::Root::CurrentUser, kOptions);
        for (const auto& [name, value] : options.values)
            ok = ok && store.read(reg::Root::CurrentUser, kOptions, name) == value;
        ok = ok && store.write(reg::Root::CurrentUser, kOptions, options.values);
        if (!ok) {
            state.SkipWithError("the options did not read back");
            break;
        }
    }
}
BENCHMARK(StoreStartupReads)->ArgName("keys")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
