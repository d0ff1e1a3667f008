// Every failure of the library with its message, in the language of the build under test:
// Hungarian for the main program, English for the updater. Built into both test programs.
#include <gtest/gtest.h>

#include <functional>

#include "xml_test_support.h"
#include "xmldoc/utf8_stream.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_error.h"
#include "xmldoc/xml_stream.h"

namespace zeno::xml::test {
namespace {

// Names the exception class a failure must raise; kindOf maps a caught XmlError to one of these
// three by its dynamic type.
enum class ErrorKind { General, Format, Stream };

// One row of the table: a label for SCOPED_TRACE, the code that must throw, the class it must
// throw and the message in both languages, of which only one is compared, chosen by
// ZENO_XMLDOC_UPDATER.
struct ErrorCase {
    std::string_view name;
    std::function<void()> action;
    ErrorKind kind;
    std::string_view hungarian;  // UTF-8 here; the library's messages are Windows-1250
    std::string_view english;
};

// Captures the text by value, so the returned action still owns its input when the table runs it
// after this call has returned.
std::function<void()> parse(std::string text) {
    return [text] {
        TXmlDocument document;
        document.ReadFromString(text);
    };
}

// Gives each Base64 case a root named "r" whose stored value is exactly the given text, then
// passes that root to the case's own code.
std::function<void()> onNode(std::string value, std::function<void(TXmlNode&)> use) {
    return [value, use] {
        TXmlDocument document("r");
        document.Root()->SetValue(value);
        use(*document.Root());
    };
}

// Tests the two specific classes and falls back to General, so any XmlError that is neither a
// format nor a stream error counts as General.
ErrorKind kindOf(const XmlError& e) {
    if (dynamic_cast<const XmlFormatError*>(&e) != nullptr) return ErrorKind::Format;
    if (dynamic_cast<const XmlStreamError*>(&e) != nullptr) return ErrorKind::Stream;
    return ErrorKind::General;
}

TEST(XMLDOC_SUITE(XmlErrors), EachFailureRaisesItsMessage) {
    // Each action must end in an XmlError; a row fails both when nothing is thrown and when the
    // message or class differs.
    const ErrorCase cases[] = {
        {"start tag without name", parse("<>"), ErrorKind::Format, "Hiányzó elemnév",
         "Missing element name"},
        {"stream ends inside an element", parse("<a><b>x</b>"), ErrorKind::Format,
         "Hiányzó záró tag a(z) a elemben", "Missing close tag in element a"},
        {"stream ends after <", parse("<a>x<  "), ErrorKind::Format,
         "Hiányzó adat a \"<\" után a(z) a elemben", "Missing data after \"<\" in element a"},
        {"closing tag without >", parse("<a>x</a"), ErrorKind::Format,
         "Hiányzó \">\" a(z) a elem záró tag-jében", "Missing \">\" in close tag of element a"},
        {"closing tag of another name", parse("<a>x</b>"), ErrorKind::Format,
         "Helytelen záró tag a(z) a elemben", "Incorrect close tag in element a"},
        {"closing tag of another name, nested", parse("<a><b></a></b>"), ErrorKind::Format,
         "Helytelen záró tag a(z) b elemben", "Incorrect close tag in element b"},
        {"two top-level elements", parse("<a/>\r\n<b></b>"), ErrorKind::Format,
         "Egynél több gyökér elem az xml-ben", "More than one root element found in xml"},
        {"no element", parse("<?xml version=\"1.0\"?><!-- only -->text"), ErrorKind::Format,
         "Nincs gyökér elem az xml-ben", "No root element found in xml"},
        {"empty document", parse(""), ErrorKind::Format, "Nincs gyökér elem az xml-ben",
         "No root element found in xml"},
        {"two stylesheets", parse("<?xml-stylesheet href=\"a\"?><?xml-stylesheet href=\"b\"?><r/>"),
         ErrorKind::Format, "A gyökérben a többszörös stylesheet-ek nincsenek támogatva",
         "Multiple stylesheets in root not supported"},
        {"top-level CDATA", parse("<r/><![CDATA[x]]>"), ErrorKind::Format,
         "A gyökérben a CDATA nem megengedett", "No CDATA allowed in root"},
        {"elements nested too deeply", parse(NestedElements(kMaxNestingDepth + 1)),
         ErrorKind::Format, "Túl mélyen egymásba ágyazott elemek a(z) e elemben",
         "Elements nested too deeply in element e"},
        {"document larger than allowed",
         [] {
             TXmlDocument document;
             // The stream holds nine bytes, the eight of <a>1</a> plus a trailing space, so it is
             // one over the limit; the expected message names the limit of 8, not the stream's
             // size.
             document.SetMaxSize(8);
             TMemoryStream stream("<a>1</a> ");
             document.LoadFromStream(stream);
         },
         ErrorKind::Format, "Az XML nagyobb a megengedett 8 bájtnál",
         "XML larger than the allowed 8 bytes"},
        {"whitespace in a node name", [] { TXmlNode(nullptr, "a").SetName("a b"); },
         ErrorKind::General, "Érvénytelen karakter a(z) \"a b\" csomóponti névben",
         "Illegal character in node name \"a b\""},
        {"whitespace in a new child's name",
         [] {
             TXmlDocument document("r");
             // Creating a child is expected to fail with the same message as SetName, and the tab
             // appears raw inside the quoted name.
             document.Root()->NodeNew("x\ty");
         },
         ErrorKind::General, "Érvénytelen karakter a(z) \"x\ty\" csomóponti névben",
         "Illegal character in node name \"x\ty\""},
        {"writing without root",
         [] {
             TXmlDocument document;
             // Extracting the root leaves the document with none, so the following write is
             // expected to fail with a Format error rather than write an empty document.
             document.ExtractRoot();
             document.WriteToString();
         },
         ErrorKind::Format, "Az XML gyökérelem nincs definiálva", "XML root element not defined."},
        {"adapter without inner stream",
         [] {
             // The adapter accepts a null inner stream when it is built; the Stream error is
             // expected only at the first Read.
             TUtf8Stream adapter(nullptr);
             char c;
             adapter.Read(&c, 1);
         },
         ErrorKind::Stream, "Nincs Utf stream hozzárendelés", "Utf stream unassigned"},
        {"read after write",
         [] {
             TMemoryStream inner;
             TUtf8Stream adapter(&inner);
             // The first Write fixes the adapter to writing, so the Read after it must fail.
             adapter.Write("x");
             char c;
             adapter.Read(&c, 1);
         },
         ErrorKind::Stream, "Írásra megnyitott UTF stream-ből nem lehetséges az olvasás",
         "Cannot read from an UTF stream opened for writing"},
        {"write after read",
         [] {
             TMemoryStream inner("x");
             TUtf8Stream adapter(&inner);
             char c;
             // Here the first call is a Read, which fixes the direction the other way, so the
             // Write fails.
             adapter.Read(&c, 1);
             adapter.Write("y");
         },
         ErrorKind::Stream, "Az olvasásra megnyitott UTF stream-be nem lehetséges az írás",
         "Cannot write to an UTF stream opened for reading"},
        {"seek before use",
         [] {
             TMemoryStream inner("x");
             TUtf8Stream adapter(&inner);
             // No Read or Write has fixed a direction yet, and the test expects Seek to be refused
             // in that state.
             adapter.Seek(0, TSeekOrigin::Beginning);
         },
         ErrorKind::Stream,
         "Az UTF stream-ből történő irás vagy olvasás előtt nem lehetséges a pozicionálás",
         "Cannot seek before reading or writing on UTF stream"},
        {"Base64 length not a multiple of 4", onNode("QUJ", [](TXmlNode& n) { n.BufferLength(); }),
         ErrorKind::Format, "Hiba a stream hosszának kiszámítása során",
         "Error while calculating streamlength"},
        {"fewer bytes than requested",
         onNode("QUI=",
                [](TXmlNode& n) {
                    // "QUI=" decodes to two bytes, so a request for four is two bytes short.
                    char bytes[4];
                    n.BufferRead(bytes, 4);
                }),
         ErrorKind::Format, "Hiányzó adat a bináris stream-ben", "Missing data in binary stream"},
        {"character outside Base64",
         onNode("QU*=",
                [](TXmlNode& n) {
                    // The '*' is outside the Base64 alphabet, so even a one-byte read fails with a
                    // Format error.
                    char bytes[1];
                    n.BufferRead(bytes, 1);
                }),
         ErrorKind::Format, "Érvénytelen karakter a bináris stream-ben",
         "Invalid character in binary stream"},
        {"colour that is not a number",
         [] {
             TXmlDocument document("r");
             // WriteString stores the text "red" as the child's value; ReadColor is then expected
             // to throw a General error rather than return its default of 0.
             document.Root()->WriteString("Color", "red");
             document.Root()->ReadColor("Color", 0);
         },
         ErrorKind::General, "\"red\" nem érvényes egész szám",
         "\"red\" is not a valid integer value"},
        {"file that cannot be opened",
         [] {
             TXmlDocument document;
             // The case relies on this folder being absent, so opening fails and the message
             // quotes the path as given.
             document.LoadFromFile("/nonexistent-zeno-folder/a.xml");
         },
         ErrorKind::Stream, "A(z) \"/nonexistent-zeno-folder/a.xml\" file nem nyitható meg",
         "Cannot open file \"/nonexistent-zeno-folder/a.xml\""},
        {"file that cannot be written",
         [] {
             TXmlDocument document("r");
             // Saving into the same absent folder is expected to fail on write, with a Stream
             // error as well.
             document.SaveToFile("/nonexistent-zeno-folder/a.xml");
         },
         ErrorKind::Stream, "A(z) \"/nonexistent-zeno-folder/a.xml\" file nem írható",
         "Cannot write file \"/nonexistent-zeno-folder/a.xml\""},
    };
    for (const ErrorCase& c : cases) {
        // The trace names the row, so a failing assertion inside the loop shows which case it came
        // from.
        SCOPED_TRACE(std::string(c.name));
#ifdef ZENO_XMLDOC_UPDATER
        const std::string expected(c.english);
#else
        // W converts the UTF-8 literal to Windows-1250 before it is compared with the library's
        // message; the updater branch compares the English text as it is.
        const std::string expected = W(c.hungarian);
#endif
        try {
            // An exception that is not an XmlError is not caught here and reaches gtest as a
            // failure of the whole test.
            c.action();
            ADD_FAILURE() << "no error raised";
        } catch (const XmlError& e) {
            // Both sides pass through Visible, so a tab or line end in a message shows up as an
            // escape in the failure report.
            EXPECT_EQ(Visible(e.what()), Visible(expected));
            EXPECT_EQ(kindOf(e), c.kind);
        }
    }
}

}  // namespace
}  // namespace zeno::xml::test
