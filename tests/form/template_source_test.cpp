// The readable template source of `zenotool pack` and `dump`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/template_header.h"
#include "form/template_reader.h"
#include "form/template_source.h"
#include "form/template_writer.h"
#include "form_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::test {
namespace {

using text::W;

// The file with its creation time and checksum blanked: what two packs of one source share.
std::string withoutTimeAndChecksum(std::string file) {
    // The header is read only to find the checksum offset. The 19 stamp bytes from offset 2, which
    // follow the marker and the length byte, become '-', and the four checksum bytes become zero.
    ByteReader in(file);
    const TemplateHeader header = readTemplateHeader(in);
    file.replace(2, 19, 19, '-');
    file.replace(header.checksumOffset, 4, 4, '\0');
    return file;
}

TEST(TemplateSource, PackDumpPackGivesTheSameBytes) {
    TNY original;
    // The fixture is turned into source, packed, dumped back to source and packed again. The two
    // packs are stamped with different times, so their raw bytes differ, but with time and
    // checksum blanked they must be identical.
    ASSERT_TRUE(loadTemplate(original, bytesFromListing(fixture("record_body.hex"))).isTemplate());
    const std::string source = writeTemplateSource(original, "2024.05.06.07:08:09");
    // Source lists a common item as name;DataEdit, keeps text in UTF-8 and ends lines with a bare
    // "\n".
    EXPECT_NE(source.find("CommonItem=Adózó adószáma;3\n"), std::string::npos);
    EXPECT_NE(source.find("NAM=Összeg\n"), std::string::npos);  // UTF-8
    EXPECT_EQ(source.find('\r'), std::string::npos);

    TNY packed;
    const ReadResult packing = readTemplateSource(packed, source);
    ASSERT_TRUE(packing.ok) << packing.message;
    // The third argument true writes the common item list into the header; by default the writer
    // leaves it out.
    const std::string first = writeTemplate(packed, LocalDateTime{{2025, 1, 1}, {1, 1, 1}}, true);

    TNY dumped;
    ASSERT_TRUE(loadTemplate(dumped, first).isTemplate());
    TNY repacked;
    const ReadResult repacking = readTemplateSource(repacked, writeTemplateSource(dumped));
    ASSERT_TRUE(repacking.ok) << repacking.message;
    const std::string second =
        writeTemplate(repacked, LocalDateTime{{2026, 2, 2}, {2, 2, 2}}, true);

    EXPECT_NE(first, second);
    EXPECT_EQ(withoutTimeAndChecksum(first), withoutTimeAndChecksum(second));
    EXPECT_EQ(dumped.commonItemDataEdit(W("Adózó adószáma")), 3);
    EXPECT_EQ(repacked.FormId, "T0001");
    EXPECT_EQ(repacked.formVersionText(), "1.2");
    EXPECT_EQ(repacked.TemplateNumber, 12);
    EXPECT_EQ(repacked.SubmissionClass, "2");
}

TEST(TemplateSource, MistakesAreNamedWithTheirLine) {
    struct Case {
        std::string source;
        std::string error;
    };
    const Case cases[] = {
        {"FormId=A\nFormVersion=1\n", W("2. sor: hibás verziószám (major.minor): 1")},
        {"FormVersion=1.256\n", W("1. sor: hibás verziószám (major.minor): 1.256")},
        {"NextDataId=70000\n", W("1. sor: hibás szám: 70000")},
        {"Szin=piros\n", W("1. sor: ismeretlen fejléc-kulcs: Szin")},
        {"CommonItem=Nincs ilyen;4\n",
         W("1. sor: hibás közös adat (név;azonosító): Nincs ilyen;4")},
        {"CommonItem=Adózó neve\n", W("1. sor: hibás közös adat (név;azonosító): Adózó neve")},
        {"; megjegyzés\n:P\nPID=1\n:Q\n", W("4. sor: ismeretlen elemfajta: :Q")},
        {":P\nPIDD=1\n", W("2. sor: ismeretlen tulajdonság: PIDD")},
        {":P\nPID 1\n", W("2. sor: hiányzik az \"=\" jel")},
        {":P\nPID=\xE2\x82\xAC\xE2\x98\x83\n",
         W("2. sor: Windows-1250 kódlapon nem ábrázolható karakter")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TNY form;
        const ReadResult read = readTemplateSource(form, c.source);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.message, c.error);
        EXPECT_TRUE(form.pages().empty());
    }
}

TEST(TemplateSource, HeaderValuesAndCommonItems) {
    TNY form;
    // Keys match regardless of case (formversion), and CRLF line ends are accepted. "3.1" becomes
    // 3*256+1, and "eZeno:1" gives SubmissionClass "1". The CreatedAt "akármi" is no time, so it
    // is skipped without an error.
    const TemplateSourceRead read = readTemplateSource(
        form,
        "FormId=0608A\r\nformversion=3.1\r\nTemplateNumber=5\r\nRemark=eZeno:1\r\n"
        "HeaderWord=9\r\nNextDataId=4\r\nCreatedAt=akármi\r\n"
        "CommonItem=Adózó neve;2\r\nCommonItem=Adózó adószáma;1\r\n"
        ":P\r\nPID=1\r\n:D\r\nDID=1\r\n:D\r\nDID=2\r\n");
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(form.FormId, "0608A");
    EXPECT_EQ(form.FormVersion, 3 * 256 + 1);
    EXPECT_EQ(form.TemplateNumber, 5);
    EXPECT_EQ(form.SubmissionClass, "1");
    EXPECT_EQ(form.HeaderWord, 9);
    EXPECT_EQ(form.NextDataId, 4);
    EXPECT_EQ(form.commonItemDataEdit(W("Adózó adószáma")), 1);
    EXPECT_EQ(form.commonItemDataEdit(W("Adózó neve")), 2);
    // commonItemList follows the known item positions, not the source order, so adószáma's 1 comes
    // before neve's 2 although the source lists neve first.
    EXPECT_EQ(commonItemList(form), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(form.AllFields().size(), 2u);
    EXPECT_FALSE(read.createdAt) << "a CreatedAt that is no time is read past";
}

}  // namespace
}  // namespace zeno::form::test
