/*
 * Expands the placeholders of a static text and finds which texts a change repaints. expandText
 * first turns "##" into "# #", then replaces each "{...}" from left to right with what
 * expandPlaceholder gives, and last turns every "#" into a line break. expandPlaceholder
 * lower-cases the content and resolves either a named element or the text itself through the form.
 * It then picks a value by the code's first letter; row and column values are formatted by
 * numbered. textUsesMarker and textsToRepaint search the raw lower-cased _TEX of the texts in a
 * page's blocks for "{marker}" or "{marker:".
 */
#include "form/paint/text_placeholders.h"

#include <charconv>

#include "form/form_model.h"
#include "platform/text_codec.h"

namespace zeno::form::paint {
namespace {

// Each match is replaced in turn, and the search resumes after the inserted text, so a replacement
// that contains `from` is not matched again. For example, "###" with "##" → "# #" becomes "# ##":
// the search resumes at index 3 and finds no second pair there.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Only fields, texts, pictures and rectangles carry _ROW; any other kind, such as a page or block,
// gives 0, which numbered turns into an empty string.
int rowOf(const TElement& element) {
    switch (element.kind()) {
        case ElementKind::Field:
            return static_cast<const TDE&>(element).props().ROW;
        case ElementKind::Text:
            return static_cast<const TTE&>(element).props().ROW;
        case ElementKind::Picture:
            return static_cast<const TPI&>(element).props().ROW;
        case ElementKind::Rectangle:
            return static_cast<const TSU&>(element).props().ROW;
        default:
            return 0;
    }
}

// Same kinds as rowOf; other kinds give 0 and so an empty expansion.
int columnOf(const TElement& element) {
    switch (element.kind()) {
        case ElementKind::Field:
            return static_cast<const TDE&>(element).props().COL;
        case ElementKind::Text:
            return static_cast<const TTE&>(element).props().COL;
        case ElementKind::Picture:
            return static_cast<const TPI&>(element).props().COL;
        case ElementKind::Rectangle:
            return static_cast<const TSU&>(element).props().COL;
        default:
            return 0;
    }
}

// Empty when the element has no holding page.
std::string pidOf(const TElement& element) {
    const TPG* page = element.page();
    return page != nullptr ? page->props().PID : std::string();
}

// A block answers its own _BID; any other element answers the _BID of its holding block, or empty
// when it has none.
std::string bidOf(const TElement& element) {
    if (element.kind() == ElementKind::Block) return static_cast<const TBL&>(element).props().BID;
    return element.block() != nullptr ? element.block()->props().BID : std::string();
}

// An integer with an optional sign; anything else counts as 0.
int offsetOf(std::string_view text) {
    // std::from_chars does not accept a leading '+', so it is stripped first; "+1" and "1" both
    // give 1.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty text, a partial number such as "2x", or a value out of int range all give 0.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace

std::string numbered(int number, char kind, int width, int offset) {
    if (number == 0) return {};
    // The sum is taken in long long so that a large number plus offset cannot overflow int.
    long long value = static_cast<long long>(number) + offset;
    if (value <= 0) return {};
    std::string digits;
    // Only 's' gives decimal digits; any other character, even a non-letter, selects the letter
    // form.
    if (kind == 's') {
        digits = std::to_string(value);
    } else {
        // Bijective base 26: the decrement before each digit makes 26 "z" and 27 "aa". Tracing 28:
        // 27%26 gives 'b' and 27/26 is 1, then 0%26 gives 'a', so the result is "ab".
        while (value > 0) {
            --value;
            digits.insert(digits.begin(), static_cast<char>('a' + value % 26));
            value /= 26;
        }
    }
    // Padding only lengthens the result and never truncates it. For example, 's', width 2 and
    // number 5 give "05", and a letter kind with width 3 and number 2 gives "aab".
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), kind == 's' ? '0' : 'a');
    }
    return digits;
}

