// TPDF417 as the program sets it for a record, its published defaults, and the modes that are
// not built.
#include <gtest/gtest.h>

#include "print/barcode/pdf417_control.h"

#include <string>

namespace zeno::print::barcode {
namespace {

// On a default-constructed control, CurrentX and CurrentY stay 0 until an encode succeeds.
TEST(TPDF417, defaultsOfThePublishedProperties) {
    const TPDF417 control;
    EXPECT_TRUE(control.AutoFit);
    EXPECT_EQ(control.Code, "This is a PDF417 Barcode");
    EXPECT_EQ(control.PDFMode, TEncoding::PDF_BINARY);
    EXPECT_EQ(control.PDFECLevel, 0);
    EXPECT_EQ(control.PDFColumns, 10);
    EXPECT_EQ(control.PDFRows, 0);
    EXPECT_EQ(control.PDFMaxRows, 0);
    EXPECT_FALSE(control.PDFTruncated);
    EXPECT_EQ(control.PDFMacroSegment, -1);
    EXPECT_EQ(control.TopMargin, 10);
    EXPECT_EQ(control.LeftMargin, 10);
    EXPECT_EQ(control.BarWidthPixels, 1);
    EXPECT_EQ(control.BarHeightPixels, 7);
    EXPECT_EQ(control.BackColor, 0x00FFFFFFU);
    EXPECT_EQ(control.BarColor, 0U);
    EXPECT_EQ(control.CurrentX(), 0);
    EXPECT_EQ(control.CurrentY(), 0);
}

// forRecord makes each module 1 pixel wide and 3 pixels high, so the image height is 3 × rows.
TEST(TPDF417, recordSettingsGiveColumnsByLengthAndOneByThreeModules) {
    struct Case {
        std::size_t length;
        int columns;
        int width;  // modules = pixels
        int rows;
    };
    for (const Case c : {Case{99, 5, 154, 24}, Case{100, 10, 239, 12}, Case{275, 10, 239, 27},
                         Case{276, 15, 324, 18}}) {
        TPDF417 control = TPDF417::forRecord(std::string(c.length, 'r'));
        EXPECT_EQ(control.PDFColumns, c.columns) << c.length;
        EXPECT_EQ(control.PDFECLevel, 4);
        const auto symbol = control.encode();
        ASSERT_TRUE(symbol.ok) << symbol.message;
        // No margins: the symbol is cropped to its own right and bottom edge.
        EXPECT_EQ(control.CurrentX(), c.width) << c.length;
        EXPECT_EQ(control.CurrentY(), 3 * c.rows) << c.length;
        EXPECT_EQ(symbol.value.width, c.width);
        EXPECT_EQ(symbol.value.height, 3 * c.rows);
        EXPECT_TRUE(symbol.value.at(0, 0)) << "the start pattern's first bar at the corner";
        EXPECT_TRUE(symbol.value.at(c.width - 1, 3 * c.rows - 1)) << "the stop's last bar";
    }
}

TEST(TPDF417, marginsShavingAndFailuresResetTheEdges) {
    TPDF417 control;
    control.Code = std::string(20, 'x');
    control.PDFColumns = 2;
    control.BarWidthPixels = 2;
    control.BarHeightPixels = 4;
    control.HorizontalPixelShaving = 1;
    const auto symbol = control.encode();
    ASSERT_TRUE(symbol.ok);
    // With 2 columns a row is 6 patterns of 17 modules plus 1, which is 103 modules. At 2 pixels
    // per module, after the 10-pixel left margin, that gives 10 + 206.
    EXPECT_EQ(control.CurrentX(), 10 + 2 * (17 * 6 + 1));
    EXPECT_FALSE(symbol.value.at(9, 10)) << "margin";
    EXPECT_TRUE(symbol.value.at(10, 10));
    // The start pattern's first bar is 8 modules: 16 pixels less one shaved.
    EXPECT_TRUE(symbol.value.at(10 + 14, 10));
    EXPECT_FALSE(symbol.value.at(10 + 15, 10));

    // This reuses the control after a successful encode. The failure must reset CurrentX and
    // CurrentY to 0, not leave the previous edges.
    control.Code = std::string(1200, 'x');
    control.PDFECLevel = 4;
    control.PDFColumns = 15;
    const auto tooLong = control.encode();
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.message, "Configuration not posible, length=1034");
    EXPECT_EQ(control.CurrentX(), 0);
    EXPECT_EQ(control.CurrentY(), 0);
}

// Only binary mode encodes here, untruncated and without a macro segment. resetMacroPDF returns a
// control with a segment set to one that encodes.
TEST(TPDF417, modesNotBuiltFail) {
    const auto set = [](void (*change)(TPDF417&)) {
        TPDF417 control;
        change(control);
        return control.encode().ok;
    };
    EXPECT_TRUE(set([](TPDF417&) {}));
    EXPECT_FALSE(set([](TPDF417& c) { c.PDFMode = TEncoding::PDF_TEXT; }));
    EXPECT_FALSE(set([](TPDF417& c) { c.PDFMode = TEncoding::PDF_NUMERIC; }));
    EXPECT_FALSE(set([](TPDF417& c) { c.PDFTruncated = true; }));
    EXPECT_FALSE(set([](TPDF417& c) { c.PDFMacroSegment = 0; }));
    EXPECT_TRUE(set([](TPDF417& c) {
        c.PDFMacroSegment = 2;
        c.resetMacroPDF();
    }));
}

}  // namespace
}  // namespace zeno::print::barcode
