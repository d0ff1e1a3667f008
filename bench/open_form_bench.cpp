// A new form (FormSession::newForm) with and without the cache of calculated values, on the
// bundled demo return and on a large generated form, beside opening the template alone.
//
//   NewForm/form:<f>/cache:0 - without the cache: the cache file removed before each opening, so
//                      every calculated field is computed and the cache written afresh (the
//                      baseline);
//   NewForm/form:<f>/cache:1 - with the cache: the file the previous opening wrote is in place
//                      and its values are restored;
//   OpenTemplate/form:<f> - openTemplate alone (the template, the package gate with its hashes,
//                      the algorithm file): what both openings share, the floor of any cache;
//   CacheSteps/form:<f> - after the template is open, the steps of the restore one by one and the
//                      full calculation they replace (milliseconds per opening as counters);
//   NewFormCalculation/cache:<c> - on the generated form, after the template is open, the
//                      calculation step of a new form alone, what the cache stands for: with the
//                      cache (c = 1) its file read and checked against the template's key, its
//                      values written into the read-only and hidden fields and the calculation
//                      without the calculated fields; without it (c = 0, the file removed) the
//                      full calculation, the values collected and the cache written. The
//                      conditional assignments that follow both are left out (CacheSteps shows
//                      them).
// The form is closed between openings, outside the timing.
// <f> is 0 for the demo return (Z0101, packed by the build) and 1 for the generated form:
// 5,000 fields on ten pages, 3,000 entered and 2,000 calculated (each an entered field plus twice
// an earlier field, so that some chains are long), with 1,000 field rules, as the calculation
// benchmark builds it. Each formula ends in "+0", so a calculated field shows 0 on the empty form
// and the cache holds all 2,000 (without it a field whose operands are all empty stays empty and
// nothing would be cached). Before timing, both openings must give every field the same value.
//
//   open_form_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/algorithm_file.h"
#include "form/form_model.h"
#include "form/template_source.h"
#include "form/template_writer.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "shell/calc_cache.h"
#include "shell/form_session.h"
#include "shell/form_session_p.h"
#include "shell/package_description.h"
#include "shell/user_options.h"
#include "shell_bench_support.h"

