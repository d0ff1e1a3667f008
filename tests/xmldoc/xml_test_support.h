// Helpers shared by the XML library's tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/text_codec.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_node.h"

// The suites are built twice (main and updater build of the library); the updater's copies get
// their own suite names so that the two sets of tests stay apart in CTest.
#ifdef ZENO_XMLDOC_UPDATER
#define XMLDOC_SUITE(name) Updater##name
#else
#define XMLDOC_SUITE(name) name
#endif

namespace zeno::xml::test {

using text::W;

// Control characters made visible, so that a failing case reads clearly.
inline std::string Visible(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out;
}

// kind:name[pair pair]="value"{child,child}, with the value as stored (encoded).
inline std::string Dump(const TXmlNode& node) {
    std::string out = std::to_string(static_cast<int>(node.Kind())) + ":" + node.Name();
    if (node.AttributeCount() > 0) {
        out += "[";
        for (int i = 0; i < node.AttributeCount(); ++i) {
            if (i > 0) out += " ";
            out += Visible(node.AttributePair(i));
        }
        out += "]";
    }
    if (!node.Value().empty()) out += "=\"" + Visible(node.Value()) + "\"";
    if (node.NodeCount() > 0) {
        out += "{";
        for (int i = 0; i < node.NodeCount(); ++i) {
            if (i > 0) out += ",";
            out += Dump(*node.NodeByIndex(i));
        }
        out += "}";
    }
    return out;
}

// `depth` elements nested inside each other: <e><e>...</e></e>.
inline std::string NestedElements(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeno-xmldoc-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace zeno::xml::test
