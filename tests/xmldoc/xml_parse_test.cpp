// How documents are read into trees: node kinds, names, values, attributes and the top level.
#include <gtest/gtest.h>

#include "xml_test_support.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_tag_type.h"

namespace zeno::xml::test {
namespace {

// Each markup must map to the entry with the longest opener that matches its start; for example,
// "<?xml-x?>" matches "<?xml" but not "<?xml-stylesheet", so it is a Declaration.
TEST(XmlTagType, KindIsThatOfTheLongestOpener) {
    struct Case {
        std::string_view markup;
        TXmlNodeKind kind;
        std::string_view opener;
    };
    const Case cases[] = {
        {"<![CDATA[x]]>", TXmlNodeKind::CData, "<![CDATA["},
        {"<?xml-stylesheet href=\"a\"?>", TXmlNodeKind::Stylesheet, "<?xml-stylesheet"},
        {"<?xml version=\"1.0\"?>", TXmlNodeKind::Declaration, "<?xml"},
        {"<?xml-x?>", TXmlNodeKind::Declaration, "<?xml"},
        {"<!-- c -->", TXmlNodeKind::Comment, "<!--"},
        {"<!DOCTYPE a>", TXmlNodeKind::Other, "<!"},
        {"<!-x>", TXmlNodeKind::Other, "<!"},
        {"<![CDAT", TXmlNodeKind::Other, "<!"},
        {"<?pi data?>", TXmlNodeKind::Other, "<?"},
        {"</a>", TXmlNodeKind::ClosingTag, "</"},
        {"<a>", TXmlNodeKind::Element, "<"},
        {"< a >", TXmlNodeKind::Element, "<"},
        {"<", TXmlNodeKind::Element, "<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.markup));
        // The result of DetectTagType is used directly as an index into kTagTypes; the cases
        // include a lone "<" and a cut-off "<![CDAT", which still resolve to an entry.
        const TTagType& tag = kTagTypes[DetectTagType(c.markup)];
        EXPECT_EQ(tag.kind, c.kind);
        EXPECT_EQ(tag.opener, c.opener);
    }
}

// Each input is a whole document; the expected text is Dump() of its root.
TEST(XmlParse, TreeOfEachDocument) {
    struct Case {
        std::string_view name;
        std::string input;
        std::string root;
    };
    // In the value-before-children cases, the value is kept up to its last line end; in
    // "v1\r\nv2\r\n  <b/>", the indentation after the final CR LF is dropped, leaving "v1\r\nv2".
    const Case cases[] = {
        {"text after the first child is lost", "<a>x<b/>y</a>", "0:a=\"x\"{2:b}"},
        {"readable layout (CR LF)", "<a>\r\n  <b>1</b>\r\n</a>", "0:a{0:b=\"1\"}"},
        {"readable layout (LF)", "<a>\n  <b>1</b>\n</a>", "0:a{0:b=\"1\"}"},
        {"readable layout (CR)", "<a>\r  <b>1</b>\r</a>", "0:a{0:b=\"1\"}"},
        {"a childless value is kept whole", "<a>  text </a>", "0:a=\"  text \""},
        {"value before children, cut at its last line end", "<a>v1\r\nv2\r\n  <b/>\r\n</a>",
         "0:a=\"v1\\r\\nv2\"{2:b}"},
        {"no line end in the value, one after the last child", "<a>x<b/>\r\n</a>", "0:a{2:b}"},
        {"no line end after the last child keeps the value", "<a>x\r\n<b/></a>",
         "0:a=\"x\\r\\n\"{2:b}"},
        {"closing tag compared without case", "<A>x</a>", "0:A=\"x\""},
        {"whitespace after <", "< a >x< /a>", "0:a=\"x\""},
        {"whitespace after < inside an element", "<a>< b>x</b></a>", "0:a{0:b=\"x\"}"},
        {"comment and CDATA as children", "<a>t<!-- c & d -->u<![CDATA[<x>]]></a>",
         "0:a=\"t\"{3:Comment=\" c & d \",4:CData=\"<x>\"}"},
        {"other markup as a child", "<a><?pi data?><!x y></a>",
         "0:a{7:Unknown=\"pi data\",7:Unknown=\"x y\"}"},
        {"attributes in every quoting style", "<a x='1' y = \"2\" z=\"3\"/>",
         "2:a[x='1' y=\"2\" z=\"3\"]"},
        {"whitespace inside quotes is kept", "<a t=\"x  y\"\tu='p\r\nq'/>",
         "2:a[t=\"x  y\" u='p\\r\\nq']"},
        {"doubled quotes stay in the stored pair", "<a q=\"x \"\"y\"\" z\"/>",
         "2:a[q=\"x \"\"y\"\" z\"]"},
        {"empty element with space before />", "<a />", "2:a"},
        {"values stay encoded", "<a>&amp;lt;&#65;</a>", "0:a=\"&amp;lt;&#65;\""},
        {"empty element and empty pair", "<a></a>", "0:a"},
        {"nested elements", "<a><b><c>1</c></b><d/></a>", "0:a{0:b{0:c=\"1\"},2:d}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        TXmlDocument document;
        document.ReadFromString(c.input);
        // Dump shows values and pairs in their stored form, so these expectations check the raw
        // text the parser kept, entities and doubled quotes included.
        EXPECT_EQ(Dump(*document.Root()), c.root);
    }
}

// Values are decoded only when read: doubled quotes collapse to one, "&amp;lt;" loses one level to
// "&lt;", and numeric or unknown references stay as written.
TEST(XmlParse, AttributeValuesDecodeFromTheirStoredForm) {
    struct Case {
        std::string input;
        std::string name;
        std::string value;
    };
    const Case cases[] = {
        {"<e a='x'/>", "a", "x"},
        {"<e a = \"x\"/>", "a", "x"},
        {"<e a=\"x\"/>", "a", "x"},
        {"<e a=\"x \"\"y\"\" z\"/>", "a", "x \"y\" z"},
        {"<e a='it''s'/>", "a", "it's"},
        {"<e a=\"&amp;lt;\"/>", "a", "&lt;"},
        {"<e a=\"&#65;&unknown;\"/>", "a", "&#65;&unknown;"},
        {"<e a=\"x\"tail/>", "a", "x"},
        {"<e a=x/>", "a", "x"},
        {"<e a=\"/>", "a", "\""},
        {"<e a/>", "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TXmlDocument document;
        document.ReadFromString(c.input);
        const TXmlNode& root = *document.Root();
        // ASSERT stops the row here, so the index-0 reads below never run on a node without
        // attributes.
        ASSERT_EQ(root.AttributeCount(), 1);
        EXPECT_EQ(root.AttributeName(0), c.name);
        EXPECT_EQ(root.AttributeValue(0), c.value);
        // Looking up "A" finds the attribute "a" in every row, including the one with an empty
        // value.
        EXPECT_EQ(root.AttributeByName("A"), c.value);  // names compare without case
    }
}

TEST(XmlParse, TopLevelOfADocument) {
    TXmlDocument document;
    // Text before the declaration, between top-level items and after the root is skipped without
    // error, while the declaration, stylesheet and comments are kept on the document rather than
    // as nodes.
    document.ReadFromString(
        "junk <?xml version=\"1.1\" encoding=\"utf-8\"?>\n"
        "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\r\n"
        "<!DOCTYPE r>\n<!-- first & one -->more junk<r>\xC3\xA1</r><!--second-->tail");
    // The two UTF-8 bytes of the root's value pass through unchanged.
    EXPECT_EQ(Dump(*document.Root()), "0:r=\"\xC3\xA1\"");
    // The document holds the root, yet the root reports no parent node.
    EXPECT_EQ(document.Root()->Parent(), nullptr);
    EXPECT_EQ(document.Version(), "1.1");
    // The declared encoding is only remembered: the bytes are not converted.
    EXPECT_EQ(document.Encoding(), "utf-8");
    // The stylesheet is kept as the raw text after its opener, without the leading space.
    EXPECT_EQ(document.Stylesheet(), "type=\"text/xsl\" href=\"s.xsl\"");
    EXPECT_EQ(document.Comments(), (std::vector<std::string>{" first & one ", "second"}));
}

TEST(XmlParse, DeclarationWithoutValuesKeepsTheDocumentsOwn) {
    TXmlDocument document;
    document.SetVersion("2.0");
    // A declaration without version or encoding leaves the document's values as they were: the 2.0
    // set before parsing stays, and so does the windows-1250 encoding.
    document.ReadFromString("<?xml standalone=\"yes\"?><r/>");
    EXPECT_EQ(document.Version(), "2.0");
    EXPECT_EQ(document.Encoding(), "windows-1250");
}

TEST(XmlParse, HungarianTextStaysWindows1250) {
    // After W the input is single-byte Windows-1250, so the accented letters reach the parser as
    // one byte each.
    const std::string text = W("<adat név=\"Árvíztűrő\">tükörfúrógép ŐŰ</adat>");
    TXmlDocument document;
    document.ReadFromString(text);
    EXPECT_EQ(document.Root()->ValueAsString(), W("tükörfúrógép ŐŰ"));
    // "NÉV" finds "név", so the case-insensitive name comparison also covers these accented
    // Windows-1250 letters.
    EXPECT_EQ(document.Root()->AttributeByName(W("NÉV")), W("Árvíztűrő"));
}

TEST(XmlParse, ReparsingReplacesTheTopLevelComments) {
    TXmlDocument document;
    document.ReadFromString("<!--one--><r/>");
    // The second parse replaces the list of top-level comments rather than adding to it.
    document.ReadFromString("<!--two--><r/>");
    EXPECT_EQ(document.Comments(), std::vector<std::string>{"two"});
}

}  // namespace
}  // namespace zeno::xml::test
