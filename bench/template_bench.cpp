// Loading a large template (20,000 fields with their label texts, generated at start) side by
// side with `bzip2 -dc` unpacking the same template's text body, and with unpacking it in
// process; then loading at 5,000, 20,000 and 40,000 fields to show how the time grows, and the
// indexing after loading on its own. The ratios are printed after the run.
//
//   template_bench [--benchmark_repetitions=N ...]   (with repetitions the ratios use the medians)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "form/form_model.h"
#include "form/template_header.h"
#include "form/template_reader.h"
#include "form/template_source.h"
#include "form/template_writer.h"
#include "platform/bzip2.h"
#include "platform/files.h"

// Passed to posix_spawnp, so bzip2 starts with this process's environment.
extern char** environ;

namespace {

using namespace zeno;

// At 500 fields a page, 20,000 fields make 40 pages.
constexpr int kFields = 20000;
constexpr int kFieldsPerPage = 500;

// A form of `fields` fields, each with a label text, 500 to a page, written by the program's
// writer. The pictures, types and positions vary as on real forms.
std::string generatedTemplate(int fields) {
    // kPictures and kTypes are both indexed by i % 5, so each picture always comes with the same
    // type.
    static const char* const kPictures[] = {"%", "##########", "####.##.##", "###########!Ft",
                                            "########-#-##"};
    static const char* const kTypes[] = {"DTALL", "DTNUMS", "DTDATE", "DTMONEY", "DTNUMS"};
    std::string source = "FormId=NAGY01\nFormVersion=3.7\nRemark=eZeno:1\n";
    for (int i = 0; i < fields; ++i) {
        const int onPage = i % kFieldsPerPage;
        // A new page and block open every 500 fields: i = 1000 opens PID=3, LOC=2, ID=2.
        if (onPage == 0) {
            const int page = i / kFieldsPerPage;
            source += ":P\nPID=" + std::to_string(page + 1) +
                      "\nLOC=" + std::to_string(page % 256) + "\nID=" + std::to_string(page) +
                      "\n:B\nID=" + std::to_string(page) + "\n";
        }
        // Four columns 190 apart and rows 9 apart. onPage = 499 gives x = 590 and y = 1136, and
        // the field itself sits 80 to the right of its label.
        const int x = 20 + (onPage % 4) * 190;
        const int y = 20 + (onPage / 4) * 9;
        const int kind = i % 5;
        source += ":T\nID=" + std::to_string(i) + "\nL=" + std::to_string(x) +
                  "\nT=" + std::to_string(y) + "\nTEX=" + std::to_string(onPage + 1) +
                  ". sor adata\n";
        // For i = 5 the CID is 0A0001F00005A: 'A' + 5 gives F, and "100005" minus its first digit
        // gives 00005.
        source += ":D\nDID=" + std::to_string(i + 1) + "\nORD=" + std::to_string(i) + "\nVID=mezo" +
                  std::to_string(i + 1) + "\nCID=0A0001" + static_cast<char>('A' + i % 20) +
                  std::to_string(100000 + i).substr(1) + "A\nL=" + std::to_string(x + 80) +
                  "\nT=" + std::to_string(y) + "\nF=" + kPictures[kind] + "\nDT=" + kTypes[kind] +
                  "\nREQ=" + (i % 7 == 0 ? "TRUE" : "FALSE") +
                  "\nHNT=" + (i % 3 == 0 ? "Kitöltése kötelező" : "") + "\n";
    }
    form::TNY form;
    // The source goes through the program's own reader and writer, so the bytes are what
    // loadTemplate expects. A parse error ends the process.
    if (const ReadResult read = form::readTemplateSource(form, source); !read.ok) {
        std::fprintf(stderr, "generated source: %s\n", read.message.c_str());
        std::exit(1);
    }
    // A fixed date keeps the written bytes the same on every run.
    return form::writeTemplate(form, LocalDateTime{{2025, 1, 1}, {0, 0, 0}});
}

const std::string& largeTemplate() {
    // Generated once, on the first call. Later calls return the same string.
    static const std::string bytes = generatedTemplate(kFields);
    return bytes;
}

// The returned view points into `file`, so `file` must outlive it. The callers pass the static
// largeTemplate().
std::string_view bodyOf(const std::string& file) {
    form::ByteReader in(file);
    return std::string_view(file).substr(form::readTemplateHeader(in).bodyOffset);
}

// The body on disk for the bzip2 program, removed at exit.
const std::filesystem::path& bodyFile() {
    // A function-local static: it is created and written on the first call and removed by its
    // destructor at process exit.
    static const struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "zeno-template-bench";
        Folder() {
            std::filesystem::create_directories(path);
            files::writeFileAtomic(path / "body.bz2", bodyOf(largeTemplate()));
        }
        ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    static const std::filesystem::path file = folder.path / "body.bz2";
    return file;
}

void LoadTemplate(benchmark::State& state) {
    const std::string& bytes = largeTemplate();
    for (auto _ : state) {
        form::TNY form;
        // A fresh model each iteration, so every load starts empty.
        if (!form::loadTemplate(form, bytes).isTemplate()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(form.FieldsById().data());
    }
    state.counters["fields"] = kFields;
    state.counters["KB"] = static_cast<double>(bytes.size()) / 1e3;
}
BENCHMARK(LoadTemplate)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// `bzip2 -dc <body> > /dev/null`, started directly and waited for without polling (the
// platform's process runner polls every 50 ms, too coarse to time a peer).
bool runBzip2(const std::string& file) {
    // bzip2's standard output goes to /dev/null through the spawn's file actions. Standard error
    // is inherited.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char* const argv[] = {"bzip2", "-dc", file.c_str(), nullptr};
    pid_t pid = 0;
    const int started =
        posix_spawnp(&pid, "bzip2", &actions, nullptr, const_cast<char* const*>(argv), environ);
    // The file actions can be destroyed as soon as the spawn call returns.
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Success needs all of these: the spawn started, waitpid reaped that child, and bzip2 exited
    // normally with status 0.
    return started == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void Bzip2Program(benchmark::State& state) {
    const std::string file = bodyFile().string();
    for (auto _ : state) {
        if (!runBzip2(file)) state.SkipWithError("bzip2 -dc failed");
    }
}
BENCHMARK(Bzip2Program)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void Bzip2InProcess(benchmark::State& state) {
    const std::string_view body = bodyOf(largeTemplate());
    for (auto _ : state) {
        // The in-process peer of runBzip2, working on the same body bytes, with the unpacked size
        // limited by kMaxTemplateBody.
        const auto text = bzip2::decompress(body, form::kMaxTemplateBody);
        benchmark::DoNotOptimize(text->data());
    }
}
BENCHMARK(Bzip2InProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void LoadScaled(benchmark::State& state) {
    // Each size's template is generated before the timed loop.
    const std::string bytes = generatedTemplate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        form::TNY form;
        if (!form::loadTemplate(form, bytes).isTemplate()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(form.FieldsById().data());
    }
    // The field count is the N that Complexity(oNLogN) fits the times against.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(LoadScaled)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Complexity(benchmark::oNLogN);

void Indexing(benchmark::State& state) {
    form::TNY form;
    (void)form::loadTemplate(form, largeTemplate());
    // Set once on the loaded model and left set for every repeated indexAfterLoad call.
    form.Loading = true;
    for (auto _ : state) {
        form.indexAfterLoad();
        benchmark::DoNotOptimize(form.FieldsById().data());
    }
}
BENCHMARK(Indexing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Console output as usual, and the real time per iteration of each run kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            std::string name = run.run_name.str();
            // "LoadScaled/20000/min_time:2.000/real_time" loses everything from "/min_time:" on
            // and becomes "LoadScaled/20000", the key PrintRatios looks up.
            for (const char* suffix : {"/min_time:", "/real_time"}) {
                if (const auto at = name.find(suffix); at != std::string::npos) name.erase(at);
            }
            // With repetitions the median is kept, and its name is recorded so that later single
            // runs of the same benchmark cannot overwrite it.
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

    void PrintRatios() const {
        // A benchmark that did not run reads as 0, so its ratios print as inf or nan.
        const double load = Time("LoadTemplate");
        std::printf("\nload / bzip2 -dc of its body:        %.2f (target <= 2)\n",
                    load / Time("Bzip2Program"));
        std::printf("load / unpacking the body in process: %.2f\n", load / Time("Bzip2InProcess"));
        std::printf("indexing / load:                      %.2f\n", Time("Indexing") / load);
        // Per-field time relative to 5,000 fields: 10 ms at 5,000 gives a base of 0.002, and 48 ms
        // at 20,000 gives 48 / 20000 / 0.002 = 1.2.
        const double base = Time("LoadScaled/5000") / 5000;
        std::printf("load time per field, 5,000 = 1: 20,000 %.2f, 40,000 %.2f\n",
                    Time("LoadScaled/20000") / 20000 / base,
                    Time("LoadScaled/40000") / 40000 / base);
    }

  private:
    double Time(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the run with status 1 before anything is generated.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Generates the large template and writes the body file before any benchmark starts, so this
    // work falls outside every timing.
    bodyFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios are printed after all runs, once times_ holds every benchmark's time.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
