// Node kinds and the table of markup openers that drives the parser.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xmldoc/xml_namespace.h"

ZENO_XMLDOC_BEGIN

enum class TXmlNodeKind : std::uint8_t {
    Element = 0,       // <a> ... </a>
    ClosingTag = 1,    // a stray </a> met where a node was expected
    EmptyElement = 2,  // <a/>
    Comment = 3,       // <!-- ... -->
    CData = 4,         // <![CDATA[ ... ]]>
    Declaration = 5,   // <?xml ... ?>
    Stylesheet = 6,    // <?xml-stylesheet ... ?>
    Other = 7,         // <! ... > or <? ... ?>
};

struct TTagType {
    std::string_view opener;
    std::string_view closer;
    TXmlNodeKind kind;
};

// In this order: kind detection relies on it.
inline constexpr std::array<TTagType, 8> kTagTypes = {{
    {"<![CDATA[", "]]>", TXmlNodeKind::CData},
    {"<?xml-stylesheet", "?>", TXmlNodeKind::Stylesheet},
    {"<?xml", "?>", TXmlNodeKind::Declaration},
    {"<!--", "-->", TXmlNodeKind::Comment},
    {"<!", ">", TXmlNodeKind::Other},
    {"<?", "?>", TXmlNodeKind::Other},
    {"</", ">", TXmlNodeKind::ClosingTag},
    {"<", ">", TXmlNodeKind::Element},
}};

// The entry of the longest opener that `markup` (the text from a "<" on) begins with, found by
// reading byte after byte while some opener still matches: "<?xml " gives the declaration,
// "<?xml-stylesheet" the stylesheet, "<!--" a comment, "<!DOCTYPE" other markup, "<a" an element.
// `markup` must begin with "<".
std::size_t DetectTagType(std::string_view markup);

ZENO_XMLDOC_END
