// The scanner under the XML check: the first two lines' messages, the line reader's line ends
// and its bound, and the UTF-8 conversion of an instance with its replaced letters and refusals.
#include "submission/xml_check_scan.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "submission/xml_check.h"
#include "test_support.h"

namespace zeno::submission {
namespace {

using text::W;

// Every second-line case is checked against this namespace.
constexpr const char* kNamespace = "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";

struct LineCase {
    const char* name;
    const char* line;
    const char* message;  // UTF-8; "" when the line passes
};

class FirstLine : public ::testing::TestWithParam<LineCase> {};

// The returned message goes through text::toUtf8 before it is compared with the case's UTF-8 text.
TEST_P(FirstLine, GivesItsMessage) {
    std::string encoding;
    EXPECT_EQ(text::toUtf8(checkFirstLine(GetParam().line, &encoding)), GetParam().message);
}

// Upper-case XML, extra blanks, single quotes and a mixed-case encoding all pass. Each failure
// names the first missing piece, except an unquoted version, which gives only the common prefix.
const LineCase kFirstLines[] = {
    {"Plain", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>", ""},
    {"BlanksAndSingleQuotes", "<?XML  version='1.0'  encoding='Utf-8' ?>  ", ""},
    {"TextBeforeTheTag", "x<?xml version=\"1.0\" encoding=\"utf-8\"?>",
     "Súlyos hiba! Az XML file első sora formailag hibás! Nem a \"<\" áll a sor kezdetén!"},
    {"NotADeclaration", "<nyomtatvanyok>",
     "Súlyos hiba! Az XML file első sora formailag hibás! A \"<?xml \" nem található!"},
    {"NoVersion", "<?xml encoding=\"utf-8\"?>",
     "Súlyos hiba! Az XML file első sora formailag hibás! A \"version=\" nem található!"},
    {"UnquotedVersion", "<?xml version=1.0 encoding=\"utf-8\"?>",
     "Súlyos hiba! Az XML file első sora formailag hibás! "},
};

INSTANTIATE_TEST_SUITE_P(Cases, FirstLine, ::testing::ValuesIn(kFirstLines),
                         [](const auto& each) { return std::string(each.param.name); });

// A leading UTF-8 byte order mark is skipped, and the encoding value is stored lower-cased.
TEST(FirstLine, RemembersTheEncodingInLowerCase) {
    std::string encoding;
    EXPECT_EQ(checkFirstLine("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", &encoding),
              "");
    EXPECT_EQ(encoding, "utf-8");
}

class SecondLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SecondLine, GivesItsMessage) {
    EXPECT_EQ(text::toUtf8(checkSecondLine(GetParam().line, kNamespace)), GetParam().message);
}

// The root must be nyomtatvanyok with an xmlns attribute, and ">" must follow the namespace value
// directly, so the extra attribute a="b" is refused.
const LineCase kSecondLines[] = {
    {"Plain", "<nyomtatvanyok xmlns=\"http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01\">",
     ""},
    {"NoRoot", "<nyomtatvany xmlns=\"x\">",
     "Súlyos hiba! Az XML file második sora formailag hibás! A \"<nyomtatvanyok \" nem "
     "található!"},
    {"NoNamespace", "<nyomtatvanyok version=\"1\">",
     "Súlyos hiba! Az XML file második sora formailag hibás! A \"xmlns=\" nem található!"},
    {"SomethingAfter",
     "<nyomtatvanyok xmlns=\"http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01\" a=\"b\">",
     "Súlyos hiba! Az XML file második sora formailag hibás! A \">\" nem található!"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SecondLine, ::testing::ValuesIn(kSecondLines),
                         [](const auto& each) { return std::string(each.param.name); });

// The file has 14 bytes. The CR before an LF is dropped, the empty line is kept, and "last", which
// has no LF, still counts as the fourth line.
TEST(XmlLineReader, SplitsAtLfWithAnOptionalCrAndCountsBytes) {
    const zeno::test::TempDir dir;
    zeno::test::writeFile(dir / "a.xml", "one\r\ntwo\n\nlast");
    XmlLineReader reader(dir / "a.xml");
    std::string line;
    std::vector<std::string> lines;
    while (reader.next(line) == XmlLineReader::Read::Line) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
    EXPECT_EQ(reader.position(), 14u);
    EXPECT_EQ(reader.lineNumber(), 4);
    EXPECT_TRUE(reader.atEnd());
}

// A line of exactly kXmlCheckLineLimit bytes is returned whole; one byte more gives TooLong.
TEST(XmlLineReader, RefusesALineOverItsBound) {
    const zeno::test::TempDir dir;
    zeno::test::writeFile(dir / "a.xml", "ok\n" + std::string(kXmlCheckLineLimit, 'x') + "\n" +
                                             std::string(kXmlCheckLineLimit + 1, 'y') + "\n");
    XmlLineReader reader(dir / "a.xml");
    std::string line;
    EXPECT_EQ(reader.next(line), XmlLineReader::Read::Line);
    EXPECT_EQ(reader.next(line), XmlLineReader::Read::Line);
    EXPECT_EQ(line.size(), kXmlCheckLineLimit);
    EXPECT_EQ(reader.next(line), XmlLineReader::Read::TooLong);
}

// õ, Õ, Û and û become ő, Ő, Ű and ű. Muñoz has a letter outside Windows-1250, and the error names
// the enclosing nev element.
TEST(InstanceToCp1250, ReplacesTheOldLettersAndRefusesTheRest) {
    std::string error;
    EXPECT_EQ(instanceToCp1250("<nev>kõfaragó ÕRÜLT Û û</nev>", error),
              W("<nev>kőfaragó ŐRÜLT Ű ű</nev>"));

    EXPECT_FALSE(instanceToCp1250("<a>\n<nev>Muñoz</nev>", error));
    EXPECT_EQ(
        text::toUtf8(error),
        "Súlyos hiba! A(z) <nev> elemben Windows-1250 kódlapon nem ábrázolható karakter van!");
    // These inputs are a lone lead byte, two overlong encodings, a surrogate, and a stray
    // continuation byte; each gives the invalid UTF-8 error.
    for (const std::string bad : {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "a\x80"}) {
        EXPECT_FALSE(instanceToCp1250(bad, error)) << bad;
        EXPECT_EQ(text::toUtf8(error), "Súlyos hiba! Érvénytelen UTF-8 kódolás");
    }
}

}  // namespace
}  // namespace zeno::submission
