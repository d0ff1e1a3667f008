// Start-up of the program to a shown main window, on a program folder with the bundled forms,
// beside an empty QMainWindow shown the same way; and the whole `zeno -ex` process beside a Qt
// process that makes an empty main window and ends.
//
//   StartupToShownWindow  - the start-up steps (options read, written back and read again, the
//                           required libraries, the program version, the encryption self test,
//                           the operating mode), the main window created (folders, form object,
//                           command line, timers) and shown, its first events processed: the
//                           installed-forms catalogue is built when it is first shown;
//   EmptyMainWindowShown  - peer: an empty QMainWindow of the main window's size (1024 × 768)
//                           shown and its first events processed;
//   ProcessZenoExit       - the built `zeno -ex` on the program folder (ZENO_HOME), started and
//                           waited for: loading, Qt start, the start-up steps, the window created
//                           and closed; wall time, the child's CPU time as a counter;
//   ProcessEmptyQtWindow  - peer: this program started again as a Qt process that creates an
//                           empty QMainWindow and ends;
//   ProcessZenoExitOnLargeRegistry - `zeno -ex` as ProcessZenoExit, on a user registry that
//                           holds 10,000 further keys (one value each): peer ProcessZenoExit,
//                           target within 1.2 times.
//
// The widgets run on the offscreen platform unless QT_QPA_PLATFORM says otherwise; messages go
// to a recording interaction (nothing waits for a user).
//
//   startup_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QMainWindow>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "shell_bench_support.h"

extern char** environ;

