/*
 * Checks how control descriptions are read: each field with its defaulted length and ids, the
 * checksum on the first line, the inputs refused as damaged or ignored as too short, the cap on
 * outputs, and reading from disk. Each test builds its bytes with writeControlDescription from a
 * list of lines, so the checksum line is generated and always matches. A case that should fail
 * alters the bytes after writing or starts from altered lines. Results are judged by
 * ControlDescriptionRead's ok, ignored, message and value.
 */
#include "housekeeping/control_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::housekeeping {
namespace {

using text::W;

// A description with one output, as `zenotool kvf` writes it.
std::vector<std::string> sampleLines() {
    // The refused cases below replace entries of this list by index: the count at 2, the extension
    // at 4, the Név field at 6 and the Sor counter at 9. Reordering these lines breaks those
    // cases. The extension key has a lower-case initial and spaces around both sides, yet it still
    // yields "ABC".
    return {W("Nyomtatványtípus=Z0101"),
            W("EgyDATból=0"),
            W("KimenetekSzáma=1"),
            "File1",
            W(" kiterjesztés = ABC "),
            W("Leírás=próba"),
            W("Név=B Adózó neve,12,10,11"),
            W("Összeg=S Összeg,nem szám,20,x"),
            "Üres=K   ",
            "Sor=R",
            "Hiv=H4",
            "Tetel=T x",
            "megjegyzés sor egyenlőségjel nélkül",
            "Ismeretlen=Z1"};
}

TEST(ControlDescription, ReadsFieldsWithTheirDefaults) {
    const ControlDescriptionRead read =
        parseControlDescription(writeControlDescription(sampleLines()), "a.kvf");
    ASSERT_TRUE(read.ok) << read.message;
    const ControlDescription& d = read.value;
    EXPECT_EQ(d.formType, "Z0101");
    EXPECT_FALSE(d.oneDataFile);
    ASSERT_EQ(d.outputs.size(), 1u);
    EXPECT_EQ(d.outputs[0].extension, "ABC");
    const std::vector<ControlField>& f = d.outputs[0].fields;
    // Six fields come from Név, Összeg, Üres, Sor, Hiv and Tetel. The line with no equals sign and
    // the Ismeretlen=Z1 line add no field.
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0].name, W("Név"));
    EXPECT_EQ(f[0].letter, 'B');
    EXPECT_EQ(f[0].label, W("Adózó neve"));
    EXPECT_EQ(f[0].length, 12u);
    EXPECT_EQ(f[0].ids, (std::vector<int>{10, 11}));
    // The length "nem szám" is not a number, so the S field falls back to 10. The id "x" keeps its
    // place in the list as -1.
    EXPECT_EQ(f[1].length, 10u);  // not a number
    EXPECT_EQ(f[1].ids, (std::vector<int>{20, -1}));
    // A K field keeps its constant with its trailing spaces, and its length is the constant's
    // size. Sor=R with no digits is expected to get 6, Hiv=H4 to get 4 and "T x" to get 6.
    EXPECT_EQ(f[2].constant, "   ");
    EXPECT_EQ(f[2].length, 3u);
    EXPECT_EQ(f[3].length, 6u);
    EXPECT_EQ(f[4].length, 4u);
    EXPECT_EQ(f[5].length, 6u);
}

// The checksum counts CR LF after every line whatever the file's line ends are.
TEST(ControlDescription, ChecksumIgnoresTheFilesLineEnds) {
    const std::string crlf = writeControlDescription(sampleLines());
    std::string lf;
    for (const char c : crlf) {
        if (c != '\r') lf += c;
    }
    // Dropping the last two bytes removes the CR LF after the final line. The file must still
    // verify, because the checksum adds that line end anyway.
    const std::string unterminated = crlf.substr(0, crlf.size() - 2);
    for (const std::string& bytes : {crlf, lf, unterminated})
        EXPECT_TRUE(parseControlDescription(bytes, "a.kvf").ok);
    const std::vector<std::string_view> lines = controlLines(lf);
    std::uint64_t sum = 0;
    // The sum starts at index 1 because the checksum line does not count itself. Each line adds
    // its bytes plus 23, which is CR (13) and LF (10). For "Sor=R" that is 83+111+114+61+82 = 451,
    // plus 23, giving 474.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        for (const char c : lines[i]) sum += static_cast<unsigned char>(c);
        sum += 23;
    }
    EXPECT_EQ(controlChecksum(lines), sum);
    // The first line holds the sum as decimal text and nothing else before its CR.
    EXPECT_EQ(crlf.substr(0, crlf.find('\r')), std::to_string(sum));
}

