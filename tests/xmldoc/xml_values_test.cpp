// Entity references, typed values, date-times and Base64 values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xml_test_support.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_text.h"

namespace zeno::xml::test {
namespace {

TEST(XmlText, EscapeAndUnescape) {
    struct Case {
        std::string plain;
        std::string encoded;
    };
    // Every pair must map both ways; "&lt;" as plain text escapes only its ampersand, giving
    // "&amp;lt;".
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"&<>'\"", "&amp;&lt;&gt;&apos;&quot;"},
        {"&lt;", "&amp;lt;"},
        {W("Győr & Pécs"), W("Győr &amp; Pécs")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(EscapeXml(c.plain), c.encoded);
        EXPECT_EQ(UnescapeXml(c.encoded), c.plain);
    }
}

// Only the five references are decoded; everything else stays as it is.
TEST(XmlText, UnescapeLeavesOtherReferences) {
    // Decoding happens in one pass, so "&amp;amp;" becomes "&amp;" and stays there, while a lone
    // '&' or a reference without ';' is kept as written.
    const std::pair<std::string, std::string> cases[] = {
        {"&#65;&#x41;", "&#65;&#x41;"}, {"&nbsp;&lol9;", "&nbsp;&lol9;"},
        {"& &amp &;", "& &amp &;"},     {"&amp;amp;", "&amp;"},
        {"a&quot;&apos;b&", "a\"'b&"},
    };
    for (const auto& [encoded, plain] : cases) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(UnescapeXml(encoded), plain);
    }
}

TEST(XmlValues, Booleans) {
    const std::pair<std::string, std::optional<bool>> cases[] = {
        {"True", true},
        {"TRUE", true},
        {"yes", true},
        {"t", true},
        {"Y", true},
        {"False", false},
        {"no", false},
        {"f", false},
        {"N", false},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"1", std::nullopt},
        {"maybe", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        TXmlNode node(nullptr, "b", text);
        // Reading with both defaults separates recognised text from unrecognised: recognised text
        // gives the same answer both times, while "", "0", "1" or "maybe" return whichever default
        // is passed.
        EXPECT_EQ(node.ValueAsBoolDef(false), expected.value_or(false));
        EXPECT_EQ(node.ValueAsBoolDef(true), expected.value_or(true));
    }
}

TEST(XmlValues, Integers) {
    // A '$' prefix reads the rest as hexadecimal; eight hex digits wrap into a signed 32-bit
    // value, so "$FFFFFFFF" is -1, while nine digits or 2147483648 do not fit and give no value.
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+7", 7},
        {"$1F", 31},
        {"$ff", 255},
        {"$FFFFFFFF", -1},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"1.5", std::nullopt},
        {" 1", std::nullopt},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(XmlToInteger(text), expected);
        // Text with no integer value must give the passed default of -99.
        EXPECT_EQ(TXmlNode(nullptr, "i", text).ValueAsIntegerDef(-99), expected.value_or(-99));
    }
}

