// zenotool xml-roundtrip <in> <out>: parses <in> with the system's XML library and writes the
// document to <out> in the format it was read, so the library can be checked from outside. A
// document is taken as readable when its first line break is CR LF, else as compact; a UTF-16
// file is written back as UTF-16. A parse failure prints the library's message and exits 1.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "tools/verbs.h"
#include "xmldoc/utf8_stream.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_error.h"
#include "xmldoc/xml_stream.h"

namespace zeno::tool {
namespace {

using xml::TMemoryStream;
using xml::TUtf8Stream;
using xml::TXmlFormat;

void printError(std::string_view cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

// The document's own text (UTF-16 decoded), as the parser will see it.
std::string documentText(const std::string& bytes) {
    TMemoryStream raw(bytes);
    TUtf8Stream adapter(&raw);
    std::string text;
    char chunk[64 * 1024];
    for (std::size_t got; (got = adapter.Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    return text;
}

TXmlFormat formatOf(std::string_view text) {
    const std::size_t lineBreak = text.find_first_of("\r\n");
    const bool readable =
        lineBreak != std::string_view::npos && text.substr(lineBreak, 2) == "\r\n";
    return readable ? TXmlFormat::Readable : TXmlFormat::Compact;
}

}  // namespace

int xmlRoundtripVerb(const Args& args) {
    if (args.size() != 2) {
        printError(text::W("Használat: zenotool xml-roundtrip <bemenet> <kimenet>"));
        return 2;
    }
    const std::filesystem::path in(args[0]);
    const std::filesystem::path out(args[1]);
    const ReadValue<std::string> bytes = files::readFile(in, xml::kDefaultMaxSize * 2 + 2);
    if (!bytes.ok) {
        printError(bytes.message);
        return 1;
    }
    xml::TXmlDocument document;
    TMemoryStream stream(bytes.value);
    if (const ReadResult read = xml::loadXmlStream(document, stream); !read.ok) {
        printError(read.message);
        return 1;
    }
    document.SetFormat(formatOf(documentText(bytes.value)));
    try {
        document.SaveToFile(out);
    } catch (const xml::XmlError& e) {
        printError(e.what());
        return 1;
    }
    return 0;
}

namespace {
const RegisterVerb kXmlRoundtrip{
    {"xml-roundtrip", "xml-roundtrip <bemenet.xml> <kimenet.xml>", xmlRoundtripVerb}};
}  // namespace

}  // namespace zeno::tool
