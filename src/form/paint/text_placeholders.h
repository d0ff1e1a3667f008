// The placeholders of static texts: "{name}" gives the _PID of a page or the _BID of a block of
// that name; "{name:code}" and "{:code}" (the text itself) give the form's FormId ("n"), the
// holding page's _PID ("l"), the holding block's _BID ("b"), or the element's _COL ("o") or
// _ROW ("s") numbered with a kind, a width and an optional offset ("{:ss2}", "{x:oa1+1}").
// "##" stands for "# #" and every "#" for a line break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeno::form {
class TElement;
class TPG;
class TTE;
}  // namespace zeno::form

namespace zeno::form::paint {

// The text's _TEX with its placeholders expanded and "#" turned into "\n" (Windows-1250).
std::string expandText(const TTE& text);

// One placeholder's content (without braces) for the text it stands in.
std::string expandPlaceholder(const TTE& text, std::string_view content);

// _ROW or _COL numbered: kind "s" decimal digits, another letter letters (1 is "a"; from 27 on
// further letters, 27 "aa"), padded on the left to the width with "0" or "a"; nothing when the
// number is 0 or the sum with the offset is not positive.
std::string numbered(int number, char kind, int width, int offset);

// The markers whose change repaints a text: ":n" FormId, ":l" a page's _PID, ":b" a block's
// _BID, and an element's lower-cased name for its _ROW, _COL, _PID or _BID.
bool textUsesMarker(const TTE& text, std::string_view marker);
// The texts of the page that a change of the marker repaints.
std::vector<const TTE*> textsToRepaint(const TPG& page, std::string_view marker);

}  // namespace zeno::form::paint