TEST(XmlValues, Reals) {
    // Unlike integers, reals accept a comma as the decimal mark and surrounding spaces; a second
    // comma, inf, nan or a bare exponent are rejected.
    const std::pair<std::string, std::optional<double>> cases[] = {
        {"1.5", 1.5},          {"1,5", 1.5},
        {"-2e3", -2000},       {" 3 ", 3},
        {"+.5", 0.5},          {"1,5,6", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1e", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(XmlToFloat(text), expected);
    }
    TXmlDocument document("r");
    TXmlNode& root = *document.Root();
    for (const double value : {0.1, 1.0 / 3, -1234.5, 1e20, 123456789012345.0}) {
        root.WriteFloat("f", value);
        // The tolerance is relative, 1e-14 of the value, because the written text keeps about
        // fifteen significant digits.
        EXPECT_NEAR(root.ReadFloat("f", 0), value, std::abs(value) * 1e-14);
    }
    root.WriteFloat("f", 0.1);
    EXPECT_EQ(root.ReadString("f"), "0.1");
    root.WriteFloat("f", 1.0 / 3);
    // With fifteen digits, 1/3 is written as 0.333333333333333, while 0.1 stays short as "0.1".
    EXPECT_EQ(root.ReadString("f"), "0.333333333333333");
}

TEST(XmlValues, DateTimes) {
    // The fallback's odd fields make any row that fails to parse show up as the fallback, not as a
    // zeroed date.
    const XmlDateTime fallback{1999, 9, 9, 9, 9, 9, 9};
    struct Case {
        std::string text;
        std::optional<XmlDateTime> expected;
    };
    // "2005-03-04T10:20" is 16 characters and keeps only its date; a full-length string whose
    // seconds and milliseconds are not digits keeps hours and minutes and zeroes the rest, whereas
    // a non-digit hour rejects the whole value.
    const Case cases[] = {
        {"2005-03-04", XmlDateTime{2005, 3, 4, 0, 0, 0, 0}},
        {"2004-02-29", XmlDateTime{2004, 2, 29, 0, 0, 0, 0}},
        {"2005-03-04T10:20:30.123Z", XmlDateTime{2005, 3, 4, 10, 20, 30, 123}},
        {"2005-03-04T10:20", XmlDateTime{2005, 3, 4, 0, 0, 0, 0}},  // 16 characters: date only
        {"2005-03-04T10:20:xx.yyyZ", XmlDateTime{2005, 3, 4, 10, 20, 0, 0}},
        {"2005-03-04 23:59:59", XmlDateTime{2005, 3, 4, 23, 59, 59, 0}},
        {"2005-13-01", std::nullopt},
        {"2005-02-29", std::nullopt},
        {"2005-00-10", std::nullopt},
        {"2005-03-04T24:00:00", std::nullopt},
        {"2005-03-04Txx:00:00", std::nullopt},
        {"abcd-01-01", std::nullopt},
        {"2005-03", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TXmlNode(nullptr, "d", c.text).ValueAsDateTimeDef(fallback),
                  c.expected.value_or(fallback));
    }
}

TEST(XmlValues, TypedWritersAndReaders) {
    TXmlDocument document("r");
    TXmlNode& root = *document.Root();
    root.WriteBool("b", true);
    root.WriteBool("f", false);
    root.WriteInteger("i", -42);
    // The third argument sets the digit count, so 255 is written as "$00FF"; WriteColor writes
    // eight hex digits.
    root.WriteHex("h", 255, 4);
    root.WriteColor("c", 0x00FF8000);
    root.WriteString("s", "a<b");
    root.WriteDateTime("d", {2005, 3, 4, 0, 0, 0, 0});
    root.WriteDateTime("t", {2005, 3, 4, 1, 2, 3, 4});
    root.WriteInteger("i", 7);  // the existing child is updated
    // The rewritten "i" keeps its third place, date-only values are written without a time part,
    // and 4 ms is written as ".004".
    EXPECT_EQ(document.WriteToString(),
              "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n"
              "<r><b>True</b><f>False</f><i>7</i><h>$00FF</h><c>$00FF8000</c><s>a&lt;b</s>"
              "<d>2005-03-04</d><t>2005-03-04T01:02:03.004Z</t></r>");

    EXPECT_TRUE(root.ReadBool("b", false));
    EXPECT_FALSE(root.ReadBool("f", true));
    EXPECT_EQ(root.ReadInteger("i", 0), 7);
    // ReadInteger parses the "$00FF" written by WriteHex, giving 255.
    EXPECT_EQ(root.ReadInteger("h", 0), 255);
    EXPECT_EQ(root.ReadColor("c", 0), 0x00FF8000);
    EXPECT_EQ(root.ReadString("s"), "a<b");
    EXPECT_EQ(root.ReadDateTime("t", {}), (XmlDateTime{2005, 3, 4, 1, 2, 3, 4}));
    // Absent children give the defaults.
    EXPECT_TRUE(root.ReadBool("none", true));
    EXPECT_EQ(root.ReadInteger("none", 5), 5);
    EXPECT_EQ(root.ReadColor("none", 3), 3);
    EXPECT_EQ(root.ReadFloat("none", 2.5), 2.5);
    EXPECT_EQ(root.ReadString("none", "x"), "x");
    EXPECT_EQ(root.ReadDateTime("none", {2000, 1, 1}), (XmlDateTime{2000, 1, 1}));
}

TEST(XmlValues, WriteDefaultsFlag) {
    TXmlDocument document("r");
    TXmlNode& root = *document.Root();
    // The third argument is the default; a value equal to it is still written here, because
    // WriteDefaults has not been cleared yet.
    root.WriteInteger("always", 0, 0);
    document.SetWriteDefaults(false);
    // Once WriteDefaults is false, a value equal to its default creates no child, while "x"
    // differs from "" and is written.
    root.WriteInteger("skipped", 0, 0);
    root.WriteString("written", "x", "");
    EXPECT_EQ(Dump(root), "0:r{0:always=\"0\",0:written=\"x\"}");
}

TEST(XmlValues, Attributes) {
    TXmlNode node(nullptr, "e");
    // The pair keeps the value escaped, as AttributePair shows later for "<".
    node.AttributeAdd("a", "x&\"y");
    node.WriteAttributeInteger("n", 5);
    node.WriteAttributeString("A", "z");  // replaces "a", keeping its written name
    EXPECT_EQ(node.AttributePair(0), "a=\"z\"");
    EXPECT_EQ(node.AttributePair(1), "n=\"5\"");
    EXPECT_TRUE(node.HasAttribute("N"));
    EXPECT_FALSE(node.HasAttribute("m"));
    EXPECT_EQ(node.ReadAttributeInteger("n", 0), 5);
    EXPECT_EQ(node.ReadAttributeInteger("m", 9), 9);
    node.AttributeValueSet(1, "<");
    EXPECT_EQ(node.AttributePair(1), "n=\"&lt;\"");
    // The stored value is now "<", which has no integer value, so the default 9 is returned.
    EXPECT_EQ(node.ReadAttributeInteger("n", 9), 9);
    node.AttributesClear();
    EXPECT_EQ(node.AttributeCount(), 0);
}

TEST(XmlBase64, PaddingAndLength) {
    // One byte pads to "==", two to "=" and three need none; BufferLength must recover the byte
    // count from that padding.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"A", "QQ=="},        {"AB", "QUI="},
        {"ABC", "QUJD"}, {"ABCD", "QUJDRA=="}, {std::string("\0\xFF\x10", 3), "AP8Q"},
    };
    for (const auto& [bytes, encoded] : cases) {
        SCOPED_TRACE(encoded);
        TXmlNode node(nullptr, "b");
        node.BufferWrite(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(node.Value(), encoded);
        EXPECT_EQ(node.BufferLength(), static_cast<int>(bytes.size()));
        // The '?' fill shows any byte that BufferRead leaves unwritten.
        std::string back(bytes.size(), '?');
        node.BufferRead(back.data(), static_cast<int>(back.size()));
        EXPECT_EQ(back, bytes);
    }
}

// In a readable document the encoding is laid out in indented lines of 76 characters and reads
// back, through a written and parsed document, to the same bytes.
TEST(XmlBase64, ReadableLayoutRoundTrip) {
    std::string bytes;
    // i * 7 wraps when it becomes a char, so the 200 bytes cover many different values.
    for (int i = 0; i < 200; ++i) bytes += static_cast<char>(i * 7);
    TXmlDocument document("r");
    document.SetFormat(TXmlFormat::Readable);
    TXmlNode& data = *document.Root()->NodeNew("Bev_File")->NodeNew("adat");
    data.BufferWrite(bytes.data(), static_cast<int>(bytes.size()));

    // In the readable layout the value begins and ends with CR LF plus four spaces of indentation.
    const std::string lineStart = "\r\n    ";
    const std::string& value = data.Value();
    ASSERT_EQ(value.substr(0, lineStart.size()), lineStart);
    ASSERT_EQ(value.substr(value.size() - lineStart.size()), lineStart);
    // 202 / 3 * 4 gives 268 characters, which fill three lines of 76 with 40 left over; the four
    // lines take five line starts, one before each and one closing, so 268 + 5 * 6 = 298.
    const std::size_t encodedLength = (bytes.size() + 2) / 3 * 4;  // 268: four lines
    EXPECT_EQ(value.size(), encodedLength + 5 * lineStart.size());
    // The second line start comes right after the first 76 encoded characters.
    EXPECT_EQ(value.find(lineStart, lineStart.size()), lineStart.size() + 76);

    TXmlDocument reread;
    // The line ends and indentation survive writing and parsing, and BufferLength and BufferRead
    // are expected to skip them and return the original 200 bytes.
    reread.ReadFromString(document.WriteToString());
    const TXmlNode& readBack = *reread.Root()->NodeByName("Bev_File")->NodeByName("adat");
    ASSERT_EQ(readBack.BufferLength(), static_cast<int>(bytes.size()));
    std::string back(bytes.size(), '\0');
    readBack.BufferRead(back.data(), static_cast<int>(back.size()));
    EXPECT_EQ(back, bytes);
}

}  // namespace
}  // namespace zeno::xml::test
