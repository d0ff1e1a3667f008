// The bitmaps of pictures (TPI): our own two-colour artwork for the resource bitmaps (coat of
// arms, authority and statistics office marks, EU and fund logos) and the one-dimensional
// barcode (Interleaved 2 of 5) generated from the form's "Vonalkód" field.
#pragma once

#include <QColor>
#include <QImage>

#include <optional>
#include <string>
#include <string_view>

#include "form/form_types.h"

namespace zeno::form {
class TPI;
}

namespace zeno::form::paint {

// The resource bitmap of a picture kind, black ink on white (32-bit pixels); a null image for
// plVonalKod and pl2DVonalkod, which have none.
QImage resourceBitmap(TPicList picture);

// The image with black turned into `ink` and every other pixel into `background`.
QImage twoColour(const QImage& blackOnWhite, const QColor& ink, const QColor& background);

// The size every barcode picture takes, in design units.
inline constexpr int kBarcodeWidth = 66;
inline constexpr int kBarcodeHeight = 137;

// The 78 modules ("1" bar, "0" space) of an Interleaved 2 of 5 code of exactly ten digits:
// start "1010", the digit pairs interleaved (wide bar "11", narrow "1", wide space "00", narrow
// "0"), stop "1101". Empty for anything else.
std::string interleaved2of5(std::string_view digits);

// The barcode bitmap for the digits, higher than wide when `vertical` (reading from the bottom
// up, the digits beside it turned to read upwards), else wide: bars 4 pixels per module, 120
// pixels long, with a quiet zone of ten modules at both ends, the digits in the ink colour. For
// a text that is not ten digits: `width` × `height` pixels of background with a one-pixel frame.
QImage barcodeBitmap(std::string_view digits, bool vertical, const QColor& ink,
                     const QColor& background, int width, int height);

// The value of the form's "Vonalkód" common item; nullopt when the form has none.
std::optional<std::string> barcodeValue(const TPI& picture);

}  // namespace zeno::form::paint
