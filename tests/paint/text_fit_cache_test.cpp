// The fitted sizes of texts kept from one painting to the next: a repaint measures nothing and
// gives the same drawing and the same pixels; a changed text, a changed property and a changed
// zoom are fitted again.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <iterator>

#include "form/paint/element_painter.h"
#include "form/paint/page_painter.h"
#include "paint_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::paint::test {
namespace {

// A recording canvas that counts the text measurements.
class CountingCanvas final : public Canvas {
  public:
    int measured = 0;
    RecordingCanvas record;

    void fillRect(const QRect& r, const QColor& c) override { record.fillRect(r, c); }
    void drawFramedRect(const QRect& r, const QColor& p, int w, const QColor& f) override {
        record.drawFramedRect(r, p, w, f);
    }
    void drawRoundedRect(const QRect& r, int e, const QColor& p, int w, const QColor& f) override {
        record.drawRoundedRect(r, e, p, w, f);
    }
    void drawLine(const QPoint& a, const QPoint& b, const QColor& c, int w) override {
        record.drawLine(a, b, c, w);
    }
    void fillPolygon(const QPolygon& p, const QColor& c) override { record.fillPolygon(p, c); }
    void drawText(const QPoint& at, const QString& text, const PaintFont& font,
                  const QColor& colour, const std::optional<QRect>& clip) override {
        record.drawText(at, text, font, colour, clip);
    }
    QSize textSize(const QString& text, const PaintFont& font) override {
        ++measured;
        return record.textSize(text, font);
    }
    void drawImage(const QRect& r, const QImage& i) override { record.drawImage(r, i); }
    void clipRoundedRect(const std::optional<QRect>& r, int e) override {
        record.clipRoundedRect(r, e);
    }
};

struct Drawn {
    QPoint at;
    QString text;
    int size;
    bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> drawnTexts(const CountingCanvas& canvas) {
    std::vector<Drawn> out;
    for (const auto& call : texts(canvas.record))
        out.push_back({call.at, call.text, call.font.size});
    return out;
}

TEST(TextFitCache, RepaintMeasuresNothingAndDrawsTheSame) {
    PageBuilder b;
    TTE& text = b.text("Lap {:l}#ABCDEFGHIJKLMNOP",
                       {{"_L", "10"}, {"_T", "20"}, {"_FSI", "12"}, {"_PRN", "TRUE"}});
    b.done();
    TextFitCache cache;
    for (const PaintTarget& target : {screenTarget(75), printerTarget(*b.page, 300)}) {
        CountingCanvas first;
        paintText(first, text, target, &cache);
        EXPECT_GT(first.measured, 0);
        CountingCanvas again;
        paintText(again, text, target, &cache);
        EXPECT_EQ(again.measured, 0);
        EXPECT_EQ(drawnTexts(again), drawnTexts(first));
        // The same as painting without a cache.
        CountingCanvas uncached;
        paintText(uncached, text, target);
        EXPECT_EQ(drawnTexts(uncached), drawnTexts(first));
    }
    EXPECT_EQ(cache.size(), 2u);  // one entry per target kind
}

TEST(TextFitCache, ChangesFitTheTextAgain) {
    PageBuilder b;
    TTE& text = b.text("Lap {:l}", {{"_W", "10"}, {"_H", "5"}, {"_FSI", "12"}});
    b.done();
    TextFitCache cache;
    const auto paintCached = [&](const PaintTarget& target) {
        CountingCanvas canvas;
        paintText(canvas, text, target, &cache);
        CountingCanvas uncached;
        paintText(uncached, text, target);
        EXPECT_EQ(drawnTexts(canvas), drawnTexts(uncached));
        return canvas;
    };
    paintCached(screenTarget(100));
    // Each change is measured again, and the result is what a painting without cache gives.
    const std::function<void()> changes[] = {
        [&] { set(*b.page, "_PID", "12"); },  // the expansion (a placeholder) changes
        [&] { set(text, "_TEX", text::W("Egészen más szöveg")); },
        [&] { set(text, "_FSI", "20"); },
        [&] { set(text, "_ROT", "1"); },
        [&] { set(text, "_W", "400"); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        EXPECT_GT(paintCached(screenTarget(100)).measured, 0) << i;
        EXPECT_EQ(paintCached(screenTarget(100)).measured, 0) << i;
    }
    // Another zoom: fitted again, at the zoomed size.
    const CountingCanvas zoomed = paintCached(screenTarget(50));
    EXPECT_GT(zoomed.measured, 0);
    EXPECT_EQ(drawnTexts(zoomed).front().size, 10);
}

// Real pixels: a page repainted through the cache is the page painted afresh, also after a
// text changed.
TEST(TextFitCache, RepaintGivesIdenticalPixels) {
    PageBuilder b;
    TTE& text =
        b.text(text::W("Lap {:l}#Második sor"), {{"_L", "30"}, {"_T", "40"}, {"_FSI", "10"}});
    b.text("{:ss2}", {{"_L", "30"}, {"_T", "90"}, {"_ROW", "4"}, {"_ROT", "3"}});
    b.field("####", {{"_L", "120"}, {"_T", "40"}, {"_UW", "12"}, {"_H", "14"}});
    b.done();
    TextFitCache cache;
    const PaintTarget target = screenTarget(100);
    const QImage first = renderPage(*b.page, target, {}, &cache);
    EXPECT_EQ(renderPage(*b.page, target, {}, &cache), first);
    EXPECT_EQ(renderPage(*b.page, target), first);

    set(text, "_TEX", text::W("Egy sokkal hosszabb szöveg"));
    const QImage changed = renderPage(*b.page, target, {}, &cache);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed, renderPage(*b.page, target));
}

}  // namespace
}  // namespace zeno::form::paint::test
