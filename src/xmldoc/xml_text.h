// The text rules of the XML library: its whitespace, its five entity references and the quoting
// of attribute values. Texts are Windows-1250 bytes.
#pragma once

#include <string>
#include <string_view>

#include "xmldoc/xml_namespace.h"

ZENO_XMLDOC_BEGIN

// Tab, line feed, carriage return and space.
constexpr bool IsXmlWhitespace(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
constexpr bool IsXmlQuote(char c) {
    return c == '"' || c == '\'';
}

std::string_view TrimXmlWhitespace(std::string_view text);
bool ContainsXmlWhitespace(std::string_view text);

// Replaces "&", "<", ">", "'" and the double quote by "&amp;", "&lt;", "&gt;", "&apos;" and
// "&quot;".
std::string EscapeXml(std::string_view text);

// The exact inverse of EscapeXml in one left-to-right pass: "&amp;lt;" gives "&lt;". No other
// reference is recognised; numeric and other named references stay as they are, so nothing is
// ever expanded beyond the five characters.
std::string UnescapeXml(std::string_view text);

// An attribute value as stored (with its quotes) → the value: a value of at most one character is
// taken as it is; one that begins with a quote character loses the enclosing pair of that
// character, a doubled quote character inside standing for one; anything else as it stands. The
// result is still encoded (UnescapeXml follows).
std::string DequoteXml(std::string_view stored);

ZENO_XMLDOC_END