std::string expandPlaceholder(const TTE& text, std::string_view content) {
    // Lower-casing makes names and codes case-insensitive; elementByName always receives the
    // lower-cased name.
    const std::string lower = zeno::text::toLower(content);
    const TNY& form = text.form();
    const std::size_t colon = lower.find(':');
    // Without a colon, only a page or block name yields a value; other elements and unknown names
    // give nothing.
    if (colon == std::string::npos) {
        const TElement* element = form.elementByName(lower);
        if (element == nullptr) return {};
        if (element->kind() == ElementKind::Page)
            return static_cast<const TPG*>(element)->props().PID;
        if (element->kind() == ElementKind::Block)
            return static_cast<const TBL*>(element)->props().BID;
        return {};
    }
    const std::string_view name = std::string_view(lower).substr(0, colon);
    const std::string_view code = std::string_view(lower).substr(colon + 1);
    // An empty name, as in "{:ss2}", refers to the text that holds the placeholder.
    const TElement* element = name.empty() ? &text : form.elementByName(name);
    if (element == nullptr || code.empty()) return {};
    switch (code.front()) {
        case 'n':
            // The element is not used for 'n', but an unknown name still gives nothing because of
            // the check above.
            return form.FormId;
        case 'l':
            return pidOf(*element);
        case 'b':
            return bidOf(*element);
        case 'o':
        case 's': {
            // The code needs a kind letter and a width digit from 1 to 9; "ss", "ss0" and "s" all
            // expand to nothing. Whatever follows the width is the offset.
            if (code.size() < 3 || code[2] < '1' || code[2] > '9') return {};
            const int number = code.front() == 'o' ? columnOf(*element) : rowOf(*element);
            // For example, "{x:oa1+1}" on an element with _COL 3 calls numbered(3, 'a', 1, 1),
            // which gives "d".
            return numbered(number, code[1], code[2] - '0', offsetOf(code.substr(3)));
        }
        default:
            return {};
    }
}

std::string expandText(const TTE& text) {
    // Because every "#" later becomes a line break, "##" ends up as "\n \n": two breaks with a
    // space between them.
    std::string result = replaceAll(text.props().TEX, "##", "# #");
    // Each placeholder is expanded once, left to right; what an expansion inserts is not
    // searched again.
    std::size_t from = 0;
    while ((from = result.find('{', from)) != std::string::npos) {
        // An unclosed "{" takes the rest of the text as its content and is replaced up to the end.
        const std::size_t close = result.find('}', from + 1);
        const std::size_t end = close == std::string::npos ? result.size() : close + 1;
        const std::size_t contentEnd = close == std::string::npos ? result.size() : close;
        const std::string expansion = expandPlaceholder(
            text, std::string_view(result).substr(from + 1, contentEnd - from - 1));
        result.replace(from, end - from, expansion);
        from += expansion.size();
    }
    // This runs after expansion, so a "#" inside an expanded value also becomes a line break.
    for (char& c : result) {
        if (c == '#') c = '\n';
    }
    return result;
}

// Only the text is lower-cased, so the marker must already be lower-case to match. A name marker
// "x" matches "{x}" and "{x:...}", and ":n" matches "{:n}".
bool textUsesMarker(const TTE& text, std::string_view marker) {
    const std::string lower = zeno::text::toLower(text.props().TEX);
    const std::string marked = "{" + std::string(marker);
    return lower.find(marked + "}") != std::string::npos ||
           lower.find(marked + ":") != std::string::npos;
}

// Only Text children of the page's blocks are examined; the order follows blocks, then children.
std::vector<const TTE*> textsToRepaint(const TPG& page, std::string_view marker) {
    std::vector<const TTE*> out;
    for (const auto& block : page.blocks()) {
        for (const auto& child : block->children()) {
            if (child->kind() != ElementKind::Text) continue;
            const auto* text = static_cast<const TTE*>(child.get());
            if (textUsesMarker(*text, marker)) out.push_back(text);
        }
    }
    return out;
}

}  // namespace zeno::form::paint
