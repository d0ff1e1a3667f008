// UTF-16 files: reading them into Windows-1250, writing them back, and the adapter's positions.
#include <gtest/gtest.h>

#include "xml_test_support.h"
#include "xmldoc/utf8_stream.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_stream.h"

namespace zeno::xml::test {
namespace {

// UTF-16 of UTF-8 text, with its byte-order mark.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    // Writes the byte-order mark, then the two bytes of each code unit in the chosen order. For
    // 'a', big-endian gives a zero byte then 'a', and little-endian gives 'a' then a zero byte.
    // Units are copied as they are, with no check of surrogate pairs.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// The values come back as W(...) text, so loading turns UTF-16 into Windows-1250, and Unicode()
// remembers where the text came from. On save the order turns little-endian, the declaration gains
// the encoding, and "\n" is expected where the input had CR LF.
TEST(Utf16Documents, BigEndianInLittleEndianOut) {
    TXmlDocument document;
    int losses = 0;
    document.OnUnicodeLoss = [&losses](const TXmlDocument&) { ++losses; };
    TMemoryStream in(Utf16(u"<?xml version=\"1.0\"?>\r\n<a n=\"Ő\">Árvíztűrő</a>", true));
    document.LoadFromStream(in);
    EXPECT_TRUE(document.Unicode());
    EXPECT_EQ(document.Root()->ValueAsString(), W("Árvíztűrő"));
    EXPECT_EQ(document.Root()->AttributeByName("n"), W("Ő"));
    EXPECT_EQ(losses, 0);

    TMemoryStream out;
    document.SaveToStream(out);
    EXPECT_EQ(out.Data(),
              Utf16(u"<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<a n=\"Ő\">Árvíztűrő</a>",
                    false));
    // WriteToString is never UTF-16.
    EXPECT_EQ(document.WriteToString().substr(0, 5), "<?xml");
}

// Characters Windows-1250 cannot hold become "?" and are reported once per stream, whether they
// come in the first block read or later, in a small file or a large one.
TEST(Utf16Documents, LossIsReportedOnce) {
    // The 40000-unit filler puts one or both unmappable characters far from the start of the
    // stream.
    const std::u16string filler(40000, u'x');
    const std::u16string cases[] = {
        u"<a>中</a>",
        u"<a>中" + filler + u"文</a>",
        u"<a>" + filler + u"中文</a>",
    };
    for (const std::u16string& text : cases) {
        SCOPED_TRACE(text.size());
        TXmlDocument document;
        int losses = 0;
        document.OnUnicodeLoss = [&losses](const TXmlDocument&) { ++losses; };
        TMemoryStream in(Utf16(text, false));
        document.LoadFromStream(in);
        EXPECT_EQ(losses, 1);
        const std::string value = document.Root()->ValueAsString();
        // Each character becomes one byte, and the 7 units of "<a>" and "</a>" are not part of the
        // value. For example, the 8-unit first case gives a 1-byte value holding one "?".
        EXPECT_EQ(value.size(), text.size() - 7);
        EXPECT_EQ(std::count(value.begin(), value.end(), '?'), text.size() == 8 ? 1 : 2);
    }
}

// The first text fits Windows-1250 entirely, and the second has no mark, so it is not converted at
// all.
TEST(Utf16Documents, Utf16WithoutLossAndPlainBytesAreNotReported) {
    for (const std::string& bytes : {Utf16(u"<a>€ ő</a>", false), std::string("<a>\x80</a>")}) {
        TXmlDocument document;
        int losses = 0;
        document.OnUnicodeLoss = [&losses](const TXmlDocument&) { ++losses; };
        TMemoryStream in(bytes);
        document.LoadFromStream(in);
        EXPECT_EQ(losses, 0);
    }
}

// Positions and the size both count characters, so reading up to the size ends at the end.
TEST(Utf8Stream, SizeAgreesWithPositions) {
    // The inner stream holds 26 bytes (a 2-byte mark plus 12 two-byte units), yet Size is 12: the
    // mark is not counted and each unit counts once.
    TMemoryStream inner(Utf16(u"<a>hello</a>", false));
    TUtf8Stream adapter(&inner);
    char buffer[64];
    ASSERT_EQ(adapter.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "<a>");
    EXPECT_TRUE(adapter.Unicode());
    EXPECT_EQ(adapter.Position(), 3);
    EXPECT_EQ(adapter.Size(), 12);
    EXPECT_EQ(adapter.Read(buffer, sizeof buffer), 9u);
    EXPECT_EQ(adapter.Position(), adapter.Size());
    EXPECT_EQ(adapter.Read(buffer, sizeof buffer), 0u);

    EXPECT_EQ(adapter.Seek(1, TSeekOrigin::Beginning), 1);
    ASSERT_EQ(adapter.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 'a');
    // 12 characters less 4 gives position 8, the start of "</a>".
    EXPECT_EQ(adapter.Seek(-4, TSeekOrigin::End), 8);
    ASSERT_EQ(adapter.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "</a>");
}

TEST(Utf8Stream, OddLastByteIsDropped) {
    // Five bytes: the mark, two units and one stray byte that makes no whole unit.
    TMemoryStream inner(Utf16(u"ab", true) + "x");
    TUtf8Stream adapter(&inner);
    char buffer[8];
    EXPECT_EQ(adapter.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
}

TEST(Utf8Stream, PlainBytesPassThrough) {
    // Without a mark nothing is converted, so the data passes through unchanged: a lone 0xFF byte
    // is too short to be a mark, and the empty stream reads as nothing.
    for (const std::string& bytes : {std::string("<a/>"), std::string("\xFF"), std::string()}) {
        TMemoryStream inner(bytes);
        TUtf8Stream adapter(&inner);
        std::string read(16, '\0');
        read.resize(adapter.Read(read.data(), read.size()));
        EXPECT_EQ(read, bytes);
        EXPECT_FALSE(adapter.Unicode());
        EXPECT_EQ(adapter.Size(), static_cast<std::int64_t>(bytes.size()));
    }
}

// Switching on Unicode before the first write makes the adapter put the mark first. Write answers
// characters (2), not the 6 bytes written, and Position also leaves the mark out.
TEST(Utf8Stream, WritesMarkAndLittleEndian) {
    TMemoryStream inner;
    TUtf8Stream adapter(&inner);
    adapter.SetUnicode(true);
    EXPECT_EQ(adapter.Write(W("Ő") + "\x80"), 2u);
    EXPECT_EQ(inner.Data(), "\xFF\xFE\x50\x01\xAC\x20");
    EXPECT_EQ(adapter.Position(), 2);
}

}  // namespace
}  // namespace zeno::xml::test
