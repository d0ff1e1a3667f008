// What the shell's benchmarks share: a temporary folder removed at the end of the run, a program
// folder made from the built one, showing a window until it has painted itself once, and a main
// that runs the benchmarks on the offscreen platform and prints their ratios after the run.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace zeno::bench {

namespace fs = std::filesystem;

// The program folder of the build: the program, the bundled form packages in bev/, zeno.ini, the
// key file, the legacy form list and the two required libraries.
inline fs::path builtProgramFolder() {
    return fs::path(ZENO_PROG_DIR);
}

inline void failSetUp(const std::string& what) {
    std::fprintf(stderr, "set-up failed: %s\n", what.c_str());
    std::exit(1);
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name)
        : path_(fs::temp_directory_path() / ("zeno-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Makes `target` a program folder as installed: the built one's bundled packages (without any
// calculation cache a run left there) and the files the start needs. The built program runs on
// it when started with ZENO_HOME set to it.
inline void makeProgramFolder(const fs::path& target) {
    const fs::path built = builtProgramFolder();
    fs::create_directories(target / "bev");
    for (const auto& entry : fs::directory_iterator(built / "bev")) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".bev" || ext == ".alg" || ext == ".nyk" || ext == ".asc") {
            fs::copy_file(entry.path(), target / "bev" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
    for (const char* name :
         {"zeno.ini", "zeno.asc", "legacy_form_ids.txt", "libpdfenc.so", "libeuvat.so"}) {
        std::error_code ec;
        fs::copy_file(built / name, target / name, fs::copy_options::overwrite_existing, ec);
        if (ec) failSetUp("copying " + (built / name).string() + ": " + ec.message());
    }
}

// Notes the first paint event of a widget.
class PaintWatch : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Shows the window and processes events until it is exposed and has painted itself once (the
// show, the layout, the first painting). False when that did not happen within two seconds.
inline bool showAndSettle(QWidget& window) {
    PaintWatch watch;
    window.installEventFilter(&watch);
    bool late = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&late] { late = true; });
    limit.start(2000);
    window.show();
    QCoreApplication::processEvents();
    while (!late && !(watch.painted && window.windowHandle() != nullptr &&
                      window.windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.removeEventFilter(&watch);
    return !late;
}

// The widget benchmarks run on the offscreen platform unless another one was asked for.
inline void useOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A line printed after the run: the median wall time of `numerator` divided by that of
// `denominator`, or, without a denominator, the median wall time itself in milliseconds.
struct SummaryLine {
    const char* label;
    const char* numerator;
    const char* denominator = nullptr;
};

// Console output as usual; the wall time of every run kept (the median when there are
// repetitions) for the summary lines.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    SummaryReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            std::string name = run.run_name.str();
            if (const auto at = name.find("/real_time"); at != std::string::npos) name.erase(at);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[name] = run.GetAdjustedRealTime();
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
                       !medians_.count(name)) {
                times_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print(const std::vector<SummaryLine>& lines) const {
        std::printf("\n");
        for (const SummaryLine& line : lines) {
            const auto a = times_.find(line.numerator);
            if (a == times_.end()) continue;
            if (line.denominator == nullptr) {
                std::printf("%-64s %10.1f ms\n", line.label, a->second);
                continue;
            }
            const auto b = times_.find(line.denominator);
            if (b != times_.end() && b->second > 0)
                std::printf("%-64s %10.2f\n", line.label, a->second / b->second);
        }
    }

  private:
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

// The main of a shell benchmark: the application object, the registered benchmarks, then the
// summary lines. The offscreen platform's note that it keeps no size hints, repeated at every
// window shown, is left out of the output.
inline int runBenchmarks(int argc, char** argv, const std::vector<SummaryLine>& summary) {
    useOffscreenPlatform();
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.contains(QStringLiteral("does not support propagateSizeHints")))
                standard(type, context, message);
        });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print(summary);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zeno::bench
