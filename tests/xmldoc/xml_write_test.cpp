// How documents are written, and that what is written reads back to the same bytes.
#include <gtest/gtest.h>

#include "xml_test_support.h"
#include "xmldoc/xml_document.h"

namespace zeno::xml::test {
namespace {

// A small form-data document built through the node interface.
void BuildFormData(TXmlDocument& document) {
    // BuildFormData dereferences Root() without a check, so it needs a document that already has a
    // root node; a default-constructed TXmlDocument supplies one here.
    TXmlNode& root = *document.Root();
    root.SetName("nyomtatvanyok");
    root.AttributeAdd("xmlns", "http://example.org/zeno/nyomtatvanyok/2005/01");
    TXmlNode& form = *root.NodeNew("nyomtatvany");
    TXmlNode& info = *form.NodeNew("nyomtatvanyinformacio");
    info.WriteString("nyomtatvanyazonosito", "0608A");
    // The text holds all five characters that must be escaped in XML: ampersand, less-than,
    // greater-than, double quote and apostrophe. CompactDocument expects &amp;, &lt;, &gt;, &quot;
    // and &apos; in their place, while the accented letters stay as they are.
    info.WriteString("megjegyzes", W("Kovács & Fia <Bt.> \"idézet\" 'x'"));
    // A child with no value and no children is expected to be written as the self-closing <ures/>.
    info.NodeNew("ures");
    TXmlNode& fields = *form.NodeNew("mezok");
    TXmlNode& field = *fields.NodeNew("mezo");
    field.AttributeAdd("eazon", "0A0001C001A");
    field.SetValueAsString(W("Árvíztűrő tükörfúrógép"));
}

// In compact output a single "\n" follows the declaration, and no whitespace is written between
// elements.
TEST(XmlWrite, CompactDocument) {
    TXmlDocument document;
    BuildFormData(document);
    EXPECT_EQ(document.WriteToString(),
              "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n"
              "<nyomtatvanyok xmlns=\"http://example.org/zeno/nyomtatvanyok/2005/01\">"
              "<nyomtatvany><nyomtatvanyinformacio>"
              "<nyomtatvanyazonosito>0608A</nyomtatvanyazonosito>" +
                  W("<megjegyzes>Kovács &amp; Fia &lt;Bt.&gt; &quot;idézet&quot; "
                    "&apos;x&apos;</megjegyzes>") +
                  "<ures/></nyomtatvanyinformacio><mezok>" +
                  W("<mezo eazon=\"0A0001C001A\">Árvíztűrő tükörfúrógép</mezo>") +
                  "</mezok></nyomtatvany></nyomtatvanyok>");
}

// In readable output every line ends in "\r\n" and each nesting level adds two spaces. A node
// value ("v" on the root here) comes right after its start tag, before the line break that opens
// the child lines.
TEST(XmlWrite, ReadableDocument) {
    TXmlDocument document;
    document.SetFormat(TXmlFormat::Readable);
    BuildFormData(document);
    document.Root()->SetValue("v");
    EXPECT_EQ(Visible(document.WriteToString()),
              Visible("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                      "<nyomtatvanyok xmlns=\"http://example.org/zeno/nyomtatvanyok/2005/01\">v\r\n"
                      "  <nyomtatvany>\r\n"
                      "    <nyomtatvanyinformacio>\r\n"
                      "      <nyomtatvanyazonosito>0608A</nyomtatvanyazonosito>\r\n" +
                      W("      <megjegyzes>Kovács &amp; Fia &lt;Bt.&gt; &quot;idézet&quot; "
                        "&apos;x&apos;</megjegyzes>\r\n") +
                      "      <ures/>\r\n"
                      "    </nyomtatvanyinformacio>\r\n"
                      "    <mezok>\r\n" +
                      W("      <mezo eazon=\"0A0001C001A\">Árvíztűrő tükörfúrógép</mezo>\r\n") +
                      "    </mezok>\r\n"
                      "  </nyomtatvany>\r\n"
                      "</nyomtatvanyok>"));
}

// The cases use a table, and each one gets a fresh TXmlDocument("r"), so a setting from one case
// cannot leak into the next; with nothing else set, the body is just <r/>.
TEST(XmlWrite, HeaderParts) {
    struct Case {
        std::string_view name;
        std::function<void(TXmlDocument&)> set;
        std::string expected;
    };
    const Case cases[] = {
        {"defaults", [](TXmlDocument&) {},
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<r/>"},
        {"readable line break", [](TXmlDocument& d) { d.SetFormat(TXmlFormat::Readable); },
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<r/>"},
        {"no declaration",
         [](TXmlDocument& d) {
             // Clearing both version and encoding drops the whole declaration line, including its
             // line break, so only the element remains.
             d.SetVersion("");
             d.SetEncoding("");
         },
         "<r/>"},
        {"encoded declaration values", [](TXmlDocument& d) { d.SetEncoding("a\"b"); },
         "<?xml version=\"1.0\" encoding=\"a&quot;b\"?>\n<r/>"},
        {"stylesheet and comments",
         [](TXmlDocument& d) {
             // The stylesheet string is written verbatim inside <?xml-stylesheet ...?>. Each
             // comment goes on its own line, unescaped ("a & b" stays as is), and the empty
             // comment in the middle produces no line at all.
             d.SetStylesheet("href=\"s.xsl\"");
             d.Comments() = {"a & b", "", "c"};
         },
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<?xml-stylesheet href=\"s.xsl\"?>\n"
         "<!--a & b-->\n<!--c-->\n<r/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        TXmlDocument document("r");
        c.set(document);
        EXPECT_EQ(Visible(document.WriteToString()), Visible(c.expected));
    }
}

// Comments, CDATA sections, processing instructions and other <!...> markup inside an element are
// written back with their content untouched. The input already uses readable indentation and
// "\r\n", so the output must equal it byte for byte.
TEST(XmlWrite, MarkupChildrenAreWrittenAsRead) {
    TXmlDocument document;
    document.SetFormat(TXmlFormat::Readable);
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
        "<a>\r\n"
        "  <!-- note & more -->\r\n"
        "  <![CDATA[<raw> & ]]>\r\n"
        "  <?pi x?>\r\n"
        "  <!other y>\r\n"
        "</a>";
    document.ReadFromString(text);
    EXPECT_EQ(Visible(document.WriteToString()), Visible(text));
}

// Documents as this library writes them read back to exactly the same bytes.
TEST(XmlWrite, ByteIdenticalRoundTrip) {
    struct Case {
        std::string_view name;
        TXmlFormat format;
        std::string text;
    };
    // The readable case covers several things: a single-quoted attribute, a value with an embedded
    // line break, and a whitespace-only value kept as is. It also has a value placed before
    // children, a nested comment, and a text block spread over indented lines. The compact case
    // adds a CDATA section and a character reference (&#65;) that must be written exactly as read.
    const Case cases[] = {
        {"readable", TXmlFormat::Readable,
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
         "<?xml-stylesheet type=\"text/xsl\" href=\"nyk.xsl\"?>\r\n"
         "<!--generated & checked-->\r\n"
         "<nyomtatvanyok xmlns=\"http://example.org/nyk\" v='1'>\r\n"
         "  <nyomtatvany>\r\n"
         "    <nyomtatvanyinformacio>\r\n" +
             W("      <megjegyzes>Kovács &amp; Fia\r\nmásodik sor</megjegyzes>\r\n") +
             "      <ures/>\r\n"
             "      <szokoz>  </szokoz>\r\n"
             "    </nyomtatvanyinformacio>\r\n"
             "    <mezok>value before children\r\n"
             "      <mezo eazon=\"0A0001C001A\">1</mezo>\r\n"
             "      <!-- inner -->\r\n"
             "      <mezo eazon=\"0A0002C001A\" x=\"&quot;\">&lt;2&gt;</mezo>\r\n"
             "    </mezok>\r\n"
             "    <adat>\r\n"
             "      "
             "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0\r\n"
             "      NTY3ODk=\r\n"
             "    </adat>\r\n"
             "  </nyomtatvany>\r\n"
             "</nyomtatvanyok>"},
        {"compact", TXmlFormat::Compact,
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n"
         "<!--c-->\n"
         "<nyomtatvanyok xmlns=\"http://example.org/nyk\">text<nyomtatvany>" +
             W("<megjegyzes>Őrült &amp; ŰR\r\n</megjegyzes>") +
             "<ures/><mezok><mezo eazon=\"0A0001C001A\">1</mezo><![CDATA[x]]>"
             "<mezo eazon='0A0002C001A'>&#65;</mezo></mezok></nyomtatvany></nyomtatvanyok>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        TXmlDocument document;
        document.ReadFromString(c.text);
        // The format is set after reading, and the expected bytes are the input itself under that
        // format.
        document.SetFormat(c.format);
        EXPECT_EQ(Visible(document.WriteToString()), Visible(c.text));
    }
}

// The parser accepts any run of non-blank bytes as a name; the few that would read back as
// something else are written with a separating space.
TEST(XmlWrite, OddNamesReadBackAsWritten) {
    struct Case {
        std::string input;
        std::string written;
        std::string root;
    };
    // Each case holds the raw input, the exact bytes expected after writing with the declaration
    // cleared, and the Dump of the root as read. Blank runs between "<" and a name, such as the
    // newline in the first case, come out as a single space.
    const Case cases[] = {
        {"<\n ?x/>", "< ?x/>", "2:?x"},
        {"< !x>v</!x>", "< !x>v</!x>", "0:!x=\"v\""},
        {"< /x/>", "< /x/>", "2:/x"},
        {"<a x/ >v</a>", "<a x/ >v</a>", "0:a[x/]=\"v\""},
        {"<a/ ><b/></a/>", "<a/ ><b/></a/>", "0:a/{2:b}"},
        {"<r><a><?xml v?></a><b>x<?xml-stylesheet s?></b></r>", "<r><a/><b>x</b></r>",
         "0:r{0:a{5:xml[v]},0:b=\"x\"{6:xml-stylesheet[s]=\"s\"}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TXmlDocument document;
        document.ReadFromString(c.input);
        EXPECT_EQ(Dump(*document.Root()), c.root);
        // The declaration is cleared so the written string holds only the element and can be
        // compared with c.written.
        document.SetVersion("");
        document.SetEncoding("");
        const std::string written = document.WriteToString();
        EXPECT_EQ(written, c.written);
        // Reading the written bytes and writing them again must give the same bytes, so an odd
        // name stays stable after its first save.
        TXmlDocument reread;
        reread.ReadFromString(written);
        reread.SetVersion("");
        reread.SetEncoding("");
        EXPECT_EQ(reread.WriteToString(), written);
    }
}

// Top-level comments are written as they were read, so nothing doubles on every save.
TEST(XmlWrite, TopLevelCommentSurvivesRepeatedSaves) {
    std::string text = "<!--a & b &amp; <c>--><r/>";
    // Each pass reads the previous pass's output. If comment text were escaped on writing, "&amp;"
    // would grow into "&amp;amp;" and the comment check would fail on the second pass.
    for (int save = 0; save < 3; ++save) {
        TXmlDocument document;
        document.ReadFromString(text);
        // ASSERT stops the loop at the first pass whose comment changed, instead of running later
        // passes on already corrupted text.
        ASSERT_EQ(document.Comments(), std::vector<std::string>{"a & b &amp; <c>"});
        text = document.WriteToString();
    }
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<!--a & b &amp; <c>-->\n<r/>");
}

TEST(XmlWrite, CommentHoldingItsCloserStaysWellFormed) {
    TXmlDocument document("r");
    // A comment containing "-->" is written with a space before the ">", so the comment does not
    // end early. The reread therefore sees "x-- >y" and still finds the root r.
    document.Comments() = {"x-->y"};
    TXmlDocument reread;
    reread.ReadFromString(document.WriteToString());
    EXPECT_EQ(reread.Comments(), std::vector<std::string>{"x-- >y"});
    EXPECT_EQ(reread.Root()->Name(), "r");
}

// A readable file with LF line ends does not gain whitespace when it is saved again and again.
TEST(XmlWrite, LineFeedFileIsStableAcrossSaves) {
    std::string text = "<a>\n  <b>1</b>\n  <c>\n    <d/>\n  </c>\n</a>\n";
    std::string firstSave;
    // Only the first save is allowed to differ from the LF input. Every later save must equal it,
    // so indentation and line breaks are not added again each time.
    for (int save = 0; save < 3; ++save) {
        TXmlDocument document;
        document.ReadFromString(text);
        EXPECT_EQ(Dump(*document.Root()), "0:a{0:b=\"1\",0:c{2:d}}");
        document.SetFormat(TXmlFormat::Readable);
        text = document.WriteToString();
        if (save == 0) firstSave = text;
        EXPECT_EQ(text, firstSave);
    }
}

// A node written alone is indented by its own depth: b is one level down, so its lines start with
// two spaces. It also follows the document's current format, so switching to compact changes b's
// output with no new read.
TEST(XmlWrite, NodeWritesItselfAtItsDepth) {
    TXmlDocument document;
    document.SetFormat(TXmlFormat::Readable);
    document.ReadFromString("<a><b><c>1</c><d/></b></a>");
    const TXmlNode& b = *document.Root()->NodeByIndex(0);
    EXPECT_EQ(Visible(b.WriteToString()), Visible("  <b>\r\n    <c>1</c>\r\n    <d/>\r\n  </b>"));
    document.SetFormat(TXmlFormat::Compact);
    EXPECT_EQ(b.WriteToString(), "<b><c>1</c><d/></b>");
    // b was read with no attributes and gives empty attribute text, while d, read from "<d/>",
    // gives "/".
    EXPECT_EQ(b.AttributeText(), "");
    EXPECT_EQ(b.NodeByIndex(1)->AttributeText(), "/");
}

}  // namespace
}  // namespace zeno::xml::test
