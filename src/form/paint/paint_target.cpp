/*
 * Turns design units into device pixels for the three kinds of target: each target carries its own
 * scale (zoom, print scale, printer factors fx and fy), set by the factory functions and then read
 * by the mapping methods. printerTarget derives fx and fy from the paper size that pagePaper and
 * paperSize give. The colour functions turn model colour values into QColor and reduce a QColor to
 * the black-and-white palette.
 */
#include "form/paint/paint_target.h"

#include <QSize>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "form/form_elements.h"

namespace zeno::form::paint {
namespace {

int rounded(double value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

// On the screen the product is cut by integer division (150 units at zoom 75 give 112, not 112.5);
// the printer rounds to the nearest pixel instead.
int PaintTarget::mapX(int length) const {
    switch (kind) {
        case TargetKind::Screen:
            return length * zoom / 100;
        case TargetKind::Preview:
            return length;
        case TargetKind::Printer:
            return rounded(length * fx);
    }
    return length;
}

// The preview keeps horizontal lengths as they are but scales vertical ones, so 200 units at
// PrintScale 150 become 300 pixels.
int PaintTarget::mapY(int length) const {
    switch (kind) {
        case TargetKind::Screen:
            return length * zoom / 100;
        case TargetKind::Preview:
            return rounded(length * printScale / 100.0);
        case TargetKind::Printer:
            return rounded(length * fy * printScale / 100.0);
    }
    return length;
}

// Off the screen the 20-unit border comes off before mapping, so design position 20 lands on pixel
// 0.
int PaintTarget::posX(int designX) const {
    return screen() ? mapX(designX) : mapX(designX - 20);
}
int PaintTarget::posY(int designY) const {
    return screen() ? mapY(designY) : mapY(designY - 20);
}

// A frame that has a thickness keeps at least one pixel, so that frames do not vanish below
// 100 % zoom.
int PaintTarget::thickness(int units) const {
    // The preview keeps the units unchanged; zero and negative thicknesses pass through unclamped,
    // so only a positive thickness is forced to 1 (1 unit at zoom 50 maps to 0, then to 1).
    int mapped = units;
    if (kind == TargetKind::Printer) mapped = rounded(fx * units * printScale / 100.0);
    if (kind == TargetKind::Screen) mapped = units * zoom / 100;
    return units > 0 ? std::max(1, mapped) : mapped;
}

// On the printer a landscape page scales frames by fx and a portrait page by fy; the other targets
// use thickness.
int PaintTarget::rectangleThickness(int units) const {
    if (kind != TargetKind::Printer) return thickness(units);
    const int mapped = rounded((landscape ? fx : fy) * units * printScale / 100.0);
    return units > 0 ? std::max(1, mapped) : mapped;
}

PaintTarget screenTarget(int zoom) {
    PaintTarget target;
    target.kind = TargetKind::Screen;
    target.zoom = zoom;
    return target;
}

PaintTarget previewTarget(int printScale) {
    PaintTarget target;
    target.kind = TargetKind::Preview;
    target.printScale = printScale;
    target.printing = true;
    return target;
}

Paper pagePaper(const TPG& page) {
    const auto& base = page.BaseBlock().props();
    return {page.props().PS == TPageSizes::psA3, base.W > base.H};
}

QSize paperSize(const Paper& paper, int dpi) {
    const double shortMm = paper.a3 ? 297.0 : 210.0;
    const double longMm = paper.a3 ? 420.0 : 297.0;
    // At 300 dpi an A4 sheet gives 210 / 25.4 × 300 = 2480.3, rounded to 2480, and 297 mm gives
    // 3507.9, rounded to 3508.
    const int shortSide = rounded(shortMm / 25.4 * dpi);
    const int longSide = rounded(longMm / 25.4 * dpi);
    if (paper.landscape) return {longSide, shortSide};
    return {shortSide, longSide};
}

QSize printerPageSize(const TPG& page, int dpi) {
    return paperSize(pagePaper(page), dpi);
}

PaintTarget printerTarget(const TPG& page, int dpi, int printScale) {
    PaintTarget target;
    target.kind = TargetKind::Printer;
    target.printScale = printScale;
    target.printerDpi = dpi;
    target.printing = true;
    target.landscape = pagePaper(page).landscape;
    const QSize paper = printerPageSize(page, dpi);
    const auto& base = page.BaseBlock().props();
    // The printable area covers the page less its border of 40 units (20 on each side); for a base
    // block 840 wide on A4 at 300 dpi, fx = 2480 / 800 = 3.1. The max(1, …) keeps the divisor
    // above zero for a block 40 units wide or less.
    target.fx = static_cast<double>(paper.width()) / std::max(1, base.W - 40);
    target.fy = static_cast<double>(paper.height()) / std::max(1, base.H - 40);
    return target;
}

QSize pageSize(const TPG& page, const PaintTarget& target) {
    const auto& base = page.BaseBlock().props();
    // The screen shows the whole page with its border, the other targets only the area inside it.
    if (target.screen()) return {target.mapX(base.W), target.mapY(base.H)};
    return {target.mapX(base.W - 40), target.mapY(base.H - 40)};
}

QColor qcolour(Colour colour) {
    const auto value = static_cast<std::uint32_t>(colour);
    // Only an all-ones top byte marks a system colour; any other top byte is ignored and the low
    // three bytes are read as red, green and blue.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        // The system colours by index, as a default desktop scheme paints them.
        static constexpr std::array<std::uint32_t, 31> kSystem = {
            0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
            0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
            0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
            0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0xF0F0F0, 0xF0F0F0};
        const std::uint32_t index = value & 0xFFu;
        // An index past the table gives white.
        const std::uint32_t rgb = index < kSystem.size() ? kSystem[index] : 0xFFFFFF;
        return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QColor monoColour(const QColor& colour) {
    const auto distance = [&](int reference) {
        return std::abs(colour.red() - reference) + std::abs(colour.green() - reference) +
               std::abs(colour.blue() - reference);
    };
    const int g = distance(210);
    const int k = distance(0);
    const int w = distance(255);
    // (200, 200, 200) gives grey 30, black 600 and white 165, so grey wins.
    if (g < k && g < w) return QColor(210, 210, 210);
    // Reached when grey is not nearer than white but is nearer than black, so white wins.
    if (g < k) return Qt::white;
    if (k < w) return Qt::black;
    return Qt::white;
}

}  // namespace zeno::form::paint
