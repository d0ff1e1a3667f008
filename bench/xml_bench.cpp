// The XML library on a generated form-data document of about 100,000 elements (7-10 MB),
// side by side with libxml2 building its tree and pugixml parsing the same bytes; then writing,
// and parsing at 1x, 4x and 16x the size to show that time grows linearly. The ratios to the
// peers are printed after the run.
//
//   xml_bench [--benchmark_repetitions=N ...]   (with repetitions the ratios use the medians)
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "platform/text_codec.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_stream.h"

namespace {

using zeno::text::W;
using zeno::xml::TMemoryStream;
using zeno::xml::TXmlDocument;
using zeno::xml::TXmlFormat;

// A deterministic pseudo-random sequence, so every run measures the same bytes.
class Sequence {
  public:
    std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

  private:
    std::uint32_t state_ = 12345;
};

// A field value as form data holds them: amounts, dates, codes, names and addresses with
// accented letters, and now and then a longer note with escaped characters.
std::string FieldValue(Sequence& random) {
    static const std::string kNames[] = {
        W("Kovács János"), W("Nagy Éva Zsófia"),    W("Szőke Ödön"),
        W("Tóth Árpád"),   W("Kiss-Horváth Ügyes"), W("Pintér Lőrinc"),
    };
    static const std::string kPlaces[] = {
        W("1051 Budapest, Széchenyi István tér 7-8. II. em. 4."),
        W("9021 Győr, Árpád út 32."),
        W("7621 Pécs, Király utca 14/B."),
        W("4024 Debrecen, Piac utca 20."),
    };
    static const std::string kNote =
        W("Az adózó nyilatkozata szerint a bevallás &amp; a mellékletek tartalma a valóságnak "
          "megfelel; a számítás &lt;2006.01.31&gt; napján készült, ellenőrizve.");
    switch (random.Below(10)) {
        case 0:
        case 1:
        case 2:
            return std::to_string(random.Below(100000000));
        case 3:
            return "2006" + std::to_string(10 + random.Below(3)) +
                   std::to_string(10 + random.Below(18));
        case 4:
            return "X";
        case 5:
        case 6:
            return kNames[random.Below(6)];
        case 7:
        case 8:
            return kPlaces[random.Below(4)];
        default:
            return kNote;
    }
}

// One main form and sub-forms with their information blocks and fields, in the readable layout
// the program writes. About 100,000 elements per unit of scale.
std::string FormData(int scale) {
    Sequence random;
    std::string text =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
        "<nyomtatvanyok xmlns=\"http://example.org/zeno/nyomtatvanyok/2005/01\">\r\n";
    const int forms = 500 * scale;
    for (int form = 0; form < forms; ++form) {
        text += "  <nyomtatvany>\r\n    <nyomtatvanyinformacio>\r\n";
        text += form == 0 ? "      <nyomtatvanyazonosito>0608A</nyomtatvanyazonosito>\r\n"
                          : "      <nyomtatvanyazonosito>0608M</nyomtatvanyazonosito>\r\n";
        text += "      <nyomtatvanyverzio>2.5</nyomtatvanyverzio>\r\n";
        text += "      <adozo>\r\n        <nev>" + W("Példa és Társa Kft.") + "</nev>\r\n";
        text += "        <adoszam>12345678242</adoszam>\r\n";
        text += "        <adoazonosito>8123456789</adoazonosito>\r\n      </adozo>\r\n";
        text += "      <munkavallalo>\r\n        <nev>" + FieldValue(random) + "</nev>\r\n";
        text += "        <adoazonosito>" + std::to_string(8000000000u + random.Below(99999999)) +
                "</adoazonosito>\r\n      </munkavallalo>\r\n";
        text +=
            "      <idoszak>\r\n        <tol>20060101</tol>\r\n        <ig>20060131</ig>\r\n"
            "      </idoszak>\r\n    </nyomtatvanyinformacio>\r\n    <mezok>\r\n";
        for (int field = 0; field < 200; ++field) {
            char code[16];
            std::snprintf(code, sizeof code, "0%c%04dC%03dA", 'A' + field % 3, field / 40 + 1,
                          field % 40 + 1);
            text += "      <mezo eazon=\"";
            text += code;
            text += "\">" + FieldValue(random) + "</mezo>\r\n";
        }
        text += "    </mezok>\r\n  </nyomtatvany>\r\n";
    }
    text += "</nyomtatvanyok>";
    return text;
}

const std::string& Input(int scale) {
    static std::map<int, std::string> inputs;
    auto it = inputs.find(scale);
    if (it == inputs.end()) it = inputs.emplace(scale, FormData(scale)).first;
    return it->second;
}

int CountElements(const zeno::xml::TXmlNode& node) {
    int count = 1;
    for (int i = 0; i < node.NodeCount(); ++i) count += CountElements(*node.NodeByIndex(i));
    return count;
}

void SetInputCounters(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

// Our parse as the program loads a file: the bytes in memory, through the UTF-16 check, into a
// tree that replaces the previous one. One untimed parse first, so that the figures do not
// depend on whether the process has touched that much memory before (first touches of fresh
// memory are expensive in a virtual machine, and only the largest input would pay for them).
void BM_ZenoParse(benchmark::State& state) {
    const std::string& text = Input(static_cast<int>(state.range(0)));
    TMemoryStream stream(text);
    TXmlDocument document;
    document.LoadFromStream(stream);
    for (auto _ : state) {
        stream.Seek(0, zeno::xml::TSeekOrigin::Beginning);
        document.LoadFromStream(stream);
        benchmark::DoNotOptimize(document.Root());
    }
    SetInputCounters(state, text);
    state.counters["elements"] = CountElements(*document.Root());
    state.SetComplexityN(static_cast<std::int64_t>(text.size()));
}

void BM_Libxml2Parse(benchmark::State& state) {
    const std::string& text = Input(1);
    for (auto _ : state) {
        xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr,
                                           nullptr, XML_PARSE_NONET);
        if (document == nullptr) state.SkipWithError("libxml2 could not parse the input");
        benchmark::DoNotOptimize(document);
        xmlFreeDoc(document);
    }
    SetInputCounters(state, text);
}

void BM_PugixmlParse(benchmark::State& state) {
    const std::string& text = Input(1);
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(text.data(), text.size())) {
            state.SkipWithError("pugixml could not parse the input");
        }
        benchmark::DoNotOptimize(document.first_child());
    }
    SetInputCounters(state, text);
}

