/*
 * Implements the canvas twice. QPainterCanvas draws through a QPainter, turns PaintFonts into
 * Liberation QFonts, and caches each font with its metrics keyed by name, pixel size and style.
 * RecordingCanvas draws nothing; it appends each call to a list that callsOf filters by operation,
 * and it measures text with a fixed formula instead of real fonts. Most QPainterCanvas operations
 * save and restore the painter, so pens, brushes, hints and transforms do not leak between calls.
 * clipRoundedRect is the exception: its clip persists until it is cleared with an empty rect.
 */
#include "form/paint/paint_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

#include "form/form_types.h"
#include "form/paint/font_mapping.h"

namespace zeno::form::paint {

int PaintFont::pixelSize() const {
    // Converts points to pixels. For example, size 10 at 96 dpi gives 10 × 96 / 72 = 13.33, which
    // rounds to 13; any result under 1 becomes 1.
    const int pixels = static_cast<int>(std::lround(size * dpi / 72.0));
    return pixels < 1 ? 1 : pixels;
}

QFont qfont(const PaintFont& font) {
    QFont result(liberationFamily(font.name));
    result.setPixelSize(font.pixelSize());
    result.setBold((font.style & font_style::fsBold) != 0);
    result.setItalic((font.style & font_style::fsItalic) != 0);
    result.setUnderline((font.style & font_style::fsUnderline) != 0);
    result.setStrikeOut((font.style & font_style::fsStrikeOut) != 0);
    result.setKerning(false);
    return result;
}

// --- QPainterCanvas ---

void QPainterCanvas::fillRect(const QRect& rect, const QColor& colour) {
    // Empty or inverted rects are skipped instead of being passed to the painter.
    if (rect.width() > 0 && rect.height() > 0) painter_.fillRect(rect, colour);
}

void QPainterCanvas::fillRects(const std::vector<QRect>& rects, const QColor& colour) {
    if (rects.empty()) return;
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour);
    // With antialiasing off, adjacent rects fill whole pixels without blended edges.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.drawRects(rects.data(), static_cast<int>(rects.size()));
    painter_.restore();
}

void QPainterCanvas::drawFramedRect(const QRect& rect, const QColor& pen, int penWidth,
                                    const QColor& fill) {
    painter_.save();
    QPen line(pen, penWidth);
    line.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(line);
    painter_.setBrush(fill);
    // The pen is centred on the edges of the cells from left to right − 1.
    const double half = penWidth % 2 == 1 ? 0.5 : 0.0;
    // For an odd width, the half-pixel offset centres the line on pixel centres. For example, rect
    // (10,10) 20×5 is drawn at (10.5,10.5) with size 19×4, so a 1-pixel frame covers columns 10 to
    // 29 and rows 10 to 14.
    painter_.drawRect(
        QRectF(rect.left() + half, rect.top() + half, rect.width() - 1, rect.height() - 1));
    painter_.restore();
}

void QPainterCanvas::drawRoundedRect(const QRect& rect, int ellipse, const QColor& pen,
                                     int penWidth, const QColor& fill) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, true);
    if (penWidth > 0) {
        painter_.setPen(QPen(pen, penWidth));
    } else {
        painter_.setPen(Qt::NoPen);
    }
    painter_.setBrush(fill);
    // The canvas takes the corner ellipse's diameter, while Qt takes a radius, so 8 becomes 4; the
    // rect is shrunk by one so the right and bottom edges stay inside it.
    const double radius = ellipse / 2.0;
    painter_.drawRoundedRect(QRectF(rect).adjusted(0, 0, -1, -1), radius, radius);
    painter_.restore();
}

void QPainterCanvas::drawLine(const QPoint& from, const QPoint& to, const QColor& colour,
                              int width) {
    painter_.save();
    // A width below 1 is drawn as 1, and flat caps stop the line at its end points.
    painter_.setPen(QPen(colour, width < 1 ? 1 : width, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(from, to);
    painter_.restore();
}

void QPainterCanvas::fillPolygon(const QPolygon& polygon, const QColor& colour) {
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour);
    painter_.drawPolygon(polygon);
    painter_.restore();
}

void QPainterCanvas::drawText(const QPoint& at, const QString& text, const PaintFont& font,
                              const QColor& colour, const std::optional<QRect>& clip) {
    painter_.save();
    if (clip) painter_.setClipRect(*clip, Qt::IntersectClip);
    const CachedFont& qf = cached(font);
    painter_.setFont(qf.font);
    painter_.setPen(colour);
    painter_.translate(at);
    // Rotates clockwise about the anchor in quarter turns taken modulo 4; for example, 5 turns
    // draws at 90 degrees.
    painter_.rotate(90.0 * (font.quarterTurns % 4));
    // The anchor is the text's top-left corner, since the baseline is placed one ascent below it
    // in the rotated frame.
    painter_.drawText(QPoint(0, qf.metrics.ascent()), text);
    painter_.restore();
}

const QPainterCanvas::CachedFont& QPainterCanvas::cached(const PaintFont& font) {
    // The key holds the pixel size, so different size and dpi pairs that give the same pixels
    // share one entry.
    const auto key = std::make_tuple(font.name, font.pixelSize(), font.style);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        const QFont qf = qfont(font);
        found = fonts_.emplace(key, CachedFont{qf, QFontMetrics(qf)}).first;
    }
    return found->second;
}

