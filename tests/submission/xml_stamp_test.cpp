// The submission control block: the digest on line 5 is SHA-1 of the stamped file with the
// placeholder put back, a second stamp gives the same bytes, an old block is replaced, the
// schema still accepts the file, and a file that cannot be stamped stays as it was.
#include "submission/xml_stamp.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/checksum.h"
#include "platform/text_codec.h"
#include "submission/xml_check.h"
#include "test_support.h"

namespace zeno::submission {
namespace {

const std::filesystem::path kGolden =
    std::filesystem::path(SUBMISSION_FIXTURES) / "export_0608.xml";

std::string withPlaceholder(std::string bytes) {
    const std::size_t at = bytes.find("<hash>") + 6;
    bytes.replace(at, 40, kStampPlaceholder);
    return bytes;
}

TEST(XmlStamp, LineFiveIsTheDigestOfTheFileWithThePlaceholder) {
    const zeno::test::TempDir dir;
    const std::filesystem::path file = dir / "a.xml";
    // A byte-order mark and LF line ends: the mark is kept, the lines end in CR LF.
    const std::string original = zeno::test::readFile(kGolden);
    std::string lf = "\xEF\xBB\xBF" + original;
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    zeno::test::writeFile(file, lf);
    const ReadValue<std::string> digest = StampXmlFile(file, 3, "2.45.0");
    ASSERT_TRUE(digest.ok) << digest.message;
    const std::string stamped = zeno::test::readFile(file);
    EXPECT_EQ(stamped.substr(0, 3), "\xEF\xBB\xBF");
    const std::string block =
        "  <zeno>\r\n    <hibakszama>3</hibakszama>\r\n    <hash>" + digest.value +
        "</hash>\r\n    <programverzio>2.45.0</programverzio>\r\n  </zeno>\r\n";
    std::string expected = original;
    expected.insert(expected.find("  <nyomtatvany>"), block);
    EXPECT_EQ(stamped, "\xEF\xBB\xBF" + expected);
    EXPECT_EQ(digest.value.size(), 40u);
    EXPECT_EQ(digest.value, text::toUpper(checksum::sha1Hex(withPlaceholder(stamped))));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xml-chk"));
}

TEST(XmlStamp, AgainGivesTheSameBytesAndTheSchemaAcceptsIt) {
    const zeno::test::TempDir dir;
    const std::filesystem::path file = dir / "a.xml";
    zeno::test::writeFile(file, zeno::test::readFile(kGolden));
    ASSERT_TRUE(StampXmlFile(file, 0, "2.45.0").ok);
    const std::string once = zeno::test::readFile(file);
    ASSERT_TRUE(StampXmlFile(file, 0, "2.45.0").ok);
    EXPECT_EQ(zeno::test::readFile(file), once);
    const std::string command =
        "xmllint --noout --schema '" +
        (std::filesystem::path(ZENO_PROG_DIR) / "nyomtatvanyok.xsd").string() + "' '" +
        file.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(XmlStamp, ACutFileStaysAsItWas) {
    const zeno::test::TempDir dir;
    const std::filesystem::path file = dir / "a.xml";
    zeno::test::writeFile(file, "<?xml version=\"1.0\"?>\r\n");
    const ReadValue<std::string> digest = StampXmlFile(file, 0, "2.45.0");
    EXPECT_FALSE(digest.ok);
    EXPECT_EQ(text::toUtf8(digest.message), "XML file formai hiba!");
    EXPECT_EQ(zeno::test::readFile(file), "<?xml version=\"1.0\"?>\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(XmlStamp, TheErrorCountFollowsTheKindOfFile) {
    XmlCheckResult check;
    check.erroneous = 2;
    check.errorLines = 7;
    check.lastInstanceLines = 3;
    check.mainFormId = "0608A";
    EXPECT_EQ(stampErrorCount(check, false), 2);
    EXPECT_EQ(stampErrorCount(check, true), 3);
    check.mainFormId = "Z0101";
    EXPECT_EQ(stampErrorCount(check, false), 7);
}

}  // namespace
}  // namespace zeno::submission
