// The bitmap the outside PDF417 encoder hands back, read as outside input: a packed DIB (a
// 40-byte BITMAPINFOHEADER, a palette, the rows bottom-up or top-down, each padded to 4 bytes)
// of one bit per pixel. Every size, the header, the palette and the rows are checked against
// the buffer before a pixel is read; a pixel is ink when its palette colour is dark.
#pragma once

#include "platform/read_result.h"
#include "print/barcode/ink_bitmap.h"

#include <cstdint>
#include <span>

namespace zeno::print::barcode {

// The largest symbol bitmap taken, in pixels each way: far beyond any PDF417 symbol.
inline constexpr int kMaxSymbolPixels = 8192;

ReadValue<InkBitmap> readSymbolDib(std::span<const std::uint8_t> dib);

}  // namespace zeno::print::barcode
