// A barcode symbol as a two-colour picture: width × height pixels, each ink or not. Both
// encoders end here (our own from its module matrix, the outside one from its bitmap), and the
// page draws only the ink, as rectangles, so that a symbol never covers its neighbour.
#pragma once

#include <cstdint>
#include <vector>

namespace zeno::print::barcode {

struct InkBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink;  // width × height, row by row from the top, 1 = ink

    bool at(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)] != 0; }
};

// A rectangle of ink in pixels of the bitmap.
struct InkRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const InkRect&) const = default;
};

// Rectangles that cover exactly the ink: runs of ink along a pixel row, each as high as the
// rows below it that repeat the row unchanged.
std::vector<InkRect> inkRects(const InkBitmap& bitmap);

}  // namespace zeno::print::barcode
