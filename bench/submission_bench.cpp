// The export of a main form with its paired sub-forms, the schema check of the file it writes
// and the scan of the pairing window, each beside the peer named in bench/submission.cmake. The
// data files are generated once per size into a temporary folder.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "form/data_file.h"
#include "form/data_types.h"
#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "shell/form_session.h"
#include "shell/user_options.h"
#include "submission/form_data_xml.h"
#include "submission/pairing.h"
#include "submission/schema_validator.h"

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace zeno;

// The program folder that every benchmark here reads its templates (under bev/) and the schema
// nyomtatvanyok.xsd from.
const fs::path kProg = ZENO_PROG_DIR;
const char* kNamespace = "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";

// Every size's folder sits under this root, and main removes the whole root after all runs.
fs::path scratch() {
    return benchScratch();
}

using Values = std::vector<std::pair<std::uint16_t, std::string>>;

// A data image of the form with `values`, and `instances` filled on its dynamic page "02".
std::string image(const std::string& formId, const Values& values,
                  const std::vector<Values>& instances = {}) {
    form::TNY model;
    // The template is loaded before any value is assigned, because fieldById looks fields up in
    // the loaded template.
    form::loadTemplateFile(model, kProg / "bev" / (formId + ".bev"));
    for (const auto& [did, value] : values) form::assignValue(model, *model.fieldById(did), value);
    form::DynamicPages pages(model);
    // Instances are created only when some are asked for. A refusal aborts the whole run rather
    // than timing a malformed file.
    if (!instances.empty() &&
        !pages.ensureInstances(*model.pageByPid("02"), static_cast<int>(instances.size())))
        std::abort();
    // Instance i receives the i-th list of values. ensureInstances has already created all of
    // them, so each index is in range.
    for (std::size_t i = 0; i < instances.size(); ++i) {
        for (const auto& [did, value] : instances[i])
            if (!pages.setInstanceValue(static_cast<int>(i), did, value)) std::abort();
    }
    form::DataFileWriterContext context;
    context.ProgramVersion = "bench";
    // A fixed version and saving date make every call with the same form and values produce the
    // same bytes.
    context.SavingDate = {2006, 2, 1};
    return form::serializeDataFile(model, {}, context).bytes;
}

