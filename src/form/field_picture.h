// What the form model needs of a field's picture (_F): the width it takes on the page and its
// empty value.
#pragma once

#include <string>
#include <string_view>

namespace zeno::form {

// Width of a position picture: every input or literal position (space, "#", ",", "-", "/",
// digits, letters and the Hungarian accented letters) adds the position width, plus the gap
// when it is not the first character and does not follow a "."; every "." adds the separator
// width; the part from "!" on (the remark) counts nothing. A picture that begins with "%" (a
// free picture) is one position wide.
int pictureWidth(std::string_view picture, int positionWidth, int separatorWidth, int gap);

// The picture up to "!" with "#", "%", ",", "-", "." and "/" removed: the value of a field that
// holds nothing.
std::string emptyPicture(std::string_view picture);

}  // namespace zeno::form
