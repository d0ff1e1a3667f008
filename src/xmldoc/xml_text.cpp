/*
 * Trims and tests XML whitespace, converts the five characters to and from their references with
 * one shared table, and strips the quotes from attribute values.
 */
#include "xmldoc/xml_text.h"

#include <array>
#include <cstring>

ZENO_XMLDOC_BEGIN

namespace {

struct Reference {
    char character;
    std::string_view text;
};

constexpr std::array<Reference, 5> kReferences = {{
    {'&', "&amp;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'\'', "&apos;"},
    {'"', "&quot;"},
}};

}  // namespace

std::string_view TrimXmlWhitespace(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsXmlWhitespace(text[begin])) ++begin;
    while (end > begin && IsXmlWhitespace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool ContainsXmlWhitespace(std::string_view text) {
    for (const char c : text) {
        if (IsXmlWhitespace(c)) return true;
    }
    return false;
}

std::string EscapeXml(std::string_view text) {
    std::string out;
    // Reserves the input size; the output grows past it only when references are added.
    out.reserve(text.size());
    for (const char c : text) {
        bool replaced = false;
        for (const Reference& reference : kReferences) {
            if (c == reference.character) {
                out += reference.text;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += c;
    }
    return out;
}

std::string UnescapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Jumps to the next "&" and copies the literal run before it in one append.
        const void* amp = std::memchr(text.data() + pos, '&', text.size() - pos);
        if (amp == nullptr) {
            out.append(text.substr(pos));
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(amp) - text.data());
        out.append(text.substr(pos, at - pos));
        pos = at;
        bool decoded = false;
        for (const Reference& reference : kReferences) {
            // substr clamps, so a cut-off "&am" at the end simply fails to match.
            if (text.substr(pos, reference.text.size()) == reference.text) {
                out += reference.character;
                pos += reference.text.size();
                decoded = true;
                break;
            }
        }
        // An unrecognised "&" is copied and the scan resumes at the next byte, so "&#38;" stays as
        // it is.
        if (!decoded) {
            out += '&';
            ++pos;
        }
    }
    return out;
}

std::string DequoteXml(std::string_view stored) {
    // Values of one character or fewer, and unquoted values, come back unchanged.
    if (stored.size() <= 1 || !IsXmlQuote(stored.front())) return std::string(stored);
    const char quote = stored.front();
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 1; i < stored.size(); ++i) {
        if (stored[i] != quote) {
            out += stored[i];
        } else if (i + 1 < stored.size() && stored[i + 1] == quote) {
            out += quote;
            ++i;
        } else {
            // Text after the closing quote is dropped. Without a closing quote, the rest is kept.
            break;  // the closing quote
        }
    }
    return out;
}

ZENO_XMLDOC_END
