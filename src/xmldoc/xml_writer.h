// Writes nodes as text. Internal to the library.
#pragma once

#include <string>

#include "xmldoc/xml_namespace.h"

ZENO_XMLDOC_BEGIN

class TXmlDocument;
class TXmlNode;

class XmlWriter {
  public:
    // `document` receives the progress events (may be none).
    XmlWriter(std::string& out, bool readable, const TXmlDocument* document)
        : out_(out), readable_(readable), document_(document) {}

    // Appends the node and its subtree; `depth` sets the indentation in readable format.
    void WriteNode(const TXmlNode& node, int depth);

  private:
    void indent(int depth);
    void lineBreak();

    std::string& out_;
    bool readable_;
    const TXmlDocument* document_;
};

ZENO_XMLDOC_END