// <scratch>/<n>: a.dat (0608A), its pairing a.sel and n sub-form files.
fs::path folderOf(int n) {
    // One folder per sub-form count, e.g. scratch()/10000, shared by every benchmark run at that
    // size.
    const fs::path folder = scratch() / std::to_string(n);
    // a.sel is written last, so its presence means a complete folder from an earlier benchmark at
    // the same n, which is reused untouched.
    if (fs::exists(folder / "a.sel")) return folder;
    fs::create_directories(folder);
    // These values go into a.dat and are copied into every sub-form's values below, so each
    // sub-form shares them with the main form.
    const std::vector<std::pair<std::uint16_t, std::string>> keys{
        {7560, "Minta Kft"}, {7559, "12345678212"}, {7572, "20060101"}, {7573, "20060131"}};
    std::FILE* main = std::fopen((folder / "a.dat").c_str(), "wb");
    const std::string mainImage = image("0608A", keys);
    std::fwrite(mainImage.data(), 1, mainImage.size(), main);
    std::fclose(main);
    // One sub-form image, its employee identifier varied in place (same length).
    auto values = keys;
    values.push_back({9290, "Munkavallalo Neve"});
    values.push_back({9296, "8000000000"});
    values.push_back({9310, "350000"});
    values.push_back({9311, "52500"});
    values.push_back({9312, "64750"});
    // About sixty exported values a sub-form: two employment relations on the dynamic page and
    // ten rows of payments by title.
    for (std::uint16_t row = 0; row < 10; ++row) {
        // Each row takes three consecutive field ids: row 0 uses 9324, 9325 and 9326, and row 9
        // uses 9351, 9352 and 9353.
        const auto did = static_cast<std::uint16_t>(9324 + row * 3);
        values.push_back({did, std::to_string(101 + row)});
        values.push_back({static_cast<std::uint16_t>(did + 1), std::to_string(40000 + row)});
        values.push_back({static_cast<std::uint16_t>(did + 2), std::to_string(6000 + row)});
    }
    std::vector<Values> relations;
    for (int i = 0; i < 2; ++i) {
        relations.push_back({{9314, "20060101"},
                             {9315, "20060131"},
                             {9316, std::to_string(10 + i)},
                             {9317, "2511"},
                             {9318, "40"},
                             {9319, "175000"},
                             {9320, "26250"},
                             {9321, "14875"},
                             {9322, "10500"},
                             {9323, "875"}});
    }
    const std::string sub = image("0608M", values, relations);
    // The offset of the first occurrence of the placeholder identifier in the serialized sub-form.
    // Every copy is patched at this offset.
    const std::size_t at = sub.find("8000000000");
    std::string lines;
    for (int i = 0; i < n; ++i) {
        std::string bytes = sub;
        // i = 42 gives 8000000042. The replacement keeps ten digits, so each file has the same
        // length as the template image.
        const std::string id = std::to_string(8000000000LL + i);
        bytes.replace(at, id.size(), id);
        const std::string name = "m" + std::to_string(i) + ".dat";
        std::FILE* out = std::fopen((folder / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        // a.sel lists the files in order m0.dat, m1.dat, …, each followed by CRLF.
        lines += name + "\r\n";
    }
    std::FILE* sel = std::fopen((folder / "a.sel").c_str(), "wb");
    std::fwrite(lines.data(), 1, lines.size(), sel);
    std::fclose(sel);
    return folder;
}

// Members are declared before session, so they are constructed before it and destroyed after it.
// The session gets them by reference when its constructor body runs.
struct Session {
    explicit Session(const fs::path& folder) {
        shell::FormSessionSettings settings;
        settings.programFolder = kProg;
        settings.dataDir = folder;
        settings.programVersion = "bench";
        settings.caption = "bench";
        session = std::make_unique<shell::FormSession>(settings, options, ui, system);
        // A session that cannot open a.dat with the 0608A template aborts, since none of the
        // timings would mean anything.
        if (!session->openDataFile(folder / "a.dat", kProg / "bev" / "0608A.bev", false))
            std::abort();
    }
    shell::UserOptions options;
    ScriptedInteraction ui;
    FixedSystemContext system;
    std::unique_ptr<shell::FormSession> session;
};

// Exports all n paired sub-forms into one out.xml per iteration. The sizes 1000 and 10000 show how
// the time grows.
void BM_ExportSubForms(benchmark::State& state) {
    const fs::path folder = folderOf(static_cast<int>(state.range(0)));
    Session open(folder);
    // Warm: the first run of a session also opens the sub-form's template and algorithm once,
    // which would weigh on the small run only.
    if (!open.session->exportFormDataXml(folder / "out.xml", kNamespace).ok) std::abort();
    // Each iteration overwrites out.xml, and BM_ValidateExport and BM_XmllintStream later read
    // that file.
    for (auto _ : state) {
        const auto result = open.session->exportFormDataXml(folder / "out.xml", kNamespace);
        if (!result.ok) state.SkipWithError("export failed");
    }
    // Size of the file left by the last iteration, in megabytes.
    state.counters["MB"] = static_cast<double>(fs::file_size(folder / "out.xml")) / 1e6;
}

// Peer: reading every sub-form file once through cat, with the output discarded. The timing
// includes the shell's start-up, and the m*.dat glob leaves out a.dat.
void BM_CatSubForms(benchmark::State& state) {
    const fs::path folder = folderOf(static_cast<int>(state.range(0)));
    const std::string command = "cd '" + folder.string() + "' && cat m*.dat > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    }
}

// The cancel: from the moment the window's flag is set to the end of the run.
class CancelHalfway : public submission::GenerationProgress {
  public:
    explicit CancelHalfway(int at) : at_(at) {}
    void start(int) override {}
    // The time is taken at the advance that reports exactly at_ items written. From then on
    // cancelled() answers true, so the measured span starts when the flag turns.
    void advance(int written) override {
        if (written == at_) requested = std::chrono::steady_clock::now();
        written_ = written;
    }
    bool cancelled() override { return written_ >= at_; }
    std::chrono::steady_clock::time_point requested;

  private:
    int at_;
    int written_ = 0;
};

// With 10000 sub-forms and the flag turning at 5000, the cancel arrives halfway through the
// export.
void BM_ExportCancel(benchmark::State& state) {
    const fs::path folder = folderOf(10000);
    Session open(folder);
    double worst = 0;
    for (auto _ : state) {
        CancelHalfway progress(5000);
        // The result is not checked, because a cancelled export is the expected outcome here.
        open.session->exportFormDataXml(folder / "cancel.xml", kNamespace, std::nullopt, &progress);
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - progress.requested)
                              .count();
        // Only the slowest reaction of the three iterations is reported.
        worst = std::max(worst, ms);
    }
    state.counters["cancel_ms"] = worst;
}

void BM_ValidateExport(benchmark::State& state) {
    const fs::path folder = folderOf(static_cast<int>(state.range(0)));
    // Reuses out.xml left by BM_ExportSubForms at the same size. If it is absent, one untimed
    // export writes it.
    if (!fs::exists(folder / "out.xml")) {
        Session open(folder);
        open.session->exportFormDataXml(folder / "out.xml", kNamespace);
    }
    submission::SchemaValidator validator;
    // The schema is loaded once, outside the timed loop, so only validation is measured.
    validator.loadSchema(kProg / "nyomtatvanyok.xsd");
    for (auto _ : state) {
        if (!validator.validate(folder / "out.xml").valid) state.SkipWithError("not valid");
    }
}

// Peer: xmllint in streaming mode validating the same out.xml. It is registered after
// BM_ValidateExport, which makes sure the file exists.
void BM_XmllintStream(benchmark::State& state) {
    const fs::path folder = folderOf(static_cast<int>(state.range(0)));
    const std::string command = "xmllint --stream --noout --schema '" +
                                (kProg / "nyomtatvanyok.xsd").string() + "' '" +
                                (folder / "out.xml").string() + "' 2>/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint refused");
    }
}

