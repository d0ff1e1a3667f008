// The packaging of a checked XML file: the first form's envelope values (decoded, with their
// defaults), the organisation choice, and the hand-over to the sealer with the compressed file
// equal to `bzip2 -9`, removed afterwards; a failing sealer or a cancel leaves nothing beside
// the file.
#include "submission/xml_package.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::submission {
namespace {

using text::W;

// The fixture is read in place only; the tests that package it copy it into a temporary folder
// first, so the files written beside it never touch the fixture.
const std::filesystem::path kGolden =
    std::filesystem::path(SUBMISSION_FIXTURES) / "export_0608.xml";

// The mailbox played by a recorder: the envelope holds the values, the "encrypted" file the
// compressed bytes it was handed.
class FakeSealer : public PackageSealer {
  public:
    // Records the file and the values before looking at envelopeError, so a failing case can still
    // be checked. On success it writes "formId;taxNumber" as the envelope, which the success test
    // reads back; on failure it writes nothing.
    bool writeEnvelope(const std::filesystem::path& packagedFile,
                       const EnvelopeParameters& parameters, const std::filesystem::path& envelope,
                       std::string* error) override {
        packaged = packagedFile;
        seen = parameters;
        if (!envelopeError.empty()) {
            *error = envelopeError;
            return false;
        }
        zeno::test::writeFile(envelope, parameters.formId + ";" + parameters.taxNumber);
        return true;
    }
    // The check that the envelope exists means PackageXmlFile must seal the envelope before it
    // encrypts. On failure a partial "half" file is left on purpose, so the cleanup check also
    // covers an encrypted file the sealer began. On success the encrypted file is the compressed
    // bytes unchanged.
    bool encrypt(const std::filesystem::path& envelope, const std::filesystem::path& compressed,
                 const std::filesystem::path& encrypted, std::string* error) override {
        EXPECT_TRUE(std::filesystem::exists(envelope));
        compressedBytes = zeno::test::readFile(compressed);
        if (!encryptError.empty()) {
            zeno::test::writeFile(encrypted, "half");
            *error = encryptError;
            return false;
        }
        zeno::test::writeFile(encrypted, compressedBytes);
        return true;
    }
    // The file and values last handed to writeEnvelope; an empty envelopeError or encryptError
    // makes that step succeed.
    std::filesystem::path packaged;
    EnvelopeParameters seen;
    std::string compressedBytes, envelopeError, encryptError;
};

// The reference compression: the command's standard output is read in 64 KiB blocks until fread
// returns 0. The path is put inside single quotes, which holds for the temporary paths used here.
std::string bzip2Program(const std::filesystem::path& file) {
    std::string out;
    FILE* pipe = ::popen(("bzip2 -9 -c '" + file.string() + "'").c_str(), "r");
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Counts only the direct entries of the folder, not what lies in subfolders.
std::size_t filesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

// taxId is expected empty, and only the first 12 bytes of the remark are compared.
TEST(XmlPackage, TheEnvelopeValuesComeDecodedFromTheFirstForm) {
    const ReadValue<EnvelopeParameters> read = readEnvelopeParameters(kGolden);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.value.formId, "0608A");
    EXPECT_EQ(read.value.formVersion, "1.0");
    EXPECT_EQ(read.value.periodFrom, "20060101");
    EXPECT_EQ(read.value.periodTo, "20060131");
    EXPECT_EQ(read.value.taxNumber, "12345678212");
    EXPECT_EQ(read.value.taxId, "");
    EXPECT_EQ(read.value.remark.substr(0, 12), "megjegyz&sme");

    // No form id or version here, so the defaults "Ismeretlen" and "0.0" are expected; the
    // remark's &amp; comes back as a plain "&", compared through W.
    const zeno::test::TempDir dir;
    zeno::test::writeFile(dir / "bare.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<nyomtatvanyok>\r\n"
                          "<nyomtatvany><nyomtatvanyinformacio><megjegyzes>A&amp;B "
                          "kõ</megjegyzes></nyomtatvanyinformacio></nyomtatvany>\r\n");
    const ReadValue<EnvelopeParameters> bare = readEnvelopeParameters(dir / "bare.xml");
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ(bare.value.formId, "Ismeretlen");
    EXPECT_EQ(bare.value.formVersion, "0.0");
    EXPECT_EQ(bare.value.remark, W("A&B kő"));

    // The root and the form are never closed, so the read fails with the format message, compared
    // after toUtf8.
    zeno::test::writeFile(dir / "cut.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<nyomtatvanyok>\r\n<nyomtatvany>\r\n");
    EXPECT_EQ(text::toUtf8(readEnvelopeParameters(dir / "cut.xml").message),
              "XML file formai hiba!");
}

// The single answer "1" ends with b.nyk chosen from two candidates; one candidate gives its path,
// and an empty list gives a false result.
TEST(XmlPackage, OneCandidateIsTakenSeveralAreChosen) {
    ScriptedInteraction ui({"1"});
    const std::vector<PackageCandidate> two{{"a.nyk", "Egyik"}, {"b.nyk", "Másik"}};
    EXPECT_EQ(choosePackageDescription({two[0]}, ui), std::filesystem::path("a.nyk"));
    EXPECT_EQ(choosePackageDescription(two, ui), std::filesystem::path("b.nyk"));
    EXPECT_FALSE(choosePackageDescription({}, ui));
}

// The values are read from the copy, and the sealer must see that very path. Afterwards the folder
// holds exactly the file, the envelope and the encrypted file (3 entries), and the intermediate
// "havi.xml.bzip2" is gone.
TEST(XmlPackage, TheSealerGetsTheBzip2OfTheFileAndTheCompressedFileGoes) {
    const zeno::test::TempDir dir;
    const std::filesystem::path file = dir / "havi.xml";
    zeno::test::writeFile(file, zeno::test::readFile(kGolden));
    FakeSealer sealer;
    const EnvelopeParameters parameters = readEnvelopeParameters(file).value;
    const PackageResult result = PackageXmlFile(file, parameters, sealer);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(sealer.packaged, file);
    EXPECT_EQ(sealer.seen.taxNumber, "12345678212");
    EXPECT_EQ(sealer.compressedBytes, bzip2Program(file));
    EXPECT_EQ(zeno::test::readFile(result.envelope), "0608A;12345678212");
    EXPECT_TRUE(std::filesystem::exists(result.encrypted));
    EXPECT_FALSE(std::filesystem::exists(dir / "havi.xml.bzip2"));
    EXPECT_EQ(filesIn(dir.path()), 3u);
}

TEST(XmlPackage, AFailureOrACancelLeavesOnlyTheFile) {
    const zeno::test::TempDir dir;
    const std::filesystem::path file = dir / "havi.xml";
    zeno::test::writeFile(file, zeno::test::readFile(kGolden));
    const EnvelopeParameters parameters = readEnvelopeParameters(file).value;
    struct Case {
        const char* name;
        std::string envelopeError, encryptError;
        bool cancel;
    };
    // In each error case only one of the two errors is set, so their concatenation is just the
    // message the package must pass on unchanged.
    for (const Case& c : {Case{"envelope", "nincs kulcs", "", false},
                          Case{"encryption", "", "A titkosító program nem található!", false},
                          Case{"cancel", "", "", true}}) {
        FakeSealer sealer;
        sealer.envelopeError = c.envelopeError;
        sealer.encryptError = c.encryptError;
        const PackageResult result = PackageXmlFile(
            file, parameters, sealer, [&](std::uint64_t, std::uint64_t) { return !c.cancel; });
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.cancelled, c.cancel) << c.name;
        if (!c.cancel) {
            EXPECT_EQ(result.message, c.envelopeError + c.encryptError) << c.name;
        }
        // Whatever the envelope step, the "half" encrypted file or the compressed file left
        // behind, the folder must be back to the one file.
        EXPECT_EQ(filesIn(dir.path()), 1u) << c.name;
    }
}

}  // namespace
}  // namespace zeno::submission