QSize QPainterCanvas::textSize(const QString& text, const PaintFont& font) {
    const QFontMetrics& metrics = cached(font).metrics;
    // Width is the horizontal advance rather than the ink bounds, and height is the font's line
    // height.
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void QPainterCanvas::drawImage(const QRect& rect, const QImage& image) {
    painter_.save();
    // Smooth scaling is off, so scaled images keep hard pixel edges.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.drawImage(rect, image);
    painter_.restore();
}

void QPainterCanvas::clipRoundedRect(const std::optional<QRect>& rect, int ellipse) {
    if (!rect) {
        // An empty rect turns all clipping on the painter off.
        painter_.setClipping(false);
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(*rect), ellipse / 2.0, ellipse / 2.0);
    // This replaces the current clip rather than intersecting it; drawText's own clip intersects
    // with it inside that call's save and restore.
    painter_.setClipPath(path);
}

// --- RecordingCanvas ---

void RecordingCanvas::fillRect(const QRect& rect, const QColor& colour) {
    calls_.push_back({.op = Op::FillRect, .rect = rect, .colour = colour});
}

void RecordingCanvas::drawFramedRect(const QRect& rect, const QColor& pen, int penWidth,
                                     const QColor& fill) {
    calls_.push_back(
        {.op = Op::FramedRect, .rect = rect, .colour = fill, .pen = pen, .width = penWidth});
}

void RecordingCanvas::drawRoundedRect(const QRect& rect, int ellipse, const QColor& pen,
                                      int penWidth, const QColor& fill) {
    calls_.push_back({.op = Op::RoundedRect,
                      .rect = rect,
                      .colour = fill,
                      .pen = pen,
                      .width = penWidth,
                      .extra = ellipse});
}

void RecordingCanvas::drawLine(const QPoint& from, const QPoint& to, const QColor& colour,
                               int width) {
    // The line's end points are kept as the corners of a QRect.
    calls_.push_back({.op = Op::Line, .rect = QRect(from, to), .colour = colour, .width = width});
}

void RecordingCanvas::fillPolygon(const QPolygon& polygon, const QColor& colour) {
    calls_.push_back({.op = Op::Polygon, .colour = colour, .polygon = polygon});
}

void RecordingCanvas::drawText(const QPoint& at, const QString& text, const PaintFont& font,
                               const QColor& colour, const std::optional<QRect>& clip) {
    calls_.push_back(
        {.op = Op::Text, .colour = colour, .at = at, .text = text, .font = font, .clip = clip});
}

QSize RecordingCanvas::textSize(const QString& text, const PaintFont& font) {
    const int pixels = font.pixelSize();
    // Fixed metrics: each character is 0.6 of the pixel size wide and a line is 1.15 high. For
    // example, "abc" at 13 pixels gives 3 × 13 × 6 / 10 = 23 by 13 × 115 / 100 = 14.
    return {static_cast<int>(text.size()) * pixels * 6 / 10, pixels * 115 / 100};
}

void RecordingCanvas::drawImage(const QRect& rect, const QImage& image) {
    Call call{.op = Op::Image, .rect = rect};
    // Packs the image size into one int with the width times 65536 plus the height, so 100×50
    // gives 6,553,650.
    call.extra = image.width() * 65536 + image.height();
    calls_.push_back(std::move(call));
}

void RecordingCanvas::clipRoundedRect(const std::optional<QRect>& rect, int ellipse) {
    // Clearing is recorded as an empty rect.
    calls_.push_back({.op = Op::Clip, .rect = rect.value_or(QRect()), .extra = ellipse});
}

std::vector<RecordingCanvas::Call> RecordingCanvas::callsOf(Op op) const {
    // Matching calls are copied in recording order.
    std::vector<Call> out;
    for (const Call& call : calls_) {
        if (call.op == op) out.push_back(call);
    }
    return out;
}

}  // namespace zeno::form::paint
