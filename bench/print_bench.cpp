// The demo return (Z0101) filled with 50 supplement instances, 54 sheets in all: printed into
// one PDF through the print loop (footers on; barcodes off, and on with our own encoder, each
// sheet carrying its records' symbols), beside paint::writePagePdf writing
// the same sheets one file each, the peer that paints the same pages with no print engine around
// it; and the print window's images: the first page image, and the next one.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QGuiApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/paint/page_painter.h"
#include "form/template_reader.h"
#include "platform/interaction.h"
#include "print/page_barcode_painter.h"
#include "print/page_render.h"
#include "print/page_selection.h"
#include "print/print_device.h"
#include "print/print_job.h"

namespace {

namespace fs = std::filesystem;
using namespace zeno;

// Number of supplement instances requested, and also the number of instances that get their own
// item name below.
constexpr int kInstances = 50;

// Holds the loaded model, the sheets selected from it and the shared print settings, so that every
// benchmark prints or paints the same data.
struct Filled {
    form::TNY model;
    std::vector<print::PrintSheet> sheets;
    print::PrintSettings settings;
};

Filled& filled() {
    // The lambda runs once, on the first call; the object is never deleted, so all benchmarks
    // share one model for the whole process.
    static Filled* made = [] {
        auto* f = new Filled;
        const fs::path bev = fs::path(ZENO_PROG_DIR) / "bev" / "Z0101.bev";
        // Abort instead of measuring anything, since every benchmark depends on this template
        // loading.
        if (!form::loadTemplateFile(f->model, bev).isTemplate()) std::abort();
        form::DynamicPages pages(f->model);
        form::TPG& supplement = *f->model.pageByPid("04");
        // Page "04" is the supplement page; it is given kInstances instances before any values are
        // written into them.
        pages.ensureInstances(supplement, kInstances);
        // A vid that no field has is skipped, not treated as an error.
        for (const char* vid : {"nev", "adoszam", "bevetel", "megnevezes"}) {
            if (form::TDE* field = f->model.fieldByVid(vid))
                f->model.setFieldValue(*field, "12345678");
        }
        // The field's DID addresses it within each instance, so instance 0 gets "Tetel 1" and
        // instance 49 gets "Tetel 50".
        const auto did = f->model.fieldByVid("tetel_nev")->DID();
        for (int i = 0; i < kInstances; ++i)
            pages.setInstanceValue(i, did, "Tetel " + std::to_string(i + 1));
        // The sheets come from a selection with every page ticked, after all values are set.
        print::PageSelection selection(f->model);
        selection.tickAll();
        f->sheets = selection.sheets();
        f->settings.footerLeft = "e-torv_P_(2.45.0)_1.0";
        f->settings.footerRight = "Nyomtatva : 2026.12.14 08.30.00";
        return f;
    }();
    return *made;
}

// Creates the folder under the temp directory if it is missing; each benchmark overwrites the same
// files on every run.
fs::path workFolder() {
    const fs::path folder = fs::temp_directory_path() / "zeno-print-bench";
    fs::create_directories(folder);
    return folder;
}

void PrintLoopPdf(benchmark::State& state) {
    Filled& f = filled();
    const fs::path out = workFolder() / "all.pdf";
    RecordingInteraction ui;
    for (auto _ : state) {
        // A new PDF device is created on each iteration, so every run writes the whole file again.
        const auto device = print::PrinterDevice::forPdf(out);
        const print::PrintOutcome outcome =
            print::PrintLoop(f.model, ui).print(f.sheets, *device, f.settings);
        if (!outcome.result.ok) state.SkipWithError("print failed");
        // Clears the messages the run recorded so they do not pile up across iterations.
        ui.clear();
    }
    // Counters are computed from the file left by the last iteration: a 552,960-byte file over 54
    // sheets gives 552960 / 1024 / 54 = 10 KB per sheet.
    const double sheets = static_cast<double>(f.sheets.size());
    state.counters["sheets"] = sheets;
    state.counters["KB_per_sheet"] = static_cast<double>(fs::file_size(out)) / 1024.0 / sheets;
}
// Reports wall-clock time, so the time spent writing the file is included.
BENCHMARK(PrintLoopPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintLoopPdfWithBarcodes(benchmark::State& state) {
    Filled& f = filled();
    const fs::path out = workFolder() / "barcodes.pdf";
    RecordingInteraction ui;
    print::PrintSettings settings = f.settings;
    settings.printBarcode = true;
    settings.encoder = print::BarcodeEncoder::General;
    settings.printCode = "0KZ3M9TA";
    print::PageBarcodePainter barcodes;
    int symbols = 0;
    for (auto _ : state) {
        // Reset on each iteration, so the counter shows the symbols of a single run, summed per
        // sheet by onSheet.
        symbols = 0;
        print::PrintLoop loop(f.model, ui, &barcodes);
        loop.onSheet = [&symbols](const print::SheetReport& sheet) { symbols += sheet.symbols; };
        const auto device = print::PrinterDevice::forPdf(out);
        const print::PrintOutcome outcome = loop.print(f.sheets, *device, settings);
        if (!outcome.result.ok) state.SkipWithError("print failed");
        ui.clear();
    }
    const double sheets = static_cast<double>(f.sheets.size());
    state.counters["sheets"] = sheets;
    state.counters["symbols"] = symbols;
    state.counters["KB_per_sheet"] = static_cast<double>(fs::file_size(out)) / 1024.0 / sheets;
}
BENCHMARK(PrintLoopPdfWithBarcodes)->Unit(benchmark::kMillisecond)->UseRealTime();

void WritePagePdfPeer(benchmark::State& state) {
    Filled& f = filled();
    const fs::path folder = workFolder();
    form::DynamicPages pages(f.model);
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass, so KB_per_sheet covers one set of files.
        bytes = 0;
        int n = 0;
        for (const print::PrintSheet& sheet : f.sheets) {
            // Shows the sheet's instance before painting, so a dynamic page is painted with that
            // instance's values.
            if (sheet.page->Dynamic()) pages.showInstance(*sheet.page, sheet.instance);
            const fs::path out = folder / ("p" + std::to_string(n++) + ".pdf");
            if (!form::paint::writePagePdf(*sheet.page, QString::fromStdString(out.string()), 1200,
                                           false))
                state.SkipWithError("writePagePdf failed");
            bytes += fs::file_size(out);
        }
    }
    const double sheets = static_cast<double>(f.sheets.size());
    state.counters["KB_per_sheet"] = static_cast<double>(bytes) / 1024.0 / sheets;
}
BENCHMARK(WritePagePdfPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page image as the print window makes it.
void previewImage(const print::PrintSheet& sheet, const print::PrintSettings& settings) {
    Filled& f = filled();
    // A temporary DynamicPages shows the instance, as in the peer benchmark.
    if (sheet.page->Dynamic())
        form::DynamicPages(f.model).showInstance(*sheet.page, sheet.instance);
    print::ImageDevice device;
    const auto& base = sheet.page->BaseBlock().props();
    (void)device.beginJob("t");
    (void)device.startPage({form::paint::pagePaper(*sheet.page), {base.W - 40, base.H - 40}});
    print::showPage(*sheet.page, sheet.instance, device, settings, nullptr);
    (void)device.endJob();
    // Uses the image bits so that the painting is not optimised away.
    benchmark::DoNotOptimize(device.image().constBits());
}

void PreviewFirstImage(benchmark::State& state) {
    Filled& f = filled();
    for (auto _ : state) previewImage(f.sheets.front(), f.settings);
}
BENCHMARK(PreviewFirstImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void PreviewNextImage(benchmark::State& state) {
    Filled& f = filled();
    std::size_t i = 0;
    for (auto _ : state) {
        // The index advances before painting, so the first image is sheet 1; after the last sheet
        // it wraps to 0.
        i = i + 1 < f.sheets.size() ? i + 1 : 0;
        previewImage(f.sheets[i], f.settings);
    }
}
BENCHMARK(PreviewNextImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is constructed, so the offscreen platform is used and no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
