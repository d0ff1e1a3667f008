// The parser behind TXmlNode::ReadFromStream and TXmlDocument::ParseStream, working over the
// text of a whole document held in memory. Internal to the library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xmldoc/xml_namespace.h"

ZENO_XMLDOC_BEGIN

class TXmlDocument;
class TXmlNode;

class XmlParser {
  public:
    // `document` receives the events (may be none).
    XmlParser(std::string_view text, const TXmlDocument* document)
        : text_(text), document_(document) {}

    // Reads one node into `node` from the current position: whitespace is skipped; at the end,
    // or at a byte other than "<" (which is consumed), the node stays as it was. `depth` is the
    // node's nesting level within this parse.
    void ReadNode(TXmlNode& node, int depth);

    std::size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ >= text_.size(); }

  private:
    void readElementContent(TXmlNode& node, int depth);
    void splitStartTag(TXmlNode& node, std::string_view body);
    // The text up to `closer` (which is consumed); the rest of the text when there is none.
    std::string_view readUpTo(std::string_view closer);
    void skipWhitespace();
    void nodeNew(TXmlNode& node) const;
    void nodeLoaded(TXmlNode& node) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    const TXmlDocument* document_;
    // Reused by splitStartTag, so that a start tag costs no allocation of its own.
    std::vector<std::string_view> tokens_;
    std::vector<std::pair<std::size_t, std::size_t>> groups_;  // first and last token
    std::string joined_;
    std::vector<std::string_view> texts_;
};

ZENO_XMLDOC_END
