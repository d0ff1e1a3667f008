// Fuzz entry point of the XML library: any bytes (plain or UTF-16 with a byte-order mark) are
// loaded as a document. A document that loads must write out, in both formats, to a text that
// loads again and writes out to the very same text; whatever fails must fail with the library's
// own error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xmldoc/xml_document.h"
#include "xmldoc/xml_error.h"
#include "xmldoc/xml_stream.h"

namespace {

using zeno::xml::TMemoryStream;
using zeno::xml::TXmlDocument;
using zeno::xml::TXmlFormat;
using zeno::xml::TXmlNode;

constexpr std::size_t kMaxInput = 1 << 20;

// Touches every decoded view of the tree, so that the readers run over fuzzed values too.
void visit(const TXmlNode& node) {
    (void)node.ValueAsString();
    (void)node.ValueAsBoolDef(false);
    (void)node.ValueAsIntegerDef(0);
    (void)node.ValueAsFloatDef(0);
    (void)node.ValueAsDateTimeDef({});
    for (int i = 0; i < node.AttributeCount(); ++i) {
        (void)node.AttributeName(i);
        (void)node.AttributeValue(i);
    }
    try {
        const int length = node.BufferLength();
        if (length >= 0 && length < (1 << 16)) {
            std::string bytes(static_cast<std::size_t>(length), '\0');
            node.BufferRead(bytes.data(), length);
        }
    } catch (const zeno::xml::XmlError&) {
        // not Base64: the library's own message
    }
    for (int i = 0; i < node.NodeCount(); ++i) visit(*node.NodeByIndex(i));
}

void checkStableRewrite(const TXmlDocument& document, TXmlFormat format) {
    TXmlDocument first;
    first.CopyFrom(document);
    first.SetFormat(format);
    const std::string written = first.WriteToString();
    TXmlDocument second;
    second.ReadFromString(written);  // must not throw: it was written by the library
    second.SetFormat(format);
    if (second.WriteToString() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    TXmlDocument document;
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    try {
        document.LoadFromStream(stream);
    } catch (const zeno::xml::XmlError&) {
        return 0;
    }
    visit(*document.Root());
    checkStableRewrite(document, TXmlFormat::Compact);
    checkStableRewrite(document, TXmlFormat::Readable);
    return 0;
}