namespace {

using namespace zeno;
using bench::fs::path;

// The argument that makes this program the peer process.
constexpr std::string_view kEmptyWindowProcess = "--empty-qt-window-process";

// The program folder and the user's registry, made once per run.
struct Installation {
    Installation() {
        bench::makeProgramFolder(programFolder);
        std::filesystem::create_directories(registryFolder);
    }
    bench::TempFolder root{"startup-bench"};
    path programFolder = root.path() / "prog";
    path registryFolder = root.path() / "registry";
    reg::Store registry{registryFolder / "user.reg", registryFolder / "machine.reg"};
};

Installation& installation() {
    static Installation once;
    return once;
}

void StartupToShownWindow(benchmark::State& state) {
    Installation& inst = installation();
    RealSystemContext system;
    std::size_t forms = 0;
    for (auto _ : state) {
        RecordingInteraction ui;
        shell::ShellServices services{inst.registry, ui, system};
        shell::Startup startup(inst.programFolder, services);
        if (!startup.run({})) {
            state.SkipWithError("the start-up ended the program");
            break;
        }
        auto window = std::make_unique<shell::TfrmMain>(startup.state(), services,
                                                        std::vector<std::string>{});
        if (!window->create()) {
            state.SkipWithError("the main window ended the program");
            break;
        }
        if (!bench::showAndSettle(*window)) {
            state.SkipWithError("the main window was never exposed");
            break;
        }
        state.PauseTiming();
        forms = window->catalogue().formIds.size();
        window.reset();
        state.ResumeTiming();
    }
    if (forms == 0) state.SkipWithError("the catalogue holds no form");
    state.counters["forms"] = static_cast<double>(forms);
}
BENCHMARK(StartupToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void EmptyMainWindowShown(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        window->resize(1024, 768);  // the main window's size
        if (!bench::showAndSettle(*window)) {
            state.SkipWithError("the window was never exposed");
            break;
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(EmptyMainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The process's environment with these variables set (NAME=value).
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const bool replaced =
            std::any_of(settings.begin(), settings.end(), [text](const std::string& s) {
                return text.substr(0, text.find('=') + 1) ==
                       std::string_view(s).substr(0, s.find('=') + 1);
            });
        if (!replaced) out.emplace_back(text);
    }
    out.insert(out.end(), settings.begin(), settings.end());
    return out;
}

// Starts the program with the arguments and this environment, its output to /dev/null, and
// waits for it (without polling). Answers the child's CPU time in milliseconds, or -1 when it
// could not be started or did not end with 0.
double runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void timeProcess(benchmark::State& state, const std::vector<std::string>& argv,
                 const std::vector<std::string>& env) {
    double cpu = 0;
    for (auto _ : state) {
        const double used = runProcess(argv, env);
        if (used < 0) {
            state.SkipWithError("the process did not end with 0");
            break;
        }
        cpu += used;
    }
    state.counters["child_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void ProcessZenoExit(benchmark::State& state) {
    Installation& inst = installation();
    timeProcess(
        state, {(bench::builtProgramFolder() / "zeno").string(), "-ex"},
        environmentWith({"QT_QPA_PLATFORM=offscreen", "ZENO_HOME=" + inst.programFolder.string(),
                         "ZENO_REGISTRY_DIR=" + inst.registryFolder.string()}));
}
BENCHMARK(ProcessZenoExit)->Unit(benchmark::kMillisecond)->UseRealTime();

// A registry folder whose user.reg holds 10,000 generated keys and the options a first start
// wrote.
std::filesystem::path largeRegistry() {
    Installation& inst = installation();
    static const std::filesystem::path folder = [&inst] {
        const std::filesystem::path large = inst.root.path() / "large-registry";
        std::filesystem::create_directories(large);
        reg::Key generated{"Generalt", {}, {}};
        for (int i = 0; i < 10000; ++i) {
            generated.subKeys.push_back(
                reg::Key{"Kulcs" + std::to_string(i),
                         {{"Ertek", reg::Value::string(text::W("érték ") + std::to_string(i))}},
                         {}});
        }
        const reg::Key hive{"", {}, {std::move(generated)}};
        if (!files::writeFileAtomic(large / "user.reg",
                                    reg::serializeHive(hive, reg::Root::CurrentUser)))
            bench::failSetUp("writing the large user.reg");
        reg::Store store(large / "user.reg", large / "machine.reg");
        RecordingInteraction ui;
        RealSystemContext system;
        shell::ShellServices services{store, ui, system};
        if (!shell::Startup(inst.programFolder, services).run({}))
            bench::failSetUp("the start-up on the large registry ended the program");
        return large;
    }();
    return folder;
}

void ProcessZenoExitOnLargeRegistry(benchmark::State& state) {
    Installation& inst = installation();
    const std::filesystem::path registry = largeRegistry();
    timeProcess(
        state, {(bench::builtProgramFolder() / "zeno").string(), "-ex"},
        environmentWith({"QT_QPA_PLATFORM=offscreen", "ZENO_HOME=" + inst.programFolder.string(),
                         "ZENO_REGISTRY_DIR=" + registry.string()}));
}
BENCHMARK(ProcessZenoExitOnLargeRegistry)->Unit(benchmark::kMillisecond)->UseRealTime();

void ProcessEmptyQtWindow(benchmark::State& state) {
    timeProcess(state,
                {std::filesystem::read_symlink("/proc/self/exe").string(),
                 std::string(kEmptyWindowProcess)},
                environmentWith({"QT_QPA_PLATFORM=offscreen"}));
}
BENCHMARK(ProcessEmptyQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == kEmptyWindowProcess) {
        QApplication app(argc, argv);
        QMainWindow window;
        return 0;
    }
    return bench::runBenchmarks(
        argc, argv,
        {{"start-up to the shown main window (target < 500 ms)", "StartupToShownWindow"},
         {"start-up to the shown main window / empty QMainWindow shown", "StartupToShownWindow",
          "EmptyMainWindowShown"},
         {"zeno -ex process (target < 500 ms)", "ProcessZenoExit"},
         {"zeno -ex process / empty Qt window process", "ProcessZenoExit", "ProcessEmptyQtWindow"},
         {"zeno -ex on 10,000 registry keys / on the options alone (target <= 1.2)",
          "ProcessZenoExitOnLargeRegistry", "ProcessZenoExit"}});
}
