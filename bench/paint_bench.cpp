// A generated page of 500 fields (position pictures of eight cells and free pictures, half of
// them filled) with a text beside each: painted onto a screen image at 100 % and onto a
// 300-dpi printer image, afresh and as a repaint that keeps the texts' fitted sizes; the peer draws
// the same cell frames and texts with plain QPainter calls, the floor any painting of the page has
// to pay; and a blank 300-dpi page image, the floor of the printer image.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

#include "form/data_types.h"
#include "form/element_properties.h"
#include "form/form_model.h"
#include "form/paint/page_painter.h"
#include "platform/text_codec.h"

namespace {

using namespace zeno::form;

constexpr int kFields = 500;

std::unique_ptr<TNY> makeForm() {
    auto form = std::make_unique<TNY>();
    form->Loading = true;
    TPG& page = form->addPage();
    setProperty(page, "_PID", "01");
    TBL& base = page.BaseBlock();
    for (int i = 0; i < kFields; ++i) {
        const int column = i % 5, row = i / 5;
        TTE& text = form->addText(base);
        setProperty(text, "_TEX", "Sor {:ss2}");
        setProperty(text, "_ROW", std::to_string(row + 1));
        setProperty(text, "_L", std::to_string(20 + column * 156));
        setProperty(text, "_T", std::to_string(20 + row * 11));
        setProperty(text, "_FSI", "6");
        TDE& field = form->addField(base);
        setProperty(field, "_DID", std::to_string(i + 1));
        setProperty(field, "_ORD", std::to_string(i));
        setProperty(field, "_F", i % 2 == 0 ? "########" : "%");
        setProperty(field, "_UW", i % 2 == 0 ? "12" : "96");
        setProperty(field, "_H", "10");
        setProperty(field, "_FSI", "7");
        setProperty(field, "_L", std::to_string(60 + column * 156));
        setProperty(field, "_T", std::to_string(20 + row * 11));
    }
    form->indexAfterLoad();
    form->Loading = false;
    int i = 0;
    for (TDE* field : form->AllFields()) {
        if (i++ % 4 < 2)
            assignValue(*form, *field, i % 2 == 0 ? "12345678" : zeno::text::W("Minta szöveg"));
    }
    return form;
}

const TPG& page() {
    static const std::unique_ptr<TNY> form = makeForm();
    return *form->pages().front();
}

void BM_PageToScreenImage(benchmark::State& state) {
    const zeno::form::paint::PaintTarget target = zeno::form::paint::screenTarget(100);
    for (auto _ : state) benchmark::DoNotOptimize(zeno::form::paint::renderPage(page(), target));
}

void BM_PageToPrinterImage300dpi(benchmark::State& state) {
    const zeno::form::paint::PaintTarget target = zeno::form::paint::printerTarget(page(), 300);
    for (auto _ : state) benchmark::DoNotOptimize(zeno::form::paint::renderPage(page(), target));
}

// Repainting: the texts' fitted sizes are kept from the previous painting, as the page view
// keeps them.
void BM_PageToScreenImageRepaint(benchmark::State& state) {
    const zeno::form::paint::PaintTarget target = zeno::form::paint::screenTarget(100);
    zeno::form::paint::TextFitCache fits;
    for (auto _ : state)
        benchmark::DoNotOptimize(zeno::form::paint::renderPage(page(), target, {}, &fits));
}

void BM_PageToPrinterImage300dpiRepaint(benchmark::State& state) {
    const zeno::form::paint::PaintTarget target = zeno::form::paint::printerTarget(page(), 300);
    zeno::form::paint::TextFitCache fits;
    for (auto _ : state)
        benchmark::DoNotOptimize(zeno::form::paint::renderPage(page(), target, {}, &fits));
}

// The peer: the same number of cell frames and texts, drawn directly.
void BM_PlainQPainterScreenImage(benchmark::State& state) {
    for (auto _ : state) {
        QImage image(800, 1140, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(9);
        painter.setFont(font);
        for (int i = 0; i < kFields; ++i) {
            const int x = 60 + (i % 5) * 156, y = 20 + (i / 5) * 11;
            painter.drawText(x - 40, y + 8, QStringLiteral("Sor 01"));
            const int cells = i % 2 == 0 ? 8 : 1;
            for (int c = 0; c < cells; ++c) {
                painter.fillRect(x + c * 12, y, 12, 10, Qt::black);
                painter.fillRect(x + c * 12 + 1, y + 1, 10, 8, Qt::white);
                if (i % 4 < 2) painter.drawText(x + c * 12 + 2, y + 8, QStringLiteral("8"));
            }
        }
        benchmark::DoNotOptimize(image);
    }
}

// The floor of the printer image: allocating and whitening a 300-dpi A4 page.
void BM_BlankPrinterImage300dpi(benchmark::State& state) {
    const QSize size = zeno::form::paint::printerPageSize(page(), 300);
    for (auto _ : state) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image);
    }
}

BENCHMARK(BM_PageToScreenImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageToPrinterImage300dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageToScreenImageRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageToPrinterImage300dpiRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQPainterScreenImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankPrinterImage300dpi)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