// When ignored is true the file counts as too short to be a description and gets an empty message;
// otherwise it is reported as damaged under its file name.
struct RefusedCase {
    const char* name;
    std::string bytes;
    bool ignored;
};

std::string withLines(std::vector<std::string> lines) {
    return writeControlDescription(lines);
}

std::vector<RefusedCase> refusedCases() {
    std::vector<RefusedCase> cases;
    std::string changed = writeControlDescription(sampleLines());
    // The search starts after the first LF so it cannot hit the checksum line. The '1' of ",12,"
    // becomes '9', so the stored sum no longer fits the body.
    changed[changed.find(",12,", changed.find('\n')) + 1] = '9';
    cases.push_back({"one_byte_changed", changed, false});
    std::string badChecksum = writeControlDescription(sampleLines());
    badChecksum.insert(0, "x");
    cases.push_back({"checksum_not_a_number", badChecksum, false});
    // Three lines plus the generated checksum line make four, which is ignored rather than
    // reported.
    cases.push_back(
        {"four_lines", withLines({W("Nyomtatványtípus=Z0101"), "EgyDATb=1", "a"}), true});
    cases.push_back({"empty", "", true});
    std::vector<std::string> huge = sampleLines();
    huge[6] = W("Név=B Adózó neve,65536,10");
    cases.push_back({"huge_length", withLines(huge), false});
    std::vector<std::string> hugeCounter = sampleLines();
    // Twenty nines are far too large for any counter length, and the file is refused as damaged
    // rather than failing elsewhere.
    hugeCounter[9] = "Sor=R99999999999999999999";
    cases.push_back({"huge_counter_length", withLines(hugeCounter), false});
    std::vector<std::string> fewer = sampleLines();
    // The count claims two output blocks while only one File block follows.
    fewer[2] = W("KimenetekSzáma=2");
    cases.push_back({"fewer_blocks_than_the_count", withLines(fewer), false});
    std::vector<std::string> noExtension = sampleLines();
    noExtension[4] = "Valami=ABC";
    cases.push_back({"no_extension", withLines(noExtension), false});
    std::vector<std::string> noCount = sampleLines();
    noCount[2] = W("KimenetekSzáma=sok");
    cases.push_back({"count_not_a_number", withLines(noCount), false});
    return cases;
}

TEST(ControlDescription, RefusesDamagedAndIgnoresShortFiles) {
    for (const RefusedCase& c : refusedCases()) {
        const ControlDescriptionRead read = parseControlDescription(c.bytes, "leiras.kvf");
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_EQ(read.ignored, c.ignored) << c.name;
        EXPECT_EQ(read.message, c.ignored ? "" : W("A(z) leiras.kvf állomány megsérült !!!"))
            << c.name;
    }
}

// Past 100 outputs the parse still succeeds, but tooManyOutputs is set and no block is read.
// Callers refuse the export from that flag (see the export tests).
TEST(ControlDescription, MoreThanAHundredOutputsReadsNoBlocks) {
    std::vector<std::string> lines = {W("Nyomtatványtípus=Z0101"), W("EgyDATból=1"),
                                      W("KimenetekSzáma=101")};
    for (int i = 0; i < 101; ++i) {
        lines.push_back("File" + std::to_string(i));
        lines.push_back(W("Kiterjesztés=E") + std::to_string(i));
        lines.push_back("x=y");
        lines.push_back("N=B n,5,1");
    }
    const ControlDescriptionRead read =
        parseControlDescription(writeControlDescription(lines), "sok.kvf");
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.value.tooManyOutputs());
    EXPECT_TRUE(read.value.outputs.empty());
}

TEST(ControlDescription, ReadsAFileAndNamesItWhenDamaged) {
    test::TempDir dir;
    std::string bytes = writeControlDescription(sampleLines());
    test::writeFile(dir / "jó.kvf", bytes);
    EXPECT_TRUE(readControlDescription(dir / "jó.kvf").ok);
    // Changing the last byte breaks the checksum. The message names the file by its file name
    // alone, not by its folder.
    bytes.back() = 'x';
    test::writeFile(dir / "jó.kvf", bytes);
    EXPECT_EQ(readControlDescription(dir / "jó.kvf").message,
              W("A(z) jó.kvf állomány megsérült !!!"));
    EXPECT_FALSE(readControlDescription(dir / "nincs.kvf").ok);
}

}  // namespace
}  // namespace zeno::housekeeping