// Our write of the parsed document in the readable format it was read in.
void BM_ZenoWrite(benchmark::State& state) {
    const std::string& text = Input(1);
    TXmlDocument document;
    document.ReadFromString(text);
    document.SetFormat(TXmlFormat::Readable);
    std::string written;
    for (auto _ : state) {
        written = document.WriteToString();
        benchmark::DoNotOptimize(written.data());
    }
    if (written != text) state.SkipWithError("the written document differs from the input");
    SetInputCounters(state, written);
}

BENCHMARK(BM_ZenoParse)->Name("ZenoParse")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2Parse)->Name("Libxml2ReadMemory")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Name("PugixmlParse")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZenoWrite)->Name("ZenoWrite")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZenoParse)
    ->Name("ZenoParseScaled")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Console output as usual, and the time per iteration of each run kept for the ratios (wall
// time and CPU time: on a busy machine the second is the steadier).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // "ZenoParseScaled/16/min_time:2.000" is kept as "ZenoParseScaled/16".
            std::string name = run.run_name.str();
            if (const auto at = name.find("/min_time:"); at != std::string::npos) name.erase(at);
            // With repetitions the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.iterations > 0;
            if (median || (single && !medians_.count(name))) {
                times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            }
            if (median) medians_.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const Times ours = Get("ZenoParse/1");
        const Times libxml2 = Get("Libxml2ReadMemory");
        const Times pugixml = Get("PugixmlParse");
        const Times write = Get("ZenoWrite");
        const Times one = Get("ZenoParseScaled/1");
        const Times four = Get("ZenoParseScaled/4");
        const Times sixteen = Get("ZenoParseScaled/16");
        std::printf("\n                            wall    cpu\n");
        std::printf("our parse / libxml2 tree:  %5.2f  %5.2f  (target <= 1)\n",
                    ours.wall / libxml2.wall, ours.cpu / libxml2.cpu);
        std::printf("our parse / pugixml:       %5.2f  %5.2f  (target <= 5)\n",
                    ours.wall / pugixml.wall, ours.cpu / pugixml.cpu);
        std::printf("our write, ms:             %5.1f  %5.1f  (target < 100)\n", write.wall,
                    write.cpu);
        std::printf("parse time per 1x size, relative to 1x: 4x %.2f / %.2f, 16x %.2f / %.2f\n",
                    four.wall / one.wall / 4, four.cpu / one.cpu / 4, sixteen.wall / one.wall / 16,
                    sixteen.cpu / one.cpu / 16);
    }

  private:
    struct Times {
        double wall = 0;
        double cpu = 0;
    };
    Times Get(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? Times{} : it->second;
    }
    std::map<std::string, Times> times_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    xmlInitParser();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
