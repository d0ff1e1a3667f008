/*
 * Turns a symbol bitmap into drawing rectangles. Adjacent identical rows are first grouped into
 * bands, and each band is then split into horizontal ink runs.
 */
#include "print/barcode/ink_bitmap.h"

#include <algorithm>

namespace zeno::print::barcode {

std::vector<InkRect> inkRects(const InkBitmap& bitmap) {
    std::vector<InkRect> rects;
    const auto row = [&bitmap](int y) {
        return bitmap.ink.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width;
    };
    int y = 0;
    while (y < bitmap.height) {
        int next = y + 1;
        // Only consecutive rows equal to row y, compared pixel for pixel, join its band. A band of
        // 3 identical rows gives rectangles 3 pixels high.
        while (next < bitmap.height && std::equal(row(y), row(y) + bitmap.width, row(next))) {
            ++next;
        }
        int x = 0;
        while (x < bitmap.width) {
            if (!bitmap.at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < bitmap.width && bitmap.at(x, y)) ++x;
            rects.push_back({start, y, x - start, next - y});
        }
        y = next;
    }
    return rects;
}

}  // namespace zeno::print::barcode
