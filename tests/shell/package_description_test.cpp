/*
 * Tests reading a package description (.nyk) into TNyKInfo, finding companion files beside a
 * template regardless of case, and checking [HASH] entries against the package files.
 * readPackageDescription takes a parsed IniFile and a mode flag: true reads every section, false
 * only the prefix, attachments and hashes. hashedText chooses by key which bytes of a file a hash
 * covers and packageHash hashes them. mismatchedHashes applies both to each entry of a description
 * against the files that share the template's stem.
 */
#include "shell/package_description.h"

#include <gtest/gtest.h>

#include "package_fixture.h"
#include "platform/checksum.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

// A description with every section; keys written in mixed case, [HASH] keys out of order.
std::string fullDescription() {
    return W(
        "[Szervezet]\r\n"
        "Prefix=VPOP\r\n"
        "HNev=Vám- és Pénzügyőrség\r\n"
        "RNev=vpop\r\n"
        "Hash=abc123\r\n"
        "KRcimzett=VPOP-KR\r\n"
        "UgyfelszolgalatURL=http://help.example/\r\n"
        "VKPrint=1\r\n"
        "[Nyomtatvány]\r\n"
        "Attachment=1\r\n"
        "[update]\r\n"
        "Datum=2026.03.01\r\n"
        "URL=http://update.example/vpop\r\n"
        "[Boritek]\r\n"
        "param1=Ügyszám\r\n"
        "ertek1=12\r\n"
        "param2=Iktató\r\n"
        "param4=never read\r\n"
        "ertek4=never read\r\n"
        "[Csatolmany]\r\n"
        "Csatol1=pdf\r\n"
        "csatol2=jpg\r\n"
        "Csatol4=never read\r\n"
        "[HASH]\r\n"
        "NYK=11\r\n"
        "KVF=\r\n"
        "bev=22\r\n"
        "ALG=33\r\n");
}

TEST(PackageDescription, GeneralModeReadsEverySection) {
    TNyKInfo info = readPackageDescription(IniFile::parse(fullDescription()), true);
    TNyKInfo expected;
    expected.Prefix = "VPOP";
    expected.HNev = W("Vám- és Pénzügyőrség");
    expected.RNev = "vpop";
    expected.Hash = "abc123";
    expected.KRcimzett = "VPOP-KR";
    expected.UgyfelszolgalatURL = "http://help.example/";
    expected.UpdateDatum = "2026.03.01";
    expected.UpdateURL = "http://update.example/vpop";
    expected.VKPrint = true;
    expected.Attachment = true;
    // Numbered keys are read from 1 until the first missing paramN, so param4 after the missing
    // param3 is dropped, and the missing ertek2 becomes an empty value.
    expected.BoritekParams = {W("Ügyszám"), W("Iktató")};
    expected.BoritekValues = {"12", ""};
    // Keys match regardless of case (csatol2), and Csatol4 after the gap is dropped.
    expected.Attachments = {"pdf", "jpg"};
    // Hash keys come out upper-cased as NAME=value in the order BEV, ALG, NYK rather than the
    // file's order, and the empty KVF entry is left out.
    expected.Hashes = {"BEV=22", "ALG=33", "NYK=11"};
    EXPECT_EQ(info, expected);
}

TEST(PackageDescription, AuthorityModeReadsOnlyPrefixAttachmentsAndHashes) {
    TNyKInfo info = readPackageDescription(IniFile::parse(fullDescription()), false);
    TNyKInfo expected;
    expected.Prefix = "VPOP";
    expected.Attachment = true;
    expected.Attachments = {"pdf", "jpg"};
    expected.Hashes = {"BEV=22", "ALG=33", "NYK=11"};
    EXPECT_EQ(info, expected);
}

TEST(PackageDescription, MissingKeysGiveDefaults) {
    // An empty text yields a default TNyKInfo even when every section is read.
    EXPECT_EQ(readPackageDescription(IniFile::parse(""), true), TNyKInfo{});
}

TEST(PackageDescription, CompanionsAreFoundWithoutRegardToCase) {
    zeno::test::TempDir dir;
    zeno::test::writeFile(dir / "Z0101.BEV", "x");
    zeno::test::writeFile(dir / "z0101.Nyk", "[Szervezet]\r\nPrefix=TORV\r\n");
    const std::filesystem::path bev = dir / "Z0101.BEV";
    ASSERT_TRUE(companionFile(bev, ".nyk"));
    // The returned path carries the file's real name, z0101.Nyk, not the case asked for.
    EXPECT_EQ(*companionFile(bev, ".nyk"), dir / "z0101.Nyk");
    EXPECT_FALSE(companionFile(bev, ".asc"));

    const CompanionDescription info = readCompanionDescription(bev, false);
    ASSERT_TRUE(info.ok && info.found);
    EXPECT_EQ(info.value.Prefix, "TORV");
    // A template without a description is not an error: ok is true, found is false and the value
    // is the default.
    const CompanionDescription none = readCompanionDescription(dir / "other.bev", false);
    EXPECT_TRUE(none.ok);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.value, TNyKInfo{});
}

