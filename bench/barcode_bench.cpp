// Page barcodes. Encoder speed: our PDF417 encoder (codewords and module matrix) beside libzint's
// ZBarcode_Encode on the same records of 65, 300 and 615 bytes at the program's columns and
// level 4. Per-page work: the page text, bzip2 -9, the records and two full symbols of a page of
// the purpose-made template, beside bzip2 alone on the same text. PDF cost: a landscape page
// written as PDF with its three symbols and without them (the bytes as a counter).
#include <benchmark/benchmark.h>
#include <zint.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <random>
#include <string>

#include "form/form_model.h"
#include "form/paint/page_painter.h"
#include "form/paint/paint_canvas.h"
#include "form/paint/paint_target.h"
#include "form/template_source.h"
#include "platform/bzip2.h"
#include "platform/files.h"
#include "print/barcode/barcode_records.h"
#include "print/barcode/page_text.h"
#include "print/barcode/pdf417_control.h"
#include "print/page_barcode_painter.h"

namespace {

using namespace zeno;

// Each byte is the low eight bits of one draw from an mt19937 with a fixed seed, so a given length
// and seed always give the same record, and both encoders see identical bytes.
std::string randomBytes(std::size_t length, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Each character is one draw modulo the 62 letters and digits, seeded so the filled field text,
// and so the page text, is the same on every run.
std::string randomLetters(std::size_t length, std::uint32_t seed) {
    static const std::string letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 random(seed);
    std::string text(length, ' ');
    for (char& c : text) c = letters[random() % letters.size()];
    return text;
}

void BM_OurPdf417(benchmark::State& state) {
    const std::string record = randomBytes(static_cast<std::size_t>(state.range(0)), 1);
    for (auto _ : state) {
        // The control, codewords and module matrix are all rebuilt inside the loop, so one
        // iteration is one full symbol; the record itself is made once, outside the timing.
        auto control = print::barcode::TPDF417::forRecord(record);
        const auto codewords = control.codewords();
        auto matrix = print::barcode::moduleMatrix(codewords.value);
        benchmark::DoNotOptimize(matrix.modules.data());
    }
    // With kIsRate the iteration count is divided by elapsed time, giving symbols per second.
    state.counters["symbols/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LibzintPdf417(benchmark::State& state) {
    const std::string record = randomBytes(static_cast<std::size_t>(state.range(0)), 1);
    // The column count is taken from our control for the same record, once and outside the timing,
    // so libzint lays out the same width.
    const int columns = print::barcode::TPDF417::forRecord(record).PDFColumns;
    for (auto _ : state) {
        // Creating and deleting the symbol inside the loop puts libzint's allocation in the
        // measured time, as our side also builds its objects per iteration.
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_PDF417;
        symbol->input_mode = DATA_MODE;
        // In zint's PDF417 options, option_1 is the error-correction level and option_2 the number
        // of data columns.
        symbol->option_1 = 4;
        symbol->option_2 = columns;
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(record.data()),
                        static_cast<int>(record.size()));
        benchmark::DoNotOptimize(symbol->encoded_data);
        ZBarcode_Delete(symbol);
    }
    state.counters["symbols/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The purpose-made template with a portrait page whose text compresses to two full symbols
// and a landscape page with three.
struct TestForm {
    // Loads the fixture template, then fills the two fields by their vid with seeded letters of
    // 1,230 and 1,800 characters.
    TestForm() {
        const auto source =
            files::readFile(std::string(ZENO_PRINT_FIXTURES) + "/barcode_pages.bev.txt");
        form::readTemplateSource(form, source.value);
        form.setFieldValue(*form.fieldByVid("nev"), randomLetters(1230, 1));
        form.setFieldValue(*form.fieldByVid("fekvo"), randomLetters(1800, 2));
    }
    // Pages are numbered from 1, so page(1) is index 0 and page(6) is index 5.
    form::TPG& page(int n) { return *form.pages()[static_cast<std::size_t>(n - 1)]; }
    form::TNY form;
};

void BM_PageBarcodeWork(benchmark::State& state) {
    TestForm test;
    print::PageBarcodePainter painter;
    int symbols = 0;
    for (auto _ : state) {
        auto prepared = painter.prepare(print::PageBarcodeRequest{
            &test.form, &test.page(1), "0KZ3M9TA", print::BarcodeEncoder::General});
        // Only the last iteration's count survives, reported as the symbols counter.
        symbols = prepared.value->symbolCount();
    }
    state.counters["symbols"] = symbols;
}

void BM_PageBarcodeBzip2Only(benchmark::State& state) {
    TestForm test;
    // The page text is built once before the loop, so only the bzip2 -9 compression is timed.
    const std::string text = print::barcode::pageText(test.form, test.page(1), {});
    std::size_t compressed = 0;
    for (auto _ : state) compressed = bzip2::compress(text, 9).size();
    state.counters["compressed bytes"] = static_cast<double>(compressed);
}

void BM_LandscapePagePdf(benchmark::State& state) {
    TestForm test;
    form::TPG& page = test.page(6);
    print::PageBarcodePainter painter;
    // The symbols are prepared once, before the loop, so each iteration times only painting and
    // PDF writing.
    const auto prepared = painter.prepare(
        print::PageBarcodeRequest{&test.form, &page, "0KZ3M9TA", print::BarcodeEncoder::General});
    // Argument 0 writes the page alone and 1 adds its symbols.
    const bool withSymbols = state.range(0) != 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            // The writer's resolution matches the 300 given to printerTarget, so page coordinates
            // map one-to-one.
            writer.setResolution(300);
            writer.setPageLayout(
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
            QPainter qpainter(&writer);
            form::paint::QPainterCanvas canvas(qpainter);
            const auto target = form::paint::printerTarget(page, 300);
            form::paint::paintPage(canvas, page, target);
            if (withSymbols) prepared.value->draw(canvas, target, 400);
        }
        bytes = pdf.size();
    }
    state.counters["PDF bytes"] = static_cast<double>(bytes);
    state.counters["symbols"] = withSymbols ? prepared.value->symbolCount() : 0;
}

BENCHMARK(BM_OurPdf417)->Arg(65)->Arg(300)->Arg(615);
BENCHMARK(BM_LibzintPdf417)->Arg(65)->Arg(300)->Arg(615);
BENCHMARK(BM_PageBarcodeWork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageBarcodeBzip2Only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandscapePagePdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set before QGuiApplication is constructed, so Qt starts and
    // QPdfWriter works without a display.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments stop the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
