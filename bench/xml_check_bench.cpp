// The XML file check, its stamp and its compression, each beside the peer named in
// bench/xml_check.cmake, on payroll files generated once per size by `zenotool
// gen-payroll-xml` into a temporary folder.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/bzip2.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "shell/form_session.h"
#include "shell/user_options.h"
#include "submission/schema_validator.h"
#include "submission/xml_check.h"
#include "submission/xml_stamp.h"

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace zeno;

// Program folder fixed at build time; the form settings and the schema file of the check both come
// from here, and the xmllint peer reads nyomtatvanyok.xsd from it too.
const fs::path kProg = ZENO_PROG_DIR;
// Form namespace handed to every check as formNamespace.
const char* kNamespace = "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";

fs::path scratch() {
    return benchScratch();
}

// <scratch>/<n>.xml, generated on first use.
fs::path fileOf(long n) {
    // The file is named after the subform count, so n = 10000 gives 10000.xml; it is generated
    // only when missing, so every benchmark with the same count reads the same file.
    const fs::path file = scratch() / (std::to_string(n) + ".xml");
    if (!fs::exists(file)) {
        const std::string command = std::string(ZENOTOOL) + " gen-payroll-xml --subforms " +
                                    std::to_string(n) + " -o '" + file.string() + "'";
        // The path is single-quoted for the shell; a nonzero exit from the generator gives an
        // empty path.
        if (std::system(command.c_str()) != 0) return {};
    }
    return file;
}

// A nonzero exit marks the benchmark skipped, with the command text as the message; the timed loop
// still runs its iterations.
void shell(benchmark::State& state, const std::string& command) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
}

// Counts the instances the check window is told about; cancels once past `cancelAt` bytes.
class Window : public submission::XmlCheckProgress {
  public:
    // A cancelAt of 0 means the window never flags.
    explicit Window(std::uintmax_t cancelAt = 0) : cancelAt_(cancelAt) {}
    void start(std::uintmax_t) override {}
    void validating(bool) override {}
    // Only the first position at or past cancelAt_ sets the flag and the time, so flagTime marks
    // the first crossing. For example, a 40 MB file with cancelAt at 20 MB is flagged by the first
    // advance reporting at least 20 MB.
    void advance(std::uintmax_t position, int, int, int) override {
        if (cancelAt_ != 0 && position >= cancelAt_ && !flagged_) {
            flagged_ = true;
            flagTime = std::chrono::steady_clock::now();
        }
    }
    // Once flagged, this answers true on every later poll.
    bool cancelled() override { return flagged_; }
    // Read by BM_CheckCancel; it stays default-constructed when the flag is never set.
    std::chrono::steady_clock::time_point flagTime;

  private:
    std::uintmax_t cancelAt_;
    bool flagged_ = false;
};

// A fresh FormSession with a scripted interaction is built on every call, so each timed iteration
// includes session setup. The data folder is the file's own folder.
submission::XmlCheckResult check(const fs::path& file, submission::XmlCheckProgress* window) {
    ScriptedInteraction ui;
    RealSystemContext system;
    shell::UserOptions options;
    shell::FormSessionSettings settings;
    settings.programFolder = kProg;
    settings.dataDir = file.parent_path();
    settings.programVersion = "bench";
    shell::FormSession session(settings, options, ui, system);
    submission::XmlCheckSettings checkSettings;
    checkSettings.formNamespace = kNamespace;
    checkSettings.schemaFile = submission::schemaFileOf(kProg, false);
    return session.checkXmlFile(file, checkSettings, window);
}

void BM_CheckXml(benchmark::State& state) {
    const fs::path file = fileOf(state.range(0));
    for (auto _ : state) {
        const submission::XmlCheckResult result = check(file, nullptr);
        if (!result.passed) state.SkipWithError("the generated file did not pass");
    }
    // File size in decimal megabytes (bytes / 1e6), for reading the times against the input size.
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

// Peer of BM_CheckXml: xmllint streaming validation of the same file against the program's schema,
// with diagnostics discarded.
void BM_XmllintStreamSchema(benchmark::State& state) {
    const fs::path file = fileOf(state.range(0));
    for (auto _ : state)
        shell(state, "xmllint --stream --noout --schema '" +
                         (kProg / "nyomtatvanyok.xsd").string() + "' '" + file.string() +
                         "' 2>/dev/null");
}

// The time from the window's flag (set halfway through the file) to the end of the run.
void BM_CheckCancel(benchmark::State& state) {
    // The size is fixed at 10000 subforms, so this benchmark takes no argument.
    const fs::path file = fileOf(10000);
    double worst = 0;
    for (auto _ : state) {
        // A new window each iteration, set to flag at half the file size.
        Window window(fs::file_size(file) / 2);
        const submission::XmlCheckResult result = check(file, &window);
        // Milliseconds from the flag to the return of the check.
        const double after = std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - window.flagTime)
                                 .count();
        if (!result.cancelled) state.SkipWithError("not cancelled");
        // Only the slowest of the iterations is reported.
        worst = std::max(worst, after);
    }
    state.counters["ms_after_flag"] = worst;
}

void BM_Stamp(benchmark::State& state) {
    // The copy is stamped, so the generated file stays unchanged; each later iteration stamps the
    // previous iteration's output.
    const fs::path work = scratch() / "stamp.xml";
    fs::copy_file(fileOf(state.range(0)), work, fs::copy_options::overwrite_existing);
    for (auto _ : state) {
        if (!submission::StampXmlFile(work, 0, "bench").ok) state.SkipWithError("stamp failed");
    }
}

// Peer of BM_Stamp: hashing the file, then copying it.
void BM_Sha1sumAndCp(benchmark::State& state) {
    const fs::path file = fileOf(state.range(0));
    const std::string work = (scratch() / "copy.xml").string();
    for (auto _ : state)
        shell(state, "sha1sum '" + file.string() + "' > /dev/null && cp '" + file.string() + "' '" +
                         work + "'");
}

void BM_Bzip2File(benchmark::State& state) {
    const fs::path file = fileOf(state.range(0));
    for (auto _ : state) {
        // Each iteration overwrites ours.bzip2, which BM_Bzip2Program compares afterwards.
        if (!bzip2::compressFile(file, scratch() / "ours.bzip2").ok)
            state.SkipWithError("compression failed");
    }
}

void BM_Bzip2Program(benchmark::State& state) {
    const fs::path file = fileOf(state.range(0));
    for (auto _ : state)
        shell(state, "bzip2 -9 -c '" + file.string() + "' > '" +
                         (scratch() / "theirs.bz2").string() + "'");
    // After timing, the two outputs are compared byte for byte; cmp exits nonzero when they differ
    // or when ours.bzip2 is absent, because BM_Bzip2File did not run first, and either case marks
    // this benchmark with an error.
    shell(state, "cmp -s '" + (scratch() / "ours.bzip2").string() + "' '" +
                     (scratch() / "theirs.bz2").string() + "'");
}

}  // namespace

// Three sizes, three fixed iterations each, reported in milliseconds.
BENCHMARK(BM_CheckXml)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_XmllintStreamSchema)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CheckCancel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Stamp)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sha1sumAndCp)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bzip2File)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bzip2Program)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Supplies main, which runs the benchmarks in registration order.
BENCHMARK_MAIN();