void BM_PairingScan(benchmark::State& state) {
    const fs::path folder = folderOf(20000);
    form::TNY main;
    form::loadTemplateFile(main, kProg / "bev" / "0608A.bev");
    form::loadDataFile(main, folder / "a.dat");
    const submission::FormFamily& family = *submission::familyOf("0608A");
    // The main form's keys are read once. Each iteration then times only the scan of the folder
    // and the sort.
    const submission::MainKeys keys = submission::readMainKeys(main, family);
    for (auto _ : state) {
        auto rows = submission::scanCandidates(folder, ".dat", family, keys);
        submission::sortCandidates(rows, false);
        // With 20000 sub-forms the check passes only when a row comes back for each of them.
        if (rows.size() != 20000) state.SkipWithError("scan missed files");
    }
}

// Peer for the scan: cat reads every .dat file in the 20000 folder, a.dat included.
void BM_CatScanFiles(benchmark::State& state) {
    const fs::path folder = folderOf(20000);
    const std::string command = "cd '" + folder.string() + "' && cat *.dat > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    }
}

// Every benchmark runs exactly three iterations, and the folder is built before each loop starts,
// so building it stays outside the timing.
BENCHMARK(BM_ExportSubForms)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatSubForms)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCancel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ValidateExport)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmllintStream)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PairingScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatScanFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing at exit.
    fs::remove_all(scratch(), ec);
    return 0;
}
