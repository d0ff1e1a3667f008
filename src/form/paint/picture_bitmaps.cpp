/*
 * Draws the picture bitmaps into black-on-white 32-bit images with QPainter: fixed artwork for
 * each resource picture kind, and an Interleaved 2 of 5 barcode. resourceBitmap picks the artwork,
 * and twoColour recolours such an image by thresholding its grey level. For a barcode,
 * barcodeValue reads the digits from a form field, interleaved2of5 turns ten digits into a string
 * of modules, and barcodeBitmap draws those modules with the digits beside them. A text that is
 * not ten digits makes the module string empty, and barcodeBitmap then draws a framed background
 * instead.
 */
#include "form/paint/picture_bitmaps.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <array>
#include <cmath>

#include "form/form_model.h"
#include "form/paint/font_mapping.h"
#include "platform/text_codec.h"

namespace zeno::form::paint {
namespace {

// The sizes follow from these: the bars run along kCodeLength = (78 + 2 × 10) × 4 = 392 pixels;
// across them they take 120 of the 160 pixels, and the digits go in the remaining 40.
constexpr int kModule = 4;       // pixels per module
constexpr int kBarLength = 120;  // pixels
constexpr int kQuietModules = 10;
constexpr int kModules = 78;
constexpr int kThickness = 160;  // across the bars, with the digits
constexpr int kCodeLength = (kModules + 2 * kQuietModules) * kModule;

// Black ink on white, drawn without smoothing so that every pixel is one of the two colours.
QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Ten points alternate between the outer radius and 0.4 of it, 36° apart and starting straight up,
// which gives a five-pointed star.
QPolygon star(QPointF centre, double outer) {
    QPolygon polygon;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : outer * 0.4;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        polygon << QPoint(static_cast<int>(std::lround(centre.x() + radius * std::cos(angle))),
                          static_cast<int>(std::lround(centre.y() + radius * std::sin(angle))));
    }
    return polygon;
}

// A shield with a double cross on a three-peaked mount under a crown.
QImage coatOfArms() {
    QImage image = blank(200, 240);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 6));
    p.setBrush(Qt::NoBrush);
    QPainterPath shield;
    shield.moveTo(20, 60);
    shield.lineTo(180, 60);
    shield.lineTo(180, 150);
    shield.quadTo(180, 215, 100, 232);
    shield.quadTo(20, 215, 20, 150);
    shield.closeSubpath();
    p.drawPath(shield);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(94, 80, 12, 90);  // the cross
    p.drawRect(74, 95, 52, 10);
    p.drawRect(80, 120, 40, 10);
    // The three-peaked mount at the bottom of the shield, then the crown above it.
    p.drawPolygon(QPolygon(
        {QPoint(40, 205), QPoint(70, 170), QPoint(100, 185), QPoint(130, 170), QPoint(160, 205)}));
    p.drawPolygon(QPolygon({QPoint(40, 50), QPoint(40, 20), QPoint(70, 38), QPoint(100, 8),
                            QPoint(130, 38), QPoint(160, 20), QPoint(160, 50)}));
    return image;
}

// A ring with a capital "T" built of bars: the authority's mark; the second edition squared.
QImage authorityMark(bool squared) {
    QImage image = blank(200, 200);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 14));
    p.setBrush(Qt::NoBrush);
    if (squared) {
        p.drawRect(12, 12, 176, 176);
    } else {
        p.drawEllipse(12, 12, 176, 176);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(50, 50, 100, 22);
    p.drawRect(89, 50, 22, 100);
    return image;
}

// Rising columns on a base line: the statistics office's mark.
QImage statisticsMark() {
    QImage image = blank(240, 160);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const std::array<int, 5> heights = {40, 70, 55, 100, 130};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // Each column stands on y = 140, the top of the base line, and the columns sit 42 pixels
        // apart.
        p.drawRect(20 + static_cast<int>(i) * 42, 140 - heights[i], 30, heights[i]);
    }
    p.drawRect(10, 140, 220, 8);
    return image;
}

// A flag with a ring of twelve stars; the second one with a line of text bars under it.
QImage europeanFlag(bool withCaption) {
    QImage image = blank(240, withCaption ? 220 : 160);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(2, 2, 235, 155);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < 12; ++i) {
        const double angle = i * M_PI / 6;
        // Twelve stars, 30° apart on a circle of radius 52 round (120, 80), the centre of the
        // framed area.
        p.drawPolygon(star(QPointF(120 + 52 * std::cos(angle), 80 + 52 * std::sin(angle)), 11));
    }
    if (withCaption) {
        for (int i = 0; i < 6; ++i) p.drawRect(10 + i * 38, 180, 30, 14);
    }
    return image;
}

