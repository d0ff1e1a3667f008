#include "xmldoc/xml_writer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "xmldoc/xml_document.h"
#include "xmldoc/xml_node.h"

ZENO_XMLDOC_BEGIN

namespace {

// Declaration and stylesheet nodes belong to the document's header, which the document writes
// itself; the tree never writes them.
bool isHeaderNode(const TXmlNode& node) {
    return node.Kind() == TXmlNodeKind::Declaration || node.Kind() == TXmlNodeKind::Stylesheet;
}

bool hasWrittenChildren(const TXmlNode& node) {
    for (int i = 0; i < node.NodeCount(); ++i) {
        if (!isHeaderNode(*node.NodeByIndex(i))) return true;
    }
    return false;
}

// The parser takes any run of non-blank bytes as a name, so a few texts need a separating space
// to read back as written: a name beginning with "!", "?" or "/" would open other markup after
// "<" (the parser skips blanks there), and a start tag whose last text ends with "/" would close
// an element that has a value or children.
bool needsSpaceAfterLt(std::string_view name) {
    return !name.empty() && (name[0] == '!' || name[0] == '?' || name[0] == '/');
}

}  // namespace

void XmlWriter::indent(int depth) {
    if (readable_) out_.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void XmlWriter::lineBreak() {
    if (readable_) out_ += "\r\n";
}

void XmlWriter::WriteNode(const TXmlNode& node, int depth) {
    if (isHeaderNode(node)) return;
    indent(depth);
    switch (node.kind_) {
        case TXmlNodeKind::Comment:
            out_ += "<!--";
            out_ += node.value_;
            out_ += "-->";
            break;
        case TXmlNodeKind::CData:
            out_ += "<![CDATA[";
            out_ += node.value_;
            out_ += "]]>";
            break;
        case TXmlNodeKind::Other:
            out_ += node.processingInstruction_ ? "<?" : "<!";
            out_ += node.value_;
            out_ += node.processingInstruction_ ? "?>" : ">";
            break;
        default: {
            const bool hasChildren = hasWrittenChildren(node);
            const bool bare = node.value_.empty() && !hasChildren;
            out_ += needsSpaceAfterLt(node.name_) ? "< " : "<";
            out_ += node.name_;
            node.attributes_.ForEach([this](std::string_view pair) {
                out_ += ' ';
                out_ += pair;
            });
            if (!bare && out_.back() == '/') out_ += ' ';
            out_ += bare ? "/>" : ">";
            out_ += node.value_;
            if (hasChildren) {
                lineBreak();
                for (const auto& child : node.children()) {
                    if (isHeaderNode(*child)) continue;
                    WriteNode(*child, depth + 1);
                    lineBreak();
                }
                indent(depth);
            }
            if (!bare) {
                out_ += "</";
                out_ += node.name_;
                out_ += '>';
            }
            break;
        }
    }
    if (document_ != nullptr && document_->OnProgress) {
        document_->OnProgress(
            *document_, static_cast<std::int32_t>(std::min<std::size_t>(out_.size(), INT32_MAX)));
    }
}

ZENO_XMLDOC_END