namespace {

using namespace zeno;
namespace fs = std::filesystem;

constexpr const char* kLargeFormId = "NAGY02";
constexpr int kEntered = 3000;
constexpr int kCalculated = 2000;
constexpr int kFields = kEntered + kCalculated;
constexpr int kFieldsPerPage = 500;
constexpr int kRules = 1000;

// The two earlier fields a calculated field adds: an entered field, and any earlier field.
std::pair<int, int> operandsOf(int id) {
    const int entered = id - kCalculated;
    const int spread = 1 + (id * 7919) % (id - 1);
    return {entered, spread};
}

std::string largeTemplate() {
    std::string source =
        std::string("FormId=") + kLargeFormId + "\nFormVersion=1.0\nRemark=eZeno:1\n";
    for (int i = 0; i < kFields; ++i) {
        const int onPage = i % kFieldsPerPage;
        if (onPage == 0) {
            const int page = i / kFieldsPerPage;
            source += ":P\nPID=" + std::to_string(page + 1) + "\nLOC=" + std::to_string(page) +
                      "\nID=" + std::to_string(page) + "\n:B\nID=" + std::to_string(page) + "\n";
        }
        const int x = 20 + (onPage % 4) * 190;
        const int y = 20 + (onPage / 4) * 9;
        const bool calculated = i >= kEntered;
        source += ":T\nID=" + std::to_string(i) + "\nL=" + std::to_string(x) +
                  "\nT=" + std::to_string(y) + "\nTEX=" + std::to_string(onPage + 1) + ". sor\n";
        source += ":D\nDID=" + std::to_string(i + 1) + "\nORD=" + std::to_string(i) + "\nVID=mezo" +
                  std::to_string(i + 1) + "\nCID=0A0001" + static_cast<char>('A' + i % 20) +
                  std::to_string(100000 + i).substr(1) + "A\nL=" + std::to_string(x + 80) +
                  "\nT=" + std::to_string(y) +
                  "\nF=###########!Ft\nDT=DTMONEY\nRO=" + (calculated ? "TRUE" : "FALSE") + "\n";
    }
    form::TNY model;
    if (const ReadResult read = form::readTemplateSource(model, source); !read.ok)
        bench::failSetUp("generated template: " + read.message);
    return form::writeTemplate(model, LocalDateTime{{2025, 1, 1}, {0, 0, 0}});
}

std::string largeAlgorithm() {
    calc::AlgorithmFile content;
    content.formId = kLargeFormId;
    using Kind = calc::AlgorithmRecord::Kind;
    for (int id = kEntered + 1; id <= kFields; ++id) {
        const auto [a, b] = operandsOf(id);
        content.records.push_back(
            {Kind::Calculated,
             std::to_string(id),
             "",
             {{"m" + std::to_string(a) + "+m" + std::to_string(b) + "*2+0", ""}}});
    }
    for (int id = 1; id <= kRules; ++id) {
        content.records.push_back({Kind::FieldRules,
                                   std::to_string(id),
                                   "",
                                   {{"m" + std::to_string(id) + " >= 0", "negativ"}}});
    }
    std::string bytes, problem;
    if (!calc::WriteAlgorithmFile(content, bytes, problem))
        bench::failSetUp("generated algorithm: " + problem);
    return bytes;
}

void put(const fs::path& file, const std::string& bytes) {
    std::string error;
    if (!files::writeFileAtomic(file, bytes, &error))
        bench::failSetUp(file.string() + ": " + error);
}

// The program folder with the bundled packages and the generated one, an authority package with
// the program's key file and the [HASH] lines of its files, as the build makes the bundled ones.
struct Installation {
    Installation() {
        bench::makeProgramFolder(programFolder);
        fs::create_directories(root.path() / "adat");
        const fs::path bev = programFolder / "bev";
        const std::string templateBytes = largeTemplate();
        const std::string algorithmBytes = largeAlgorithm();
        put(bev / (std::string(kLargeFormId) + ".bev"), templateBytes);
        put(bev / (std::string(kLargeFormId) + ".alg"), algorithmBytes);
        const std::string body = "[Szervezet]\r\nPrefix=TORV\r\n";
        put(bev / (std::string(kLargeFormId) + ".nyk"),
            body + "[HASH]\r\nBEV=" + shell::packageHash("BEV", templateBytes) +
                "\r\nALG=" + shell::packageHash("ALG", algorithmBytes) +
                "\r\nNYK=" + shell::packageHash("NYK", body) + "\r\n");
        fs::copy_file(programFolder / "zeno.asc", bev / (std::string(kLargeFormId) + ".asc"));
    }
    static std::string formIdOf(int form) { return form == 0 ? "Z0101" : kLargeFormId; }
    fs::path templateOf(int form) const {
        return programFolder / "bev" / (formIdOf(form) + ".bev");
    }
    // The cache file a new form of the template writes.
    fs::path cacheOf(int form) const {
        const auto file = shell::calcCacheWritePath(programFolder / "bev", formIdOf(form));
        if (!file) bench::failSetUp("no cache file name for " + formIdOf(form));
        return *file;
    }
    bench::TempFolder root{"open-form-bench"};
    fs::path programFolder = root.path() / "prog";
};

Installation& installation() {
    static Installation once;
    return once;
}

// A form session as the main window makes it, on the installation.
struct Session {
    Session()
        : registry(installation().root.path() / "user.reg",
                   installation().root.path() / "machine.reg"),
          session(
              {installation().programFolder, installation().root.path() / "adat", false, false,
               "2.45.0", "Zeno 2006", std::nullopt, shell::kDefaultGatewayAddress, std::nullopt},
              options, ui, system, &registry) {}
    reg::Store registry;
    shell::UserOptions options;
    RecordingInteraction ui;
    RealSystemContext system;
    shell::FormSession session;
};

std::vector<std::string> allValues(shell::FormSession& session) {
    std::vector<std::string> values;
    for (int i = 0; i < session.internals().access().FieldCount(); ++i)
        values.push_back(session.internals().access().ReadFieldValue(i));
    return values;
}

// Opens a new form without and with the cache once; false when the second did not restore or
// the two differ in any value. The cache stays in place.
bool cacheGivesTheSameForm(shell::FormSession& session, const fs::path& templatePath,
                           const fs::path& cache, std::size_t& cacheLines) {
    fs::remove(cache);
    if (!session.newForm(templatePath) || session.restoredFromCache()) return false;
    const std::vector<std::string> calculated = allValues(session);
    session.closeForm();
    if (!session.newForm(templatePath) || !session.restoredFromCache()) return false;
    const bool same = allValues(session) == calculated;
    session.closeForm();
    const auto bytes = files::readFile(cache);
    cacheLines = static_cast<std::size_t>(std::count(bytes.value.begin(), bytes.value.end(), '\n'));
    return same;
}

// The calculation step of a new form on the open template, as FormSession::newForm takes it:
// from the cache when it matches, else everything calculated and the cache written. True when
// the cache was used.
bool calculateNewFormStep(shell::FormSession& session) {
    const fs::path& templatePath = session.templatePath();
    calc::FormModelAccess& access = session.internals().access();
    const shell::CalcCacheKey key = shell::calcCacheKey(templatePath, session.formId());
    if (const shell::CalcCacheRead cached = shell::readCalcCache(templatePath, key); cached.ok) {
        for (const shell::CalcCacheEntry& entry : cached.value) {
            const auto index = access.FindFieldById(entry.fieldId);
            if (!index) continue;
            const form::FieldProps& props = access.Field(*index).props();
            if (props.RO || !props.VIS) access.WriteFieldValue(*index, entry.value);
        }
        session.internals().algorithm().RecalcAll(false);
        return true;
    }
    session.internals().algorithm().RecalcAll(true);
    if (shell::usesCalcCache(session.formId())) {
        std::vector<shell::CalcCacheEntry> entries;
        for (int i = 0; i < access.FieldCount(); ++i) {
            const form::FieldProps& props = access.Field(i).props();
            if (!props.RO && props.VIS) continue;
            std::string value = access.ReadFieldValue(i);
            if (!value.empty()) entries.push_back({access.FieldId(i), std::move(value)});
        }
        shell::writeCalcCache(templatePath, key, entries);
    }
    return false;
}

// Opens the template afresh (closing what was open) and takes the calculation step; false when
// the template did not open or the step did not take the path `withCache` asks for.
bool openAndCalculate(Session& s, const fs::path& templatePath, bool withCache) {
    s.session.closeForm();
    s.ui.clear();
    return s.session.openTemplate(templatePath, true) &&
           calculateNewFormStep(s.session) == withCache;
}

void NewForm(benchmark::State& state) {
    const int form = static_cast<int>(state.range(0));
    const fs::path templatePath = installation().templateOf(form);
    const fs::path cache = installation().cacheOf(form);
    const bool withCache = state.range(1) != 0;
    Session s;
    std::size_t cacheLines = 0;
    if (!cacheGivesTheSameForm(s.session, templatePath, cache, cacheLines)) {
        state.SkipWithError("the cache does not give the calculated form");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.session.closeForm();
        s.ui.clear();
        if (!withCache) fs::remove(cache);
        state.ResumeTiming();
        const bool opened = s.session.newForm(templatePath);
        if (!opened || s.session.restoredFromCache() != withCache) {
            state.SkipWithError("the opening did not take the expected path");
            break;
        }
    }
    state.counters["fields"] = s.session.internals().access().FieldCount();
    state.counters["cache_lines"] = static_cast<double>(cacheLines);
}
BENCHMARK(NewForm)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"form", "cache"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void OpenTemplate(benchmark::State& state) {
    const fs::path templatePath = installation().templateOf(static_cast<int>(state.range(0)));
    Session s;
    for (auto _ : state) {
        state.PauseTiming();
        s.session.closeForm();
        s.ui.clear();
        state.ResumeTiming();
        if (!s.session.openTemplate(templatePath, true)) {
            state.SkipWithError("the template did not open");
            break;
        }
    }
}
BENCHMARK(OpenTemplate)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("form")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The steps of a new form's calculation from the cache, after the template is open, timed one by
// one (milliseconds per opening as counters): reading and checking the cache file, writing its
// values into the fields, the calculation without the calculated fields, the conditional
// assignments; beside them the full calculation the cache replaces.
void CacheSteps(benchmark::State& state) {
    const int form = static_cast<int>(state.range(0));
    const fs::path templatePath = installation().templateOf(form);
    Session s;
    std::size_t cacheLines = 0;
    if (!cacheGivesTheSameForm(s.session, templatePath, installation().cacheOf(form), cacheLines)) {
        state.SkipWithError("the cache does not give the calculated form");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    double read = 0, write = 0, recalc = 0, conditional = 0, full = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.session.closeForm();
        s.ui.clear();
        if (!s.session.openTemplate(templatePath, true)) {
            state.SkipWithError("the template did not open");
            break;
        }
        state.ResumeTiming();
        calc::FormModelAccess& access = s.session.internals().access();
        const auto t0 = Clock::now();
        const auto cached = shell::readCalcCache(
            templatePath, shell::calcCacheKey(templatePath, s.session.formId()));
        const auto t1 = Clock::now();
        if (!cached.ok) {
            state.SkipWithError("no cache");
            break;
        }
        for (const shell::CalcCacheEntry& entry : cached.value) {
            if (const auto index = access.FindFieldById(entry.fieldId))
                access.WriteFieldValue(*index, entry.value);
        }
        const auto t2 = Clock::now();
        s.session.internals().algorithm().RecalcAll(false);
        const auto t3 = Clock::now();
        s.session.internals().algorithm().RecalcConditionalAssignments();
        const auto t4 = Clock::now();
        s.session.internals().algorithm().RecalcAll(true);
        const auto t5 = Clock::now();
        read += ms(t1 - t0);
        write += ms(t2 - t1);
        recalc += ms(t3 - t2);
        conditional += ms(t4 - t3);
        full += ms(t5 - t4);
    }
    using C = benchmark::Counter;
    state.counters["read_ms"] = C(read, C::kAvgIterations);
    state.counters["write_ms"] = C(write, C::kAvgIterations);
    state.counters["recalc_no_calc_ms"] = C(recalc, C::kAvgIterations);
    state.counters["conditional_ms"] = C(conditional, C::kAvgIterations);
    state.counters["full_calc_ms"] = C(full, C::kAvgIterations);
}
BENCHMARK(CacheSteps)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("form")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void NewFormCalculation(benchmark::State& state) {
    constexpr int kForm = 1;
    const fs::path templatePath = installation().templateOf(kForm);
    const fs::path cache = installation().cacheOf(kForm);
    const bool withCache = state.range(0) != 0;
    Session s;
    std::size_t cacheLines = 0;
    if (!cacheGivesTheSameForm(s.session, templatePath, cache, cacheLines)) {
        state.SkipWithError("the cache does not give the calculated form");
        return;
    }
    // The step without the cache and with the cache it wrote must give the same values.
    fs::remove(cache);
    if (!openAndCalculate(s, templatePath, false)) {
        state.SkipWithError("the step did not calculate the form");
        return;
    }
    const std::vector<std::string> calculated = allValues(s.session);
    if (!openAndCalculate(s, templatePath, true) || allValues(s.session) != calculated) {
        state.SkipWithError("the step from the cache does not give the calculated form");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.session.closeForm();
        s.ui.clear();
        if (!withCache) fs::remove(cache);
        const bool opened = s.session.openTemplate(templatePath, true);
        state.ResumeTiming();
        if (!opened || calculateNewFormStep(s.session) != withCache) {
            state.SkipWithError("the step did not take the expected path");
            break;
        }
    }
    state.counters["cache_lines"] = static_cast<double>(cacheLines);
}
// A fixed number of steps: each needs a template opened outside the timing (some 30 ms here), which
// would make a run to the usual minimum timed time of the short cached step last minutes.
BENCHMARK(NewFormCalculation)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("cache")
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(
        argc, argv,
        {{"demo return: without the cache / with the cache", "NewForm/form:0/cache:0",
          "NewForm/form:0/cache:1"},
         {"generated form: without the cache / with the cache (target >= 5)",
          "NewForm/form:1/cache:0", "NewForm/form:1/cache:1"},
         {"generated form, calculation step alone: without / with the cache",
          "NewFormCalculation/cache:0/iterations:100", "NewFormCalculation/cache:1/iterations:100"},
         {"generated form: with the cache / the template alone", "NewForm/form:1/cache:1",
          "OpenTemplate/form:1"},
         {"generated form: without the cache / the template alone (ceiling)",
          "NewForm/form:1/cache:0", "OpenTemplate/form:1"}});
}