// Three stacked bars beside an open square: the fund's mark; the second one mirrored.
QImage fundMark(bool mirrored) {
    QImage image = blank(240, 140);
    QPainter p(&image);
    if (mirrored) {
        // Together with the scale, maps x to 240 − x, so the same drawing comes out mirrored
        // inside the same 240-pixel width.
        p.translate(240, 0);
        p.scale(-1, 1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(10, 10, 18, 120);
    for (int i = 0; i < 3; ++i) p.drawRect(10, 10 + i * 51, 80, 18);
    p.setPen(QPen(Qt::black, 12));
    p.setBrush(Qt::NoBrush);
    p.drawRect(120, 20, 100, 100);
    return image;
}

// Wide (true) and narrow elements of each digit.
constexpr std::array<std::array<bool, 5>, 10> kWide = {{
    {false, false, true, true, false},  // 0
    {true, false, false, false, true},  // 1
    {false, true, false, false, true},  // 2
    {true, true, false, false, false},  // 3
    {false, false, true, false, true},  // 4
    {true, false, true, false, false},  // 5
    {false, true, true, false, false},  // 6
    {false, false, false, true, true},  // 7
    {true, false, false, true, false},  // 8
    {false, true, false, true, false},  // 9
}};

// Exactly ten ASCII digits: then every character indexes kWide in 0 to 9, and the digits split
// into five pairs.
bool tenDigits(std::string_view text) {
    if (text.size() != 10) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

QImage resourceBitmap(TPicList picture) {
    switch (picture) {
        case TPicList::plCIMER:
            return coatOfArms();
        case TPicList::plTORV:
            return authorityMark(false);
        case TPicList::plTORV2:
            return authorityMark(true);
        case TPicList::plKSH:
            return statisticsMark();
        case TPicList::plEU1:
            return europeanFlag(false);
        case TPicList::plEU2:
            return europeanFlag(true);
        case TPicList::plEBF1:
            return fundMark(false);
        case TPicList::plEBF2:
            return fundMark(true);
        case TPicList::plVonalKod:
        case TPicList::pl2DVonalkod:
            // The barcode kinds are drawn by barcodeBitmap, so they get a null image here, as does
            // a value outside the listed kinds after the switch.
            return {};
    }
    return {};
}

QImage twoColour(const QImage& blackOnWhite, const QColor& ink, const QColor& background) {
    QImage image = blackOnWhite.convertToFormat(QImage::Format_RGB32);
    const QRgb inkRgb = ink.rgb();
    const QRgb backgroundRgb = background.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qGray(line[x]) < 128 ? inkRgb : backgroundRgb;
    }
    return image;
}

std::string interleaved2of5(std::string_view digits) {
    if (!tenDigits(digits)) return {};
    std::string modules = "1010";
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        // The first digit of a pair sets the widths of the bars and the second those of the spaces
        // between them. Each row of kWide has two wide elements, so each pair adds 7 bar modules
        // and 7 space modules: 4 + 5 × 14 + 4 = 78, which equals kModules.
        const auto& bars = kWide[static_cast<std::size_t>(digits[i] - '0')];
        const auto& spaces = kWide[static_cast<std::size_t>(digits[i + 1] - '0')];
        for (std::size_t k = 0; k < 5; ++k) {
            modules += bars[k] ? "11" : "1";
            modules += spaces[k] ? "00" : "0";
        }
    }
    modules += "1101";
    return modules;
}

QImage barcodeBitmap(std::string_view digits, bool vertical, const QColor& ink,
                     const QColor& background, int width, int height) {
    const std::string modules = interleaved2of5(digits);
    if (modules.empty()) {
        // The fallback drawing: a rectangle to (w − 1, h − 1) with the default pen, which outlines
        // the image's border pixels.
        QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
        image.fill(background);
        QPainter p(&image);
        p.setPen(ink);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, image.width() - 1, image.height() - 1);
        return image;
    }
    const int across = kThickness;
    const int along = kCodeLength;
    QImage image(vertical ? across : along, vertical ? along : across, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    const int quiet = kQuietModules * kModule;
    for (std::size_t j = 0; j < modules.size(); ++j) {
        if (modules[j] != '1') continue;
        const int step = static_cast<int>(j);
        if (vertical) {
            // Vertically, module 0 (the start pattern) goes to the bottom and module 77 to the
            // top, so the code reads from the bottom up.
            p.fillRect(0, quiet + kModule * (kModules - 1 - step), kBarLength, kModule, ink);
        } else {
            p.fillRect(quiet + kModule * step, 0, kModule, kBarLength, ink);
        }
    }
    QFont font(liberationFamily("Arial"));
    // One fifth of the 160-pixel thickness gives digits 32 pixels high, placed in the band past
    // the 120-pixel bars.
    font.setPixelSize((vertical ? image.width() : image.height()) / 5);
    p.setFont(font);
    p.setPen(ink);
    const QFontMetrics metrics(font);
    const QString text = QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
    const int length = metrics.horizontalAdvance(text);
    if (vertical) {
        // After the −90° turn the text runs upwards from the lower point (height + length) / 2,
        // which centres it along the 392-pixel height; the horizontal case centres it across the
        // width.
        p.translate(kBarLength, (image.height() + length) / 2);
        p.rotate(-90);
    } else {
        p.translate((image.width() - length) / 2, kBarLength);
    }
    // Drawing the baseline at the ascent puts the top of the text at the bar end.
    p.drawText(QPoint(0, metrics.ascent()), text);
    return image;
}

std::optional<std::string> barcodeValue(const TPI& picture) {
    const TNY& form = picture.form();
    const int did = form.commonItemDataEdit(text::W("Vonalkód"));
    // A negative id means the form has no such common item; an id that finds no field also gives
    // nullopt.
    if (did < 0) return std::nullopt;
    const TDE* field = form.fieldById(static_cast<std::uint16_t>(did));
    if (field == nullptr) return std::nullopt;
    return form.fieldValue(*field);
}

}  // namespace zeno::form::paint
