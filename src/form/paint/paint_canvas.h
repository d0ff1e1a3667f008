// The surface the element painters draw on, in the target's device pixels. QPainterCanvas draws
// with a QPainter (images, PDF, the page widget); RecordingCanvas keeps every call so that the
// geometry of a painting can be checked without fonts or pixels.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class QPainter;

namespace zeno::form::paint {

// A font as the painters choose it: the template's font name, a size in points at a resolution
// in dots per inch, the style bits (font_style) and the turn of the writing direction in
// quarters clockwise (0 to 3).
struct PaintFont {
    std::string name = "Arial";  // Windows-1250
    int size = 10;
    int dpi = 96;
    std::uint8_t style = 0;
    int quarterTurns = 0;

    // The character height in device pixels (never below 1).
    int pixelSize() const;
    bool operator==(const PaintFont&) const = default;
};

// The QFont of a font: the template's Windows font name mapped to the Liberation family.
QFont qfont(const PaintFont& font);

class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual void fillRect(const QRect& rect, const QColor& colour) = 0;
    // Many rectangles of one colour (a barcode's ink): by default one fillRect each; a canvas
    // that can fill them in one go does so.
    virtual void fillRects(const std::vector<QRect>& rects, const QColor& colour) {
        for (const QRect& rect : rects) fillRect(rect, colour);
    }
    // A rectangle drawn with a pen of `penWidth` centred on the edge from (left, top) to
    // (right − 1, bottom − 1), and filled inside.
    virtual void drawFramedRect(const QRect& rect, const QColor& pen, int penWidth,
                                const QColor& fill) = 0;
    // A rounded rectangle with corner ellipses `ellipse` wide; no frame when penWidth < 1.
    virtual void drawRoundedRect(const QRect& rect, int ellipse, const QColor& pen, int penWidth,
                                 const QColor& fill) = 0;
    virtual void drawLine(const QPoint& from, const QPoint& to, const QColor& colour,
                          int width) = 0;
    virtual void fillPolygon(const QPolygon& polygon, const QColor& colour) = 0;
    // Text with a transparent background; `at` is the top-left corner of the text's cell in the
    // writing direction (for a turned font, the corner the text starts from). A clip rectangle
    // cuts what lies outside it.
    virtual void drawText(const QPoint& at, const QString& text, const PaintFont& font,
                          const QColor& colour,
                          const std::optional<QRect>& clip = std::nullopt) = 0;
    // Width and height of the text in the font, unturned.
    virtual QSize textSize(const QString& text, const PaintFont& font) = 0;
    // The image stretched onto the rectangle.
    virtual void drawImage(const QRect& rect, const QImage& image) = 0;
    // Limits what is drawn next to a rounded rectangle (corner ellipses `ellipse` wide); no
    // rectangle lifts the limit.
    virtual void clipRoundedRect(const std::optional<QRect>& rect, int ellipse) = 0;
};

// Draws with a QPainter; font metrics come from the platform's font rendering.
class QPainterCanvas final : public Canvas {
  public:
    explicit QPainterCanvas(QPainter& painter) : painter_(painter) {}

    void fillRect(const QRect& rect, const QColor& colour) override;
    // One drawing call: a PDF gets one fill of all the rectangles.
    void fillRects(const std::vector<QRect>& rects, const QColor& colour) override;
    void drawFramedRect(const QRect& rect, const QColor& pen, int penWidth,
                        const QColor& fill) override;
    void drawRoundedRect(const QRect& rect, int ellipse, const QColor& pen, int penWidth,
                         const QColor& fill) override;
    void drawLine(const QPoint& from, const QPoint& to, const QColor& colour, int width) override;
    void fillPolygon(const QPolygon& polygon, const QColor& colour) override;
    void drawText(const QPoint& at, const QString& text, const PaintFont& font,
                  const QColor& colour, const std::optional<QRect>& clip) override;
    QSize textSize(const QString& text, const PaintFont& font) override;
    void drawImage(const QRect& rect, const QImage& image) override;
    void clipRoundedRect(const std::optional<QRect>& rect, int ellipse) override;

  private:
    // Fonts and their metrics by name, pixel size and style: a page asks for the same few
    // fonts many times.
    struct CachedFont {
        QFont font;
        QFontMetrics metrics;
    };
    const CachedFont& cached(const PaintFont& font);

    QPainter& painter_;
    std::map<std::tuple<std::string, int, std::uint8_t>, CachedFont> fonts_;  // name, pixels, style
};

// Keeps every call. Its text metrics are fixed arithmetic (each character 6/10 of the pixel
// size wide, a line 115/100 of it high), so recorded geometry does not depend on fonts.
class RecordingCanvas final : public Canvas {
  public:
    enum class Op { FillRect, FramedRect, RoundedRect, Line, Polygon, Text, Image, Clip };
    struct Call {
        Op op = Op::FillRect;
        QRect rect{};     // FillRect, FramedRect, RoundedRect, Image, Clip (empty: lifted); Line:
                          // from/to
        QColor colour{};  // fill, line, polygon or text colour
        QColor pen{};     // FramedRect, RoundedRect
        int width = 0;    // pen or line width, corner ellipse for RoundedRect in `extra`
        int extra = 0;
        QPolygon polygon{};  // Polygon
        QPoint at{};         // Text
        QString text{};
        PaintFont font{};
        std::optional<QRect> clip{};
    };

    void fillRect(const QRect& rect, const QColor& colour) override;
    void drawFramedRect(const QRect& rect, const QColor& pen, int penWidth,
                        const QColor& fill) override;
    void drawRoundedRect(const QRect& rect, int ellipse, const QColor& pen, int penWidth,
                         const QColor& fill) override;
    void drawLine(const QPoint& from, const QPoint& to, const QColor& colour, int width) override;
    void fillPolygon(const QPolygon& polygon, const QColor& colour) override;
    void drawText(const QPoint& at, const QString& text, const PaintFont& font,
                  const QColor& colour, const std::optional<QRect>& clip) override;
    QSize textSize(const QString& text, const PaintFont& font) override;
    void drawImage(const QRect& rect, const QImage& image) override;
    void clipRoundedRect(const std::optional<QRect>& rect, int ellipse) override;

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(Op op) const;
    void clear() { calls_.clear(); }

  private:
    std::vector<Call> calls_;
};

}  // namespace zeno::form::paint
