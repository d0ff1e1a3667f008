/*
 * Works out from a field's picture the width it takes on the page and the text an empty field
 * holds, both ignoring the remark that starts at "!". pictureWidth adds widths character by
 * character and emptyPicture keeps only the literal characters.
 */
#include "form/field_picture.h"

#include <string_view>

namespace zeno::form {
namespace {

// The Hungarian accented letters in Windows-1250: ÁÉÍÓŐÖÚŰÜ áéíóőöúűü.
constexpr std::string_view kAccented =
    "\xC1\xC9\xCD\xD3\xD5\xD6\xDA\xDB\xDC\xE1\xE9\xED\xF3\xF5\xF6\xFA\xFB\xFC";

bool isPosition(char c) {
    const bool ascii = c == ' ' || c == '#' || c == ',' || c == '-' || c == '/' ||
                       (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return ascii || kAccented.find(c) != std::string_view::npos;
}

std::string_view withoutRemark(std::string_view picture) {
    return picture.substr(0, picture.find('!'));
}

}  // namespace

int pictureWidth(std::string_view picture, int positionWidth, int separatorWidth, int gap) {
    // A free picture is one position wide whatever follows the "%", and it gets no gap.
    if (picture.starts_with('%')) return positionWidth;
    const std::string_view positions = withoutRemark(picture);
    int width = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const char c = positions[i];
        if (c == '.') {
            width += separatorWidth;
        } else if (isPosition(c)) {
            width += positionWidth;
            // Example: "##.##" with position 10, separator 4 and gap 2 gives 10, 12, 4, 10 (no gap
            // after "."), 12, so 48. Characters that are neither positions nor "." add nothing.
            if (i > 0 && positions[i - 1] != '.') width += gap;
        }
    }
    return width;
}

std::string emptyPicture(std::string_view picture) {
    std::string value;
    for (const char c : withoutRemark(picture)) {
        // Example: "Kód: ###-##" becomes "Kód: ".
        if (std::string_view("#%,-./").find(c) == std::string_view::npos) value += c;
    }
    return value;
}

}  // namespace zeno::form
