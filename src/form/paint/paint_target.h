// Where a page is painted and how design units map onto it.
//
// Screen: pixels at the page's zoom (every length × Zoom div 100). Preview: design units less
// the 20-unit border round the page, vertical lengths scaled by PrintScale. Printer: the
// printable area, fx = printable width / (base block _W − 40) and fy = printable height /
// (base block _H − 40), vertical lengths also scaled by PrintScale.
#pragma once

#include <QColor>
#include <QSize>

#include "form/form_types.h"

namespace zeno::form {
class TPG;
}

namespace zeno::form::paint {

enum class TargetKind { Screen, Preview, Printer };

struct PaintTarget {
    TargetKind kind = TargetKind::Screen;
    int zoom = 100;        // screen
    int printScale = 100;  // PrintScale, a percentage (preview and printer)
    double fx = 1.0;       // printer
    double fy = 1.0;
    int printerDpi = 300;     // printer font resolution
    bool landscape = false;   // the printed page's orientation (framed rectangle frames)
    bool printing = false;    // Printing: the print loop is running
    bool blackWhite = false;  // PrintBlackWhite
    bool blockBackgroundOff = false;

    bool screen() const { return kind == TargetKind::Screen; }
    bool printer() const { return kind == TargetKind::Printer; }
    // Colours go through MonoColour: printing in black and white off the screen.
    bool mono() const { return printing && blackWhite && kind != TargetKind::Screen; }

    // Horizontal and vertical lengths in design units onto the target.
    int mapX(int length) const;
    int mapY(int length) const;
    // A block's or an element's position (its own plus its block's, in design units).
    int posX(int designX) const;
    int posY(int designY) const;
    // Frame thickness of blocks and fields, corner radius of blocks and framed rectangles.
    int thickness(int units) const;
    // Frame thickness of framed rectangles (fy on a portrait printer page).
    int rectangleThickness(int units) const;
    // The font resolution on the target.
    int fontDpi() const { return printer() ? printerDpi : 96; }
};

// The screen at a zoom; the preview; the printer for a page at a resolution, filling the page.
PaintTarget screenTarget(int zoom);
PaintTarget previewTarget(int printScale = 100);
PaintTarget printerTarget(const TPG& page, int dpi, int printScale = 100);

// Size of the page on the target in device pixels.
QSize pageSize(const TPG& page, const PaintTarget& target);
// The sheet a page is printed on: A3 for an A3 page, else A4; landscape when the page is wider
// than high (an A3 page of portrait _ORI is 1600 × 1140 and goes on landscape A3).
struct Paper {
    bool a3 = false;
    bool landscape = false;
    bool operator==(const Paper&) const = default;
};
Paper pagePaper(const TPG& page);
// The paper in pixels at a resolution.
QSize paperSize(const Paper& paper, int dpi);
// The printer page in pixels at a resolution: paperSize(pagePaper(page), dpi).
QSize printerPageSize(const TPG& page, int dpi);

// A colour value of the model (0x00BBGGRR, or a system colour 0xFF0000nn) as RGB.
QColor qcolour(Colour colour);
// The black-and-white conversion: light grey, white or black, whichever the colour is nearest
// to by the channel differences (ties towards white, then black).
QColor monoColour(const QColor& colour);

}  // namespace zeno::form::paint