TEST(PackageDescription, HashedTextByKind) {
    const std::string binary("N\x01\x02\0tail", 8);
    // Both [hash] (lower case, trailing space) and [HASH] are removed with their lines, while
    // [Update] after the first one is kept.
    const std::string nyk =
        "[Szervezet]\r\nPrefix=TORV\r\n[hash] \r\nBEV=1\r\nALG=2\r\n"
        "[Update]\r\nURL=u\r\n[HASH]\r\nNYK=3";
    struct Case {
        const char* key;
        std::string bytes;
        std::string expected;
    };
    // BEV covers the bytes before the first zero, here 3 of the 8; ALG and KVF cover the whole
    // file; NYK covers the text without its HASH sections.
    const Case cases[] = {
        {"BEV", binary, "N\x01\x02"},  // up to the first zero byte
        {"bev", "no zero", "no zero"},
        {"ALG", binary, binary},  // whole file
        {"KVF", binary, binary},
        {"NYK", nyk, "[Szervezet]\r\nPrefix=TORV\r\n[Update]\r\nURL=u\r\n"},  // without [HASH]
        {"NYK", "Prefix=TORV", "Prefix=TORV"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hashedText(c.key, c.bytes), c.expected) << c.key;
    }
    // packageHash gives uppercase hex; writeDescription below lower-cases the ALG entry and the
    // package still passes, so the comparison ignores case.
    EXPECT_EQ(packageHash("ALG", "abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// A package whose description carries the hashes of its files.
class HashCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        bev = dir / "Z0101.bev";
        // The template has its zero byte at offset 6, so only its first six bytes are hashed for
        // BEV.
        zeno::test::writeFile(bev, std::string("N\x05head\0after", 12));
        zeno::test::writeFile(dir / "Z0101.alg", "formula lines\r\n");
        zeno::test::writeFile(dir / "Z0101.kvf", "control\r\n");
        writeDescription();
    }
    void writeDescription() {
        // The NYK hash is taken over the body alone, matching hashedText, which drops the [HASH]
        // section that is appended after it.
        nykBody = "[Szervezet]\r\nPrefix=TORV\r\n";
        std::string hashes =
            "[HASH]\r\nBEV=" + packageHash("BEV", zeno::test::readFile(bev)) + "\r\nALG=" +
            text::toLower(packageHash("ALG", zeno::test::readFile(dir / "Z0101.alg"))) +
            "\r\nKVF=" + packageHash("KVF", zeno::test::readFile(dir / "Z0101.kvf")) +
            "\r\nNYK=" + packageHash("NYK", nykBody) + "\r\n";
        zeno::test::writeFile(dir / "Z0101.nyk", nykBody + hashes);
    }
    std::vector<std::string> check() {
        const CompanionDescription info = readCompanionDescription(bev, false);
        EXPECT_TRUE(info.found);
        return info.found ? mismatchedHashes(info.value, bev)
                          : std::vector<std::string>{"no description"};
    }

    zeno::test::TempDir dir;
    std::filesystem::path bev;
    std::string nykBody;
};

TEST_F(HashCheck, MatchingPackagePasses) {
    EXPECT_TRUE(check().empty());
}

TEST_F(HashCheck, OneChangedByteFails) {
    struct Case {
        const char* file;
        std::size_t offset;
        std::vector<std::string> expected;
    };
    // Each case reruns SetUp to restore every file and its hashes, then changes one byte. Template
    // offset 2 lies before the zero at offset 6, and offset 9 lies after it.
    const Case cases[] = {
        {"Z0101.bev", 2, {"BEV"}},  {"Z0101.bev", 9, {}},  // after the zero byte: not covered
        {"Z0101.alg", 0, {"ALG"}},  {"Z0101.kvf", 3, {"KVF"}},
        {"Z0101.nyk", 15, {"NYK"}},  // inside "Prefix=TORV"
    };
    for (const Case& c : cases) {
        SetUp();
        std::string bytes = zeno::test::readFile(dir / c.file);
        // XOR with 0x20 changes exactly one byte, e.g. the h at template offset 2 becomes H.
        bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ 0x20);
        zeno::test::writeFile(dir / c.file, bytes);
        EXPECT_EQ(check(), c.expected) << c.file << " at " << c.offset;
    }
}

TEST_F(HashCheck, MissingFileWithHashFailsAndMissingKeyIsNotChecked) {
    std::filesystem::remove(dir / "Z0101.kvf");
    // A file whose hash is listed but which is missing counts as a mismatch.
    EXPECT_EQ(check(), std::vector<std::string>{"KVF"});

    zeno::test::writeFile(dir / "Z0101.nyk", "[Szervezet]\r\nPrefix=TORV\r\n[HASH]\r\nKVF=\r\n");
    zeno::test::writeFile(dir / "Z0101.alg", "changed");
    // The description now lists only an empty KVF, so no file is checked: the changed alg and the
    // missing kvf both pass.
    EXPECT_TRUE(check().empty());
}

}  // namespace
}  // namespace zeno::shell
